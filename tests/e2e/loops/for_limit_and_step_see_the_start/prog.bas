' The start is stored before the limit and the step are evaluated, so both see it.
i = 0
for i = 5 to i + 1
  print i;
next
print
for i = 2 to 9 step i
  print i;
next
print
dim a[3]
a[1] = 7
for a[1] = 1 to a[1] + 2
  print a[1];
next
print
