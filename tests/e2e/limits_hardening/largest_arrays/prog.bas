' the largest arrays there are, every element used, strings at their full 2048 characters
s$ = "x"
for i = 1 to 11
  s$ = s$ + s$
next
dim a[16382]
dim t$[16382]
for i = 0 to 16382
  a[i] = i
  t$[i] = s$
next
t$[16382] = left$(s$, 2047) + "y"
total = 0
for i = 0 to 16382
  total = total + a[i] + length(t$[i])
next
print total
print right$(t$[20000], 1); length(t$[-5])
