' A receive that times out gives the empty text and status 2 while the stack closes; once the peer
' has closed too, the status is 0.
connect 1, @PORT@, "127.0.0.1", "rt"

l$ = receive(1)
print length(l$); " "; status(1)
k = sleep(2)
print status(1); " "; length(receive(1)); " "; status(1)
