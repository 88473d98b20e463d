import os, sys, time
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import netpeer
server = netpeer.listen()
netpeer.accept(server).close()
netpeer.reset(netpeer.accept(server))
c = netpeer.accept(server)
c.sendall(b"last words\n")
c.close()
