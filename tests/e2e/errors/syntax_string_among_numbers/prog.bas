a$ = "abc"
if 1 + a$ then print "never"
