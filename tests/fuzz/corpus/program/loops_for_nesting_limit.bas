' leaving a for loop by goto keeps its entry: the 20th start overflows
n = 0
again: for i = 1 to 2
  n = n + 1
  print n
  goto again
next
