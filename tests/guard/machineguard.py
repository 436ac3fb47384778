#!/usr/bin/env python3
"""What the tests must leave as they found it: the build's own programs and
bundles, the machine's folders the installer works in or must never touch
(/Library, /etc, root's home /root, /run), its mounts, and no process of
theirs left running.

  machineguard.py snapshot <file> [options] <build folder>...
      notes them in file (readable by its owner alone: it holds digests of
      files only the administrator may read)
  machineguard.py compare <file> [options] <build folder>...
      names every change since, status 1 if any

  --machine <folder>   the machine's folders are taken below it (default /)
  --programs <folder>  where the tests' programs lie (a process left that
                       runs one, or works in a test's folder, is theirs)
  --tests <prefix>     the tests' temporary folders start so (/tmp/ytest.)
  --mounts <file>      the mount table read (/proc/self/mountinfo)
  --package-log <file> the package manager's log (/var/log/dpkg.log)

A file is its kind, owner, group, mode, inode, link count and a digest of
its bytes (a link: where it leads), so a file rewritten with its time put
back is seen. Judged soundly on a busy machine:
  - what the package manager wrote while the tests ran (its log names it:
    files of the packages it unpacked or configured then, and the loader's
    cache its triggers rebuild) is noted, not counted;
  - below a person's run folder (/run/user/<uid>) only the installer's lock
    files are the tests' business: the rest is the person's session;
  - the system's login records (/run/utmp) change as people log in: their
    kind, owner and mode are compared, not their bytes;
  - in root's home, a hidden entry (a tool's cache or settings: compilers,
    package clients) is compared as an entry, not what lies below it;
  - a process is the tests' when it was not there before, is no ancestor of
    the guard, and either descends from the guard's parent (the test
    runner) or from a new orphan (adopted by the first process) that runs
    a program of the build or works in a test's folder: other runs' live
    tests hang below whoever started them."""
import hashlib
import json
import os
import stat
import sys
import time

LOCK_PREFIX = ".ysetup-lock-"
# Files of the system's own whose bytes change as people log in or out.
SYSTEM_RECORDS = {"utmp"}
# What the package manager's triggers and its packages' scripts rewrite
# beside the packages' own files: the loader's cache, the accounts.
PACKAGE_MANAGERS_OWN = {"etc/ld.so.cache", "etc/passwd", "etc/passwd-", "etc/group", "etc/group-", "etc/shadow",
                        "etc/shadow-", "etc/gshadow", "etc/gshadow-"}


class Options:
    def __init__(self):
        self.machine = "/"
        self.programs = []
        self.tests = "/tmp/ytest."
        self.mounts = "/proc/self/mountinfo"
        self.package_log = "/var/log/dpkg.log"


def digest(path):
    """A digest of a regular file's bytes, read without following a link
    and without waiting on anything; None where it cannot be read."""
    try:
        fd = os.open(path, os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK | os.O_CLOEXEC)
    except OSError:
        return None
    try:
        if not stat.S_ISREG(os.fstat(fd).st_mode):
            return None
        hasher = hashlib.blake2b(digest_size=20)
        while True:
            block = os.read(fd, 1 << 20)
            if not block:
                return hasher.hexdigest()
            hasher.update(block)
    except OSError:
        return None
    finally:
        os.close(fd)


def describe(path, info, contents=True):
    entry = {
        "kind": stat.S_IFMT(info.st_mode),
        "owner": info.st_uid,
        "group": info.st_gid,
        "mode": oct(stat.S_IMODE(info.st_mode)),
        "inode": info.st_ino,
    }
    # A folder's count of links is its count of subfolders, each noted.
    if not stat.S_ISDIR(info.st_mode):
        entry["links"] = info.st_nlink
    if stat.S_ISLNK(info.st_mode):
        try:
            entry["to"] = os.readlink(path)
        except OSError:
            entry["to"] = None
    elif contents and stat.S_ISREG(info.st_mode):
        entry["size"] = info.st_size
        entry["digest"] = digest(path)
    return entry


def note(path, into, contents=True):
    try:
        info = os.lstat(path)
    except OSError:
        return None
    into[path] = describe(path, info, contents)
    return info


