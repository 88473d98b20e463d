' for loops whose body is one element store: filled up and down, with steps, past the array's bound (the index
' is brought into range), a range of one value, the variable's value after the loop, the loop
' variable read by the body, an element moved within its array, and an error in the body.
dim a[9]
for j = 0 to 9
  a[j] = 1
next
print j; " ";
for j = 9 to 0 step -2
  a[j] = j
next
print j; " ";
for j = 1 to 12 step 3
  a[j] = 7
next
print j; " ";
for j = 5 to 5
  a[j] = 100
next
print j; ":";
for k = 0 to 9
  print " "; a[k];
next
print
v = 42
for j = 2 to 6
  a[j] = v
next
for j = 8 to 0 step -1
  a[j + 1] = a[j]
next
for k = 0 to 9
  print a[k]; " ";
next
print
for i = 1 to 3
  for j = 0 to i
    a[j] = i
  next
next
print a[0]; a[1]; a[2]; a[3]; a[4]
for j = 1 to 3
  b[j] = 1
next
