' takes 20 MB of a line that never ends, in pieces, then closes while the peer still sends
t = timeout(1)
connect 1, @PORT@, "127.0.0.1", "rt"
n = 0
short = 0
repeat
  l$ = receive(1)
  if length(l$) != 1022 then short = short + 1
  n = n + 1
until n == 20000
print n; " pieces, "; short; " short, status "; status(1)
disconnect 1
print "closed, status "; status(1)
