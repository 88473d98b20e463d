' A test where its line ends: each comparison as the condition of a while (against a variable, a constant and
' an element), and one-line ifs before a plain line, a next and a wend, with both outcomes.
i = 0
while i < 3
  i = i + 1
wend
print i;
while i <= 5
  i = i + 1
wend
print i;
while i > 2
  i = i - 1
wend
print i;
while i >= 0
  i = i - 1
wend
print i;
while i != 4
  i = i + 1
wend
print i;
while i == 4
  i = 9
wend
print i
dim a[5]
for j = 0 to 5
  a[j] = j * 2
next
v = 3
j = 5
while a[j] >= v
  j = j - 1
wend
print j;
while a[j] < 8
  j = j + 1
wend
print j;
while a[j] != 0
  j = j - 1
wend
print j
c = 0
for j = 1 to 10
  if (j mod 3) == 0 then c = c + 1
next
print c;
w = 0
while w < 10
  w = w + 1
  if w > 7 then c = c + 10
wend
print c;
for j = 1 to 3
  if j == 2 then print " two";
  print j;
next
if c < 0 then c = 0
print " "; c
