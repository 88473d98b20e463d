# Ten connections at once, each fed by its own thread: two bursts of 1 MB of 100-byte lines (the channel's
# digit 99 times), then the close.
import os, sys, threading, time
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "net"))
import netpeer
LINES = 10000  # per burst
server = netpeer.listen(backlog=10)
connections = [netpeer.accept(server) for _ in range(10)]
failures = []


def feed(c):
    # The program connects channel 0 first; it names its channel in its first line.
    channel = netpeer.read_until(c, b"\n").strip()
    line = channel * 99 + b"\n"
    try:
        for burst in range(2):
            c.sendall(line * LINES)
            time.sleep(0.2)
        c.close()
    except OSError as error:
        failures.append(f"channel {channel}: {error}")


threads = [threading.Thread(target=feed, args=(c,)) for c in connections]
for t in threads:
    t.start()
for t in threads:
    t.join()
if failures:
    sys.exit("\n".join(failures))
