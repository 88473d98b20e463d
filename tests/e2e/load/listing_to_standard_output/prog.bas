x = 5
print a, b$
if a == 1 then print a else print b
x = abs(y)
for i = 1 to 10 step 2
  loop: goto Loop
if a then gosub sub1
x
cls
a$[2] = b$
rem	note
y = -5
x:
Print "Mixed Case Stays" ' comment
x = y = 3
print# 1, a; "it's"
print #1, a
foo [1]
x = 5 rem
