#!/usr/bin/env python3
"""Runs every benchmark program of a build once, briefly (YLIB_BENCH_BRIEF).

Usage: runbenchmarks.py <build folder>

The programs are listed in <build>/bench/programs.txt. A program that does
not end with status 0 (a crash included), or a benchmark that reports an
error (a side-by-side check that failed, a reference that refused its
input), fails the run. Each program's processor time is printed.
"""
import json
import os
import resource
import subprocess
import sys
import tempfile


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def run(program, folder):
    """The failures of one program, as lines of text."""
    out = os.path.join(folder, os.path.basename(program) + ".json")
    env = dict(os.environ, YLIB_BENCH_BRIEF="1")
    result = subprocess.run(
        [program, "--benchmark_min_time=0.001", "--benchmark_out_format=json", "--benchmark_out=" + out],
        cwd=folder, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    failures = []
    if result.returncode != 0:
        how = ("signal %d" % -result.returncode) if result.returncode < 0 else ("status %d" % result.returncode)
        failures.append("ended with " + how)
        failures += ["  " + line for line in result.stderr.splitlines()[-20:]]
        return failures
    try:
        with open(out) as f:
            report = json.load(f)
    except (OSError, ValueError) as e:
        return ["no report: %s" % e]
    benchmarks = report.get("benchmarks", [])
    if not benchmarks:
        failures.append("ran no benchmark")
    for b in benchmarks:
        if b.get("error_occurred"):
            failures.append("%s: %s" % (b.get("name"), b.get("error_message")))
    return failures


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    listing = os.path.join(sys.argv[1], "bench", "programs.txt")
    with open(listing) as f:
        programs = [line.strip() for line in f if line.strip()]
    if not programs:
        print("runbenchmarks: no benchmark program in " + listing, file=sys.stderr)
        return 1
    failed = 0
    with tempfile.TemporaryDirectory(prefix="ybench") as folder:
        for program in programs:
            before = children_cpu()
            failures = run(program, folder)
            cpu = children_cpu() - before
            name = os.path.basename(program)
            print("%-24s %6.1f s  %s" % (name, cpu, "FAILED" if failures else "ok"), flush=True)
            for line in failures:
                print("    " + line)
            failed += bool(failures)
    if failed:
        print("runbenchmarks: %d of %d programs failed" % (failed, len(programs)), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
