import os, sys, time
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import netpeer
import socket
# A listener whose queue is full: a new attempt is never answered.
full = netpeer.listen(backlog=0, announce=False)
fillers = []
for _ in range(3):
    filler = socket.socket()
    filler.setblocking(False)
    filler.connect_ex(full.getsockname())
    fillers.append(filler)
time.sleep(0.2)
print(full.getsockname()[1], flush=True)
time.sleep(3)
