a$ = "Ğ"
if a$ == "Ğ" then print "if utf8 ok" else print "if utf8 wrong"
b$ = "Ц;æ" + "!"
print b$; " "; length(b$)
e$ = "xy" + "z"
print length(e$)
if e$ == "xyz" then print "esc if ok"
for i = length("		") to length("a	b	c")
  print "for "; i
next
for j = 1 to length("	") step length("		")
  print "step "; j
next
k = 0
while k < length("Ğ")
  k = k + 1
wend
print "while "; k
repeat
  k = k - 1
until k == length("	")
print "until "; k
print mid$("æĞЦ", 3, 2), left$("	", 1) == "	"
restore words
read w$, n, v$
print w$; n; v$
print "tab	here", "�"
words: data "Ğ,", 7, "	"
