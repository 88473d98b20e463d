' A peer that closes at once, one that resets, one that sends a line and closes: receive gives the
' empty text and status 0 once nothing is left; sending to a gone peer does not end the program.
for c = 1 to 3
  connect c, @PORT@, "127.0.0.1", "rt"
next
for c = 1 to 3
  l$ = receive(c)
  print c; ":"; l$
  send c, "anybody there?"
  send c, "anybody there?"
  l$ = receive(c)
  print c; ":"; l$; ":"; status(c)
next
print "still running"
