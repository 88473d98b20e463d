' An element tested against a variable or a constant: each comparison, the index brought into range (its low
' 16 bits, below 0 as 0, past the bound as the bound), constants at the edges of 16 bits and past them.
dim a[4]
a[0] = -32768
a[1] = 32767
a[2] = 32768
a[3] = -32769
a[4] = 5
v = 5
for i = -1 to 6
  if a[i] == v then print "=";
  if a[i] != v then print "!";
  if a[i] < v then print "<";
  if a[i] <= v then print "l";
  if a[i] > v then print ">";
  if a[i] >= v then print "g";
  if a[i] == -32768 then print "m";
  if a[i] == 32767 then print "M";
  if a[i] == 32768 then print "p";
  if a[i] < -32768 then print "n";
  print " ";
next
print
i = 65536 + 4
while a[i] >= 5
  print "wrapped "; a[i]
  a[i] = 0
wend
'  an element copied into another array, both indexes brought into range
dim d[2]
d[9] = a[1]
d[-1] = a[65539]
print d[0]; " "; d[1]; " "; d[2]
' the same with variable indexes, from one array into another and within one array
k = 9
m = 1
d[k] = a[m + 1]
d[m - 3] = a[k]
a[m + 2] = a[k]
a[m - 5] = a[k - 8]
a[k + 32000] = a[m]
print d[0]; " "; d[2]; " "; a[0]; " "; a[3]; " "; a[4]
c = 0
while b[c] > 0
  c = c + 1
wend
