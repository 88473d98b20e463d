' Lines come without their endings, whether CR LF, lone LF or an LF that arrives later; a long line
' comes in pieces of 1022; half a line is not available; the last unended line comes after the close.
connect 1, @PORT@, "127.0.0.1", "rt"
for i = 1 to 6
  l$ = receive(1)
  print length(l$); ":"; left$(l$, 8)
next
print "available "; available(1)
send 1, "go"
for i = 1 to 3
  l$ = receive(1)
  print length(l$); ":"; l$
next
print "available "; available(1)
l$ = receive(1)
print l$
send 1, "go"
while status(1) == 1
  l$ = receive(1)
  print length(l$); ":"; l$
wend
print "status "; status(1)
