' A refused attempt gives status 0 at once, and the channel stays closed.
connect 1, @PORT@, "127.0.0.1", "rt"
print "refused "; status(1); " "; getip(1)
l$ = receive(1)
send 1, "x"
print status(1); " "; available(1)
