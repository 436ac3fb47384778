#!/usr/bin/env python3
"""What the tests must leave as they found it: the build's own programs and
bundles, the machine's folders the installer works in or must never touch
(/Library, /etc, root's home /root with its hidden folders, /run), its
mounts, and no process of theirs left running.

  machineguard.py apart <command>...
      runs command (the test runner) apart from the machine's other
      processes: in a process namespace and a mount namespace of its own
  machineguard.py snapshot <file> [options] <build folder>...
      notes them in file (readable by its owner alone: it holds digests of
      files only the administrator may read) and, run apart, starts a
      watch of who changes them from then on
  machineguard.py compare <file> [options] <build folder>...
      names every change the tests made since, status 1 if any

  --machine <folder>   the machine's folders are taken below it (default /)
  --programs <folder>  the build tree the tests run in, wherever it lies
                       (root's cache too): theirs to change, but for the
                       build folders named; a process left that runs a
                       program of it, or works in a test's folder, is theirs
  --tests <prefix>     the tests' temporary folders start so (/tmp/ytest.)
  --mounts <file>      the mount table read (/proc/self/mountinfo)

A file is its kind, owner, group, mode, inode, the kernel's handle of it
(a file made anew is another even where it takes the freed inode number
of the one it replaced), link count, its extended attributes (file
capabilities, POSIX ACLs, user., trusted. and security. ones, each by a
digest of its value, a change named as "capability added", "ACL
changed", "attribute user.x removed") and a digest of its bytes (a link:
where it leads), so a file rewritten with its time put back is seen;
root's files at the top of its home, hidden ones too, are judged so. A
folder of a place on another file system is walked as part of it; one
that cannot be read is counted, saying why, but where the guard runs as
a person (who runs the tests too) and may not pass it: what the person's
processes cannot reach, they cannot change. Others work on the machine
meanwhile: administrators add accounts, programs make folders in
/run, people mount, tools fill their caches in root's home. What they
did is noted, not counted; whatever a test or a program a test started
did is counted:
  - run apart, the tests' processes and only theirs live in the runner's
    process namespace. The watch lives there too and reads the kernel's
    report of every change on the file systems of the places guarded
    (fanotify, each event with its directory, name and process): the
    kernel gives the process's number in the reader's namespace, 0 for a
    process outside it, when the change is made, so a process that ends
    at once is told apart as soundly as one that lives on. Each file
    system mounted in a place is marked too. A change to a file that was
    there is the tests' unless the report names only others for that
    very file (the kernel names the file itself by its handle, whichever
    of its names, a hard link elsewhere too, it came through; the events
    of one process on one file the kernel merges into one, and each part
    counts); a file made, removed or replaced (renamed into place too) is
    the tests' when a process of theirs did that to its name or its
    folder, others' when only processes outside did (the folder that
    holds each place is watched too, whether or not the place is there:
    a place removed, or removed and made again, is told so); the watch
    lost or a file system that gives no report, it is counted, saying
    why. A file that was there changed with no report of who did it
    (written through a mapping still open) is counted only while a
    process in sight holds it open or mapped, else noted, saying so: a
    process that wrote and closed it, or ended, was reported;
  - run apart, below root's hidden folders (caches and settings of tools
    the whole machine uses) that report alone tells: whatever a test's
    process changed there, through a name there or through a hard link
    elsewhere, is counted, and so is such a folder a test's process moved,
    made or removed, wherever it went and came back from; a folder moved
    away from there is still taken as there, until it comes back. A
    plain file at the top of root's home that a test's process made and
    removed again (the lock of a run on a bundle that lies below root's
    home) is not counted: nothing hides in it, and one that is there
    before or after is judged by its entry;
  - not run apart (ctest alone), the guard cannot tell: every change is
    counted, saying so, and root's hidden folders are compared by kind,
    owner, mode, size and change times;
  - the mounts are those of the runner's own mount namespace: a mount
    elsewhere is not in it;
  - below a person's run folder (/run/user/<uid>) only the installer's lock
    files are the tests' business: the rest is the person's session;
  - a process is the tests' when it was not there before and is no
    ancestor of the guard; run apart, that is all (only theirs are in
    sight), else it must also descend from the guard's parent (the test
    runner) or from a new orphan (adopted by the first process) that runs
    a program of the build or works in a test's folder: other runs' live
    tests hang below whoever started them.
A test's process that leaves the namespace on purpose (enters the first
one's) or has a service outside do its work escapes the report, and so
does what a test changes in a folder made in root's hidden folder while
that was away from root's home."""
import ctypes
import errno
import hashlib
import json
import os
import re
import select
import signal
import stat
import struct
import subprocess
import sys
import time

