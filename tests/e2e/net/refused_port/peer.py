import socket
# A port that was bound and closed again: nothing listens there.
closed = socket.socket()
closed.bind(("127.0.0.1", 0))
print(closed.getsockname()[1], flush=True)
closed.close()
