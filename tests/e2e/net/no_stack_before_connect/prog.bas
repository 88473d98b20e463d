' Channels never connected: nothing starts the stack, nothing is sent, the status stays 0.
disconnect 5
disconnect #2
send 5, "x"
print status(5); " "; status(2)
l$ = receive(3)
print length(l$); " "; status(3); " "; available(4); " "; getip(3); " "; getip(-1)
print timeout(0); " "; timeout(-5); " "; timeout(10); " "; timeout(70000); " "; timeout(40000); " "; timeout(0)
x = timeout(65536)
print timeout(30)
