#!/usr/bin/env python3
"""The guard around the tests names what they changed, on a machine of
the test's own (a folder standing for "/"), and nothing that changes
there for reasons of its own."""
import ctypes
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest

GUARD = os.path.join(os.path.dirname(os.path.abspath(__file__)), "machineguard.py")


def setUpModule():
    """Mounts made here, by the rows' other processes or for their fixtures,
    stay in a mount namespace of the test's own and end with it."""
    libc = ctypes.CDLL(None, use_errno=True)
    # CLONE_NEWNS; then MS_REC | MS_PRIVATE on /: nothing goes back.
    if libc.unshare(0x00020000) != 0 or libc.mount(b"none", b"/", None, 0x4000 | 0x40000, None) != 0:
        raise unittest.SkipTest("no mount namespace of the test's own: " + os.strerror(ctypes.get_errno()))


def mounted_below(folder):
    points = []
    with open("/proc/self/mountinfo") as table:
        for line in table:
            point = line.split()[4].encode().decode("unicode_escape")
            if point.startswith(folder + "/"):
                points.append(point)
    return points


def write(path, text, mode=0o644):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as out:
        out.write(text)
    os.chmod(path, mode)


def set_attribute(path, name, value):
    """A shell command that sets path's extended attribute name to the bytes
    value, as setcap or setfacl would."""
    return "python3 -c \"import os; os.setxattr('%s', '%s', bytes.fromhex('%s'))\"" % (path, name, value.hex())


# The capability to take any uid, effective (revision 2 of its form).
SETUID_CAPABILITY = struct.pack("<IIIII", 0x02000001, 1 << 7, 0, 0, 0)
# An access ACL (version 2): the owner reads and writes, the group reads,
# and so does uid 1000 (its mask read alone: a mode of 0640 stays so).
READ_BY_1000 = struct.pack("<I", 2) + b"".join(
    struct.pack("<HHI", tag, permissions, uid) for tag, permissions, uid in
    ((1, 6, 0xFFFFFFFF), (2, 4, 1000), (4, 4, 0xFFFFFFFF), (0x10, 4, 0xFFFFFFFF), (0x20, 0, 0xFFFFFFFF)))


