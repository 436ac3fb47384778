#include "tests/support/YOpenWatch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "tests/support/YOwnMount.h"
#include "tests/support/YTestSupport.h"

namespace {

constexpr uid_t kPerson = 65534;

// "done", or the first step that failed.
std::string Steps(const std::vector<std::pair<const char*, bool>>& steps) {
    for (const auto& step : steps)
        if (!step.second) return std::string(step.first) + ": " + std::strerror(errno);
    return "done";
}

std::string MakeFile(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    return fd >= 0 && close(fd) == 0 ? "" : "open " + path;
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
    ASSERT_EQ("done", ytest::RunAsUser(kPerson, kPerson, [&] {
        return Steps({{"mkdir", mkdir((home + "/Library").c_str(), 0755) == 0},
                      {"theirs", MakeFile(home + "/theirs").empty()},
                      {"given", MakeFile(home + "/given").empty()}});
    }));
    ytest::WatchedPlaces places;
    places.wholes = {home};
    ytest::OpenWatch watch;
    const std::string refused = watch.Start(places);
    if (!refused.empty()) GTEST_SKIP() << refused;
    // The person's own acts first: the watch reads its events in order, so
    // once it noted root's, it had judged these.
    EXPECT_EQ("done", ytest::RunAsUser(kPerson, kPerson, [&] {
        return Steps({{"mkdir", mkdir((home + "/Library/own").c_str(), 0700) == 0},
                      {"file", MakeFile(home + "/Library/own/file").empty()},
                      {"symlink", symlink("file", (home + "/Library/own/link").c_str()) == 0},
                      {"fifo", mkfifo((home + "/Library/own/fifo").c_str(), 0600) == 0},
                      {"chmod", chmod((home + "/theirs").c_str(), 0600) == 0},
                      {"rename", rename((home + "/Library/own/file").c_str(), (home + "/moved").c_str()) == 0},
                      {"unlink", unlink((home + "/moved").c_str()) == 0}});
    }));
    // Root's, from a process of its own (the test's own is not watched).
    EXPECT_EQ("done", ytest::RunInChild([] { return std::string(); }, [&] {
        return Steps({{"mkdir", mkdir((home + "/Library/roots").c_str(), 0755) == 0},
                      // Made without an open, which the watch refuses root.
                      {"file", mknod((home + "/Library/file").c_str(), S_IFREG | 0644, 0) == 0},
                      {"symlink", symlink("/etc/shadow", (home + "/Library/link").c_str()) == 0},
                      {"fifo", mkfifo((home + "/Library/fifo").c_str(), 0600) == 0},
                      {"chown", chown((home + "/given").c_str(), 0, 0) == 0}});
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
