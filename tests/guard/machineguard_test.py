#!/usr/bin/env python3
"""The guard around the tests names what they changed, on a machine of
the test's own (a folder standing for "/"), and nothing that changes
there for reasons of its own."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

GUARD = os.path.join(os.path.dirname(os.path.abspath(__file__)), "machineguard.py")


def write(path, text, mode=0o644):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as out:
        out.write(text)
    os.chmod(path, mode)


class GuardTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="machineguard.")
        self.machine = os.path.join(self.folder, "machine")
        self.build = os.path.join(self.folder, "build")
        self.record = os.path.join(self.folder, "before.json")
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
        # A folder another process may mount on, and where it notes a
        # process it leaves.
        self.spare = os.path.join(self.folder, "spare")
        os.makedirs(self.spare)
        self.started = os.path.join(self.folder, "started")
        self.mounts = os.path.join(self.folder, "mountinfo")
        write(self.mounts, "22 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n")

    def tearDown(self):
        # What another process left: a test's ended with its namespaces.
        if os.path.ismount(self.spare):
            subprocess.run(["umount", self.spare], check=True)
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
                "--programs", self.build] + list(more) + [self.build]

    def guard(self, mode, *more):
        # Not apart, even when this test runs apart among others.
        alone = {name: value for name, value in os.environ.items() if name != "YLIB_GUARD_APART"}
        return subprocess.run([sys.executable, GUARD, mode] + self.guard_arguments(more), env=alone,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)

    def judged(self, change, *more):
        """The guard's status and words around change()."""
        self.assertEqual(0, self.guard("snapshot", *more).returncode)
        change()
        done = self.guard("compare", *more)
        return done.returncode, done.stdout

    def test_nothing_changed_passes_and_the_record_is_the_owners_alone(self):
        status, said = self.judged(lambda: None)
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

    def test_run_apart_what_others_did_is_noted_and_what_the_tests_did_is_counted(self):
        tests = " (by a process of the tests)"
        account = ("for f in passwd shadow subuid subgid; do cp etc/$f etc/$f-; echo 'x:1001:1' >> etc/$f; done; "
                   "sed -i '/^x:/d' etc/subuid")
        accounts = ["changed: {machine}/etc/%s: digest" % f for f in ("passwd", "passwd-", "shadow", "shadow-", "subgid")]
        accounts += ["made: {machine}/etc/subuid- ", "changed: {machine}/etc/subuid: inode"]
        # Each: what a process does in the machine's folder (a test's or
        # another's, at the same time), what the guard notes of it when
        # another's and counts when a test's; {name} stands for the fixture's
        # folder of that name.
        cases = [
            ("an account added and removed", account, accounts, accounts + [tests]),
            ("a folder made in /run, with the record of a mount", "mkdir run/mount; echo m > run/mount/utab",
             ["made: {machine}/run/mount (", "made: {machine}/run/mount/utab ("],
             ["made: {machine}/run/mount (owner 0, mode 0o755)" + tests, "made: {machine}/run/mount/utab ("]),
            ("another run's lock gone", "rm run/.ysetup-lock-other", ["gone: {machine}/run/.ysetup-lock-other"],
             ["gone: {machine}/run/.ysetup-lock-other" + tests]),
            ("a service's folder in /run removed with what it held", "rm -r run/service",
             ["gone: {machine}/run/service/deep/service.pid (", "gone: {machine}/run/service ("],
             ["gone: {machine}/run/service/deep/service.pid" + tests]),
            ("a key made in root's .ssh", "echo k > root/.ssh/authorized_keys",
             ["changes below {machine}/root/.ssh: "],
             ["changed below root's hidden folders: {machine}/root/.ssh/authorized_keys" + tests]),
            ("a mount", "mount -t tmpfs none {spare}", [], ["mounted: {spare} tmpfs none"]),
            ("a process started and left", "sleep 600 </dev/null >/dev/null 2>&1 & echo $! > {started}", [],
             ["left running: process"]),
        ]
        everything = "; ".join(command for _, command, _, _ in cases)
        # All of it by others: noted. All of it by a test's processes:
        # counted. The tests' key while others change the accounts at the
        # same time: the key alone.
        runs = [("by other processes", None, everything, 0, [n for _, _, noted, _ in cases for n in noted], []),
                ("by a test's processes", everything, None, 1, [], [c for _, _, _, counted in cases for c in counted]),
                ("a test's key while another adds an account", cases[4][1], cases[0][1], 1, cases[0][2], cases[4][3])]
        for name, inside, outside, expected, noted, counted in runs:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                status, words = self.apart(inside and inside.format(**vars(self)),
                                           outside and outside.format(**vars(self)))
                self.assertEqual(expected, status, words)
                split = words.find("The tests changed")
                told, changes = (words[:split], words[split:]) if split >= 0 else (words, "")
                for line in noted:
                    self.assertIn("noted, not counted: " + line.format(**vars(self)), told)
                    self.assertNotIn(line.format(**vars(self)), changes)
                for line in counted:
                    self.assertIn(line.format(**vars(self)), changes)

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
