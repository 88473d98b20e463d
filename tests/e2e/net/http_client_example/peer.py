import os, sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import netpeer
server = netpeer.listen()
c = netpeer.accept(server)
request = netpeer.read_until(c, b"\r\n\r\n")
c.sendall(b"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 13\r\n\r\n<p>hello</p>\n")
netpeer.read_until_close(c)
c.close()
netpeer.save("request.txt", request)