LOCK_PREFIX = ".ysetup-lock-"
# Set by "apart" to the process namespace it made for the runner.
APART = "YLIB_GUARD_APART"
# What a test's or another's process did to a path, as the watch reports.
BY_TESTS, BY_OTHERS, MADE_BY_TESTS, MADE_BY_OTHERS = 1, 2, 4, 8
# What the report says of a path that was a folder then.
FOLDER = 16


def inside(path, top):
    return path == top or path.startswith(top + "/")


class Options:
    def __init__(self):
        self.machine = "/"
        self.programs = []
        self.tests = "/tmp/ytest."
        self.mounts = "/proc/self/mountinfo"

    def own(self, path):
        """Whether path lies in the build tree the tests run in: theirs to
        change, wherever it lies, but for the build's folders guarded."""
        return any(inside(path, tree) for tree in self.programs)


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


# The extended attributes that are rights, by the words a change of them
# takes; any other by its name.
RIGHTS = {"security.capability": "capability", "system.posix_acl_access": "ACL",
          "system.posix_acl_default": "default ACL"}


def attributes(path):
    """A digest of each extended attribute of the file at path (capabilities,
    ACLs, user. and trusted. ones), not following a link; where they cannot
    be read, why."""
    try:
        names = os.listxattr(path, follow_symlinks=False)
    except OSError as error:
        # A file system that keeps none, or a file gone meanwhile, has none.
        return {} if error.errno in (errno.ENOTSUP, errno.ENOENT) else {"": error.strerror}
    found = {}
    for name in names:
        try:
            found[name] = hashlib.blake2b(os.getxattr(path, name, follow_symlinks=False), digest_size=16).hexdigest()
        except OSError as error:
            # Removed since it was listed: as if it was not there.
            if error.errno != errno.ENODATA:
                found[name] = error.strerror
    return found


def attribute_changes(old, new):
    """What changed between two files' attributes, in words."""
    words = []
    for name in sorted(set(old) | set(new)):
        if old.get(name) == new.get(name):
            continue
        if not name:
            words.append("its attributes unread: %s" % new[name] if name in new else "its attributes read again")
        else:
            words.append("%s %s" % (RIGHTS.get(name, "attribute " + name),
                                    "added" if name not in old else "removed" if name not in new else "changed"))
    return words


# How much of a file is compared: its entry alone, its entry with its size
# and change times (which no one can put back), or its bytes.
ENTRY, TIMES, BYTES = "entry", "times", "bytes"


# The C library and each mount's file system, for the kernel's handles.
HANDLES = {}


def handle_of(path):
    """The kernel's name of the file at path (its handle, which a file made
    anew under a freed inode number does not share), or None."""
    if not HANDLES:
        HANDLES.update(libc=c_library(), fsids={})
    key = key_at(HANDLES["libc"], path, HANDLES["fsids"])
    return None if key is None else key.hex()


def describe(path, info, how=BYTES):
    entry = {
        "kind": stat.S_IFMT(info.st_mode),
        "owner": info.st_uid,
        "group": info.st_gid,
        "mode": oct(stat.S_IMODE(info.st_mode)),
        "inode": info.st_ino,
    }
    # Change times tell a file made anew, or its attributes changed, as well.
    if how != TIMES:
        entry["handle"] = handle_of(path)
        kept = attributes(path)
        if kept:
            entry["attributes"] = kept
    # A folder's count of links is its count of subfolders, each noted.
    if not stat.S_ISDIR(info.st_mode):
        entry["links"] = info.st_nlink
    if stat.S_ISLNK(info.st_mode):
        try:
            entry["to"] = os.readlink(path)
        except OSError:
            entry["to"] = None
    elif how == TIMES and not stat.S_ISDIR(info.st_mode):
        entry["size"] = info.st_size
        entry["times"] = [info.st_mtime_ns, info.st_ctime_ns]
    elif how == BYTES and stat.S_ISREG(info.st_mode):
        entry["size"] = info.st_size
        entry["digest"] = digest(path)
    return entry


def note(path, into, how=BYTES):
    try:
        info = os.lstat(path)
    except OSError:
        return None
    into[path] = describe(path, info, how)
    return info


def walk(top, into, how=BYTES, within=None):
    """Every entry at and below top, never following a link, on whatever
    file system it lies (what is mounted in a place is of it); within(path)
    may keep a folder's contents out."""
    info = note(top, into, how)
    if info is None or not stat.S_ISDIR(info.st_mode) or within is not None and not within(top):
        return

    def unread(error):
        into.setdefault(error.filename, {})["unread"] = error.strerror

    for folder, folders, files in os.walk(top, onerror=unread, followlinks=False):
        kept = []
        for name in folders:
            path = os.path.join(folder, name)
            if note(path, into, how) is not None and (within is None or within(path)):
                kept.append(name)
        folders[:] = kept
        for name in files:
            note(os.path.join(folder, name), into, how)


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
    """/run, but for the persons' sessions."""
    top = machine_path(options, "run")
    users = os.path.join(top, "user")
    walk(top, into, BYTES, lambda path: path != users and not options.own(path))
    try:
        uids = sorted(os.listdir(users))
    except OSError:
        uids = []
    for uid in uids:
        locks(os.path.join(users, uid), into)


