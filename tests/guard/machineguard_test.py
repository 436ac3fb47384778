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
        self.log = os.path.join(self.machine, "var/log/dpkg.log")
        write(os.path.join(self.build, "Setup.app/Contents/MacOS/setup.bin"), "program bytes")
        write(os.path.join(self.machine, "etc/hostname"), "machine\n")
        write(os.path.join(self.machine, "etc/ld.so.cache"), "cache one")
        write(os.path.join(self.machine, "root/.cache/tool/entry"), "cached")
        write(os.path.join(self.machine, "root/notes.txt"), "root's")
        write(os.path.join(self.machine, "run/utmp"), "one login")
        write(os.path.join(self.machine, "run/user/1000/session.socket"), "")
        write(os.path.join(self.machine, "var/lib/dpkg/info/libtool1:amd64.list"), "/etc/tool.conf\n/usr/lib/x\n")
        write(self.log, "")
        self.mounts = os.path.join(self.folder, "mountinfo")
        write(self.mounts, "22 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n")

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def guard(self, mode, *more):
        return subprocess.run([sys.executable, GUARD, mode, self.record, "--machine", self.machine, "--mounts",
                               self.mounts, "--package-log", self.log, "--tests", self.folder + "/tests.",
                               "--programs", self.build] + list(more) + [self.build],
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

    def test_what_changes_there_for_reasons_of_its_own_is_not_counted(self):
        def package_manager():
            write(os.path.join(self.machine, "etc/ld.so.cache"), "cache two")
            write(os.path.join(self.machine, "etc/tool.conf"), "installed")
            os.makedirs(os.path.join(self.machine, "etc/alternatives"))
            os.symlink("/usr/bin/tool1", os.path.join(self.machine, "etc/alternatives/tool"))
            stamp = time.strftime("%Y-%m-%d %H:%M:%S", time.localtime())
            write(self.log, stamp + " install libtool1:amd64 <none> 1.0\n" +
                  stamp + " status installed libtool1:amd64 1.0\n" + stamp + " trigproc libc-bin:amd64 2.36 <none>\n")

        cases = [
            ("the package manager's work", package_manager),
            ("a login record", lambda: write(os.path.join(self.machine, "run/utmp"), "two logins")),
            ("a person's session", lambda: write(os.path.join(self.machine, "run/user/1000/other.socket"), "")),
            ("a tool's cache in root's home", lambda: write(os.path.join(self.machine, "root/.cache/tool/entry"),
                                                            "cached again")),
        ]
        for name, change in cases:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                status, words = self.judged(change)
                self.assertEqual(0, status, words)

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
