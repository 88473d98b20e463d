' sends 20 MB to a peer that reads nothing: once the kernel's buffers are full, one send waits its limit of
' 1 s and the connection is given up; the sends after it return at once
t = timeout(1)
connect 1, @PORT@, "127.0.0.1", "rt"
a$ = ""
for i = 1 to 2000
  a$ = a$ + "s"
next i
for i = 1 to 10000
  send 1, a$
next i
print "sent, status "; status(1)
