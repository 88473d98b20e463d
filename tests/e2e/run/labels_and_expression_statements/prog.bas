' a line holding only a label runs nothing; goto continues there
n = 0
top:
n = n + 1
print "pass "; n
if n < 3 then goto top
goto later
print "skipped"
later:
print "later"
' an expression statement is evaluated and its value dropped
abs(-5)
n * 2 + 1
length("abc")
print "end of program"
