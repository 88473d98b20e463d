for i = 1 to 3
  print i;
next
print " after "; i
for i = 1 to 4 step 2
  print i;
next
print " after "; i
for i = 5 to 1 step -2
  print i;
next
print " after "; i
for i = 3 to 1 step -1
  print i;
next
print
for i = 1 to 1
  print "once "; i
next
for i = 7 to 7 step 5
  print "once "; i
next
print "after "; i
' start greater than limit counts down by direction; a step of +1 moves away until the value wraps
for i = 2147483645 to 2147483644
  print i
next
