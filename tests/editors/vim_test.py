#!/usr/bin/env python3
"""Loads the Vim files of editors/vim into a bare Vim (vim -Nu NONE -i NONE -es) and checks that

- every example program and the fixtures get the right filetype, with no error message, both with
  editors/vim on the runtime path and with it loaded as a package from ~/.vim: a .bas file is Corvane when its
  first line runs corvane or a modeline names the filetype (read with 'nomodeline', so the detection does it,
  not Vim), and any other .bas file keeps the filetype Vim gives it without these files;
- a Corvane buffer gets the syntax, the comment string and the checker as 'makeprg';
- the lines of highlight_cases.json get the expected syntax groups, each linked to a highlight group;
- the compiler's 'errorformat' reads the checker's lines into the quickfix list and drops its source and
  caret lines, and :make runs `corvane --check FILE` (a stand-in corvane on the PATH) into the quickfix list.

Usage: vim_test.py [SOURCE_ROOT]. Exit status 1 when a check fails.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parents[2]).resolve()
HERE = ROOT / "tests" / "editors"
FIXTURES = HERE / "fixtures"
# Fixtures and whether they are Corvane programs.
FIXTURE_KINDS = {
    "other_basic.bas": False,
    "modeline_last.bas": True,
    "modeline_first.bas": True,
    "run_me": True,
}

# The checker's lines, as the terminal shows them (source and caret lines included), and the quickfix entries
# they must give: (file, line, column, type, text).
CHECKER_LINES = [
    "prog.bas:3:5: error: unknown word \"prnt\"",
    "    3 | prnt x",
    "      |     ^",
    "prnt x",
    "    ^",
    "sub/my prog.bas:27:11: warning: label \"draw\" is never used [unused-label]",
    "  27 | draw: cls",
    "prog.bas:120:1: error: missing )",
    "prog.bas:4:2: note: not a kind the checker writes",
]
CHECKER_ENTRIES = [
    ("prog.bas", 3, 5, "e", "unknown word \"prnt\""),
    ("sub/my prog.bas", 27, 11, "w", "label \"draw\" is never used [unused-label]"),
    ("prog.bas", 120, 1, "e", "missing )"),
]

# A stand-in for the checker: reports on the file it is given, as `corvane --check FILE` will.
FAKE_CHECKER = """#!/bin/sh
if [ "$#" -ne 2 ] || [ "$1" != --check ]; then
    echo "fake-corvane: called as: $*" >&2
    exit 2
