' tells the test it is ready, then fills an array for minutes, each pass a loop of one element store
dim a[30000]
open 1, "ready", "w"
close 1
for k = 1 to 100000
  for j = 0 to 30000
    a[j] = k
  next
next
print "done"
