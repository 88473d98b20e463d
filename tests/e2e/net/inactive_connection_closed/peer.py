import os, sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import netpeer
server = netpeer.listen()
c = netpeer.accept(server)
c.sendall(b"kept\n")
try:
    netpeer.save("peer.txt", b"closed " + netpeer.read_until_close(c))
except ConnectionResetError:
    netpeer.save("peer.txt", b"reset")
