#include "tests/support/YOpenWatch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "tests/support/YOwnMount.h"
#include "tests/support/YTestSupport.h"

namespace {

constexpr uid_t kPerson = 65534;

// Runs steps in a child (as uid, unless 0): 0, or the number of the step
// that failed. Only system calls there: the watch's thread may hold a
// lock at the fork.
int InChild(uid_t uid, const std::function<int()>& steps) {
    fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const gid_t group = gid_t(uid);
        if (uid != 0 && (setgroups(1, &group) != 0 || setresgid(group, group, group) != 0 ||
                         setresuid(uid, uid, uid) != 0))
            _exit(100);
        _exit(steps());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

int MakeFile(const char* path) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    return fd >= 0 && close(fd) == 0 ? 0 : -1;
}

// In a home watched whole, what another process makes there or gives away
// with root's rights is noted, each entry once, whatever its kind; the
// same acts of the person herself note nothing.
TEST(YOpenWatchTest, WhatRootMakesOrGivesAwayInAWatchedHomeIsNoted) {
    if (geteuid() != 0) GTEST_SKIP() << "a second user needs root";
    const std::string home = ytest::TempDir() + "/person";
    ASSERT_EQ(0, chmod(ytest::TempDir().c_str(), 0755));
    const ytest::OwnMount mount(home);
    if (!mount.Refused().empty()) GTEST_SKIP() << mount.Refused();
    ASSERT_EQ(0, chown(home.c_str(), kPerson, kPerson));
    const std::string library = home + "/Library", theirs = home + "/theirs", given = home + "/given";
    ASSERT_EQ(0, InChild(kPerson, [&] {
        return mkdir(library.c_str(), 0755) != 0 ? 1 : MakeFile(theirs.c_str()) != 0 ? 2 : MakeFile(given.c_str()) != 0 ? 3 : 0;
    }));
    ytest::WatchedPlaces places;
    places.wholes = {home};
    ytest::OpenWatch watch;
    const std::string refused = watch.Start(places);
    if (!refused.empty()) GTEST_SKIP() << refused;
    // The person's own acts first: the watch reads its events in order, so
    // once it noted root's, it had judged these.
    const std::string own = library + "/own", file = own + "/file", link = own + "/link", fifo = own + "/fifo",
                      moved = home + "/moved";
    EXPECT_EQ(0, InChild(kPerson, [&] {
        return mkdir(own.c_str(), 0700) != 0            ? 1
               : MakeFile(file.c_str()) != 0            ? 2
               : symlink("file", link.c_str()) != 0     ? 3
               : mkfifo(fifo.c_str(), 0600) != 0        ? 4
               : chmod(theirs.c_str(), 0600) != 0       ? 5
               : rename(file.c_str(), moved.c_str()) != 0 ? 6
               : unlink(moved.c_str()) != 0             ? 7
                                                        : 0;
    }));
    // Root's, from a process of its own (the test's own is not watched); a
    // file made without an open, which the watch refuses root.
    const std::string roots = library + "/roots", rootsFile = library + "/file", rootsLink = library + "/link",
                      rootsFifo = library + "/fifo";
    EXPECT_EQ(0, InChild(0, [&] {
        return mkdir(roots.c_str(), 0755) != 0                          ? 1
               : mknod(rootsFile.c_str(), S_IFREG | 0644, 0) != 0       ? 2
               : symlink("/etc/shadow", rootsLink.c_str()) != 0         ? 3
               : mkfifo(rootsFifo.c_str(), 0600) != 0                   ? 4
               : chown(given.c_str(), 0, 0) != 0                        ? 5
                                                                        : 0;
    }));
    const std::vector<std::string> expected = {
        home + "/Library/roots made, owned by uid 0", home + "/Library/file made, owned by uid 0",
        home + "/Library/link made, owned by uid 0", home + "/Library/fifo made, owned by uid 0",
        home + "/given changed, owned by uid 0"};
    // Told once done: wait for the last of them.
    std::vector<std::string> noted;
    for (int look = 0; look < 6000 && noted.size() < expected.size(); ++look) {
        noted.clear();
        for (const std::string& line : watch.Noted()) noted.push_back(line.substr(0, line.rfind(" (")));
        if (noted.size() < expected.size()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(expected, noted);
}

}  // namespace
