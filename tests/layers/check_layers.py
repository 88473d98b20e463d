#!/usr/bin/env python3
"""Checks that the includes of src/ follow the engine's layers.

    check_layers.py SRC_DIR

Each folder of src/ is one layer or subsystem. A file may include headers of its own folder and of the folders
its layer may use (below, with what those use in turn); nothing else. No two files may need each other either:
a circle of includes between files is reported as well. Prints every offending include and exits 1 when there
is one.
"""
import os
import re
import sys

# What each folder may use directly; what those use is allowed as well.
MAY_USE = {
    "base": [],
    "program": ["base"],
    "platform": ["base"],
    "console": ["platform"],
    "net": ["platform"],
    "runtime": ["console", "net", "program"],
    "compiler": ["program"],
    "machine": ["runtime", "compiler"],
    "driver": ["machine"],
}


def reachable(folder):
    seen = set()
    todo = [folder]
    while todo:
        for below in MAY_USE[todo.pop()]:
            if below not in seen:
                seen.add(below)
                todo.append(below)
    return seen


INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def main():
    src = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "src")
    faults = []
    includes = {}
    for folder in sorted(os.listdir(src)):
        path = os.path.join(src, folder)
        if not os.path.isdir(path):
            continue
        if folder not in MAY_USE:
            faults.append(f"{folder}/: a folder that belongs to no layer")
            continue
        allowed = reachable(folder) | {folder}
        for name in sorted(os.listdir(path)):
            file = f"{folder}/{name}"
            with open(os.path.join(path, name), encoding="utf-8") as f:
                targets = INCLUDE.findall(f.read())
            includes[file] = targets
            for target in targets:
                target_folder = target.split("/")[0]
                if target_folder not in allowed:
                    faults.append(f"{file}: includes {target}, but {folder}/ may not use {target_folder}/")

    # Circles: files that reach themselves through includes. A header and its own .cpp count as one unit.
    def unit(file):
        return os.path.splitext(file)[0]

    graph = {}
    for file, targets in includes.items():
        graph.setdefault(unit(file), set()).update(unit(t) for t in targets if unit(t) != unit(file))
    state = {}
    stack = []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 1:
                faults.append("circle: " + " -> ".join(stack[stack.index(nxt):] + [nxt]))
            elif nxt not in state:
                visit(nxt)
        stack.pop()
        state[node] = 2

    for node in sorted(graph):
        if node not in state:
            visit(node)

    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
