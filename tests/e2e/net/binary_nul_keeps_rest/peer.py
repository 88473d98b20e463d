import os, sys, time
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import netpeer
server = netpeer.listen()
c = netpeer.accept(server)
c.sendall(b"ab\0cd\r\nx\0")
time.sleep(0.2)
c.close()
