' a connection open while the program computes, not waiting on the network, when Ctrl-C comes
connect 1, @PORT@, "127.0.0.1", "rt"
send 1, "hello"
open 2, "ready", "w"
close 2
repeat
until 0
