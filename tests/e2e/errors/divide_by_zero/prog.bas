a = 4
print "so far"

  here: print 10 / (a - a)
