# Two connections, one in line mode and one in binary mode; each gets one byte a second and never a line end.
import os, sys, time
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "net"))
import netpeer
server = netpeer.listen()
connections = [netpeer.accept(server), netpeer.accept(server)]
try:
    for _ in range(15):
        for c in connections:
            c.sendall(b"z")
        time.sleep(1)
except (BrokenPipeError, ConnectionResetError):
    pass
