# The same wait twice: on a terminal (a pseudo-terminal whose other side types the answer late) and on a pipe.
python3 - "$CORVANE" <<'PY'
import os, pty, resource, subprocess, sys, time

def spent_so_far():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime

def report(label, before, output):
    spent = spent_so_far() - before
    print(label, "idle" if spent < 0.2 else f"busy: {spent:.3f} s", output)

# On a terminal.
master, slave = pty.openpty()
before = spent_so_far()
child = subprocess.Popen([sys.argv[1], "prog.bas"], stdin=slave, stdout=slave, stderr=slave,
                         start_new_session=True)
os.close(slave)
time.sleep(2)
os.write(master, b"Bob\r")
output = b""
while True:
    try:
        chunk = os.read(master, 4096)
    except OSError:  # the terminal's other side closed: the program has ended
        break
    if not chunk:
        break
    output += chunk
child.wait()
report("terminal", before, b"Hello, Bob" in output)

# On a pipe.
before = spent_so_far()
child = subprocess.Popen([sys.argv[1], "prog.bas"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
time.sleep(2)
output, _ = child.communicate(b"Ann\n")
report("pipe", before, output.decode().strip())
PY
