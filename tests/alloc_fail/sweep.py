#!/usr/bin/env python3
"""Runs programs with memory running out for good at each allocation in turn, and checks how every run ends.

    sweep.py CORVANE_BINARY FOLDER...

The programs are the .bas files of the folders (the examples, and the case's own prog.bas).

The preload library alloc_fail.c (next to this script) is built with cc into a scratch folder. Each job is first
run whole, counting its allocations; then once for every N from 1 to that count (all of the first ones, where the
start-up happens, then in steps), with allocation N and every later one failing. Each such run must end either as
the whole run did, or with the "Out of memory" report alone on standard error and status 255: what came out on
standard output before is the start of the whole run's output, an output file is either the whole file or not
there, and no temporary file is left. Never a signal, another message or another status.
"""
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile
import typing

HERE = os.path.dirname(os.path.abspath(__file__))
DENSE = 80        # every one of the first allocations is failed in turn
STEPPED = 80      # then about this many more, spread over the rest of the run


class Job(typing.NamedTuple):
    title: str
    source: str               # the example the run reads
    arguments: list
    from_stdin: bool = False  # the source comes on standard input
    output: str = None        # the listing or image the run writes


JOBS = [
    Job("prog.bas", "prog.bas", ["prog.bas"]),
    Job("hello.bas", "hello.bas", ["hello.bas"]),
    Job("primes.bas", "primes.bas", ["primes.bas"]),
    Job("planets.bas", "planets.bas", ["planets.bas"]),
    Job("words.bas", "words.bas", ["words.bas"]),
    Job("planets.bas listed from standard input", "planets.bas", ["-p"], from_stdin=True),
    Job("words.bas listed to a file", "words.bas", ["-p", "words.bas", "out.txt"], output="out.txt"),
    Job("planets.bas as an image", "planets.bas", ["-t", "planets.bas", "out.img"], output="out.img"),
]

REPORT = re.compile(rb"Out of memory error(?: in line ([0-9]+): \n([^\n]*))?\n")


def run(binary, library, programs, job, fail_at, folder):
    """Runs the job in `folder`, which holds the programs and nothing else; the count goes beside it."""
    env = dict(os.environ, LD_PRELOAD=library, CORVANE_ALLOC_COUNT=folder + ".count")
    env.pop("WATTCP.CFG", None)
    if fail_at:
        env["CORVANE_FAIL_AT"] = str(fail_at)
    stdin = open(programs[job.source], "rb") if job.from_stdin else subprocess.DEVNULL
    try:
        return subprocess.run([binary] + job.arguments, cwd=folder, env=env, stdin=stdin, capture_output=True,
                              timeout=30)
    finally:
        if job.from_stdin:
            stdin.close()


def contents(folder, name):
    with open(os.path.join(folder, name), "rb") as f:
        return f.read()


def sweep(binary, library, programs, scratch, job):
    title, output_name = job.title, job.output
    folder = os.path.join(scratch, re.sub(r"\W", "_", title))
    os.makedirs(folder)
    sources = list(programs)
    for path in programs.values():
        shutil.copy(path, folder)

    def clean():
        for name in os.listdir(folder):
            if name not in sources:
                os.remove(os.path.join(folder, name))

    whole = run(binary, library, programs, job, 0, folder)
    if whole.returncode != 0 or whole.stderr != b"":
        return [f"{title}: the whole run ended with {whole.returncode}: {whole.stderr!r}"]
    if not os.path.exists(folder + ".count"):
        return [f"{title}: the allocations were not counted: the preload library did not take"]
    with open(folder + ".count") as f:
        count = int(f.read())
    files = sorted(os.listdir(folder))
    expected_file = contents(folder, output_name) if output_name else None
    # The lines a report may show: those of the program's listing.
    listed = subprocess.run([binary, "-p", programs[job.source]], capture_output=True).stdout
    listed_lines = set(listed.split(b"\n"))

    points = list(range(1, min(count, DENSE) + 1))
    if count > DENSE:
        step = max(1, (count - DENSE) // STEPPED)
        points += list(range(DENSE + step, count + 1, step))
        points.append(count)
    failures = []
    reports = 0
    for fail_at in sorted(set(points)):
        clean()
        result = run(binary, library, programs, job, fail_at, folder)
        what = f"{title}, allocation {fail_at} of {count} failing"
        if result.returncode == 0 and result.stdout == whole.stdout and result.stderr == b"":
            ended = "whole"
        elif result.returncode == 255:
            ended = "report"
            reports += 1
            match = REPORT.fullmatch(result.stderr)
            if match is None:
                failures.append(f"{what}: standard error is not the report: {result.stderr[:300]!r}")
            elif match.group(1) is not None and match.group(2) not in listed_lines:
                failures.append(f"{what}: the report lists a line the program does not have: {match.group(2)!r}")
            if not whole.stdout.startswith(result.stdout):
                failures.append(f"{what}: standard output is not the start of the whole run's: "
                                f"{result.stdout[-200:]!r}")
        else:
            failures.append(f"{what}: status {result.returncode}, standard error {result.stderr[:300]!r}")
            continue
        left = sorted(os.listdir(folder))
        if output_name:
            if output_name in left and contents(folder, output_name) != expected_file:
                failures.append(f"{what}: {output_name} is not whole")
            if ended == "whole" and output_name not in left:
                failures.append(f"{what}: {output_name} was not written")
            if output_name not in left:
                left = sorted(left + [output_name])
        if left != files:
            failures.append(f"{what}: the folder holds {left}, not {files}")
        if len(failures) > 5:
            break
    if reports == 0 and not failures:
        failures.append(f"{title}: no run met the failing allocations")
    return failures


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    binary = os.path.abspath(sys.argv[1])
    programs = {}
    for folder in sys.argv[2:]:
        for name in os.listdir(folder):
            if name.endswith(".bas"):
                programs[name] = os.path.abspath(os.path.join(folder, name))
    with tempfile.TemporaryDirectory(prefix="corvane-alloc-") as scratch:
        library = os.path.join(scratch, "alloc_fail.so")
        subprocess.run(["cc", "-shared", "-fPIC", "-O2", "-o", library, os.path.join(HERE, "alloc_fail.c"), "-ldl"],
                       check=True)
        with concurrent.futures.ThreadPoolExecutor(max_workers=len(JOBS)) as pool:
            results = list(pool.map(lambda job: sweep(binary, library, programs, scratch, job), JOBS))
    ok = True
    for job, failures in zip(JOBS, results):
        if failures:
            ok = False
            print(f"{job.title}: wrong endings")
            for failure in failures:
                print("  " + failure)
        else:
            print(f"{job.title}: every run ends whole or with the report")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
