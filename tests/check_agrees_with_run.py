#!/usr/bin/env python3
"""Checks that what `corvane --check` reports as an error the run raises for certain, the run does raise.

    check_agrees_with_run.py CORVANE_BINARY

Each program below has one line that fails whenever it runs, and the run gets there. --check must report
exactly one error for it, and running the program must end with the report "NAME error in line N" that names the same error and line. Standard input is empty.

Prints one report per program that differs and exits 1 when there is any.
"""
import os
import re
import subprocess
import sys
import tempfile

PROGRAMS = [
    'prnt "hello"',
    'x = 3\nif x == 3\n  print "three"\nelseif x == 4\n  print "four"\nendif',
    'a = 1\nb = 2\nif a <> b then print "differ"',
    'a = 1\nif a = 1 then print "one"',
    'while x = 1\nwend',
    'input a, b',
    'input "Name: "; a$, b$',
    'input "Name"',
    'x = 1 y = 2',
    '10 x = 5',
    'print "total: " a',
    'print#1, "a"',
    'print "start"\ngoto nowhere',
    'gosub nowhere\nnowhere : return',
    'restore numbers\nread a',
    'restore far\nfar: print "far"\nprint "near"\ndata 1',
    'a$ = "x"\nif a$ then print a$',
    'a$ = "x"\nwhile a$\nwend',
    'repeat\nuntil "done"',
    'for s$ = 1 to 3\nnext',
    'for i = 1 to "x"\nnext',
    'for i = 1 step 2\nnext',
    'let y',
    'dim q',
    'dim q[1 +]',
    'print "a" + 1',
    'print 1 + "a"',
    'a$ = "x"\nprint a$ - a$',
    'print -"a"',
    'x = 5 / 0',
    'x = 7 mod (3 - 3)',
    'print 1 +',
    'print ; 1',
    'x = y = 3',
    'if (x = 1) then print 1',
    'print 2 (3)',
    'x = 3 not 2',
    'x = 1, 2',
    'print "a"; "b" "c"',
    'while 1\n  break\nwend\nbreak',
    'print ' + '(' * 101 + '1' + ')' * 101,
    'x = ' + ' + '.join(['1 * 1'] * 25),
]

REPORT = re.compile(r"^prog\.bas:(\d+):\d+: error: ([^:]+):")


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    binary = os.path.abspath(sys.argv[1])
    faults = []
    for program in PROGRAMS:
        with tempfile.TemporaryDirectory(prefix="corvane-agree-") as scratch:
            with open(os.path.join(scratch, "prog.bas"), "w") as f:
                f.write(program + "\n")
            result = subprocess.run([binary, "--check", "prog.bas"], cwd=scratch, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
            reports = result.stderr.decode().splitlines()
            errors = [REPORT.match(line) for line in reports if ": error: " in line]
            if result.returncode != 1 or len(errors) != 1 or errors[0] is None:
                faults.append(f"{program!r}: --check gave status {result.returncode} and {reports}")
                continue
            expected = f"{errors[0].group(2)} error in line {errors[0].group(1)}:"
            run = subprocess.run([binary, "prog.bas"], cwd=scratch, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
            if expected not in run.stderr.decode():
                faults.append(f"{program!r}: --check says {expected!r}, the run reports {run.stderr.decode()!r}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
