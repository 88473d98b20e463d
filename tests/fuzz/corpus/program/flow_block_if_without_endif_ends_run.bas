print "before"
if 0
print "never"
