let a$ = 5
print a$; length(a$)
a$ = -7
print a$
n = "12x"
print n
n = "x"
print n
n = "  -30 apples"
print n
n = "4294967297"
print n
dim s$[2]
s$[1] = 99
print s$[1] + "!"
dim m[2]
m[-3] = "8 items"
m[7] = 5
print m[0]; m[2]; m[1]
c$ = "a"
c$ = c$ + c$ + "b"
print c$
