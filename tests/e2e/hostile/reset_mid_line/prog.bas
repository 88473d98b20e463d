' a reset in the middle of a line ends the wait at once; what came before it is still delivered
t = timeout(10)
connect 1, @PORT@, "127.0.0.1", "rt"
print "["; receive(1); "]"
print "["; receive(1); "] status "; status(1)
send 1, "after the reset"
print "["; receive(1); "] status "; status(1)
