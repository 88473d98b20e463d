#!/usr/bin/env python3
"""Runs a command and checks what it cost: its peak resident memory, its processor time and its wall time.

    measure.py [--rss KB] [--cpu SECONDS] [--wall LOW HIGH] -- COMMAND...

The command's standard output and error pass through. Afterwards one line per check follows on standard
output ("rss ok", "cpu ok", "wall ok", or the check with the measured value when it fails), then
"status N". The peak memory is the process's own high-water mark (VmHWM), read every 10 ms while it runs;
the processor time is the kernel's account of the reaped child.
"""
import argparse
import os
import subprocess
import sys
import time


def high_water_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except (FileNotFoundError, ProcessLookupError):
        pass
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rss", type=int, help="largest peak resident set in kilobytes")
    parser.add_argument("--cpu", type=float, help="most user + system seconds")
    parser.add_argument("--wall", type=float, nargs=2, metavar=("LOW", "HIGH"), help="wall seconds allowed")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    options = parser.parse_args()
    command = options.command[1:] if options.command[:1] == ["--"] else options.command
    started = time.monotonic()
    child = subprocess.Popen(command)
    peak = 0
    while True:
        # The high-water mark only rises, so the last reading before the end covers the whole run up to it.
        peak = max(peak, high_water_kb(child.pid))
        pid, wait_status, usage = os.wait4(child.pid, os.WNOHANG)
        if pid != 0:
            break
        time.sleep(0.01)
    wall = time.monotonic() - started
    child.returncode = os.waitstatus_to_exitcode(wait_status)
    sys.stdout.flush()
    if options.rss is not None:
        print("rss ok" if 0 < peak <= options.rss else f"rss {peak} KB")
    if options.cpu is not None:
        cpu = usage.ru_utime + usage.ru_stime
        print("cpu ok" if cpu <= options.cpu else f"cpu {cpu:.2f} s")
    if options.wall is not None:
        low, high = options.wall
        print("wall ok" if low <= wall <= high else f"wall {wall:.2f} s")
    print(f"status {child.returncode}")


if __name__ == "__main__":
    main()
