' Binary mode: a NUL ends one text, the bytes after it come with the next; CR and LF are data.
connect 1, @PORT@, "127.0.0.1", "wB"
while status(1) == 1
  l$ = receive(1)
  print length(l$); ":"; l$; "|"
wend
print "status "; status(1)
