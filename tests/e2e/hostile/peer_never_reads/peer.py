# Accepts and never reads, until the program has ended; then looks at how the connection ended.
import os, sys, time
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "net"))
import netpeer
server = netpeer.listen()
c = netpeer.accept(server)
deadline = time.time() + netpeer.WAIT * 3
while not os.path.exists("ended") and time.time() < deadline:
    time.sleep(0.1)
try:
    netpeer.read_until_close(c)
    netpeer.save("peer.txt", b"closed")
except ConnectionResetError:
    netpeer.save("peer.txt", b"reset")