def roots_home(options, into, hidden):
    """Root's home, each file at its top by its bytes (hidden ones too);
    below a hidden folder as hidden says (the folder itself is always
    noted)."""
    top = machine_path(options, "root")
    if note(top, into, ENTRY) is None:
        return
    try:
        names = sorted(os.listdir(top))
    except OSError:
        return
    theirs_not = lambda path: not options.own(path)
    for name in names:
        path = os.path.join(top, name)
        if not name.startswith(".") or not os.path.isdir(path) or os.path.islink(path):
            walk(path, into, BYTES, theirs_not)
        elif hidden == ENTRY:
            note(path, into, ENTRY)
        else:
            walk(path, into, hidden, theirs_not)


def mount_table(options):
    """Each mount as its mount point, type, source and options."""
    found = []
    try:
        with open(options.mounts) as table:
            for line in table:
                fields = line.split()
                if " - " not in line or len(fields) < 6:
                    continue
                after = line.split(" - ", 1)[1].split()
                point = re.sub(r"\\([0-7]{3})", lambda octal: chr(int(octal.group(1), 8)), fields[4])
                found.append((point, after[0], after[1] if len(after) > 1 else "", fields[5]))
    except OSError:
        pass
    return found


def mounts(options):
    return sorted(" ".join(mount) for mount in mount_table(options))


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


def snapshot(builds, options, hidden):
    entries = {}
    for build in builds:
        walk(build, entries)
    theirs_not = lambda path: not options.own(path)
    walk(machine_path(options, "Library"), entries, BYTES, theirs_not)
    walk(machine_path(options, "etc"), entries, BYTES, theirs_not)
    roots_home(options, entries, hidden)
    run_folder(options, entries)
    return {"entries": entries, "mounts": mounts(options), "processes": processes(), "time": time.time()}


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
    # Apart, every process in sight is the tests'.
    if apart_namespace() is not None:
        return True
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
    return any(p.startswith(options.tests) or options.own(p) for p in places_of(orphan))


def describe_process(pid):
    try:
        with open("/proc/%s/cmdline" % pid, "rb") as given:
            words = given.read().split(b"\0")
        return " ".join(w.decode(errors="replace") for w in words if w)[:200]
    except OSError:
        return "?"


# The kernel's report of changes (fanotify), read through the C library.
FAN_CLASS_NOTIF, FAN_CLOEXEC, FAN_NONBLOCK, FAN_UNLIMITED_QUEUE = 0, 0x1, 0x2, 0x10
# Each event names its folder, its name and the object itself.
FAN_REPORT = 0x200 | 0x400 | 0x800 | 0x1000
FAN_MARK_ADD, FAN_MARK_FILESYSTEM = 0x1, 0x100
FAN_MODIFY, FAN_ATTRIB, FAN_CLOSE_WRITE = 0x2, 0x4, 0x8
FAN_MOVED_FROM, FAN_MOVED_TO, FAN_CREATE, FAN_DELETE = 0x40, 0x80, 0x100, 0x200
FAN_Q_OVERFLOW, FAN_ONDIR = 0x4000, 0x40000000
CHANGES = FAN_MODIFY | FAN_ATTRIB | FAN_CLOSE_WRITE | FAN_MOVED_FROM | FAN_MOVED_TO | FAN_CREATE | FAN_DELETE
STRUCTURE = FAN_MOVED_FROM | FAN_MOVED_TO | FAN_CREATE | FAN_DELETE
INFO_FID, INFO_DFID_NAME = 1, 2
AT_FDCWD, AT_HANDLE_FID = -100, 0x200
HANDLE_MAX = 128


class FileHandle(ctypes.Structure):
    _fields_ = [("handle_bytes", ctypes.c_uint), ("handle_type", ctypes.c_int),
                ("f_handle", ctypes.c_ubyte * HANDLE_MAX)]


def c_library():
    libc = ctypes.CDLL(None, use_errno=True)
    libc.fanotify_mark.argtypes = [ctypes.c_int, ctypes.c_uint, ctypes.c_uint64, ctypes.c_int, ctypes.c_char_p]
    libc.mount.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_ulong, ctypes.c_void_p]
    return libc


def failed(libc, what):
    return "%s: %s" % (what, os.strerror(ctypes.get_errno()))


def key_of(fsid, kind, handle):
    """A file or folder as the kernel names it: its file system and handle."""
    return fsid + struct.pack("<i", kind) + handle


