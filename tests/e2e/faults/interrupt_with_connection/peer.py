# Takes the program's line, then reads until the connection ends and notes how it ended.
import os, sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "net"))
import netpeer
server = netpeer.listen()
c = netpeer.accept(server)
line = netpeer.read_until(c, b"\n")
try:
    rest = netpeer.read_until_close(c)
    netpeer.save("peer.txt", line + b"closed " + rest)
except ConnectionResetError:
    netpeer.save("peer.txt", line + b"reset")
