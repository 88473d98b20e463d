#!/usr/bin/env python3
"""Runs every example of a Markdown document through the corvane binary and compares what it prints.

    docs_examples.py CORVANE_BINARY DOCUMENT.md

An example is a fenced block tagged `basic`, optionally followed by a block tagged `stdin` (fed to standard
input; without one, standard input is /dev/null), and then by a block tagged `output`: what the run writes to
standard output followed by what it writes to standard error, byte for byte. The exit status must be 0, or
the number given as `output exit=N`. Only blank lines may stand between the blocks of one example; a `basic`
block without an `output` block is a fault of the document.

Each example runs in a fresh scratch folder, its current directory, holding a network configuration file
(own address 10.0.0.2, five-second waits) found through the WATTCP.CFG variable. A small line service runs
on 127.0.0.1 for the whole run: it greets every client with "hello from the line service", answers each line
it receives in capitals, and after the line "bye" answers "goodbye" and closes. The documents name its port
7007; the number 7007 in a program is replaced by the port the service really has.

Prints one report per differing example (with its line in the document) and exits 1 when there is any.
"""
import os
import re
import socket
import subprocess
import sys
import tempfile
import threading

FENCE = re.compile(r"^```(\w*)(.*)$")
DOCUMENT_PORT = b"7007"
CONFIGURATION = b"MY_IP=10.0.0.2\nSOCKDELAY=5\n"


class Example:
    def __init__(self, line, program):
        self.line = line
        self.program = program
        self.stdin = None
        self.output = None
        self.status = 0


def read_blocks(path):
    """Yields (line number, tag, info, text) for every fenced block of the document."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    index = 0
    while index < len(lines):
        match = FENCE.match(lines[index])
        if not match:
            yield index + 1, None, "", lines[index]
            index += 1
            continue
        start = index
        body = []
        index += 1
        while index < len(lines) and lines[index] != "```":
            body.append(lines[index])
            index += 1
        index += 1
        text = "".join(line + "\n" for line in body)
        yield start + 1, match.group(1), match.group(2).strip(), text


def collect(path):
    examples, faults = [], []
    current = None
    for line, tag, info, text in read_blocks(path):
        if tag is None:
            if text.strip() and current is not None:
                faults.append(f"line {current.line}: basic block without an output block")
                current = None
            continue
        if tag == "basic":
            if current is not None:
                faults.append(f"line {current.line}: basic block without an output block")
            current = Example(line, text.encode())
        elif tag == "stdin" and current is not None:
            current.stdin = text.encode()
        elif tag == "output" and current is not None:
            current.output = text.encode()
            exit_match = re.search(r"exit=(\d+)", info)
            current.status = int(exit_match.group(1)) if exit_match else 0
            examples.append(current)
            current = None
        elif tag in ("stdin", "output"):
            faults.append(f"line {line}: {tag} block that follows no basic block")
    if current is not None:
        faults.append(f"line {current.line}: basic block without an output block")
    return examples, faults


def serve_client(connection):
    with connection:
        connection.sendall(b"hello from the line service\r\n")
        pending = b""
        while True:
            piece = connection.recv(4096)
            if not piece:
                return
            pending += piece
            while b"\n" in pending:
                line, pending = pending.split(b"\n", 1)
                line = line.rstrip(b"\r")
                if line == b"bye":
                    connection.sendall(b"goodbye\r\n")
                    return
                connection.sendall(line.upper() + b"\r\n")


def start_line_service():
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.bind(("127.0.0.1", 0))
    server.listen(5)

    def accept_loop():
        while True:
            connection, _ = server.accept()
            connection.settimeout(10)
            threading.Thread(target=serve_client, args=(connection,), daemon=True).start()

    threading.Thread(target=accept_loop, daemon=True).start()
    return str(server.getsockname()[1]).encode()


def show(data):
    return data.decode("utf-8", "backslashreplace")


def run_example(binary, example, port):
    with tempfile.TemporaryDirectory(prefix="corvane-doc-") as scratch:
        with open(os.path.join(scratch, "WATTCP.CFG"), "wb") as f:
            f.write(CONFIGURATION)
        with open(os.path.join(scratch, "prog.bas"), "wb") as f:
            f.write(example.program.replace(DOCUMENT_PORT, port))
        env = dict(os.environ, **{"WATTCP.CFG": scratch})
        try:
            result = subprocess.run([binary, "prog.bas"], cwd=scratch, env=env, timeout=30,
                                    input=example.stdin if example.stdin is not None else None,
                                    stdin=None if example.stdin is not None else subprocess.DEVNULL,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        except subprocess.TimeoutExpired:
            return f"line {example.line}: timed out"
    actual = result.stdout + result.stderr
    problems = []
    if actual != example.output:
        problems.append(f"--- expected ---\n{show(example.output)}--- actual ---\n{show(actual)}")
    if result.returncode != example.status:
        problems.append(f"exit status {result.returncode}, expected {example.status}")
    if problems:
        return f"line {example.line}: " + "\n".join(problems)
    return None


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    binary, document = os.path.abspath(sys.argv[1]), sys.argv[2]
    examples, faults = collect(document)
    if not examples:
        faults.append("no examples found")
    port = start_line_service()
    for example in examples:
        report = run_example(binary, example, port)
        if report:
            faults.append(report)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