def key_at(libc, path, fsids):
    """The key of the file or folder at path (a link itself, not followed);
    fsids keeps each mount's file system, found once."""
    handle = FileHandle()
    mount = ctypes.c_int()
    for flags in (AT_HANDLE_FID, 0):
        handle.handle_bytes = HANDLE_MAX
        if libc.name_to_handle_at(AT_FDCWD, path.encode(errors="surrogateescape"), ctypes.byref(handle),
                                  ctypes.byref(mount), flags) == 0:
            if mount.value not in fsids:
                try:
                    fsids[mount.value] = struct.pack("<Q", os.statvfs(path).f_fsid)
                except OSError:
                    return None
            return key_of(fsids[mount.value], handle.handle_type, bytes(handle.f_handle[:handle.handle_bytes]))
    return None


class Watch:
    """Who changes what in the places guarded, from the kernel's report."""

    def __init__(self, builds, options):
        self.libc = c_library()
        self.builds = builds
        self.machine = [os.path.normpath(machine_path(options, p)) for p in ("Library", "etc", "root", "run")]
        self.own = options.own
        self.home = home_of(options)
        self.run_users = os.path.normpath(machine_path(options, "run/user"))
        self.folders = {}  # key of a folder in a place -> its path
        self.outside = set()  # keys of folders elsewhere
        self.mounts = {}  # file system -> a folder of it, to open handles from
        self.fsids = {}  # mount -> its file system
        self.paths = {}  # path -> what BY_* and MADE_BY_* did to it
        self.files = {}  # key of a file -> what BY_* did to that very file
        self.known = set()  # keys of the files in the places, but below root's hidden folders
        self.elsewhere = {}  # key of a file a test's process changed through no name in a place -> its links changed
        self.hidden_by_others = {}
        self.unwatched = {}  # place or mount in one -> why it has no report
        self.overflowed = False
        self.me = os.getpid()
        places = self.builds + self.machine
        self.fd = self.libc.fanotify_init(FAN_CLASS_NOTIF | FAN_CLOEXEC | FAN_NONBLOCK | FAN_UNLIMITED_QUEUE |
                                          FAN_REPORT, os.O_RDONLY | os.O_CLOEXEC)
        if self.fd < 0:
            why = failed(self.libc, "the kernel's report of changes")
            self.unwatched = {place: why for place in places}
            return
        # Each file system mounted in a place is marked as the place's own.
        below = [point for point, _, _, _ in mount_table(options)
                 if any(inside(point, place) for place in places) and self.watched(point)
                 and (not point.startswith(self.run_users + "/") or os.path.dirname(point) == self.run_users)]
        marked = {}
        for place in places + below:
            # A place not there yet is watched where it would be made.
            there = place
            while not os.path.lexists(there) and there != os.path.dirname(there):
                there = os.path.dirname(there)
            try:
                device = os.lstat(there).st_dev
            except OSError as error:
                self.unwatched[place] = "it cannot be looked at: %s" % error.strerror
                continue
            if device not in marked:
                done = self.libc.fanotify_mark(self.fd, FAN_MARK_ADD | FAN_MARK_FILESYSTEM, CHANGES | FAN_ONDIR,
                                               AT_FDCWD, there.encode(errors="surrogateescape"))
                marked[device] = None if done == 0 else failed(self.libc, "its file system reports no changes")
                if done == 0:
                    # Not O_PATH: the kernel takes no such descriptor to
                    # open handles from.
                    try:
                        self.mounts[struct.pack("<Q", os.statvfs(there).f_fsid)] = \
                            os.open(there, os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC)
                    except OSError:
                        pass
            if marked[device] is not None:
                self.unwatched[place] = marked[device]
            else:
                # The place made, removed or made again is reported in the
                # folder that holds it (or would hold it).
                holder = there if there != place else os.path.dirname(place)
                key = key_at(self.libc, holder, self.fsids)
                if key is not None:
                    self.folders[key] = holder
        for place in places:
            if place not in self.unwatched:
                self.learn(place)

    def watched(self, path):
        """Whether changes at path are the guard's business."""
        if any(inside(path, build) for build in self.builds):
            return True
        if self.own(path):
            return False
        for place in self.machine:
            if inside(path, place):
                if path.startswith(self.run_users + "/"):
                    return path.count("/") - self.run_users.count("/") <= 2
                return True
        return False

    def learn(self, top):
        """The folders at and below top, so that what is made in them is
        placed even when they are gone by the time it is read, and the
        files in them, so that a change to one is told by the file itself,
        whatever name it came through."""
        if not self.watched(top):
            return
        for folder, folders, files in os.walk(top, followlinks=False):
            key = key_at(self.libc, folder, self.fsids)
            if key is not None:
                self.folders[key] = folder
                self.outside.discard(key)
            # Below root's hidden folders, caches of countless files: the
            # report by name alone tells.
            if hidden_of(self.home, folder + "/") is None:
                for name in files:
                    key = key_at(self.libc, os.path.join(folder, name), self.fsids)
                    if key is not None:
                        self.known.add(key)
            folders[:] = [name for name in folders if self.watched(os.path.join(folder, name))]

    def forget(self, top):
        for key in [k for k, path in self.folders.items() if inside(path, top)]:
            del self.folders[key]

    def opened(self, key):
        """A descriptor (O_PATH) of what key names, or -1."""
        if key[:8] not in self.mounts:
            return -1
        size = len(key) - 12
        handle = FileHandle()
        handle.handle_bytes = size
        handle.handle_type = struct.unpack("<i", key[8:12])[0]
        ctypes.memmove(handle.f_handle, key[12:], size)
        return self.libc.open_by_handle_at(self.mounts[key[:8]], ctypes.byref(handle), os.O_PATH | os.O_CLOEXEC)

    def place(self, key):
        """The path of the folder key names, if it lies in a place."""
        if key in self.folders:
            return self.folders[key]
        if key in self.outside:
            return None
        fd = self.opened(key)
        path = None
        if fd >= 0:
            try:
                path = os.readlink("/proc/self/fd/%d" % fd)
            except OSError:
                pass
            os.close(fd)
        if path is None or path.endswith(" (deleted)") or not self.watched(path):
            self.outside.add(key)
            return None
        self.folders[key] = path
        return path

    def record(self, mask, pid, path, target, nameless):
        """One change by pid: to the name path (None where it lies in no
        place or the report names none) and to the file target."""
        ours = pid != 0
        if path is not None:
            what = BY_TESTS if ours else BY_OTHERS
            if mask & STRUCTURE:
                what |= MADE_BY_TESTS if ours else MADE_BY_OTHERS
            if mask & FAN_ONDIR:
                what |= FOLDER
            if mask & FAN_ONDIR and target is not None:
                moved = self.folders.get(target, path)
                # Root's hidden folders stay theirs wherever they go, until
                # they come back (what is done in them away is theirs).
                if mask & (FAN_MOVED_FROM | FAN_DELETE) and hidden_of(self.home, moved + "/") is None:
                    self.forget(moved)
                if mask & (FAN_CREATE | FAN_MOVED_TO):
                    self.forget(path)
                    self.learn(path)
            hidden = hidden_of(self.home, path)
            if hidden is not None and not ours:
                # Tools fill their caches there all day: counted, not listed.
                self.hidden_by_others[hidden] = self.hidden_by_others.get(hidden, 0) + 1
            else:
                self.paths[path] = self.paths.get(path, 0) | what
        # Events of one process on one file merge: a file made, written and
        # moved is one event, and what was done to the file counts too.
        if target is None or not mask & CHANGES & ~STRUCTURE:
            return
        # What was done to the file itself, through whichever name.
        if ours:
            self.files[target] = self.files.get(target, 0) | BY_TESTS
            if path is None:
                self.elsewhere[target] = self.elsewhere.get(target, False) or nameless
        elif target in self.known or path is not None and hidden_of(self.home, path) is None:
            self.files[target] = self.files.get(target, 0) | BY_OTHERS

    def read(self):
        """Reads what the kernel queued; False once nothing is left."""
        try:
            data = os.read(self.fd, 1 << 18)
        except BlockingIOError:
            return False
        at = 0
        while at + 24 <= len(data):
            length, _, _, header, mask, fd, pid = struct.unpack_from("=IBBHQii", data, at)
            if length < 24:
                break
            if fd >= 0:
                os.close(fd)
            if mask & FAN_Q_OVERFLOW:
                self.overflowed = True
            folder, name, target = None, None, None
            info = at + header
            while info + 4 <= at + length:
                kind, _, size = struct.unpack_from("=BBH", data, info)
                if size < 20:
                    break
                fsid = data[info + 4:info + 12]
                count, form = struct.unpack_from("=Ii", data, info + 12)
                key = key_of(fsid, form, data[info + 20:info + 20 + count])
                if kind == INFO_DFID_NAME:
                    folder = key
                    name = data[info + 20 + count:info + size].split(b"\0", 1)[0].decode(errors="surrogateescape")
                elif kind == INFO_FID:
                    target = key
                info += size
            if pid != self.me and (folder is not None or target is not None):
                path = self.place(folder) if folder is not None else None
                if path is not None and name not in ("", "."):
                    path = path.rstrip("/") + "/" + name
                self.record(mask, pid, path if path is not None and self.watched(path) else None, target,
                            folder is None)
            at += length
        return True

    def linked(self):
        """The files a test's process changed through no name in a place
        that may have one there yet: those with more names than one, or
        whose count of names a test's process changed."""
        found = []
        for key, relinked in self.elsewhere.items():
            fd = self.opened(key)
            if fd < 0:
                continue
            try:
                info = os.fstat(fd)
            finally:
                os.close(fd)
            if stat.S_ISREG(info.st_mode) and (relinked or info.st_nlink > 1):
                found.append([info.st_dev, info.st_ino])
        return found

    def report(self):
        return {"paths": self.paths, "files": {key.hex(): what for key, what in self.files.items()},
                "linked": self.linked(), "hidden by others": self.hidden_by_others, "unwatched": self.unwatched,
                "overflowed": self.overflowed}


