"""Helpers for the peers of the network cases: a listener on 127.0.0.1 with a port the system picks, whose
port is printed as the first line (the case runner puts it in place of @PORT@)."""
import socket
import struct
import sys
import time

WAIT = 10  # seconds any single step of a peer may take before the case fails


def listen(backlog=5, announce=True):
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.bind(("127.0.0.1", 0))
    server.listen(backlog)
    if announce:
        print(server.getsockname()[1], flush=True)
    return server


def accept(server):
    server.settimeout(WAIT)
    connection, _ = server.accept()
    connection.settimeout(WAIT)
    return connection


def read_until_close(connection):
    data = b""
    while True:
        piece = connection.recv(65536)
        if not piece:
            return data
        data += piece


def read_until(connection, ending):
    data = b""
    while not data.endswith(ending):
        piece = connection.recv(1)
        if not piece:
            break
        data += piece
    return data


def reset(connection):
    connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    connection.close()


def save(name, data):
    with open(name, "wb") as f:
        f.write(data)
