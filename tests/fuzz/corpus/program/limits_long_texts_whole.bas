a$ = "x"
for i = 1 to 11
  a$ = a$ + a$
next
print length(a$)
print a$; a$; "|"; a$
' a typed line longer than a string keeps its first 2048 characters; the rest does not spill over
input l$
print length(l$); " "; right$(l$, 1)
input m$
print m$