def hidden_of(home, path):
    """The hidden entry of root's home path lies below, or None."""
    rest = path[len(home) + 1:] if path.startswith(home + "/") else ""
    return home + "/" + rest.split("/", 1)[0] if rest.startswith(".") and "/" in rest else None


def home_of(options):
    return os.path.normpath(machine_path(options, "root"))


def watch(report, ready, builds, options):
    """The watch: started by snapshot, ended by compare (SIGTERM), when it
    reads what is left and writes its report."""
    end = []
    wake_read, wake_write = os.pipe2(os.O_NONBLOCK | os.O_CLOEXEC)
    signal.set_wakeup_fd(wake_write)
    signal.signal(signal.SIGTERM, lambda *_: end.append(True))
    watching = Watch(builds, options)
    os.write(ready, b"ready\n")
    os.close(ready)
    while not end:
        if watching.fd >= 0:
            select.select([watching.fd, wake_read], [], [])
            # Busy machines report without pause: read in batches.
            while watching.read() and not end:
                time.sleep(0.05)
        else:
            select.select([wake_read], [], [])
    if watching.fd >= 0:
        while watching.read():
            pass
    part = report + ".part"
    fd = os.open(part, os.O_WRONLY | os.O_CREAT | os.O_TRUNC | os.O_CLOEXEC, 0o600)
    with os.fdopen(fd, "w") as out:
        json.dump(watching.report(), out)
    os.replace(part, report)
    return 0


