' Half a line, then the peer's close: once the close is in, the whole rest counts at once, even before any
' status( or receive( has looked at the channel. receive( then gives it, and the channel closes.
connect 1, @PORT@, "127.0.0.1", "rt"
connect 2, @PORT@, "127.0.0.1", "rt"
l$ = receive(2)
print "available "; available(1)
print "status "; status(1)
print "received "; receive(1)
print "status "; status(1)
print "available "; available(1)
disconnect 2
