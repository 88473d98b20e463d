' An attempt that is never answered gives status 0 after the time limit.
connect 2, @PORT@, "127.0.0.1", "rt"
print "timed out "; status(2)
l$ = receive(2)
print status(2)
