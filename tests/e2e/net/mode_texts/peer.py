import os, sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import netpeer
server = netpeer.listen()
connections = [netpeer.accept(server) for _ in range(6)]
for connection in connections:
    connection.sendall(b"ab\r\ncd\r\n")
# The program disconnects the channels in the order it connected them.
for connection in connections:
    netpeer.read_until_close(connection)
    connection.close()
