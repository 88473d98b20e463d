' the kind of a string expression is decided by its last operator; comparisons fold a to z only
a$ = "x"
b$ = "y"
c$ = "xy"
print a$ + b$
print a$ + b$ == c$
print a$ == b$ != c$
print a$ == b$ + c$
print a$ + upper$(b$)
print a$ + left$(b$ + c$, 2) + "!"
print never$ + "lit"
print (a$ + b$) + "z"
print "abc" == "ABC"; "a" < "B"; "_" > "a"; "ab" < "abc"; "abd" >= "ABC"
print "é" == "É"; "Ğ" == "Ğ"; "Ц" + "æ" == "цæ"
print "ÿ€" + "Ğ" + "Ц"
print length("Ğ" + "é"); asc("Ğ")
dim w$[2]
w$[0] = "zero"
w$[1] = "one"
w$[2] = "two"
print w$[1] + w$[99] + w$[-4]
print a$ + w$[length(a$ + "1")] + b$
dim n[50]
n[46] = 7
n[50] = 9
print n[46]; n[99]; n[length("]]")]
print "])," + "(,]" + ")"
