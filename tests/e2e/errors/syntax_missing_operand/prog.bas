print "before"

' the operand after the last operator is missing
  print 1 + 2 *
print "never"
