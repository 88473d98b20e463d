print "before"
connect 1, 80, "127.0.0.1", "rt"
print "not reached"
