' Operands side by side where the line does not fail for certain: a warning, and the near miss without.
found = 1
if found then print "yes"
if found then prnt "yes"
if found then print "a"; found
if found then print "a" found
restore numbers
read p q
numbers:
data 1, 2
data 1 2
for i = 1 to 2
  if i == 2 then print i else print i; i
  if i == 2 then print i else print i i
next i j
dim a[3]
dim a[3] b[3]
input a$
input a$ b$
