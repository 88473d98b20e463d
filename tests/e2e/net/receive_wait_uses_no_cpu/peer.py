import os, sys, time
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import netpeer
server = netpeer.listen()
c = netpeer.accept(server)
time.sleep(1.5)
c.sendall(b"late\n")
netpeer.read_until_close(c)
