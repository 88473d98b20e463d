connect 1, @PORT@, "127.0.0.1", "rt"
print "waiting"
l$ = receive(1)
print "not reached"
