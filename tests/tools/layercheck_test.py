#!/usr/bin/env python3
"""Runs tools/layercheck.py over small source trees: an include of a later
folder fails the check wherever it sits below its folder."""
import os
import subprocess
import sys
import tempfile

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "layercheck.py")

# top/inner comes before mid in the order though it lives inside top, which
# comes after: a file belongs to its nearest listed folder.
ORDER = "low top/inner mid top"

CLEAN = {
    "low/YLow.h": "#pragma once\n",
    "low/deep/er/YDeep.h": '#include "low/YLow.h"\n',
    "top/inner/YInner.h": '#include "low/deep/er/YDeep.h"\n',
    "top/inner/more/YMore.cpp": '#include "top/inner/YInner.h"\n',
    "mid/YMid.h": '#include "top/inner/more/YMore.h"\n#include <vector>\n',
    "top/YTop.cpp": '#include "mid/YMid.h"\n#include "top/inner/YInner.h"\n',
    "top/sub/YTopSub.cpp": '#include "top/YTop.h"\n#include "mid/YMid.h"\n',
    "low/notes.txt": '#include "top/YTop.h"\n',  # not a source
}

# name -> (files added to the clean tree, expected lines of the check's
# output; none means it passes).
CASES = {
    "clean": ({}, []),
    "upward include in a subfolder": (
        {"low/deep/er/YBad.cpp": '#include "mid/YMid.h"\n'},
        ["low/deep/er/YBad.cpp includes mid, which comes later in the build's order"]),
    "upward include in a header two levels down": (
        {"mid/a/b/YBad.h": '  #  include "top/sub/YTopSub.h"\n'},
        ["mid/a/b/YBad.h includes top, which comes later in the build's order"]),
    "listed subfolder of a later folder belongs to itself": (
        {"top/inner/more/YBad.h": '#include "mid/YMid.h"\n'},
        ["top/inner/more/YBad.h includes mid, which comes later in the build's order"]),
    "a C source is read too": (
        {"low/deep/YBad.c": '#include "top/inner/YInner.h"\n'},
        ["low/deep/YBad.c includes top/inner, which comes later in the build's order"]),
}


def run(files):
    with tempfile.TemporaryDirectory() as root:
        with open(os.path.join(root, "CMakeLists.txt"), "w") as f:
            f.write("project(x)\nset(YLIB_FOLDERS\n  %s)\nforeach(f IN LISTS YLIB_FOLDERS)\nendforeach()\n" % ORDER)
        for name, text in files.items():
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        done = subprocess.run([sys.executable, TOOL, root], capture_output=True, text=True)
        return done.returncode, done.stdout.splitlines()


def main():
    failures = []
    for name, (added, expected) in CASES.items():
        status, lines = run({**CLEAN, **added})
        if expected:
            if status == 0 or lines != expected:
                failures.append(f"{name}: status {status}, output {lines}, expected {expected}")
        elif status != 0 or not lines or not lines[-1].startswith("layering:"):
            failures.append(f"{name}: status {status}, output {lines}, expected a pass")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
