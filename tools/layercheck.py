#!/usr/bin/env python3
"""Checks that each library folder includes only folders before it in the
build's order (YLIB_FOLDERS of the top CMakeLists.txt). Every source under a
listed folder is read, in subfolders too: a file belongs to its nearest listed
ancestor folder. The check fails on any include of a later folder.

  layercheck.py <source root>
"""
import os
import re
import sys


def folders(root):
    text = open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8").read()
    block = re.search(r"set\(YLIB_FOLDERS(.*?)\)", text, re.S).group(1)
    return block.split()


def owner(path, order):
    best = None
    for folder in order:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


SOURCE_SUFFIXES = (".h", ".hpp", ".inc", ".c", ".cc", ".cpp")


def sources(root, order):
    """Every source file under the listed folders, as a path from the root."""
    found = set()
    for folder in order:
        for base, dirs, names in os.walk(os.path.join(root, folder)):
            for name in names:
                if name.endswith(SOURCE_SUFFIXES):
                    found.add(os.path.relpath(os.path.join(base, name), root).replace(os.sep, "/"))
    return sorted(found)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    order = folders(root)
    rank = {folder: i for i, folder in enumerate(order)}
    include = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
    found = set()
    for source in sources(root, order):
        folder = owner(os.path.dirname(source), order)
        for line in open(os.path.join(root, source), encoding="utf-8", errors="replace"):
            m = include.match(line)
            if not m:
                continue
            target = owner(os.path.dirname(m.group(1)), order)
            if target is not None and rank[target] > rank[folder]:
                found.add((source, target))
    status = 0
    for source, target in sorted(found):
        print(f"{source} includes {target}, which comes later in the build's order")
        status = 1
    if status == 0:
        print("layering: nothing includes a later folder")
    return status


if __name__ == "__main__":
    sys.exit(main())