def apart_namespace():
    """The process namespace "apart" made, when this process lives in it."""
    made = os.environ.get(APART)
    try:
        return made if made and os.readlink("/proc/self/ns/pid") == made else None
    except OSError:
        return None


def start_watch(record, builds, options):
    """Starts the watch; what compare needs to find it, or why not."""
    if apart_namespace() is None:
        return {"why not": "the tests did not run apart from the machine's other processes (through "
                           "\"machineguard.py apart ctest\", as ./test runs them), so what others did cannot be "
                           "told from what they did"}
    ready_read, ready_write = os.pipe2(os.O_CLOEXEC)
    arguments = sum([["--programs", p] for p in options.programs], [])
    for flag, value in (("--machine", options.machine), ("--tests", options.tests), ("--mounts", options.mounts)):
        arguments += [flag, value]
    report = record + ".watch"
    try:
        os.unlink(report)
    except FileNotFoundError:
        pass
    child = subprocess.Popen([sys.executable, os.path.abspath(__file__), "watch", report, str(ready_write)] +
                             arguments + [os.path.abspath(b) for b in builds],
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             pass_fds=[ready_write], start_new_session=True)
    os.close(ready_write)
    with os.fdopen(ready_read) as given:
        said = given.read()
    started = process_start(child.pid)
    if said != "ready\n" or started is None:
        return {"why not": "the watch did not start (status %s)" % child.wait()}
    return {"pid": child.pid, "started": started[0], "report": report}


def end_watch(watching):
    """The watch's report, or why there is none."""
    if "why not" in watching:
        return None, watching["why not"]
    pid = watching["pid"]
    started = process_start(pid)
    if started is None or started[0] != watching["started"]:
        return None, "the watch of who changed what ended before the tests did"
    try:
        handle = os.pidfd_open(pid)
    except OSError as error:
        return None, "the watch cannot be reached: %s" % error
    with os.fdopen(handle) as _:
        os.kill(pid, signal.SIGTERM)
        # On a busy machine the kernel may have much queued for it.
        if not select.select([handle], [], [], 600)[0]:
            os.kill(pid, signal.SIGKILL)
            return None, "the watch did not finish reading the kernel's report in ten minutes"
    try:
        with open(watching["report"]) as given:
            report = json.load(given)
        os.unlink(watching["report"])
    except (OSError, ValueError) as error:
        return None, "the watch left no report: %s" % error
    if report["overflowed"]:
        return None, "the kernel's report of changes overflowed"
    return report, None


UNREPORTED = "no report of who changed it"


