#!/usr/bin/env python3
"""Checks that every source a build compiles in a batch compiles on its own.

  alonecheck.py <build folder> [--jobs N] [--launcher <program>]

A batch (the build's unity files) lets a file use what a file before it in
the batch declares or includes; the build without batches would then fail.
Each batched source but the first of its batch (nothing comes before it) is
parsed alone (-fsyntax-only) with its batch's command, so with the flags its
target gives it; a source the build compiles alone has shown it already.
With a launcher (the build's compiler cache), a source parsed before with the
same command and the same files read is not parsed again. Fails naming each
source that does not compile, with the compiler's first lines.

A parse does not link: a source that declares a function or variable again
(at namespace scope or in a block) which a file before it in its batch
declares itself, a file static say, compiles alone, but in the batch the
declaration takes that file's linkage and alone it would be left undefined.
Each batch is read for that as the batching reads its files
(tools/unitybatches.py, which keeps such files apart), and such a source
fails, named with the name. Lexical: a declaration made through a macro,
and anything that compiles alone but means another thing in the batch (an
overload or specialisation only a batch-mate brings), are not seen here.
"""
import json
import os
import re
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from unitybatches import Unit  # noqa: E402

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def batched(build):
    """([(source, directory, arguments)] for every source after the first of a
    batch, [[sources of a batch in order]])."""
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    found, batches = [], []
    for entry in entries:
        unit = entry["file"]
        if not re.search(r"/Unity/unity_[^/]*\.(cxx|c)$", unit):
            continue
        args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
        with open(unit, encoding="utf-8") as f:
            sources = INCLUDE.findall(f.read())
        batches.append(sources)
        # Without its output and input: the same flags, one source, parsed only.
        kept, skip = [], False
        for arg in args:
            if skip:
                skip = False
            elif arg in ("-o", "-c"):
                skip = arg == "-o"
            elif arg != unit:
                kept.append(arg)
        for source in sources[1:]:
            found.append((source, entry["directory"], kept + ["-fsyntax-only", source]))
    return found, batches


def redeclared(batch):
    """[(source, name, the earlier file that declares it itself)]."""
    found, before = [], []
    for source in batch:
        unit = Unit(source)
        for earlier in before:
            again = earlier.own & (unit.own | unit.redeclared)
            found += [(source, name, earlier.files[0]) for name in sorted(again)]
        before.append(unit)
    return found


def check(item, launcher):
    source, directory, args = item
    run = subprocess.run(launcher + args, cwd=directory, capture_output=True, text=True)
    return source, run.returncode, run.stderr


def main():
    argv = sys.argv[1:]
    options = {"--jobs": str(os.cpu_count() or 2), "--launcher": ""}
    for name in options:
        if name in argv:
            at = argv.index(name)
            options[name] = argv[at + 1]
            del argv[at:at + 2]
    if len(argv) != 1:
        sys.exit(__doc__)
    items, batches = batched(argv[0])
    launcher = [options["--launcher"]] if options["--launcher"] else []
    unlinked = [found for batch in batches for found in redeclared(batch)]
    for source, name, earlier in unlinked:
        print("%s would not link on its own: it declares %s again, which %s before it in its batch declares "
              "itself; in the batch the declaration is that file's, alone it is left undefined" %
              (source, name, earlier))
    failed = []
    with ThreadPoolExecutor(max_workers=int(options["--jobs"])) as pool:
        for source, code, errors in pool.map(lambda item: check(item, launcher), items):
            if code != 0:
                failed.append(source)
                print("%s does not compile on its own:\n%s" % (source, "\n".join(errors.splitlines()[:12])))
    print("%d sources parsed alone, %d compile on their own; %d would not link on their own" %
          (len(items), len(items) - len(failed), len({source for source, _, _ in unlinked})))
    sys.exit(1 if failed or unlinked else 0)


if __name__ == "__main__":
    main()
