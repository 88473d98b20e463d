#!/usr/bin/env python3
"""Generated programs, run and compared: by default a program's two runs by one binary, or with --reference the
runs of two binaries (an earlier build of Corvane, say, when the engine changes).

    run_differential.py CORVANE_BINARY [--reference OTHER_BINARY] [--programs N] [--seed S] [--only K] [--keep DIR]

Each run happens in a scratch folder of its own that starts with the same input files, and with the same generated
standard input in a pipe. Standard output, standard error, the exit status and every file in the scratch folder
afterwards must be the same byte for byte; a run that does not end, or in which a sanitizer reports a fault,
fails as well. Without a reference, this finds what depends on more than the program and its input (memory not
set, a cache that outlives its line) and every program that crashes, hangs or meets a sanitizer; with one, every
difference of behaviour between the two builds.

The programs cover expressions over numbers (edge values included), numeric and string variables, arrays,
every operator and prefix, parentheses and the built-in functions; assignments, one-line and block ifs
(nested, with the else forms the line searches treat apart), "dim" and "clear"; for, while, repeat and
goto loops nested in each other, left by "break" (also where the first closing line after it belongs to
another loop); gosub near and past the nesting limit, alone and with a loop open at every level; data, read and
restore; input and keys from standard input; file channels written, appended to and read back; and the console
statements, whose output to a pipe is the plain text of vwrite. Every loop is bounded, and a pass counter at the
top of every loop body ends the program should a loop run away, so every program ends.

The seed is printed first. It changes per run (taken from the clock) unless --seed gives it; --seed S replays
a run, and --only K with it runs only program K of that run.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

NUMBERS = ["0", "1", "2", "3", "7", "10", "17", "255", "256", "32767", "32768", "65535", "65536", "2147483647",
           "2147483648", "4294967295", "100000", "46", "93"]
BINARY = ["+", "-", "*", "/", "mod", "and", "or", "shl", "shr", "==", "!=", "<", ">", "<=", ">=", "=<", "=>", "=!"]
COMPARE = ["==", "!=", "<", ">", "<=", ">="]
PREFIX = ["-", "not ", "!"]
NUMERIC_VARS = ["a", "b", "c", "n"]
STRING_VARS = ["s$", "t$", "u$"]
DELIMITER_SETS = ['","', '" ,"', '""']
STRINGS = ['""', '"abc"', '"ABC"', '"Hello, World"', '"a,b,,c"', '"_"', '"  pad  "', '"x1"', '"-42z"', '"Ğü"']

# Lines of the generated standard input: numbers with and without trailing text, blanks, a carriage return
# before the line feed, text with commas, UTF-8.
INPUT_LINES = ["42", " 42abc", "", "-7", "hello, world", "  pad  ", "2147483648", "\t12", "x1", "Ğü", "abc\r",
               "+3", "q"]
INPUT_FILES = ["in1.txt", "in2.txt", "in3.txt", "empty.txt"]
OUTPUT_FILES = ["o1.txt", "o2.txt", "o3.txt", "o4.txt"]
# for loops whose step leads to the limit: one that moves away from it runs until the 32-bit value wraps.
FOR_BOUNDS = [("1", "2", None), ("3", "4", "1"), ("1", "4", "2"), ("3", "1", "-1"), ("4", "0", "-2"),
              ("0", "a and 3", None), ("2", "2", "5"), ("1", "3", None), ("5", "5", None)]
# The first line of every loop body: the pass counter gx stops the program after that many passes in all, so
# that even a loop whose stack entry a "break" took away ends. Every way back into a loop lands on this line.
PASS_LIMIT = 3000
GUARD = f"if gx > {PASS_LIMIT} then goto guardstop else gx = gx + 1"
MAX_LINE = 250  # the loader reads lines in pieces of 255 characters; every line stays within one
# What the address and undefined-behaviour sanitizers write when they find a fault.
SANITIZER_MARKS = (b"Sanitizer", b"runtime error:")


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
            lambda: f"getip({n()})", lambda: "inkey()", lambda: "timeout(0)", lambda: "sleep(0)",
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
        # An occasional malformed one: both ways must fail alike, at the same point.
        if self.rng.random() < 0.5:
            return self.rng.choice(["1 +", "(1", "1)", "abs(1, 2)", "left$(s$)", "\"a\" * 2", "1 + \"a\"",
                                    "-s$", "d[1, 2]", "a[1]", "1 / 0", "7 mod (a - a)", "f[1]"])
        return self.corrupted()

    def corrupted(self):
        """A well-formed expression with one piece put in at a random place: the error (if any) may come late,
        after calls that read input, files or the clock have run."""
        parts = (self.number() if self.rng.random() < 0.5 else self.string()).split(" ")
        piece = self.rng.choice(["+", "-", ")", "(", ",", '"x"', "s$", "e$[1]", "1", "d[", "]", "abs(", "mid$(s$,",
                                 "not", "==", "inkey()", "sleep(0)"])
        parts.insert(self.rng.randint(0, len(parts)), piece)
        return " ".join(parts)

    def short(self, make, limit=60, fallback="1"):
        """An expression from `make` of at most `limit` characters, for lines that must not be dropped."""
        for _ in range(20):
            text = make()
            if len(text.encode()) <= limit:
                return text
        return fallback


class ProgramBuilder:
    """One program: its lines, its standard input and the files in its scratch folder before the run."""

    def __init__(self, rng):
        self.rng = rng
        self.expr = Generator(rng)
        self.next_id = 0
        self.subroutines = []    # lines after the main program's end
        self.data_blocks = []    # (label, number of items readable from its label on)
        self.open_channels = {}  # channel number -> file name, for channels opened by a literal number
        self.files = {}          # file name -> content, the scratch folder's files before the run
        self.written = set()     # the files the program writes, as far as it gets
        self.restored = False
        self.data_left = 0       # items left to read after the last restore, as far as the main line tells

    def new_id(self):
        self.next_id += 1
        return self.next_id

    def chance(self, p):
        return self.rng.random() < p

    def num(self, limit=60):
        return self.expr.short(self.expr.number, limit)

    def small_num(self):
        return self.expr.short(lambda: self.expr.number(2), 30)

    def str_(self, limit=60):
        return self.expr.short(self.expr.string, limit, '"x"')

    def index(self):
        return self.expr.short(lambda: self.expr.number(0, True), 30, "1")

    # Statements that fit anywhere, inside loop bodies too.

    def print_item(self):
        choices = [
            lambda: self.rng.choice(STRINGS), lambda: self.rng.choice(STRING_VARS),
            lambda: self.rng.choice(NUMERIC_VARS), lambda: self.rng.choice(NUMBERS),
            lambda: self.rng.choice(["chr$(13)", "chr$(10)", "chr$(9)", "chr$(7)", "chr$(8)"]),
            lambda: f"str$({self.rng.choice(NUMERIC_VARS)})", lambda: f"left$({self.rng.choice(STRING_VARS)}, 3)",
            lambda: f"length({self.rng.choice(STRING_VARS)})", lambda: f"{self.rng.choice(NUMERIC_VARS)} + 1",
            lambda: f"d[{self.rng.randint(0, 20)}]", lambda: f"e$[{self.rng.randint(0, 5)}]",
        ]
        return self.rng.choice(choices)()

    def print_list(self, most=4):
        """A print list: a function call in it ends at its first ")", so its items are simple ones."""
        items = [self.print_item() for _ in range(self.rng.randint(1, most))]
        text = items[0]
        for item in items[1:]:
            text += self.rng.choice(["; ", ", ", ";", ","]) + item
        return text + self.rng.choice(["", "", "", ";", ","])

    def target(self, numeric=None):
        """A variable to store into: numeric or string, plain or an element."""
        if numeric is None:
            numeric = self.chance(0.5)
        if numeric:
            return self.rng.choice(NUMERIC_VARS + [f"d[{self.rng.randint(0, 21)}]"])
        return self.rng.choice(STRING_VARS + [f"e$[{self.rng.randint(0, 6)}]"])

    def simple(self):
        r = self.rng.random()
        if r < 0.2:
            return [f"{self.rng.choice(NUMERIC_VARS)} = {self.expr.number()}"]
        if r < 0.3:
            return [f"d[{self.index()}] = {self.expr.number()}"]
        if r < 0.4:
            return [f"{self.rng.choice(STRING_VARS)} = {self.expr.string()}"]
        if r < 0.55:
            return [f"print {self.print_list()}"]
        if r < 0.65:
            v = self.rng.choice(NUMERIC_VARS)
            return [f"if {self.expr.number()} then {v} = {self.expr.number()} else d[{self.index()}] = {self.num()}"]
        if r < 0.75:
            return [f"r$ = {self.expr.expression()}", "print r$"]
        if r < 0.8:
            return [f"if {self.num()} then gosub bump"]
        if r < 0.85:
            return self.input_statement()
        if r < 0.9:
            return self.console_statement()
        if r < 0.91 and self.restored:
            return [f"read {self.target()}"]  # where the data pointer is depends on the passes before
        if r < 0.92:
            # A fresh array of another size: indexes are brought into its range from now on.
            return [f"dim {self.rng.choice(['d', 'e$'])}[{self.rng.choice(['0', '3', '20', '25', 'a and 7'])}]"]
        if r < 0.95:
            return self.block_if()
        if r < 0.98:
            return [self.element_step()]
        return [f"n = n + {self.small_num()}"]

    def element_step(self):
        """The forms that compile to steps of their own: an element moved within the array to an offset index,
        copied by variable indexes, tested against a variable or a constant (16 bits or not), and the remainder of
        an operator's result stored into a variable."""
        v, w, x = (self.rng.choice(NUMERIC_VARS) for _ in range(3))
        offset = self.rng.choice(["+ 1", "- 1", "+ 2", "- 3", "+ 32767", "- 32768", "+ 65537"])
        kind = self.rng.randrange(4)
        if kind == 3:
            right = self.rng.choice([w, "3", "32767", "32768", "65536"])
            divisor = self.rng.choice(["17", "1000", "1", "-13", "65537", "2147483647"])
            return f"{x} = ({v} {self.rng.choice(['+', '-', '*'])} {right}) mod {divisor}"
        if kind == 0:
            return f"d[{v} {offset}] = d[{w}]"
        if kind == 1:
            return f"d[{v}] = d[{w}]"
        right = self.rng.choice([w, "0", "7", "-3", "32767", "32768", "-32769"])
        return f"if d[{v}] {self.rng.choice(COMPARE)} {right} then {x} = {x} + 1"

    # Loops, nested, with counters and breaks.

    def loop(self, depth=0):
        id_ = self.new_id()
        kind = self.rng.choice(["for", "for", "element", "while", "while", "repeat", "repeat", "goto"])
        counter = f"c{id_}"
        passes = self.rng.randint(1, 4)
        before, body = [], [GUARD]
        if kind in ("for", "element"):
            # An element as the loop variable is found again at every pass.
            if kind == "element":
                counter = f"d[{self.rng.randint(0, 20)}]"
            start, limit, step = self.rng.choice(FOR_BOUNDS)
            header = f"for {counter} = {start} to {limit}" + (f" step {step}" if step else "")
            closing = self.rng.choice(["next", "next", f"next {counter}", "next x"])
        else:
            before.append(f"{counter} = 0")
            body.append(f"{counter} = {counter} + 1")
            if kind == "while":
                condition = f"{counter} < {passes}"
                if self.chance(0.3):
                    condition = f"({condition}) and ({self.small_num()})"
                if self.chance(0.01):
                    condition = self.rng.choice(STRING_VARS)  # "Wrong type"
                header, closing = f"while {condition}", "wend"
            elif kind == "repeat":
                condition = f"{counter} >= {passes}"
                if self.chance(0.3):
                    condition = f"({condition}) or ({self.small_num()})"
                if self.chance(0.01):
                    condition = self.rng.choice(STRINGS)  # "Wrong type"
                header, closing = "repeat", f"until {condition}"
            else:
                header, closing = None, f"if {counter} < {passes} then goto top{id_}"
                body[0] = f"top{id_}: {GUARD}"
        # A label in front hides a loop line from the searches of "break" and of a false "while", which look
        # at the first statement of a line only; the statement itself still runs.
        if header and self.chance(0.08):
            header = f"lh{id_}: {header}"
        if self.chance(0.08):
            closing = f"lc{id_}: {closing}"
        groups = []  # the body's pieces: (whether it is a nested loop, its lines)
        for _ in range(self.rng.randint(1, 3)):
            if depth < 3 and self.chance(0.3):
                groups.append((True, self.loop(depth + 1)))
            else:
                groups.append((False, self.simple()))
        if kind == "for" and step is None and self.chance(0.15):
            # The body moves the loop variable on (towards the limit): the next test sees it.
            groups.insert(self.rng.randint(0, len(groups)), (False, [f"{counter} = {counter} + 1"]))
        if kind != "goto" and self.chance(0.5):
            # Where the break goes decides where it leaves: after the nested loops, through its own loop's
            # closing line; before one, through that loop's closing line, taking an entry from that loop's
            # stack, which may be of another kind than its own or empty ("Loop").
            after_nested = max((i + 1 for i, (nested, _) in enumerate(groups) if nested), default=0)
            at = self.rng.randint(0 if self.chance(0.15) else after_nested, len(groups))
            groups.insert(at, (False, self.break_statement(counter)))
        leave = self.chance(0.08)
        if leave:
            # Out by a jump: the loop's entry stays on its stack.
            groups.insert(self.rng.randint(0, len(groups)), (False, [f"if {counter} == 2 then goto out{id_}"]))
        for _, group in groups:
            body.extend(group)
        lines = before + ([header] if header else []) + body + [closing]
        if leave:
            lines.append(f"out{id_}:")
        lines.append(f"print \"{kind} \"; {counter}; \" \"; n")
        return lines

    def break_statement(self, counter):
        r = self.rng.random()
        if r < 0.5:
            return [f"if {counter} == {self.rng.randint(1, 3)} then break"]
        if r < 0.7:
            return [f"if {self.small_num()} then break"]
        if r < 0.85:
            return [f"if {counter} >= 2", "break", "endif"]
        return ["break"]

    def block_if(self, depth=0):
        """A block if, maybe with an else line and nested block ifs; now and then one of the forms the searches
        treat apart: an else line with statements of its own, which is no block else, or a one-line if whose
        then-part ends in a bare else, which acts as a block else."""
        def part():
            lines = []
            for _ in range(self.rng.randint(0, 2)):
                lines += self.block_if(depth + 1) if depth < 2 and self.chance(0.25) else self.simple()
            return lines
        r = self.rng.random()
        if r < 0.04:
            return [f"if {self.small_num()} then n = n + 1 else", *part(), "endif", "print \"after endif \"; n"]
        if r < 0.07:
            return [f"if {self.small_num()} then", "print \"after an empty then\""]
        lines = [f"if {self.small_num()}"] + part()
        if self.chance(0.5):
            lines += ["else n = n - 1" if self.chance(0.06) else "else"] + part()
        return lines + ["endif"]

    # Subroutines nested to the limit and past it.

    def deep_gosub(self):
        id_ = self.new_id()
        level, top = f"g{id_}", f"gm{id_}"
        limit = 20 if self.chance(0.06) else self.rng.choice([1, 2, 5, 18, 19, 19, 19])  # the 20th: "Stack overflow"
        kind = "while" if self.chance(0.04) else self.rng.choice(["plain", "for", "repeat"])
        label = f"deep{id_}"
        call = f"if {level} < {limit} then gosub {label}"
        lines = [f"{label}: {level} = {level} + 1", f"if {level} > {top} then {top} = {level}"]
        if kind == "plain":
            lines += [call]
        elif kind == "for":
            # A for loop open at every level: the for stack grows with the gosub stack.
            lines += [f"for k{id_} = 1 to 1", GUARD, call, "next"]
        elif kind == "repeat":
            lines += ["repeat", GUARD, call, "until 1"]
        else:
            # A while on the same line pushes no second entry: the inner wend takes the only one away.
            lines += [f"x{id_} = 0", f"while x{id_} < 1", GUARD, f"x{id_} = x{id_} + 1", call, "wend"]
        lines += [f"{level} = {level} - 1", "return"]
        self.subroutines.extend(lines)
        return [f"{level} = 0", f"gosub {label}", f"print \"deep {kind} \"; {level}; \" \"; {top}"]

    # data, read and restore.

    def data_block(self):
        """Data lines after the program's end under a label; returns the label and how many items can be read
        from it before one that cannot."""
        id_ = len(self.data_blocks) + 1
        label = f"dat{id_}"
        lines, readable, good = [], 0, True
        for _ in range(self.rng.randint(1, 3)):
            items = []
            for _ in range(self.rng.randint(1, 4)):
                r = self.rng.random()
                if r < 0.03:
                    item = self.rng.choice(["-5", "x", "1 + 2", "", "(3)", "s$"])  # not a data item: "Syntax"
                    good = False
                elif r < 0.55:
                    item = self.rng.choice(NUMBERS)
                else:
                    item = self.rng.choice(STRINGS + ['"12x"', '" 7"'])
                items.append(item)
                if good:
                    readable += 1
            text = items[0]
            for item in items[1:]:
                text += self.rng.choice([", ", ",", "; "]) + item
            text += self.rng.choice(["", "", "", ",", " rem the end", " ' a comment"])
            lines.append("data " + text)
        r = self.rng.random()
        if r < 0.5:
            lines[0] = f"{label}: {lines[0]}"
        elif r < 0.95:
            lines.insert(0, f"{label}:")
        else:
            lines.insert(0, f"{label}: n = n")  # the data start two lines away: "Syntax"
            lines.insert(1, "n = n")
            readable = 0
        lines.append(f"dend{id_}: end")  # a line without data ends the chain
        self.subroutines.extend(lines)
        self.data_blocks.append((label, readable))
        return label, readable

    def read_statements(self):
        if not self.data_blocks or self.chance(0.3):
            self.data_block()
        # Mostly blocks that have data to read; a block whose data start too far away makes "restore" fail.
        blocks = [block for block in self.data_blocks if block[1] > 0] or self.data_blocks
        label, readable = self.rng.choice(self.data_blocks if self.chance(0.05) else blocks)
        if self.chance(0.01):
            label = "nosuchlabel"  # "Label not found"
        if self.restored and self.data_left > 0 and self.chance(0.3):
            lines = []  # reading on where the last read stopped
        else:
            lines = [f"restore {label}"]
            self.data_left = readable
        self.restored = True
        count = max(1, min(self.data_left, self.rng.randint(1, 5)))
        if self.chance(0.03):
            count += 1  # past the end of the data: "Syntax"
        self.data_left -= count
        if self.chance(0.3):
            id_ = self.new_id()
            lines += [f"for k{id_} = 1 to {count}", GUARD, f"read r$", "print r$; \"|\";", "next", "print"]
            return lines
        targets = [self.target() for _ in range(count)]
        separator = " " if self.chance(0.1) else ", "
        lines.append("read " + separator.join(targets))
        lines.append("print " + "; \"|\"; ".join(targets))
        return lines

    # Standard input: lines and keys.

    def input_statement(self):
        target = self.target()
        r = self.rng.random()
        if r < 0.3:
            line = f"input {target}"
        elif r < 0.55:
            line = f"input \"{self.rng.choice(['Name: ', 'n', ''])}\"; {target}"
        elif r < 0.75:
            line = f"input \"value\", {target}"
        elif r < 0.85:
            line = f"input {self.rng.choice(STRING_VARS)}, {target}"  # the variable's text is the prompt
        elif r < 0.985:
            v = self.rng.choice(["k", "key"])
            return [f"{v} = {self.rng.choice(['inkey()', 'sleep(0)'])}", f"print \"key \"; {v}"]
        elif r < 0.993:
            line = f"input {self.rng.choice(NUMBERS)}; {target}"  # a prompt that is no text: "Syntax"
        else:
            line = f"input 5"  # no variable: "Syntax"
        return [line, f"print \"<\"; {target}; \">\""]

    def input_loop(self):
        id_ = self.new_id()
        counter = f"c{id_}"
        return [f"{counter} = 0", f"while {counter} < {self.rng.randint(1, 5)}", GUARD,
                f"{counter} = {counter} + 1", f"input l$", f"print {counter}; \": \"; length(l$); \" \"; left$(l$, 20)",
                "wend"]

    # File channels.

    def channel_text(self, number):
        """How a program names channel `number`: numbers out of range are clamped, so 12 is 9 and -1 is 0."""
        if number == 9 and self.chance(0.3):
            return "12"
        if number == 0 and self.chance(0.3):
            return "-1"
        return str(number)

    def write_file(self):
        number = self.rng.randint(0, 9)
        name = self.rng.choice(OUTPUT_FILES)
        mode = self.rng.choice(["w", "w", "w", "a", "a", "w+", "a+", "wt", "wb"])
        hash_ = "#" if self.chance(0.2) else ""
        name_text = f"\"{name}\"" if self.chance(0.8) else f"\"{name[:2]}\" + \"{name[2:]}\""
        lines = [f"open {hash_}{self.channel_text(number)}, {name_text}, \"{mode}\""]
        self.open_channels[number] = name
        for _ in range(self.rng.randint(1, 4)):
            if self.chance(0.2):
                lines.append(f"print# {self.channel_text(number)}, {self.rng.choice(STRING_VARS)}")
            elif self.chance(0.1):
                lines.append(f"print# {self.channel_text(number)}, \"cr lf\" + chr$(13) + chr$(10)")
            else:
                separator = self.rng.choice([", ", "; "])
                lines.append(f"print# {self.channel_text(number)}{separator}{self.print_list()}")
        if self.chance(0.85):
            lines.append(f"close {hash_}{self.channel_text(number)}")
            del self.open_channels[number]
        self.written.add(name)
        return lines

    def read_file(self):
        id_ = self.new_id()
        number = self.rng.randint(0, 9)
        names = INPUT_FILES + sorted(self.written)
        name = self.rng.choice(names)
        mode = self.rng.choice(["r", "r", "r", "rt", "rb", "r+"])
        lines = [f"open {self.channel_text(number)}, \"{name}\", \"{mode}\""]
        self.open_channels[number] = name
        counter = f"c{id_}"
        channel = self.channel_text(number)
        if self.chance(0.7):
            target = self.rng.choice(["l$", "l$", "n", f"e$[{self.rng.randint(0, 5)}]", f"d[{self.rng.randint(0, 20)}]"])
            shown = f"length({target}); \" \"; left$({target}, 30)" if "$" in target else target
            lines += [f"{counter} = 0", f"while ({counter} < {self.rng.randint(1, 8)}) and (eof({channel}) == 0)",
                      GUARD, f"{counter} = {counter} + 1", f"input# {channel}, {target}",
                      f"print {counter}; \": \"; {shown}", "wend"]
        else:
            for _ in range(self.rng.randint(1, 4)):
                target = self.target()
                lines += [f"input# {channel}, {target}", f"print \"[\"; {target}; \"] \"; eof({channel})"]
        lines.append(f"print \"eof \"; eof({channel})")
        if self.chance(0.85):
            lines.append(f"close {channel}")
            del self.open_channels[number]
        return lines

    def file_statements(self):
        r = self.rng.random()
        if r < 0.4:
            return self.write_file()
        if r < 0.8:
            return self.read_file()
        if r < 0.9:
            closed = [number for number in range(10) if number not in self.open_channels] or [5]
            return [f"close {self.rng.choice(closed)}", f"print eof({self.rng.randint(-2, 12)})"]
        if self.open_channels:
            number = self.rng.choice(sorted(self.open_channels))
            return [f"print# {number}, \"still open\"", f"print eof({number})"]
        if r < 0.98:
            return [f"print eof({self.rng.randint(-2, 12)})"]
        # The rare endings: a channel that is not open ("Syntax"), a mode no file opens with or a file that is not
        # there ("Error opening file", status 5).
        closed = [number for number in range(10) if number not in self.open_channels] or [5]
        return [self.rng.choice([f"print# {self.rng.choice(closed)}, \"x\"", f"input# {self.rng.choice(closed)}, l$",
                                 "open 1, \"o1.txt\", \"x\"", "open 2, \"missing.txt\", \"r\"",
                                 "open 3, 5, \"w\"", "open 3, \"o3.txt\", 5"])]

    def input_files(self):
        """The scratch folder's files before the run: plain lines, CR LF lines without a last line end, a line
        longer than one input# takes, and an empty file."""
        lines = [self.rng.choice(INPUT_LINES).rstrip("\r") for _ in range(self.rng.randint(1, 6))]
        self.files["in1.txt"] = ("\n".join(lines) + "\n").encode()
        lines = [self.rng.choice(INPUT_LINES).rstrip("\r") for _ in range(self.rng.randint(1, 4))]
        self.files["in2.txt"] = "\r\n".join(lines).encode()
        self.files["in3.txt"] = ("y" * self.rng.choice([1023, 1024, 1025, 2000]) + "\nlast\n").encode()
        self.files["empty.txt"] = b""

    def standard_input(self):
        lines = [self.rng.choice(INPUT_LINES) for _ in range(self.rng.randint(0, 12))]
        if self.chance(0.1):
            lines.insert(self.rng.randint(0, len(lines)), "z" * 1100)
        text = "\n".join(lines)
        if lines and self.chance(0.8):
            text += "\n"
        return text.encode()

    # Console statements: to a pipe only the text of vwrite shows, but every argument is evaluated.

    def console_argument(self):
        r = self.rng.random()
        if r < 0.25:
            return ""
        if r < 0.6:
            return self.rng.choice(["0", "1", "2", "5", "7", "10", "14 + 128", "20", "-1", "40", "100"])
        if r < 0.995:
            return self.small_num()
        return self.rng.choice(STRINGS)  # "Wrong type"

    def console_arguments(self, count):
        return ",".join(self.console_argument() for _ in range(self.rng.randint(0, count))).rstrip(",")

    def console_statement(self):
        r = self.rng.random()
        if r < 0.4:
            return [f"vwrite {self.print_list()}"]
        if r < 0.5:
            return [self.rng.choice(["cls", "clreol"])]
        if r < 0.65:
            return [f"color {self.console_arguments(2)}"]
        if r < 0.8:
            return [f"locate {self.console_arguments(3)}"]
        if r < 0.9:
            return [f"window {self.console_arguments(4)}"]
        return [f"vmode {self.rng.choice(['', '0', '1', '3', '7', '64', '13', self.console_argument()])}"
                f"{self.rng.choice(['', ', 0', ', 1'])}"]

    def console_group(self):
        lines = []
        for _ in range(self.rng.randint(1, 6)):
            lines += self.console_statement()
        if self.chance(0.3):
            lines.append(f"vwrite {self.rng.choice(STRING_VARS)}; chr$(13)")  # up to 2048 characters
        return lines

    # Operators on the edges of the 32-bit range, and strings that are stored into the variable they are made of.

    def edges(self):
        """Each operator between variables and constants, the forms that are worked as one step with the store
        or the test after them, on values where wrapping, shifting and dividing have their edge cases."""
        values = ["2147483648", "4294967295", "2147483647", "0", "1", "-1", "31", "32", "33", "-7", "65536"]
        left, right = self.rng.sample(NUMERIC_VARS, 2)
        lines = [f"{left} = {self.rng.choice(values)}", f"{right} = {self.rng.choice(values)}"]
        for _ in range(self.rng.randint(1, 4)):
            op = self.rng.choice(BINARY)
            constant = self.rng.choice(values[:3] + ["1", "2", "3", "7", "32", "65536"])
            operation = self.rng.choice([f"{left} {op} {right}", f"{left} {op} {constant}", f"{constant} {op} {left}",
                                         f"d[{self.rng.randint(0, 20)}] {op} {right}"])
            if self.chance(0.7):
                target = self.rng.choice(NUMERIC_VARS + ["d[3]", f"d[{left}]"])
                lines += [f"{target} = {operation}", f"print {target}"]
            else:
                lines.append(f"if {operation} then print \"{op} true\" else print \"{op} false\"")
        return lines

    def self_strings(self):
        v = self.rng.choice(STRING_VARS + ["e$[1]", "e$[2]"])
        w = self.rng.choice(STRING_VARS)
        n = lambda: self.rng.choice(["0", "1", "2", "3", "5", "100", "2049", "-1", "a", "b"])
        made = self.rng.choice([
            f"mid$({v}, {n()}, {n()})", f"left$({v}, {n()})", f"right$({v}, {n()})", f"cut$({v}, {n()}, {n()})",
            f"trim$({v})", f"upper$({v})", f"insert$({v}, {n()}, {v})", f"insert$({v}, {n()}, \"x\")",
            f"token$({v}, {n()}, \", \")", f"{v} + {v}", f"\"x\" + {v}", f"{v} + \"x\"", f"left$({w}, 2) + {v}",
            f"{w} + {v} + {w}", f"chr$(asc({v}))", f"{v} + mid$({v}, 2, 3)", f"str$(length({v})) + {v}",
        ])
        return [f"{v} = {made}", f"print length({v}); \"[\"; left$({v}, 40); \"]\""]

    # The statements of the first generator: assignments, ifs, a for and a while loop, jumps.

    def classic(self):
        lines = []
        r = self.rng.random()
        if r < 0.5:
            # Through an assignment: a print item is cut at the first ")" of a function call.
            lines.append(f"r$ = {self.expr.expression()}")
            lines.append("print r$")
        elif r < 0.62:
            lines.append(f"{self.rng.choice(NUMERIC_VARS)} = {self.expr.number()}")
        elif r < 0.7:
            lines.append(f"{self.rng.choice(STRING_VARS)} = {self.expr.string()}")
        elif r < 0.74:
            # A string grown by appending to itself, up to the string limit and past it.
            v = self.rng.choice(STRING_VARS)
            lines.append(f"for k = 1 to {self.rng.choice(['1', '3', '12'])}")
            lines.append(GUARD)
            lines.append(f"{v} = {v} + {self.rng.choice([self.str_(), v, 'mid$(s$ + t$ + u$, 1, 300)'])}")
            lines.append("next")
            lines.append(f"print length({v}); right$({v}, 5)")
        elif r < 0.8:
            lines.append(f"d[{self.index()}] = {self.expr.number()}")
        elif r < 0.82:
            lines.append(f"if {self.expr.number()} then print \"yes\" else print \"no\"")
        elif r < 0.86:
            # Assignments in both branches, and an element in one of them.
            v = self.rng.choice(NUMERIC_VARS)
            lines.append(f"if {self.expr.number()} then {v} = {self.expr.number()} else d[{self.index()}] = {self.num()}")
            lines.append(f"if {self.expr.comparison(0, False)} then s$ = {self.expr.string()}")
            lines.append(f"print {v}; d[1]; d[2]; s$")
        elif r < 0.92:
            # Loops whose bodies hold assignments and tests, and a block if with an else. The label is
            # unique: a jump to an earlier copy would repeat the program from there.
            done = f"kdone{self.new_id()}"
            start, limit, step = self.rng.choice(FOR_BOUNDS)
            lines.append(f"for k = {start} to {limit} step {step or 1}")
            lines.append(GUARD)
            lines.append(f"n = n + {self.small_num()}")
            lines.append(f"if k > 2 then n = n - k else d[k] = n")
            lines.append(f"if k == 1 then goto {done}")
            lines.append("next")
            lines.append(f"{done}:")
            lines.append("w = 0")
            # Each condition is bounded by w, so the loop ends whatever the body assigns.
            lines.append(f"while {self.rng.choice(['w < 0', 'w < 2', '(w < 3) and (d[w] < 3)', '(w < 4) and (w + a > 4)'])}")
            lines.append(GUARD)
            lines.append(f"{self.rng.choice(NUMERIC_VARS)} = {self.small_num()}")
            lines.append(f"d[w + 1] = d[w] + {self.expr.short(lambda: self.expr.number(1))}")
            lines.append("w = w + 1")
            lines.append("wend")
            lines.append(f"if {self.small_num()}")
            lines.append("n = n + 100")
            lines.append("else")
            lines.append("n = n - 100")
            lines.append("endif")
            lines.append("print n; w; k")
        elif r < 0.96:
            label = f"skip{self.new_id()}"
            lines.append(f"if {self.num()} then goto {label} else gosub bump")
            lines.append(f"n = n + {self.expr.number()}")
            lines.append(f"{label}:")
            lines.append("print n")
        else:
            lines.append(f"print {self.rng.choice(NUMBERS)}; \",\"; s$, {self.expr.number(3)}")
        return lines

    def construct(self):
        r = self.rng.random()
        if r < 0.24:
            return self.classic()
        if r < 0.27:
            return self.edges()
        if r < 0.3:
            return self.self_strings()
        if r < 0.5:
            return self.loop()
        if r < 0.58:
            return self.read_statements()
        if r < 0.63:
            return self.input_statement()
        if r < 0.66:
            return self.input_loop()
        if r < 0.78:
            return self.file_statements()
        if r < 0.86:
            return self.console_group()
        if r < 0.92:
            return self.deep_gosub()
        if r < 0.95:
            return [f"data {self.rng.choice(NUMBERS)}, {self.rng.choice(STRINGS)}"]  # run over: does nothing
        if r < 0.98:
            return self.block_if()
        return self.simple()

    def program(self):
        self.input_files()
        stdin = self.standard_input()
        lines = ["dim d[20]", "dim e$[5]", "a = 5", "b = -3", "c = 2147483647", "n = 0",
                 's$ = "Hello"', 't$ = "world"', 'u$ = ""', "for i = 0 to 20", "d[i] = i * 7 - 30", "next",
                 'e$[1] = "one"', 'e$[2] = "TWO"']
        if self.chance(0.05):
            # Before any loop only: "clear" resets the pass counter too, and a "next" of a loop left by a jump
            # may go back to any line after its "for".
            lines += ["clear", "print a; s$; d[3]; e$[1]"]
        for _ in range(self.rng.randint(5, 25)):
            lines += self.construct()
        if self.chance(0.03):
            lines.append("break")  # no closing line until the subroutines: "Syntax", or it lands in one
        lines.append("guardstop: print a; b; c; n; s$; t$; u$")
        lines.append("end")
        lines.append("bump: n = n + 1")
        lines.append("return")
        lines += self.subroutines
        # A line too long for one piece of the loader is left out; only lines that stand alone get that long.
        text = "\n".join(line for line in lines if len(line.encode()) <= MAX_LINE) + "\n"
        return text, stdin, self.files


