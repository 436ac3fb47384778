#!/usr/bin/env python3
"""What the tests must leave as they found it: the build's own programs and
bundles, and the machine's folders the installer works in (/Library, and
its lock files in /run and the users' /run/user/<uid>).

  machineguard.py snapshot <file> <build folder>...   notes them in file
  machineguard.py compare <file> <build folder>...    names every change
                                                      since, status 1 if any

An entry is its kind, owner, group, mode, inode and link count; a build
file also its size and time of change, since no test may write to one."""
import json
import os
import stat
import sys

LOCK_PREFIX = ".ysetup-lock-"


def describe(path, info, build):
    entry = {
        "kind": stat.S_IFMT(info.st_mode),
        "owner": info.st_uid,
        "group": info.st_gid,
        "mode": oct(stat.S_IMODE(info.st_mode)),
        "inode": info.st_ino,
        "links": info.st_nlink,
    }
    if build and stat.S_ISREG(info.st_mode):
        entry["size"] = info.st_size
        entry["changed"] = info.st_mtime_ns
    return entry


def walk(top, build, into):
    """Every entry at and below top, never following a link."""
    try:
        info = os.lstat(top)
    except FileNotFoundError:
        return
    into[top] = describe(top, info, build)
    if not stat.S_ISDIR(info.st_mode):
        return
    for folder, folders, files in os.walk(top, followlinks=False):
        for name in folders + files:
            path = os.path.join(folder, name)
            try:
                into[path] = describe(path, os.lstat(path), build)
            except FileNotFoundError:
                pass


def locks(folder, into):
    """The installer's lock files in folder."""
    try:
        names = os.listdir(folder)
    except OSError:
        return
    for name in names:
        if name.startswith(LOCK_PREFIX):
            path = os.path.join(folder, name)
            try:
                into[path] = describe(path, os.lstat(path), False)
            except FileNotFoundError:
                pass


def snapshot(builds):
    entries = {}
    for build in builds:
        walk(os.path.abspath(build), True, entries)
    walk("/Library", False, entries)
    locks("/run", entries)
    try:
        users = sorted(os.listdir("/run/user"))
    except OSError:
        users = []
    for user in users:
        locks(os.path.join("/run/user", user), entries)
    return entries


def main(arguments):
    if len(arguments) < 3 or arguments[0] not in ("snapshot", "compare"):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    mode, record, builds = arguments[0], arguments[1], arguments[2:]
    now = snapshot(builds)
    if mode == "snapshot":
        with open(record + ".part", "w") as out:
            json.dump(now, out, indent=0, sort_keys=True)
        os.replace(record + ".part", record)
        return 0
    with open(record) as given:
        before = json.load(given)
    changes = []
    for path in sorted(set(before) | set(now)):
        if path not in now:
            changes.append("gone: " + path)
        elif path not in before:
            changes.append("made: %s (owner %d, mode %s)" % (path, now[path]["owner"], now[path]["mode"]))
        elif before[path] != now[path]:
            what = ", ".join("%s %s -> %s" % (key, before[path].get(key), now[path].get(key))
                             for key in sorted(set(before[path]) | set(now[path]))
                             if before[path].get(key) != now[path].get(key))
            changes.append("changed: %s: %s" % (path, what))
    if changes:
        print("The tests changed what is not theirs:")
        for change in changes:
            print("  " + change)
        return 1
    print("The build's own files and the machine's /Library and /run are as they were.")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
