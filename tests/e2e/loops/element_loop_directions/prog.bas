' an array element as the loop variable, counting down and up, with a number loop around it
dim a[3]
for k = 1 to 2
  for a[1] = 3 to 1 step -1
    print a[1];
  next
  print " down "; a[1]
  for a[3] = 5 to 7
    print a[3];
  next
  print " up "; a[3]
next
print "k "; k
