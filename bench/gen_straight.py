#!/usr/bin/env python3
"""Writes the `straight` workload: one long program with no loops, every statement run once.

    gen_straight.py [--count N] [--seed S] OUTDIR

It writes straight.bas (Corvane), straight.lua, straight.py, straight.yab and straight.expect into OUTDIR.
brandy and bwbasic number every line and refuse a program this long; a C version would only time its compiler.

The program works on eight variables a..h holding 0..996 and a checksum s: sums, products with a constant,
differences made positive, copies, and now and then a one-line `if` on a comparison, all reduced `mod 997` (the
checksum `mod 1000003`), so every value stays far inside 32 bits and no runner meets a negative remainder. What
it measures is the cost of a program seen for the first time: loading it, and preparing each line for the one
time it runs. The same seed always writes the same files.
"""
import argparse
import os
import sys

COUNT = 200_000
SEED = 20240611
MOD = 997
CHECK_MOD = 1_000_003
VARS = "abcdefgh"
COMPARISONS = ["<", ">", "<=", ">=", "==", "!="]


class Lcg:
    """A small generator of our own, so that the program never depends on a library's random numbers."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def below(self, n):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return (self.state >> 8) % n


def make_statements(count, seed):
    """Returns the statements as tuples and the checksum line they print, computed as they are made."""
    rng = Lcg(seed)
    value = {v: i + 1 for i, v in enumerate(VARS)}
    s = 0
    statements = []
    for _ in range(count):
        kind = rng.below(100)
        x, y, z = VARS[rng.below(8)], VARS[rng.below(8)], VARS[rng.below(8)]
        if kind < 28:
            statements.append(("sum", x, y, z))
            value[x] = (value[y] + value[z]) % MOD
        elif kind < 46:
            k = 2 + rng.below(39)
            statements.append(("scale", x, y, z, k))
            value[x] = (value[y] * k + value[z]) % MOD
        elif kind < 60:
            k = 1 + rng.below(99)
            statements.append(("add", x, y, k))
            value[x] = (value[y] + k) % MOD
        elif kind < 70:
            statements.append(("diff", x, y, z))
            value[x] = (value[y] - value[z] + MOD) % MOD
        elif kind < 80:
            op = COMPARISONS[rng.below(len(COMPARISONS))]
            k = 1 + rng.below(99)
            statements.append(("if", op, y, z, x, k))
            if compare(op, value[y], value[z]):
                value[x] = (value[x] + k) % MOD
        elif kind < 86:
            statements.append(("copy", x, y))
            value[x] = value[y]
        else:
            statements.append(("check", x))
            s = (s * 31 + value[x]) % CHECK_MOD
    expect = "straight %d %d\n" % (s, value["a"])
    return statements, expect


def compare(op, left, right):
    return {"<": left < right, ">": left > right, "<=": left <= right,
            ">=": left >= right, "==": left == right, "!=": left != right}[op]


# Each dialect: how a variable is written, the operators that differ, the statement forms, the frame.
def corvane(statements):
    out = ["' straight: generated straight-line statements, each run once"]
    out += ["%s = %d" % (v, i + 1) for i, v in enumerate(VARS)] + ["s = 0"]
    for st in statements:
        out.append(corvane_statement(st))
    out.append('print "straight "; s; " "; a')
    return out


def corvane_statement(st):
    kind = st[0]
    if kind == "sum":
        return "%s = (%s + %s) mod %d" % (st[1], st[2], st[3], MOD)
    if kind == "scale":
        return "%s = ((%s * %d) + %s) mod %d" % (st[1], st[2], st[4], st[3], MOD)
    if kind == "add":
        return "%s = (%s + %d) mod %d" % (st[1], st[2], st[3], MOD)
    if kind == "diff":
        return "%s = ((%s - %s) + %d) mod %d" % (st[1], st[2], st[3], MOD, MOD)
    if kind == "if":
        _, op, y, z, x, k = st
        return "if %s %s %s then %s = (%s + %d) mod %d" % (y, op, z, x, x, k, MOD)
    if kind == "copy":
        return "%s = %s" % (st[1], st[2])
    return "s = ((s * 31) + %s) mod %d" % (st[1], CHECK_MOD)


def lua(statements):
    # locals, as a Lua programmer writes them; one chunk, like the other versions
    out = ["-- straight: generated straight-line statements, each run once",
           "local %s = %s" % (", ".join(VARS + "s"), ", ".join(str(i + 1) for i in range(8)) + ", 0")]
    for st in statements:
        kind = st[0]
        if kind == "sum":
            out.append("%s = (%s + %s) %% %d" % (st[1], st[2], st[3], MOD))
        elif kind == "scale":
            out.append("%s = (%s * %d + %s) %% %d" % (st[1], st[2], st[4], st[3], MOD))
        elif kind == "add":
            out.append("%s = (%s + %d) %% %d" % (st[1], st[2], st[3], MOD))
        elif kind == "diff":
            out.append("%s = (%s - %s + %d) %% %d" % (st[1], st[2], st[3], MOD, MOD))
        elif kind == "if":
            _, op, y, z, x, k = st
            op = "~=" if op == "!=" else op
            out.append("if %s %s %s then %s = (%s + %d) %% %d end" % (y, op, z, x, x, k, MOD))
        elif kind == "copy":
            out.append("%s = %s" % (st[1], st[2]))
        else:
            out.append("s = (s * 31 + %s) %% %d" % (st[1], CHECK_MOD))
    out.append('print(string.format("straight %d %d", s, a))')
    return out


def python(statements):
    # inside a function, so that the variables are locals, as in the other Python versions
    out = ["# straight: generated straight-line statements, each run once", "def main():"]
    out += ["    %s = %d" % (v, i + 1) for i, v in enumerate(VARS)] + ["    s = 0"]
    for st in statements:
        kind = st[0]
        if kind == "sum":
            line = "%s = (%s + %s) %% %d" % (st[1], st[2], st[3], MOD)
        elif kind == "scale":
            line = "%s = (%s * %d + %s) %% %d" % (st[1], st[2], st[4], st[3], MOD)
        elif kind == "add":
            line = "%s = (%s + %d) %% %d" % (st[1], st[2], st[3], MOD)
        elif kind == "diff":
            line = "%s = (%s - %s + %d) %% %d" % (st[1], st[2], st[3], MOD, MOD)
        elif kind == "if":
            _, op, y, z, x, k = st
            line = "if %s %s %s: %s = (%s + %d) %% %d" % (y, op, z, x, x, k, MOD)
        elif kind == "copy":
            line = "%s = %s" % (st[1], st[2])
        else:
            line = "s = (s * 31 + %s) %% %d" % (st[1], CHECK_MOD)
        out.append("    " + line)
    out += ['    print(f"straight {s} {a}")', "main()"]
    return out


def classic_basic(statements, name, equal, unequal):
    """The statements in a classic BASIC's form (`MOD`, `IF ... THEN`); `name` spells a variable."""
    ops = {"==": equal, "!=": unequal}
    lines = []
    for st in statements:
        kind = st[0]
        n = name
        if kind == "sum":
            lines.append("%s = (%s + %s) MOD %d" % (n(st[1]), n(st[2]), n(st[3]), MOD))
        elif kind == "scale":
            lines.append("%s = (%s * %d + %s) MOD %d" % (n(st[1]), n(st[2]), st[4], n(st[3]), MOD))
        elif kind == "add":
            lines.append("%s = (%s + %d) MOD %d" % (n(st[1]), n(st[2]), st[3], MOD))
        elif kind == "diff":
            lines.append("%s = (%s - %s + %d) MOD %d" % (n(st[1]), n(st[2]), n(st[3]), MOD, MOD))
        elif kind == "if":
            _, op, y, z, x, k = st
            lines.append("IF %s %s %s THEN %s = (%s + %d) MOD %d"
                         % (n(y), ops.get(op, op), n(z), n(x), n(x), k, MOD))
        elif kind == "copy":
            lines.append("%s = %s" % (n(st[1]), n(st[2])))
        else:
            lines.append("%s = (%s * 31 + %s) MOD %d" % (n("s"), n("s"), n(st[1]), CHECK_MOD))
    return lines


