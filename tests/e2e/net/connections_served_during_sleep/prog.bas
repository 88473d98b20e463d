' With INACTIVE=1, a connection left idle while the program waits in "sleep(" is reset during the wait, not
' after it: the wait serves the connections at least once a second.
connect 1, @PORT@, "127.0.0.1", "rt"
k = sleep(4)
print status(1)
