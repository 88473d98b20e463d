' With INACTIVE=1 a connection without traffic for a second is closed.
connect 1, @PORT@, "127.0.0.1", "rt"
print receive(1)
k = sleep(3)
print status(1); " "; length(receive(1))