def walk(top, into, contents=True, within=None):
    """Every entry at and below top, never following a link or leaving
    top's file system; within(path) may keep a folder's contents out."""
    info = note(top, into, contents)
    if info is None or not stat.S_ISDIR(info.st_mode):
        return
    device = info.st_dev
    for folder, folders, files in os.walk(top, followlinks=False):
        kept = []
        for name in folders:
            path = os.path.join(folder, name)
            entry = note(path, into, contents)
            if entry is not None and entry.st_dev == device and (within is None or within(path)):
                kept.append(name)
        folders[:] = kept
        for name in files:
            note(os.path.join(folder, name), into, contents)


def locks(folder, into):
    """The installer's lock files in folder."""
    try:
        names = os.listdir(folder)
    except OSError:
        return
    for name in names:
        if name.startswith(LOCK_PREFIX):
            note(os.path.join(folder, name), into)


def machine_path(options, path):
    return os.path.join(options.machine, path)


def run_folder(options, into):
    """/run, but for the persons' sessions and the login records."""
    top = machine_path(options, "run")
    users = os.path.join(top, "user")

    def within(path):
        return path != users

    walk(top, into, True, within)
    for name in SYSTEM_RECORDS:
        path = os.path.join(top, name)
        if path in into:
            note(path, into, contents=False)
    try:
        uids = sorted(os.listdir(users))
    except OSError:
        uids = []
    for uid in uids:
        locks(os.path.join(users, uid), into)


def roots_home(options, into):
    """Root's home; a hidden entry in it as an entry alone."""
    top = machine_path(options, "root")
    if note(top, into, False) is None:
        return
    try:
        names = sorted(os.listdir(top))
    except OSError:
        return
    for name in names:
        if name.startswith("."):
            note(os.path.join(top, name), into, False)
        else:
            walk(os.path.join(top, name), into)


def mounts(options):
    """Each mount as its mount point, source, type and options."""
    found = []
    try:
        with open(options.mounts) as table:
            for line in table:
                fields = line.split()
                if " - " not in line or len(fields) < 6:
                    continue
                after = line.split(" - ", 1)[1].split()
                found.append(" ".join([fields[4], after[0], after[1] if len(after) > 1 else "", fields[5]]))
    except OSError:
        pass
    return sorted(found)


def process_start(pid):
    """When the process started (ticks since boot) and its parent, or None."""
    try:
        with open("/proc/%d/stat" % pid) as given:
            text = given.read()
    except OSError:
        return None
    # The program's name is in parentheses and may hold anything.
    fields = text[text.rfind(")") + 2:].split()
    return int(fields[19]), int(fields[1])


def processes():
    found = {}
    for name in os.listdir("/proc"):
        if name.isdigit():
            started = process_start(int(name))
            if started is not None:
                found[name] = started
    return found


def ancestors(pid, table):
    seen = []
    while pid in table and pid not in seen:
        seen.append(pid)
        pid = str(table[pid][1])
    return seen


def snapshot(builds, options):
    entries = {}
    for build in builds:
        walk(os.path.abspath(build), entries)
    walk(machine_path(options, "Library"), entries)
    walk(machine_path(options, "etc"), entries)
    roots_home(options, entries)
    run_folder(options, entries)
    return {"entries": entries, "mounts": mounts(options), "processes": processes(), "time": time.time()}


def package_work(options, since):
    """What the package manager may have written from since on, as paths
    below the machine's folder: the files of each package its log names
    then, the alternatives it chose, the accounts a package's scripts add
    and the loader's cache its triggers rebuild; None when it did nothing
    then."""
    packages = set()
    ran = False
    try:
        with open(options.package_log, errors="replace") as log:
            for line in log:
                words = line.split()
                if len(words) < 4:
                    continue
                try:
                    when = time.mktime(time.strptime(words[0] + " " + words[1], "%Y-%m-%d %H:%M:%S"))
                except ValueError:
                    continue
                # Its log counts whole seconds.
                if when + 1 < since:
                    continue
                ran = True
                if words[2] == "status" and len(words) > 4:
                    packages.add(words[4])
                elif words[2] in ("install", "upgrade", "remove", "purge", "configure", "trigproc"):
                    packages.add(words[3])
    except OSError:
        return None
    if not ran:
        return None
    files = set(PACKAGE_MANAGERS_OWN)
    info = machine_path(options, "var/lib/dpkg/info")
    for package in packages:
        for name in {package, package.split(":")[0]}:
            try:
                with open(os.path.join(info, name + ".list"), errors="replace") as listed:
                    files.update(line.strip().lstrip("/") for line in listed)
            except OSError:
                continue
    return files


