' changing the loop variable changes the next test; changing the limit's variables changes nothing
n = 3
for i = 1 to n
  print i;
  n = 10
  if i == 2 then i = 5
next
print " i "; i
dim a[3]
for a[2] = 1 to 3
  print a[2];
next
print " a[2] "; a[2]
' a "next" that names the outer variable still closes the inner loop
for o = 1 to 2
  for p = 1 to 2
    print o; p; " ";
  next o
next p
print
for k = 1 to 3 rem the comment ends the limit
  print k;
next
print
