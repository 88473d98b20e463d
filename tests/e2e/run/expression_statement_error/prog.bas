print "before"
  1 +
print "after"