fi
printf '%s:2:7: error: fake: unknown word\\n    2 | prnt 1\\n      |      ^\\n' "$2" >&2
printf '%s:3:1: warning: fake: never used [unused-label]\\n' "$2" >&2
exit 1
"""

failures = []


def check(ok, message):
    if not ok:
        failures.append(message)


def is_corvane_program(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        first = f.readline()
    return first.startswith("#!") and re.search(r"\bcorvane\b", first) is not None


def run_vim(vim, plan, work, vimrc="NONE"):
    """Runs vim_checks.vim on the plan in a Vim started with `vimrc` (and what it loads); gives what it saw."""
    plan_path = Path(plan["output"]).with_suffix(".plan")
    plan_path.write_text(json.dumps(plan))
    env = dict(os.environ, CORVANE_VIM_PLAN=str(plan_path), HOME=str(work / "home"),
               PATH=f"{work / 'bin'}{os.pathsep}{os.environ['PATH']}")
    env.pop("VIMINIT", None)
    env.pop("EXINIT", None)
    # -n: no swap files, which would otherwise appear beside the example programs it opens while other tests
    # (the package, which installs examples/) read that folder.
    result = subprocess.run([vim, "-N", "-n", "-u", vimrc, "-i", "NONE", "-es", "-c", f"source {HERE / 'vim_checks.vim'}"],
                            stdin=subprocess.DEVNULL, capture_output=True, text=True, cwd=work, env=env, timeout=120)
    output = (result.stdout + result.stderr).strip()
    check(output == "", f"Vim wrote: {output}")
    if not Path(plan["output"]).exists():
        failures.append(f"Vim (status {result.returncode}) wrote no results")
        return None
    seen = json.loads(Path(plan["output"]).read_text())
    check("exception" not in seen, f"the check script failed in Vim: {seen.get('exception')}")
    return None if "exception" in seen else seen


def check_filetypes(opened_files, kinds, before, how):
    for opened in opened_files:
        check_clean(opened)
        name = opened["path"]
        if name not in kinds:
            continue
        if kinds[name]:
            check(opened["filetype"] == "corvane", f"{name}{how}: filetype '{opened['filetype']}', not corvane")
        else:
            check(opened["filetype"] == before[name] != "corvane",
                  f"{name}{how}: filetype '{opened['filetype']}', not Vim's own '{before[name]}'")


def check_clean(opened):
    name = opened["path"]
    check(opened["exception"] == "", f"{name}: opening it raised {opened['exception']}")
    check(opened["errmsg"] == "", f"{name}: Vim reported {opened['errmsg']}")
    errors = [line for line in opened["messages"].splitlines() if re.search(r"\bE\d+:", line)]
    check(not errors, f"{name}: error messages: {errors}")


def main():
    vim = shutil.which("vim")
    if vim is None:
        print("FAIL: vim is not installed (scripts/setup.sh installs the package vim)")
        return 1
    version = subprocess.run([vim, "--version"], capture_output=True, text=True).stdout
    if "+syntax" not in version:
        print(f"FAIL: {vim} has no syntax highlighting (+syntax); the package vim has it, vim-tiny does not")
        return 1

    examples = sorted((ROOT / "examples").glob("*.bas"))
    check(examples, "no example programs found")
    kinds = {str(p): is_corvane_program(p) for p in examples}
    kinds.update({str(FIXTURES / name): corvane for name, corvane in FIXTURE_KINDS.items()})
    table = json.loads((HERE / "highlight_cases.json").read_text())

    with tempfile.TemporaryDirectory(prefix="corvane-vim-") as tmp:
        work = Path(tmp)
        (work / "bin").mkdir()
        fake = work / "bin" / "corvane"
        fake.write_text(FAKE_CHECKER)
        fake.chmod(0o755)
        make_file = work / "my prog.bas"
        make_file.write_text("#!/usr/bin/env corvane\nprnt 1\nunused: print 2\n")
        cases_file = work / "cases.bas"
        cases_file.write_text("".join(entry["line"] + "\n" for entry in table["lines"]))

        # Where each check of the table looks: (line, byte column) for every character of its text.
        positions, wanted = [], []
        for lnum, entry in enumerate(table["lines"], 1):
            for text, group, _scope, *nth in entry["checks"]:
                if group is None:
                    continue
                start = -1
                for _ in range(nth[0] if nth else 1):
                    start = entry["line"].find(text, start + 1)
                if start < 0:
                    failures.append(f"case line {lnum}: '{text}' is not in \"{entry['line']}\"")
                    continue
                for column in range(start, start + len(text)):
                    positions.append([lnum, len(entry["line"][:column].encode()) + 1])
                    wanted.append((entry["line"], text, column, group))
        groups = sorted({w[3] for w in wanted if w[3]})

        # The files as a Vim without Corvane's files sees them, as a bare Vim with editors/vim in front of its
        # runtime path sees them, and as a Vim sees them that loads editors/vim as a package named in ~/.vim,
        # after a vimrc that has turned filetype detection on already (as README says to install it).
        baseline = run_vim(vim, {"runtime": "", "files": list(kinds), "output": str(work / "baseline.json")}, work)
        seen = run_vim(vim, {"runtime": str(ROOT / "editors" / "vim"), "files": list(kinds),
                             "cases_file": str(cases_file), "positions": positions, "groups": groups,
                             "checker_lines": CHECKER_LINES, "make_file": str(make_file),
                             "output": str(work / "seen.json")}, work)
        packages = work / "home" / ".vim" / "pack" / "corvane" / "start"
        packages.mkdir(parents=True)
        (packages / "corvane").symlink_to(ROOT / "editors" / "vim")
        vimrc = work / "home" / ".vimrc"
        vimrc.write_text("filetype plugin on\nsyntax on\n")
        as_package = run_vim(vim, {"runtime": "", "files": list(kinds), "output": str(work / "package.json")}, work,
                             vimrc=str(vimrc))
        if baseline is None or seen is None or as_package is None:
            return report()

        before = {f["path"]: f["filetype"] for f in baseline["files"]}
        check_filetypes(seen["files"], kinds, before, "")
        check_filetypes(as_package["files"], kinds, before, " (as a package)")
        for opened in seen["files"] + as_package["files"]:
            if opened["filetype"] == "corvane":
                name = opened["path"]
                check(opened["syntax"] == "corvane", f"{name}: syntax '{opened['syntax']}'")
                check(opened["commentstring"] == "' %s", f"{name}: commentstring '{opened['commentstring']}'")
                check(opened["makeprg"] == "corvane --check %:S", f"{name}: makeprg '{opened['makeprg']}'")
        check(seen["files"][-2]["filetype"] == "corvane", "the file of the table is not Corvane")

        for (line, text, column, group), got in zip(wanted, seen["groups"]):
            check(got == group, f"\"{line}\": '{line[column]}' at column {column + 1} of '{text}' is in "
                                f"'{got}', not '{group}'")
        for group, link in seen["links"].items():
            check(link not in ("", group), f"the group {group} is linked to no highlight group")

        entries = [(os.path.relpath(e["file"], work), e["lnum"], e["col"], e["type"], e["text"])
                   for e in seen["quickfix"] if e["valid"]]
        check(entries == CHECKER_ENTRIES, f"the checker's lines gave {entries}, not {CHECKER_ENTRIES}")
        check(len(seen["quickfix"]) == len(CHECKER_ENTRIES),
              f"the quickfix list kept other lines: {[e['text'] for e in seen['quickfix'] if not e['valid']]}")

        made = seen["make"]
        entries = [(e["file"], e["lnum"], e["col"], e["type"], e["text"]) for e in made["quickfix"]]
        expected = [(str(make_file), 2, 7, "e", "fake: unknown word"),
                    (str(make_file), 3, 1, "w", "fake: never used [unused-label]")]
        check(made["errmsg"] == "", f":make reported {made['errmsg']}")
        check(entries == expected, f":make gave {entries}, not {expected}")
    print(f"{len(kinds)} files opened, {len(wanted)} characters of {len(table['lines'])} lines checked")
    return report()


def report():
    for failure in failures:
        print(f"FAIL: {failure}")
    print("all checks passed" if not failures else f"{len(failures)} checks failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
