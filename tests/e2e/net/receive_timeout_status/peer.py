import os, sys, time
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import netpeer
server = netpeer.listen()
c = netpeer.accept(server)
c.sendall(b"no end")
data = netpeer.read_until_close(c)  # the stack's close after the time-out
time.sleep(0.5)
c.close()
netpeer.save("received.bin", data)
