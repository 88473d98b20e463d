' A connect on an open channel first closes the old connection in order (what came in is dropped).
connect 1, @PORT@, "127.0.0.1", "rt"
send 1, "one"
connect 1, @PORT@, "127.0.0.1", "rt"
print status(1); " "; receive(1)
send 1, "two"
disconnect 1
print status(1)
