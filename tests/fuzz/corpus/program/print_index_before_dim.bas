print "start"
a[1] = 2