def snapshot(folder):
    """Every file under `folder` with its bytes."""
    found = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = f.read()
    return found


def run(binary, program_path, stdin, files, scratch):
    """Runs the program in a fresh scratch folder holding `files`, with `stdin` waiting whole in a pipe (so that
    inkey() finds the same bytes in both runs); returns status, stdout, stderr and the folder's files."""
    os.mkdir(scratch)
    for name, content in files.items():
        with open(os.path.join(scratch, name), "wb") as f:
            f.write(content)
    env = dict(os.environ)
    read_end, write_end = os.pipe()
    try:
        os.write(write_end, stdin)  # far less than a pipe holds
        os.close(write_end)
        result = subprocess.run([binary, program_path], cwd=scratch, env=env, stdin=read_end,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)
        status, stdout, stderr = result.returncode, result.stdout, result.stderr
    except subprocess.TimeoutExpired as expired:
        status, stdout, stderr = "no end within 20 s", expired.stdout or b"", expired.stderr or b""
    finally:
        os.close(read_end)
    return {"status": status, "stdout": stdout, "stderr": stderr, "files": snapshot(scratch)}


def show(data, limit=3000):
    text = data.decode("utf-8", "backslashreplace")
    return text if len(text) <= limit else text[:limit] + "\n...(cut)"