def judge(path, report, why_not, key=None, same=False):
    """Whether a change at path is the tests', and why: None when it is
    others' alone. key names the file now there; same, that it is the
    file that was there before, changed."""
    if report is None:
        return why_not
    for place, why in report["unwatched"].items():
        if inside(path, place):
            return why
    done = report["files"].get(key.hex(), 0) if key is not None else 0
    if done & BY_TESTS:
        return "by a process of the tests"
    if same and key is not None:
        # Whoever touched the name meanwhile, only a report of the file
        # itself tells who changed it: it may have come through another.
        return None if done & BY_OTHERS else UNREPORTED
    paths = report["paths"]
    # What was done to it, else to the nearest folder it lies in that was
    # made, removed or moved: whoever did that.
    at, tests, others, why = path, BY_TESTS, BY_OTHERS, "by a process of the tests"
    while at not in ("/", ""):
        what = paths.get(at, 0)
        if what & tests:
            return why
        if what & others:
            return None
        at = os.path.dirname(at)
        tests, others, why = MADE_BY_TESTS, MADE_BY_OTHERS, "its folder by a process of the tests"
    return UNREPORTED


def same_file(old, new):
    """Whether two entries are of the very same file: by the kernel's
    handle where both have one (an inode number is handed on at once)."""
    if old is None or new is None or old.get("kind") != new.get("kind"):
        return False
    if old.get("handle") and new.get("handle"):
        return old["handle"] == new["handle"]
    return old.get("inode") == new.get("inode")


def held_by_tests(path, held):
    """Whether a process in sight (run apart: the tests') holds the file at
    path open or mapped, through which it may have written unreported;
    held caches each process's files."""
    if "files" not in held:
        files, me = set(), str(os.getpid())
        for pid in os.listdir("/proc"):
            if not pid.isdigit() or pid == me:
                continue
            try:
                for fd in os.listdir("/proc/%s/fd" % pid):
                    try:
                        info = os.stat("/proc/%s/fd/%s" % (pid, fd))
                        files.add((info.st_dev, info.st_ino))
                    except OSError:
                        pass
                with open("/proc/%s/maps" % pid) as maps:
                    for line in maps:
                        fields = line.split()
                        if len(fields) >= 5 and fields[4] != "0":
                            major, minor = fields[3].split(":")
                            files.add((os.makedev(int(major, 16), int(minor, 16)), int(fields[4])))
            except OSError:
                pass
        held["files"] = files
    try:
        info = os.lstat(path)
    except OSError:
        return True
    return (info.st_dev, info.st_ino) in held["files"]


def hidden_linked(options, linked):
    """The files below root's hidden folders among linked (each a device
    and an inode)."""
    wanted = set(map(tuple, linked))
    home = home_of(options)
    found = []
    folders = [os.path.join(home, name) for name in sorted(os.listdir(home))] if wanted and os.path.isdir(home) else []
    while folders:
        folder = folders.pop()
        try:
            if hidden_of(home, folder + "/") is None or options.own(folder) or not os.path.isdir(folder) \
                    or os.path.islink(folder):
                continue
            device = os.lstat(folder).st_dev
            with os.scandir(folder) as entries:
                for entry in entries:
                    if entry.is_dir(follow_symlinks=False):
                        folders.append(entry.path)
                    elif (device, entry.inode()) in wanted:
                        found.append(entry.path)
        except OSError:
            pass
    return sorted(found)


def compare(before, now, options, report, why_not):
    changes, noted, held = [], [], {}
    old, new = before["entries"], now["entries"]
    libc, fsids = c_library(), {}
    for path in sorted(set(old) | set(new)):
        if path in new and path in old and old[path] == new[path]:
            continue
        if path not in new:
            line = "gone: " + path
        elif path not in old:
            line = "made: %s (owner %d, mode %s)" % (path, new[path]["owner"], new[path]["mode"])
        else:
            differ = [key for key in sorted(set(old[path]) | set(new[path]), key=lambda k: (k == "handle", k))
                      if old[path].get(key) != new[path].get(key)]
            what = ", ".join("a file made anew" if key == "handle" else
                             ", ".join(attribute_changes(old[path].get(key, {}), new[path].get(key, {})))
                             if key == "attributes" else
                             "%s %s -> %s" % (key, old[path].get(key), new[path].get(key)) for key in differ)
            line = "changed: %s: %s" % (path, what)
        key = key_at(libc, path, fsids) if path in new and report is not None else None
        same = same_file(old.get(path), new.get(path))
        why = judge(path, report, why_not, key, same)
        if why == UNREPORTED and same and not held_by_tests(path, held):
            noted.append(line + " (no report of who changed it, and no process of the tests holds it open or "
                                "mapped: what they wrote and closed is reported)")
            continue
        if why is None:
            noted.append(line + " (by processes other than the tests')")
        else:
            changes.append("%s (%s)" % (line, why))
    for path in sorted(new):
        if "unread" in new[path]:
            line = "not looked into: %s: %s" % (path, new[path]["unread"])
            if os.geteuid() != 0 and not os.access(path, os.X_OK, effective_ids=True):
                noted.append(line + " (a person's run, whose processes may not pass it either)")
            else:
                changes.append(line)
    # Below root's hidden folders the report alone tells.
    home = home_of(options)
    unseen = why_not if report is None else report["unwatched"].get(home)
    if before.get("hidden") == ENTRY and unseen is not None:
        changes.append("root's hidden folders were not compared: " + unseen)
    elif report is not None:
        for path, what in sorted(report["paths"].items()):
            if what & BY_TESTS and hidden_of(home, path) is not None:
                changes.append("changed below root's hidden folders: %s (by a process of the tests)" % path)
            elif what & MADE_BY_TESTS and what & FOLDER and os.path.dirname(path) == home \
                    and os.path.basename(path).startswith(".") and old.get(path) == new.get(path):
                # Away, what was done in a folder made in it was out of sight.
                # A plain file (a run's lock made and removed again) hides
                # nothing: where it stays, its entry tells every change.
                changes.append("changed below root's hidden folders: %s moved, made or removed (by a process of "
                               "the tests)" % path)
        for path in hidden_linked(options, report["linked"]):
            changes.append("changed below root's hidden folders: %s (by a process of the tests, through a name of "
                           "it elsewhere)" % path)
        for folder, count in sorted(report["hidden by others"].items()):
            noted.append("changes below %s: %d (by processes other than the tests')" % (folder, count))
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