def by_package_manager(relative, packaged):
    return packaged is not None and (relative in packaged or (relative + "/").startswith("etc/alternatives/"))


def places_of(pid):
    places = []
    for link in ("exe", "cwd", "root"):
        try:
            places.append(os.readlink("/proc/%s/%s" % (pid, link)))
        except OSError:
            pass
    return places


def theirs(pid, now, before, options):
    """Whether a process running now, not there before, is the tests'."""
    me = str(os.getpid())
    if pid in ancestors(me, now) or pid in before and before[pid][0] == now[pid][0]:
        return False
    line = ancestors(pid, now)
    runner = str(now[me][1]) if me in now else None
    if runner is not None and runner in line[1:]:
        return True
    # Else only what a test left behind: the orphan the first process
    # adopted (or one it started), new, running a program of the build or
    # working in a test's folder. Another run's tests, live, hang below
    # whoever started them.
    if len(line) < 2 or line[-1] != "1":
        return False
    orphan = line[-2]
    if orphan in before and before[orphan][0] == now[orphan][0]:
        return False
    tops = [os.path.abspath(p) for p in options.programs]
    return any(p.startswith(options.tests) or any(p == t or p.startswith(t + "/") for t in tops)
               for p in places_of(orphan))


def describe_process(pid):
    try:
        with open("/proc/%s/cmdline" % pid, "rb") as given:
            words = given.read().split(b"\0")
        return " ".join(w.decode(errors="replace") for w in words if w)[:200]
    except OSError:
        return "?"


def compare(before, now, options):
    changes, noted = [], []
    packaged = package_work(options, before["time"])
    old, new = before["entries"], now["entries"]
    top = options.machine.rstrip("/") + "/"
    for path in sorted(set(old) | set(new)):
        if path in new and path in old and old[path] == new[path]:
            continue
        if path not in new:
            line = "gone: " + path
        elif path not in old:
            line = "made: %s (owner %d, mode %s)" % (path, new[path]["owner"], new[path]["mode"])
        else:
            what = ", ".join("%s %s -> %s" % (key, old[path].get(key), new[path].get(key))
                             for key in sorted(set(old[path]) | set(new[path]))
                             if old[path].get(key) != new[path].get(key))
            line = "changed: %s: %s" % (path, what)
        relative = path[len(top):] if path.startswith(top) else path
        if by_package_manager(relative, packaged):
            noted.append(line + " (by the package manager)")
        else:
            changes.append(line)
    for mount in sorted(set(before["mounts"]) | set(now["mounts"])):
        if mount not in now["mounts"]:
            changes.append("unmounted: " + mount)
        elif mount not in before["mounts"]:
            changes.append("mounted: " + mount)
    for pid in sorted(now["processes"], key=int):
        if theirs(pid, now["processes"], before["processes"], options):
            changes.append("left running: process %s (%s) in %s" % (pid, describe_process(pid),
                                                                  ", ".join(places_of(pid))))
    return changes, noted


def main(arguments):
    options = Options()
    words = []
    flags = {"--machine": "machine", "--tests": "tests", "--mounts": "mounts", "--package-log": "package_log"}
    i = 0
    while i < len(arguments):
        if arguments[i] in flags and i + 1 < len(arguments):
            setattr(options, flags[arguments[i]], arguments[i + 1])
            i += 2
        elif arguments[i] == "--programs" and i + 1 < len(arguments):
            options.programs.append(arguments[i + 1])
            i += 2
        else:
            words.append(arguments[i])
            i += 1
    if len(words) < 2 or words[0] not in ("snapshot", "compare"):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    mode, record, builds = words[0], words[1], words[2:]
    now = snapshot(builds, options)
    if mode == "snapshot":
        part = record + ".part"
        fd = os.open(part, os.O_WRONLY | os.O_CREAT | os.O_TRUNC | os.O_CLOEXEC, 0o600)
        os.fchmod(fd, 0o600)
        with os.fdopen(fd, "w") as out:
            json.dump(now, out, indent=0, sort_keys=True)
        os.replace(part, record)
        return 0
    with open(record) as given:
        before = json.load(given)
    changes, noted = compare(before, now, options)
    for line in noted:
        print("noted, not counted: " + line)
    if changes:
        print("The tests changed what is not theirs:")
        for change in changes:
            print("  " + change)
        return 1
    print("The build's own files, the machine's /Library, /etc, /root and /run, its mounts and processes are as "
          "they were.")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