def report(number, seed, why, program, stdin, first, second):
    """Shows a program and where its two results part (`first`: the reference's run, or the first of two)."""
    print(f"program {number} of seed {seed} {why} (replay: --seed {seed} --only {number}):\n{program}")
    print(f"--- standard input ---\n{show(stdin)}")
    for what in ("status", "stdout", "stderr"):
        if first[what] != second[what] or (what != "stdout" and why != "differs"):
            for engine, result in (("first", first), ("second", second)):
                value = result[what]
                print(f"--- {what}, {engine} ---\n{show(value) if isinstance(value, bytes) else value}")
    for name in sorted(set(first["files"]) | set(second["files"])):
        if first["files"].get(name) != second["files"].get(name):
            for engine, result in (("first", first), ("second", second)):
                content = result["files"].get(name)
                print(f"--- file {name}, {engine} ---\n{'(not there)' if content is None else show(content)}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--reference", help="a second binary whose runs the binary's must equal")
    parser.add_argument("--programs", type=int, default=300)
    parser.add_argument("--seed", type=int)
    parser.add_argument("--only", type=int, help="run only this program of the seed's run")
    parser.add_argument("--keep", help="folder for the programs that differ, with their inputs and both results")
    args = parser.parse_args()
    args.binary = os.path.abspath(args.binary)
    reference = os.path.abspath(args.reference) if args.reference else args.binary
    seed = args.seed if args.seed is not None else (time.time_ns() ^ (os.getpid() << 16)) % 10**9
    print(f"seed {seed}", flush=True)
    numbers = [args.only] if args.only is not None else range(args.programs)
    failures = endless = 0
    with tempfile.TemporaryDirectory(prefix="corvane-diff-") as work:
        for number in numbers:
            program, stdin, files = ProgramBuilder(random.Random(f"{seed}/{number}")).program()
            folder = os.path.join(work, f"p{number}")
            os.mkdir(folder)
            path = os.path.join(folder, "prog.bas")
            with open(path, "w") as f:
                f.write(program)
            first = run(reference, path, stdin, files, os.path.join(folder, "first"))
            second = run(args.binary, path, stdin, files, os.path.join(folder, "second"))
            differs = first != second
            # Both runs ending the same way is no proof when neither ends (the generator promised an end), nor
            # when a sanitizer reported the same fault in both.
            runaway = isinstance(first["status"], str) or isinstance(second["status"], str)
            sanitized = any(mark in result["stderr"] for result in (first, second) for mark in SANITIZER_MARKS)
            if differs or runaway or sanitized:
                failures += 1
                endless += runaway
                why = "does not end" if runaway else "differs" if differs else "meets a sanitizer"
                report(number, seed, why, program, stdin, first, second)
                if args.keep:
                    kept = os.path.join(args.keep, f"seed{seed}-p{number}")
                    shutil.copytree(folder, kept, dirs_exist_ok=True)
                    with open(os.path.join(kept, "stdin"), "wb") as f:
                        f.write(stdin)
                if failures >= 5:
                    break
            shutil.rmtree(folder)
    print(f"seed {seed}: {len(numbers)} programs, {failures} differ, do not end or meet a sanitizer "
          f"({endless} do not end)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