def yabasic(statements):
    out = ["// straight: generated straight-line statements, each run once"]
    out += ["%s = %d" % (v, i + 1) for i, v in enumerate(VARS)] + ["s = 0"]
    for line in classic_basic(statements, lambda v: v, "=", "<>"):
        # yabasic writes the remainder as a function and the if condition in parentheses
        out.append(yabasic_line(line))
    out.append('print "straight ", s, " ", a')
    return out


def yabasic_line(line):
    condition = ""
    if line.startswith("IF "):
        cond, line = line[3:].split(" THEN ", 1)
        condition = "if (%s) " % cond
    target, expr = line.split(" = ", 1)
    if " MOD " in expr:
        left, right = expr.rsplit(" MOD ", 1)
        expr = "mod(%s, %s)" % (left[1:-1] if left.startswith("(") else left, right)
    return "%s%s = %s" % (condition, target, expr)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("outdir")
    parser.add_argument("--count", type=int, default=COUNT, help="statements (default %(default)s)")
    parser.add_argument("--seed", type=int, default=SEED)
    args = parser.parse_args()
    statements, expect = make_statements(args.count, args.seed)
    os.makedirs(args.outdir, exist_ok=True)
    versions = {"bas": corvane, "lua": lua, "py": python, "yab": yabasic}
    for ext, write in versions.items():
        with open(os.path.join(args.outdir, "straight." + ext), "w") as f:
            f.write("\n".join(write(statements)) + "\n")
    with open(os.path.join(args.outdir, "straight.expect"), "w") as f:
        f.write(expect)
    return 0


if __name__ == "__main__":
    sys.exit(main())
