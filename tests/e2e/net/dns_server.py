"""A small DNS server for the name-resolution cases, run inside a network namespace on 127.0.0.1 port 53.

    dns_server.py QUERY_LOG NAME=ADDRESS ... [silent=NAME ...]

Answers A queries for the listed names, NXDOMAIN for others, and never answers the names marked silent.
Every query name is appended to QUERY_LOG, one per line. Prints "ready" once it listens."""
import socket
import struct
import sys


def parse_name(packet, at):
    labels = []
    while packet[at] != 0:
        length = packet[at]
        labels.append(packet[at + 1:at + 1 + length].decode())
        at += 1 + length
    return ".".join(labels), at + 1


def main():
    log = sys.argv[1]
    answers = {}
    silent = set()
    for item in sys.argv[2:]:
        key, value = item.split("=", 1)
        if key == "silent":
            silent.add(value.lower())
        else:
            answers[key.lower()] = socket.inet_aton(value)
    server = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    server.bind(("127.0.0.1", 53))
    print("ready", flush=True)
    while True:
        packet, peer = server.recvfrom(512)
        ident, flags, count = struct.unpack("!HHH", packet[:6])
        name, end = parse_name(packet, 12)
        qtype, = struct.unpack("!H", packet[end:end + 2])
        with open(log, "a") as f:
            f.write(name + "\n")
        if name.lower() in silent:
            continue
        question = packet[12:end + 4]
        address = answers.get(name.lower())
        if address is not None and qtype == 1:
            header = struct.pack("!HHHHHH", ident, 0x8180, 1, 1, 0, 0)
            answer = b"\xc0\x0c" + struct.pack("!HHIH", 1, 1, 60, 4) + address
            server.sendto(header + question + answer, peer)
        else:
            rcode = 3 if address is None else 0
            header = struct.pack("!HHHHHH", ident, 0x8180 | rcode, 1, 0, 0, 0)
            server.sendto(header + question, peer)


if __name__ == "__main__":
    main()
