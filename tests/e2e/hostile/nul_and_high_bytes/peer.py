# Every byte value from 1 to 255 and NUL bytes inside the data, once to a line-mode connection and once to a
# binary one; then the peer closes.
import os, sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "net"))
import netpeer
server = netpeer.listen()
high = bytes(b for b in range(1, 256) if b not in (10, 13))
line_mode = netpeer.accept(server)
line_mode.sendall(high + b"\n" + b"before\0after\n\0lead\n")
line_mode.close()
binary = netpeer.accept(server)
binary.sendall(bytes(range(1, 256)) + b"\0" + b"tail")
binary.close()
