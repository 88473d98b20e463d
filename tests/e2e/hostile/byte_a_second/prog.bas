' a line that grows by a byte a second: the receive still ends at its time limit of 2 s
t = timeout(2)
connect 1, @PORT@, "127.0.0.1", "rt"
connect 2, @PORT@, "127.0.0.1", "rb"
l$ = receive(1)
print "line ["; l$; "] status "; status(1)
' in binary mode every byte comes as it arrives, each within the limit
got = 0
for i = 1 to 3
  b$ = receive(2)
  if length(b$) > 0 then got = got + 1
next i
print got; " binary receives got bytes, status "; status(2)
