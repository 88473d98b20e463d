import os, sys, time
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import netpeer
server = netpeer.listen()
first = netpeer.accept(server)
first.sendall(b"junk\n")
data = netpeer.read_until_close(first)
time.sleep(0.2)
first.close()
second = netpeer.accept(server)
second.sendall(b"second\n")
data += b"|" + netpeer.read_until_close(second)
second.close()
netpeer.save("received.bin", data)
