print "before"
print 1; 2, a[3]
print "after"
