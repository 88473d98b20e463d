import os, sys, time
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import netpeer
server = netpeer.listen()
c = netpeer.accept(server)
try:
    data = netpeer.read_until_close(c)
    netpeer.save("peer.txt", b"closed " + data)
except ConnectionResetError:
    netpeer.save("peer.txt", b"reset")