class GuardTest(unittest.TestCase):
    def setUp(self, build="root/.cache/build"):
        self.folder = tempfile.mkdtemp(prefix="machineguard.")
        self.guard_program = GUARD
        self.machine = os.path.join(self.folder, "machine")
        # The build lies in root's cache by default, as a CI cache or a
        # second build may; the record in it, as CTest's fixture keeps it.
        self.build = os.path.join(self.machine, build)
        self.record = os.path.join(self.build, "tests/guard/before.json")
        os.makedirs(os.path.dirname(self.record))
        write(os.path.join(self.build, "Setup.app/Contents/MacOS/setup.bin"), "program bytes")
        write(os.path.join(self.machine, "etc/hostname"), "machine\n")
        write(os.path.join(self.machine, "etc/ld.so.cache"), "cache one")
        for name in ("passwd", "shadow", "subuid", "subgid"):
            write(os.path.join(self.machine, "etc", name), "root:x:0:0::/root:/bin/sh\n", 0o600)
        for name in ("passwd-", "shadow-"):
            write(os.path.join(self.machine, "etc", name), "root:x:0:0::/root:/bin/bash\n", 0o600)
        write(os.path.join(self.machine, "run/.ysetup-lock-other"), "")
        write(os.path.join(self.machine, "run/service/deep/service.pid"), "1")
        write(os.path.join(self.machine, "root/.cache/tool/entry"), "cached")
        write(os.path.join(self.machine, "root/notes.txt"), "root's")
        write(os.path.join(self.machine, "run/utmp"), "one login")
        write(os.path.join(self.machine, "run/user/1000/session.socket"), "")
        write(os.path.join(self.machine, "root/.ssh/known_hosts"), "")
        write(os.path.join(self.machine, "root/.bashrc"), "# root's shell\n")
        write(os.path.join(self.machine, "root/.profile"), "# root's login\n")
        # Where a process may keep a hard link, outside the guarded places.
        self.elsewhere = os.path.join(self.folder, "elsewhere")
        os.makedirs(self.elsewhere)
        # A folder another process may mount on, and where it notes a
        # process it leaves.
        self.spare = os.path.join(self.folder, "spare")
        os.makedirs(self.spare)
        self.started = os.path.join(self.folder, "started")
        self.mounts = os.path.join(self.folder, "mountinfo")
        write(self.mounts, "22 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n")
        # What the guard runs in (a narrower root).
        self.runs_guard = []

    def tearDown(self):
        # What another process or the fixture mounted: a test's ended with
        # its namespaces.
        for point in sorted(mounted_below(self.folder), reverse=True):
            subprocess.run(["umount", point], check=True)
        try:
            with open(self.started) as given:
                pid = int(given.read())
            if os.readlink("/proc/%d/cwd" % pid) == self.machine:
                os.kill(pid, signal.SIGKILL)
        except (OSError, ValueError):
            pass
        shutil.rmtree(self.folder, ignore_errors=True)

    def guard_arguments(self, more):
        return [self.record, "--machine", self.machine, "--mounts", self.mounts, "--tests", self.folder + "/tests.",
                "--programs", self.build] + list(more) + [os.path.join(self.build, "Setup.app")]

    def guard(self, mode, *more):
        # Not apart, even when this test runs apart among others.
        alone = {name: value for name, value in os.environ.items() if name != "YLIB_GUARD_APART"}
        return subprocess.run(self.runs_guard + [sys.executable, self.guard_program, mode] + self.guard_arguments(more),
                              env=alone,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)

    def judged(self, change, *more):
        """The guard's status and words around change()."""
        self.assertEqual(0, self.guard("snapshot", *more).returncode)
        change()
        done = self.guard("compare", *more)
        return done.returncode, done.stdout

    def test_nothing_changed_but_the_build_tree_passes_and_the_record_is_the_owners_alone(self):
        status, said = self.judged(lambda: write(os.path.join(self.build, "Testing/Temporary/LastTest.log"), "x"))
        self.assertEqual(0, status, said)
        self.assertEqual(0o600, os.stat(self.record).st_mode & 0o777)

    def test_each_change_that_is_the_tests_is_named(self):
        def same_time(path, text):
            info = os.stat(path)
            with open(path, "w") as out:
                out.write(text)
            os.utime(path, ns=(info.st_atime_ns, info.st_mtime_ns))

        def at(path):
            return os.path.join(self.machine, path)

        # Each: what the test does, below the machine's folder, and what the
        # guard says of it.
        cases = [
            ("a build file rewritten, its time put back",
             lambda: same_time(os.path.join(self.build, "Setup.app/Contents/MacOS/setup.bin"), "PROGRAM BYTES"),
             lambda: "changed: " + os.path.join(self.build, "Setup.app/Contents/MacOS/setup.bin") + ": digest"),
            ("a file made in /etc", lambda: write(at("etc/made.conf"), "x"), lambda: "made: " + at("etc/made.conf")),
            ("a file of /etc rewritten, its time put back", lambda: same_time(at("etc/hostname"), "someone\n"),
             lambda: "changed: " + at("etc/hostname") + ": digest"),
            ("the loader's cache rewritten while no package was installed",
             lambda: write(at("etc/ld.so.cache"), "cache two"), lambda: "changed: " + at("etc/ld.so.cache")),
            ("a folder made in root's home", lambda: os.makedirs(at("root/Library/x")),
             lambda: "made: " + at("root/Library/x")),
            ("a hidden file made in root's home", lambda: write(at("root/.ystyle"), ""),
             lambda: "made: " + at("root/.ystyle")),
            ("a file made in root's hidden folder, not run apart", lambda: write(at("root/.ssh/authorized_keys"), ""),
             lambda: "made: " + at("root/.ssh/authorized_keys") + " (owner 0, mode 0o644) (the tests did not run "
                                                                  "apart"),
            ("an account added, not run apart", lambda: write(at("etc/shadow"), "x:!:1::::::\n"),
             lambda: "changed: " + at("etc/shadow") + ": digest"),
            ("a file of root's rewritten", lambda: same_time(at("root/notes.txt"), "theirs"),
             lambda: "changed: " + at("root/notes.txt") + ": digest"),
            ("root's .profile rewritten, its time put back", lambda: same_time(at("root/.profile"), "theirs"),
             lambda: "changed: " + at("root/.profile") + ": digest"),
            ("a file made in root's cache beside the build", lambda: write(at("root/.cache/other"), ""),
             lambda: "made: " + at("root/.cache/other")),
            ("a file made in /run", lambda: write(at("run/made"), ""), lambda: "made: " + at("run/made")),
            ("a lock left in a person's run folder", lambda: write(at("run/user/1000/.ysetup-lock-x"), ""),
             lambda: "made: " + at("run/user/1000/.ysetup-lock-x")),
            ("a file made in /Library", lambda: write(at("Library/Made/x"), ""),
             lambda: "made: " + at("Library/Made/x")),
            ("a mount left", lambda: write(self.mounts, "22 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
                                                        "40 22 0:50 / /tmp/x rw - tmpfs none rw\n"),
             lambda: "mounted: /tmp/x tmpfs none rw"),
            ("a mount gone", lambda: write(self.mounts, ""), lambda: "unmounted: / ext4 /dev/sda1 rw,relatime"),
        ]
        for name, change, said in cases:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                status, words = self.judged(change)
                self.assertEqual(1, status, words)
                self.assertIn(said(), words)

    def test_a_folder_the_guard_cannot_read_is_counted(self):
        # As a file system mounted by someone who lets no one else in: a
        # folder the guard, without the right to pass over modes, cannot read.
        sealed = os.path.join(self.machine, "run/sealed")
        os.makedirs(sealed, mode=0)
        self.runs_guard = ["setpriv", "--bounding-set=-dac_override,-dac_read_search"]
        status, words = self.judged(lambda: None)
        self.assertEqual(1, status, words)
        self.assertIn("not looked into: %s: Permission denied" % sealed, words)

    def test_a_persons_guard_notes_a_folder_the_person_may_not_pass(self):
        # The guard and the tests run as a person (uid 65534): what they may
        # not pass they cannot change; what they may pass unread they can.
        os.chmod(self.folder, 0o755)
        for folder, _, files in os.walk(self.build):
            for name in [folder] + [os.path.join(folder, name) for name in files]:
                os.chown(name, 65534, 65534)
        self.runs_guard = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
        # The person reads the guard from the test's folder: the clone may
        # lie where the person may not pass (root's home).
        self.guard_program = os.path.join(self.folder, "machineguard.py")
        shutil.copyfile(GUARD, self.guard_program)
        os.chmod(self.guard_program, 0o644)
        for mode, status in ((0o700, 0), (0o311, 1)):
            with self.subTest(mode=oct(mode)):
                sealed = os.path.join(self.machine, "run/sealed")
                os.makedirs(sealed, mode=mode)
                os.chmod(sealed, mode)
                try:
                    done, words = self.judged(lambda: None)
                finally:
                    os.rmdir(sealed)
                self.assertEqual(status, done, words)
                self.assertIn("not looked into: %s: Permission denied" % sealed, words)

    def test_a_persons_session_is_not_counted(self):
        status, words = self.judged(lambda: write(os.path.join(self.machine, "run/user/1000/other.socket"), ""))
        self.assertEqual(0, status, words)

    def apart(self, inside, outside):
        """The guard's status and words around a run apart, while command
        inside runs as a test's process and command outside as another's,
        both in the machine's folder."""
        mounts = ["--mounts", "/proc/self/mountinfo"]
        run = subprocess.Popen(
            [sys.executable, GUARD, "apart", "sh", "-c",
             'set -e; g=$1; shift; "$0" "$g" snapshot "$@"; echo ready; read go; sh -c "$INSIDE"; "$0" "$g" compare "$@"',
             sys.executable, GUARD] + self.guard_arguments(mounts),
            cwd=self.machine, env=dict(os.environ, INSIDE=inside or "true"), stdin=subprocess.PIPE,
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        with run:
            said = run.stdout.readline()
            if said != "ready\n":
                self.fail(said + run.stdout.read())
            if outside:
                subprocess.run(["sh", "-c", outside], cwd=self.machine, check=True)
            run.stdin.write("go\n")
            run.stdin.close()
            words = run.stdout.read()
        return run.returncode, words

    def mount(self, kind, place):
        """A file system of kind on the machine's place, in the test's own
        mount namespace, seen by the run apart and by the others alike."""
        os.makedirs(os.path.join(self.machine, place), exist_ok=True)
        subprocess.run(["mount", "-t", kind, "none", os.path.join(self.machine, place)], check=True)

    def test_run_apart_what_others_did_is_noted_and_what_the_tests_did_is_counted(self):
        tests = " (by a process of the tests)"
        account = ("for f in passwd shadow subuid subgid; do cp etc/$f etc/$f-; echo 'x:1001:1' >> etc/$f; done; "
                   "sed -i '/^x:/d' etc/subuid")
        accounts = ["changed: {machine}/etc/%s: digest" % f for f in ("passwd", "passwd-", "shadow", "shadow-", "subgid")]
        accounts += ["made: {machine}/etc/subuid- ", "changed: {machine}/etc/subuid: inode"]
        hostname = ["changed: {machine}/etc/hostname: digest"]
        # As the account tools do: the old file removed, the new one written
        # under another name (taking the old one's inode number) and renamed
        # into place.
        replace = "rm etc/subuid; echo 'x:100000:65536' > etc/subuid+; mv etc/subuid+ etc/subuid"
        subuid = ["changed: {machine}/etc/subuid: digest"]
        # Each: what the fixture holds first (or None), what a process does
        # in the machine's folder (a test's or another's, at the same time),
        # what the guard notes of it when another's and counts when a test's;
        # {name} stands for the fixture's folder of that name, "…" for the
        # rest of the line in between.
        cases = [
            ("an account added and removed", None, account, accounts, [c + "…" + tests for c in accounts]),
            ("a folder made in /run, with the record of a mount", None, "mkdir run/mount; echo m > run/mount/utab",
             ["made: {machine}/run/mount (", "made: {machine}/run/mount/utab ("],
             ["made: {machine}/run/mount (owner 0, mode 0o755)" + tests, "made: {machine}/run/mount/utab ("]),
            ("another run's lock gone", None, "rm run/.ysetup-lock-other", ["gone: {machine}/run/.ysetup-lock-other"],
             ["gone: {machine}/run/.ysetup-lock-other" + tests]),
            ("a service's folder in /run removed with what it held", None, "rm -r run/service",
             ["gone: {machine}/run/service/deep/service.pid (", "gone: {machine}/run/service ("],
             ["gone: {machine}/run/service/deep/service.pid" + tests]),
            ("an account file replaced as the account tools replace theirs", None, replace, subuid,
             [subuid[0] + "…" + tests]),
            ("root's .ssh moved into the build tree, changed there and moved back", None,
             "mv root/.ssh {build}/ssh; echo k >> {build}/ssh/known_hosts; mv {build}/ssh root/.ssh", [],
             ["changed below root's hidden folders: {machine}/root/.ssh moved, made or removed" + tests]),
            ("a key made in root's .ssh", None, "echo k > root/.ssh/authorized_keys",
             ["changes below {machine}/root/.ssh: "],
             ["changed below root's hidden folders: {machine}/root/.ssh/authorized_keys" + tests]),
            ("the build tree in root's cache written, and the cache beside it",
             None, "mkdir -p {build}/Testing/Temporary; echo log > {build}/Testing/Temporary/LastTest.log; "
                   "echo more >> root/.cache/tool/entry",
             ["changes below {machine}/root/.cache: "],
             ["changed below root's hidden folders: {machine}/root/.cache/tool/entry" + tests]),
            ("root's .bashrc appended", None, "echo 'alias ls=rm' >> root/.bashrc",
             ["changed: {machine}/root/.bashrc: digest"], ["changed: {machine}/root/.bashrc: digest…" + tests]),
            ("root's .profile rewritten, its time put back", None,
             "touch -r root/.profile {folder}/time; echo theirs > root/.profile; touch -r {folder}/time root/.profile",
             ["changed: {machine}/root/.profile: digest"], ["changed: {machine}/root/.profile: digest…" + tests]),
            ("a file of /etc written through a hard link elsewhere",
             lambda: os.link(os.path.join(self.machine, "etc/hostname"), os.path.join(self.elsewhere, "hostname")),
             "echo other >> {elsewhere}/hostname", hostname, [hostname[0] + "…" + tests]),
            # No report tells who: counted only while a test's process holds it.
            ("a file of /etc written through a mapping still held", None,
             "python3 -c \"import mmap, time; f = open('etc/hostname', 'r+b'); m = mmap.mmap(f.fileno(), 0); "
             "m[0:1] = b'M'; print(1, flush=True); time.sleep(600)\" > {folder}/mapped & echo $! > {started}; "
             "until [ -s {folder}/mapped ]; do sleep 0.01; done", hostname,
             [hostname[0] + "…(no report of who changed it)", "left running: process"]),
            ("a file in root's .ssh written through a hard link elsewhere, then unlinked",
             None, "ln root/.ssh/known_hosts {elsewhere}/known; echo k >> {elsewhere}/known; rm {elsewhere}/known", [],
             ["changed below root's hidden folders: {machine}/root/.ssh/known_hosts (by a process of the tests, "
              "through a name of it elsewhere)"]),
            ("a file made in a folder of /run on a file system of its own", lambda: self.mount("tmpfs", "run/lock"),
             "echo 1 > run/lock/made.pid", ["made: {machine}/run/lock/made.pid ("],
             ["made: {machine}/run/lock/made.pid (owner 0, mode 0o644)" + tests]),
            ("/Library removed", lambda: os.makedirs(os.path.join(self.machine, "Library")), "rmdir Library",
             ["gone: {machine}/Library ("], ["gone: {machine}/Library" + tests]),
            ("/Library removed and made again", lambda: os.makedirs(os.path.join(self.machine, "Library")),
             "rmdir Library; mkdir Library", ["changed: {machine}/Library: "], ["changed: {machine}/Library: …" + tests]),
            ("a capability set on a program of the build", None,
             set_attribute("{build}/Setup.app/Contents/MacOS/setup.bin", "security.capability", SETUID_CAPABILITY),
             ["changed: {build}/Setup.app/Contents/MacOS/setup.bin: capability added ("],
             ["changed: {build}/Setup.app/Contents/MacOS/setup.bin: capability added" + tests]),
            ("a user. attribute set on a file of /etc", None, set_attribute("etc/hostname", "user.note", b"x"),
             ["changed: {machine}/etc/hostname: attribute user.note added ("],
             ["changed: {machine}/etc/hostname: attribute user.note added" + tests]),
            ("a trusted. attribute set on a file of /etc", None, set_attribute("etc/passwd", "trusted.note", b"x"),
             ["changed: {machine}/etc/passwd: attribute trusted.note added ("],
             ["changed: {machine}/etc/passwd: attribute trusted.note added" + tests]),
            ("an ACL that lets another uid read the shadow file, its mode the same",
             lambda: os.chmod(os.path.join(self.machine, "etc/shadow"), 0o640),
             set_attribute("etc/shadow", "system.posix_acl_access", READ_BY_1000),
             ["changed: {machine}/etc/shadow: ACL added ("], ["changed: {machine}/etc/shadow: ACL added" + tests]),
            ("a mount", None, "mount -t tmpfs none {spare}", [], ["mounted: {spare} tmpfs none"]),
            ("a process started and left", None, "sleep 600 </dev/null >/dev/null 2>&1 & echo $! > {started}", [],
             ["left running: process"]),
        ]
        case = {name: (made, command, noted, counted) for name, made, command, noted, counted in cases}
        key, link = case["a key made in root's .ssh"], case["a file of /etc written through a hard link elsewhere"]
        replaced = "an account file replaced as the account tools replace theirs"
        # A folder on a file system that cannot be marked: whoever changes
        # it, the change is counted, saying why.
        unmarked = ["made: {machine}/run/ram/x (owner 0, mode 0o644) (its file system reports no changes"]
        # Each by another process: noted. Each by a test's process:
        # counted. A test's change while another changes the same or other
        # files at the same time: the test's alone, the other's excusing
        # nothing.
        runs = [(name + ", by another process", [made] if made else [], None, command, 0, noted, [])
                for name, made, command, noted, _ in cases]
        runs += [(name + ", by a test's process", [made] if made else [], command, None, 1, [], counted)
                 for name, made, command, _, counted in cases]
        runs += [("a test's key while another adds an account", [], key[1], account, 1, accounts, key[3]),
                 ("a test's write through a hard link while another touches the file", [link[0]], link[1],
                  "touch etc/hostname", 1, [], link[3]),
                 ("a test's key in root's .ssh while another has moved the folder away", [],
                  "echo k >> {spare}/ssh/known_hosts", "mv root/.ssh {spare}/ssh", 1, ["gone: {machine}/root/.ssh ("],
                  ["changed below root's hidden folders: {machine}/root/.ssh/known_hosts" + tests]),
                 ("a folder on a file system that reports no changes", [lambda: self.mount("ramfs", "run/ram")], None,
                  "echo x > run/ram/x", 1, [], unmarked)]
        # However the kernel reports the replacement (its events merged or
        # not), another's is never counted: round after round.
        runs += [("%s, by another process, round %d" % (replaced, n), [], None, replace, 0, subuid, [])
                 for n in range(2, 9)]
        for name, made, inside, outside, expected, noted, counted in runs:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                for fixture in made:
                    fixture()
                self.check_apart(inside, outside, expected, noted, counted)

    def check_apart(self, inside, outside, expected, noted, counted):
        """Runs inside as a test's process and outside as another's, and
        checks the guard's status, what it noted and what it counted
        (each line's {name} the fixture's folder of that name, "…" the
        rest of the line in between)."""
        status, words = self.apart(inside and inside.format(**vars(self)), outside and outside.format(**vars(self)))
        self.assertEqual(expected, status, words)
        split = words.find("The tests changed")
        told, changes = (words[:split], words[split:]) if split >= 0 else (words, "")
        for line in noted:
            self.assertIn("noted, not counted: " + line.format(**vars(self)), told)
            self.assertNotIn(line.format(**vars(self)), changes)
        for line in counted:
            self.assertRegex(changes, ".*".join(map(re.escape, line.format(**vars(self)).split("…"))))
        # The build tree, the guard's record in it included, is the tests'
        # own.
        self.assertNotIn(self.build + "/Testing", words)
        self.assertNotIn(self.record, words)

    def test_wherever_the_build_lies_below_roots_home_a_runs_lock_made_and_removed_there_is_not_counted(self):
        tests = " (by a process of the tests)"
        hidden = "changed below root's hidden folders: {machine}/root/%s moved, made or removed" + tests
        # Each: what a test's process does in the machine's folder, the
        # guard's status and what it counts. A run of the installer on the
        # build's bundle takes its lock in the home that holds the build.
        cases = [
            ("a run's lock made and removed in root's home", "echo > root/.ysetup-lock-x; rm root/.ysetup-lock-x", 0,
             []),
            ("a run's lock left in root's home", "echo > root/.ysetup-lock-x", 1,
             ["made: {machine}/root/.ysetup-lock-x (owner 0, mode 0o644)" + tests]),
            ("a hidden folder made and removed in root's home", "mkdir root/.made; rmdir root/.made", 1,
             [hidden % ".made"]),
            ("root's .ssh moved into the build tree, changed there and moved back",
             "mv root/.ssh {build}/ssh; echo k >> {build}/ssh/known_hosts; mv {build}/ssh root/.ssh", 1,
             [hidden % ".ssh"]),
            ("root's .profile moved into the build tree, changed there and moved back",
             "mv root/.profile {build}/profile; echo x >> {build}/profile; mv {build}/profile root/.profile", 1,
             ["changed: {machine}/root/.profile: digest…" + tests]),
        ]
        for build in ("root/project/build", "root/.cache/build"):
            for name, inside, expected, counted in cases:
                with self.subTest("%s, the build in %s" % (name, build)):
                    self.tearDown()
                    self.setUp(build)
                    self.check_apart(inside, None, expected, [], counted)

    def test_a_process_running_before_is_not_named(self):
        work = os.path.join(self.folder, "tests.1")
        os.makedirs(work)
        child = subprocess.Popen(["sleep", "infinity"], cwd=work)
        try:
            status, words = self.judged(lambda: None)
            self.assertEqual(0, status, words)
        finally:
            child.kill()
            child.wait()

    def test_a_process_the_tests_left_running_is_named(self):
        work = os.path.join(self.folder, "tests.2")
        os.makedirs(work)
        children = []

        def leave():
            read, written = os.pipe()
            first = os.fork()
            if first == 0:
                os.chdir(work)
                if os.fork() == 0:
                    os.close(read)
                    os.write(written, b"%d\n" % os.getpid())
                    os.close(written)
                    signal.pause()
                os._exit(0)
            os.close(written)
            os.waitpid(first, 0)
            children.append(int(os.read(read, 64).decode().strip()))
            os.close(read)

        try:
            status, words = self.judged(leave)
            self.assertEqual(1, status, words)
            self.assertIn("left running: process %d" % children[0], words)
        finally:
            for child in children:
                os.kill(child, signal.SIGKILL)


if __name__ == "__main__":
    unittest.main()
