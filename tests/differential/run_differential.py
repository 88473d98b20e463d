#!/usr/bin/env python3
"""Differential test: generated programs run through the plain token walk and through the fast path.

    run_differential.py CORVANE_BINARY [--programs N] [--seed S] [--keep DIR]

Every program is run twice, once with CORVANE_WALK=1 (every expression and statement taken by the token
walk) and once normally (translated forms where they apply). Standard output, standard error, the exit
status and the files written must be the same byte for byte. The programs are random but reproducible from
the seed: expressions over numbers (edge values included), numeric and string variables, arrays, every
operator and prefix, parentheses, built-in functions, and the statements that move between lines.
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile

NUMBERS = ["0", "1", "2", "3", "7", "10", "17", "255", "256", "32767", "32768", "65535", "65536", "2147483647",
           "2147483648", "4294967295", "100000", "46", "93"]
BINARY = ["+", "-", "*", "/", "mod", "and", "or", "shl", "shr", "==", "!=", "<", ">", "<=", ">=", "=<", "=>", "=!"]
COMPARE = ["==", "!=", "<", ">", "<=", ">="]
PREFIX = ["-", "not ", "!"]
NUMERIC_VARS = ["a", "b", "c", "n"]
STRING_VARS = ["s$", "t$", "u$"]
DELIMITER_SETS = ['","', '" ,"', '""']
STRINGS = ['""', '"abc"', '"ABC"', '"Hello, World"', '"a,b,,c"', '"_"', '"  pad  "', '"x1"', '"-42z"', '"Ğü"']


class Generator:
    """Builds well-typed expressions (with an occasional malformed one), so programs run long enough."""

    def __init__(self, rng):
        self.rng = rng

    def number(self, depth=0, index=False):
        r = self.rng.random()
        if depth > 3 or r < 0.25:
            return self.rng.choice(NUMBERS)
        if r < 0.45:
            return self.rng.choice(NUMBERS + NUMERIC_VARS)
        if r < 0.55 and not index:  # an element inside an index would end the outer index early
            return f"d[{self.number(depth + 1, True)}]"
        if r < 0.62:
            return self.rng.choice(PREFIX) + self.number(depth + 1, index)
        if r < 0.75:
            return "(" + self.number(depth + 1, index) + ")"
        if r < 0.85:
            return self.numeric_function(depth + 1, index)
        if r < 0.9:
            return "(" + self.comparison(depth + 1, index) + ")"
        parts = [self.number(depth + 1, index)]
        for _ in range(self.rng.randint(1, 5)):
            parts.append(self.rng.choice(BINARY))
            parts.append(self.number(depth + 1, index))
        return " ".join(parts)

    def comparison(self, depth, index):
        parts = [self.string(depth, index)]
        for _ in range(self.rng.randint(1, 3)):
            parts.append(self.rng.choice(COMPARE))
            parts.append(self.string_operand(depth + 1, index))
        return " ".join(parts)

    def numeric_function(self, depth, index):
        n = lambda: self.number(depth, index)
        s = lambda: self.string(depth, index)
        choices = [
            lambda: f"abs({n()})", lambda: f"asc({s()})", lambda: f"length({s()})", lambda: f"num({s()})",
            lambda: f"pos({s()}, {s()})", lambda: f"token({s()}, {self.rng.choice(DELIMITER_SETS)})",
            lambda: f"eof({n()})", lambda: f"status({n()})", lambda: f"available({n()})",
            lambda: f"getip({n()})", lambda: "inkey()", lambda: "timeout(0)",
        ]
        return self.rng.choice(choices)()

    def string_function(self, depth, index):
        n = lambda: self.number(depth, index)
        s = lambda: self.string(depth, index)
        choices = [
            lambda: f"chr$({n()})", lambda: f"str$({n()})", lambda: f"left$({s()}, {n()})",
            lambda: f"right$({s()}, {n()})", lambda: f"mid$({s()}, {n()}, {n()})",
            lambda: f"cut$({s()}, {n()}, {n()})", lambda: f"trim$({s()})", lambda: f"upper$({s()})",
            lambda: f"token$({s()}, {n()}, \",\")", lambda: f"insert$({s()}, {n()}, {s()})",
            lambda: f"ip$({n()})",
        ]
        return self.rng.choice(choices)()

    def string_operand(self, depth, index=False):
        r = self.rng.random()
        if depth > 3 or r < 0.35:
            return self.rng.choice(STRINGS)
        if r < 0.6:
            return self.rng.choice(STRING_VARS)
        if r < 0.7 and not index:
            return f"e$[{self.number(depth + 1, True)}]"
        return self.string_function(depth + 1, index)

    def string(self, depth=0, index=False):
        first = self.string_operand(depth, index)
        if self.rng.random() < 0.15 and depth < 3:
            first = "(" + self.string(depth + 1, index) + ")"
        parts = [first]
        for _ in range(self.rng.randint(0, 3)):
            parts.append("+")
            parts.append(self.string_operand(depth + 1, index))
        return " ".join(parts)

    def expression(self):
        r = self.rng.random()
        if r < 0.5:
            return self.number()
        if r < 0.75:
            return self.string()
        if r < 0.97:
            return self.comparison(0, False)
        # An occasional malformed one: both ways must fail alike.
        return self.rng.choice(["1 +", "(1", "1)", "abs(1, 2)", "left$(s$)", "\"a\" * 2", "1 + \"a\"",
                                "-s$", "d[1, 2]", "a[1]", "1 / 0", "7 mod (a - a)", "f[1]"])

    def program(self):
        lines = ["dim d[20]", "dim e$[5]", "a = 5", "b = -3", "c = 2147483647", "n = 0",
                 's$ = "Hello"', 't$ = "world"', 'u$ = ""', "for i = 0 to 20", "d[i] = i * 7 - 30", "next",
                 'e$[1] = "one"', 'e$[2] = "TWO"']
        for _ in range(self.rng.randint(5, 25)):
            r = self.rng.random()
            if r < 0.5:
                # Through an assignment: a print item is cut at the first ")" of a function call.
                lines.append(f"r$ = {self.expression()}")
                lines.append("print r$")
            elif r < 0.62:
                lines.append(f"{self.rng.choice(NUMERIC_VARS)} = {self.number()}")
            elif r < 0.7:
                lines.append(f"{self.rng.choice(STRING_VARS)} = {self.string()}")
            elif r < 0.74:
                # A string grown by appending to itself, up to the string limit and past it.
                v = self.rng.choice(STRING_VARS)
                lines.append(f"for k = 1 to {self.rng.choice(['1', '3', '12'])}")
                lines.append(f"{v} = {v} + {self.rng.choice([self.string(), v, 'mid$(s$ + t$ + u$, 1, 300)'])}")
                lines.append("next")
                lines.append(f"print length({v}); right$({v}, 5)")
            elif r < 0.8:
                lines.append(f"d[{self.number(0, True)}] = {self.number()}")
            elif r < 0.82:
                lines.append(f"if {self.number()} then print \"yes\" else print \"no\"")
            elif r < 0.86:
                # Assignments in both branches, and an element in one of them.
                v = self.rng.choice(NUMERIC_VARS)
                lines.append(f"if {self.number()} then {v} = {self.number()} else d[{self.number(0, True)}] = {self.number()}")
                lines.append(f"if {self.comparison(0, False)} then s$ = {self.string()}")
                lines.append(f"print {v}; d[1]; d[2]; s$")
            elif r < 0.92:
                # Loops whose bodies hold assignments and tests, and a block if with an else. The label is
                # unique: a jump to an earlier copy would repeat the program from there for ever.
                done = f"kdone{len(lines)}"
                # Only bounds whose step leads to the limit: a loop that moves away from it runs until the
                # 32-bit value wraps.
                start, limit, step = self.rng.choice([("1", "2", "1"), ("3", "4", "1"), ("1", "4", "2"), ("3", "1", "-1"),
                                                      ("4", "0", "-2"), ("0", "a and 3", "1"), ("2", "2", "5")])
                lines.append(f"for k = {start} to {limit} step {step}")
                lines.append(f"n = n + {self.number(2)}")
                lines.append(f"if k > 2 then n = n - k else d[k] = n")
                lines.append(f"if k == 1 then goto {done}")
                lines.append("next")
                lines.append(f"{done}:")
                lines.append("w = 0")
                # Each condition is bounded by w, so the loop ends whatever the body assigns.
                lines.append(f"while {self.rng.choice(['w < 0', 'w < 2', '(w < 3) and (d[w] < 3)', '(w < 4) and (w + a > 4)'])}")
                lines.append(f"{self.rng.choice(NUMERIC_VARS)} = {self.number(2)}")
                lines.append(f"d[w + 1] = d[w] + {self.number(1)}")
                lines.append("w = w + 1")
                lines.append("wend")
                lines.append(f"if {self.number(2)}")
                lines.append("n = n + 100")
                lines.append("else")
                lines.append("n = n - 100")
                lines.append("endif")
                lines.append("print n; w; k")
            elif r < 0.96:
                label = f"skip{len(lines)}"
                lines.append(f"if {self.number()} then goto {label} else gosub bump")
                lines.append(f"n = n + {self.number()}")
                lines.append(f"{label}:")
                lines.append("print n")
            else:
                lines.append(f"print {self.rng.choice(NUMBERS)}; \",\"; s$, {self.number(3)}")
        lines.append("print a; b; c; n; s$; t$; u$")
        lines.append("end")
        lines.append("bump: n = n + 1")
        lines.append("return")
        # The loader reads lines in pieces of 255 characters; keep every line within one.
        return "\n".join(line for line in lines if len(line.encode()) <= 250) + "\n"


def run(binary, program_path, walk, scratch):
    env = dict(os.environ)
    env.pop("CORVANE_WALK", None)
    if walk:
        env["CORVANE_WALK"] = "1"
    result = subprocess.run([binary, program_path], cwd=scratch, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    return result.returncode, result.stdout, result.stderr


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--programs", type=int, default=300)
    parser.add_argument("--seed", type=int, default=20261222)
    parser.add_argument("--keep")
    args = parser.parse_args()
    args.binary = os.path.abspath(args.binary)
    rng = random.Random(args.seed)
    generator = Generator(rng)
    failures = 0
    with tempfile.TemporaryDirectory(prefix="corvane-diff-") as scratch:
        for number in range(args.programs):
            program = generator.program()
            path = os.path.join(scratch, f"p{number}.bas")
            with open(path, "w") as f:
                f.write(program)
            walked = run(args.binary, path, True, scratch)
            fast = run(args.binary, path, False, scratch)
            if walked != fast:
                failures += 1
                print(f"program {number} differs (seed {args.seed}):\n{program}")
                print(f"walk: status {walked[0]}\n{walked[1].decode(errors='replace')}{walked[2].decode(errors='replace')}")
                print(f"fast: status {fast[0]}\n{fast[1].decode(errors='replace')}{fast[2].decode(errors='replace')}")
                if args.keep:
                    os.makedirs(args.keep, exist_ok=True)
                    with open(os.path.join(args.keep, f"p{number}.bas"), "w") as f:
                        f.write(program)
                if failures >= 5:
                    break
    print(f"{args.programs} programs, {failures} differ")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
