a$ = "x"
if a$ then print 1
