#!/usr/bin/env python3
"""Runs `corvane --check` over every example program and every program of the documents.

    check_examples.py CORVANE_BINARY ROOT

examples/*.bas must give no report at all. So must every `basic` block of docs/*.md and README.md (found as
tests/docs_examples.py finds them), with two kinds of exception, each checked as strictly:
  - a block whose run ends with an error ("NAME error in line N") may have the check report that error, at
    line N and with the same name, and nothing else; a load error ("...:" without the blank a run-time
    report has) must be reported;
  - the blocks below that show a pitfall on purpose must give exactly the warnings listed for them.

Prints one report per block that differs and exits 1 when there is any.
"""
import glob
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import docs_examples  # noqa: E402

# A line the block holds, and the warnings (line, name) it must give.
DEMONSTRATIONS = [
    ('print x > 0 and x < 10; " "; (x > 0) and (x < 10)', [(2, "and-or-binding")]),
    ('print 10 - 2 * 3 - 1; " "; 1 + 2 - 3 + 4', [(1, "chain-binding"), (1, "chain-binding")]),
    ('10 - 2 * 3 - 1; " "; (10 - 2 * 3) - 1', [(2, "chain-binding")]),
]

REPORT = re.compile(r"^prog\.bas:(\d+):\d+: (error|warning): (.*?)(?: \[([a-z-]+)\])?$")
RUN_ERROR = re.compile(r"^(.+) error in line (\d+):( ?)$")


def check(binary, program):
    """Returns (status, [(line, kind, message, name)]) of --check on `program`."""
    with tempfile.TemporaryDirectory(prefix="corvane-check-") as scratch:
        with open(os.path.join(scratch, "prog.bas"), "wb") as f:
            f.write(program)
        result = subprocess.run([binary, "--check", "prog.bas"], cwd=scratch, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
    reports = []
    for text in result.stderr.decode("utf-8", "backslashreplace").splitlines():
        match = REPORT.match(text)
        if not match:
            reports.append((0, "unreadable", text, None))
            continue
        reports.append((int(match.group(1)), match.group(2), match.group(3), match.group(4)))
    if result.stdout:
        reports.append((0, "stdout", result.stdout.decode("utf-8", "backslashreplace"), None))
    return result.returncode, reports


def judge_block(binary, where, program, output):
    status, reports = check(binary, program)
    text = program.decode("utf-8", "backslashreplace")
    for marker, warnings in DEMONSTRATIONS:
        if marker in text:
            found = [(line, name) for line, kind, _, name in reports if kind == "warning"]
            others = [r for r in reports if r[1] != "warning"]
            if sorted(found) != sorted(warnings) or others or status != 1:
                return f"{where}: a demonstration that should give {warnings}, gave status {status}: {reports}"
            return None
    error = None
    if output is not None and output.status == 255:
        for line in output.output.decode("utf-8", "backslashreplace").splitlines():
            match = RUN_ERROR.match(line)
            if match:
                error = (match.group(1), int(match.group(2)), match.group(3) == "")
    if not reports and status == 0:
        if error is not None and error[2]:
            return f"{where}: the load error {error[0]} in line {error[1]} is not reported"
        return None
    if error is not None and status == 1 and len(reports) == 1:
        line, kind, message, _ = reports[0]
        if kind == "error" and line == error[1] and message.startswith(error[0] + ":"):
            return None
    return f"{where}: status {status}, reports {reports}" + (f" (the run reports {error})" if error else "")


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    binary, root = os.path.abspath(sys.argv[1]), sys.argv[2]
    faults = []
    examples = sorted(glob.glob(os.path.join(root, "examples", "*.bas")))
    if not examples:
        faults.append("no example programs found")
    for path in examples:
        with open(path, "rb") as f:
            status, reports = check(binary, f.read())
        if status != 0 or reports:
            faults.append(f"{os.path.relpath(path, root)}: status {status}, reports {reports}")
    documents = sorted(glob.glob(os.path.join(root, "docs", "*.md"))) + [os.path.join(root, "README.md")]
    blocks = 0
    for document in documents:
        examples, _ = docs_examples.collect(document)
        outputs = {example.line: example for example in examples}
        for line, tag, _, text in docs_examples.read_blocks(document):
            if tag != "basic":
                continue
            blocks += 1
            fault = judge_block(binary, f"{os.path.relpath(document, root)} line {line}", text.encode(),
                                outputs.get(line))
            if fault:
                faults.append(fault)
    if blocks == 0:
        faults.append("no program blocks found in the documents")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
