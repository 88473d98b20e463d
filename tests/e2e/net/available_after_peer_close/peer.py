import os, sys, time
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import netpeer
server = netpeer.listen()
first = netpeer.accept(server)
second = netpeer.accept(server)
first.sendall(b"cd")
first.close()
time.sleep(0.2)  # the half line and the close are in before the program is told to look
second.sendall(b"look\n")
netpeer.read_until_close(second)
