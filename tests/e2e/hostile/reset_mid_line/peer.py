# A whole line, half of the next, then a reset while the program waits for the rest of it.
import os, sys, time
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "net"))
import netpeer
server = netpeer.listen()
c = netpeer.accept(server)
c.sendall(b"complete\npart")
time.sleep(1)
netpeer.reset(c)
