import os, sys, time
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import netpeer
server = netpeer.listen()
c = netpeer.accept(server)
accepted = time.monotonic()
try:
    netpeer.read_until_close(c)
    outcome = b"closed"
except ConnectionResetError:
    outcome = b"reset"
# The idle limit passes a second after the connect; the sleep ends after four.
took = time.monotonic() - accepted
netpeer.save("peer.txt", outcome + (b" during the sleep" if took < 3 else b" after %.1f s" % took))
