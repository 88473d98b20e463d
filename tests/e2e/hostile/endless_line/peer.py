# Sends one line that never ends, 64 KB at a time, until the program goes away.
import os, sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "net"))
import netpeer
server = netpeer.listen()
c = netpeer.accept(server)
chunk = b"x" * 65536
try:
    while True:
        c.sendall(chunk)
except (BrokenPipeError, ConnectionResetError):
    pass