def apart(command):
    """Runs command in a process and a mount namespace of its own, as their
    first process: it reaps what is left to it, and what is left when
    command ends ends with the namespace."""
    libc = c_library()
    if libc.unshare(0x00020000 | 0x20000000) != 0:  # CLONE_NEWNS | CLONE_NEWPID
        print("machineguard: not apart (%s): every change on the machine will be counted as the tests'" %
              failed(libc, "no namespaces of their own"), file=sys.stderr)
        return subprocess.call(command)
    # Mounts made here or elsewhere from now on stay on their side.
    if libc.mount(b"none", b"/", None, 0x4000 | 0x40000, None) != 0:  # MS_REC | MS_PRIVATE
        print("machineguard: %s" % failed(libc, "mounts not kept apart"), file=sys.stderr)
        return 1
    first = os.fork()
    if first:
        for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            signal.signal(number, lambda number, _: os.kill(first, number))
        return os.waitstatus_to_exitcode(os.waitpid(first, 0)[1])
    try:
        if libc.mount(b"proc", b"/proc", b"proc", 0x2 | 0x4 | 0x8, None) != 0:  # MS_NOSUID | MS_NODEV | MS_NOEXEC
            print("machineguard: %s" % failed(libc, "no process list of its own"), file=sys.stderr)
            os._exit(1)
        os.environ[APART] = os.readlink("/proc/self/ns/pid")
        runner = subprocess.Popen(command)
        ignored = [signal.SIGINT, signal.SIGHUP]
        for number in ignored:
            signal.signal(number, signal.SIG_IGN)
        signal.signal(signal.SIGTERM, lambda number, _: runner.send_signal(number))
        while True:
            pid, status = os.wait()
            if pid == runner.pid:
                code = os.waitstatus_to_exitcode(status)
                os._exit(code if code >= 0 else 128 - code)
    except BaseException as error:
        print("machineguard: %s" % error, file=sys.stderr)
        os._exit(1)


def main(arguments):
    if arguments[:1] == ["apart"] and len(arguments) > 1:
        return apart(arguments[1:])
    options = Options()
    words = []
    flags = {"--machine": "machine", "--tests": "tests", "--mounts": "mounts"}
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
    options.machine = os.path.abspath(options.machine)
    # As the kernel names them: the tests reach them through whatever links.
    options.programs = [os.path.realpath(p) for p in options.programs]
    if len(words) >= 3 and words[0] == "watch":
        return watch(words[1], int(words[2]), words[3:], options)
    if len(words) < 2 or words[0] not in ("snapshot", "compare"):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    mode, record, builds = words[0], words[1], [os.path.realpath(b) for b in words[2:]]
    if mode == "snapshot":
        watching = start_watch(record, builds, options)
        hidden = TIMES if "why not" in watching else ENTRY
        now = snapshot(builds, options, hidden)
        now["watch"], now["hidden"] = watching, hidden
        part = record + ".part"
        fd = os.open(part, os.O_WRONLY | os.O_CREAT | os.O_TRUNC | os.O_CLOEXEC, 0o600)
        os.fchmod(fd, 0o600)
        with os.fdopen(fd, "w") as out:
            json.dump(now, out, indent=0, sort_keys=True)
        os.replace(part, record)
        return 0
    with open(record) as given:
        before = json.load(given)
    # Every change the snapshot sees was queued for the watch before it ends.
    now = snapshot(builds, options, before.get("hidden", TIMES))
    report, why_not = end_watch(before.get("watch", {"why not": "the record holds no watch"}))
    changes, noted = compare(before, now, options, report, why_not)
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
