import os, sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import netpeer
server = netpeer.listen()
connection = netpeer.accept(server)
netpeer.save("received.bin", netpeer.read_until_close(connection))
connection.close()
