input "Name"; n$
print "[" ; n$; "]"
input "Age", a
print a + 1
p$ = "Prompt> "
input p$, b$
print b$
input x
print x
input y
print y
input z$
print "["; z$; "]"
dim v[3]
input v[9]
print v[3]
input "end"; e$
print "["; e$; "]"; length(e$)
input "end"; e
print e
