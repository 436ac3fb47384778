#include "platform/YFileLock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/YTestSupport.h"

namespace {

using YPlatform::FileLock;

const std::string kText = "lock\n";

std::string P(const std::string& relative) { return ytest::TempDir() + "/" + relative; }

int TryIn(FileLock& lock, const std::string& name = "l") {
  return lock.TryLock(ytest::TempDir(), ytest::TempDir(), name, kText);
}

// The lock excludes every other holder, also in the same process; it makes
// its file 0644 with its text, and removes it as it lets go.
TEST(FileLockTest, ExcludesEveryOtherHolderAndRemovesItsFile) {
  FileLock first, second;
  ASSERT_EQ(0, TryIn(first));
  struct stat st;
  ASSERT_EQ(0, lstat(P("l").c_str(), &st));
  EXPECT_EQ(0644u, st.st_mode & 07777);
  EXPECT_EQ(kText, ytest::ReadFile(P("l")));
  EXPECT_EQ(EWOULDBLOCK, TryIn(second));
  EXPECT_FALSE(second.IsHeld());
  first.Release(true);
  EXPECT_NE(0, access(P("l").c_str(), F_OK));
  ASSERT_EQ(0, TryIn(second));
  second.Release(false);
  EXPECT_EQ(kText, ytest::ReadFile(P("l")));
}

// A holder killed with the lock held leaves its file unlocked: the next
// holder takes it and removes it.
TEST(FileLockTest, AKilledHolderBlocksNobody) {
  int ready[2];
  ASSERT_EQ(0, pipe(ready));
  const pid_t child = fork();
  if (child == 0) {
    FileLock held;
    const char byte = TryIn(held) == 0 ? 'h' : 'x';
    if (write(ready[1], &byte, 1) != 1) _exit(1);
    for (;;) pause();
  }
  char byte = 0;
  ASSERT_EQ(1, read(ready[0], &byte, 1));
  ASSERT_EQ('h', byte);
  FileLock lock;
  EXPECT_EQ(EWOULDBLOCK, TryIn(lock));
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  ASSERT_EQ(0, TryIn(lock));
  lock.Release(true);
  EXPECT_NE(0, access(P("l").c_str(), F_OK));
}

// What else lies under the name is never followed, and stays: a link, a
// folder, a file others may write to are refused; a file of the user's
// with other bytes serves as the lock and stays.
TEST(FileLockTest, AnythingElseUnderTheNameStays) {
  ytest::WriteFile(P("target"), "private");
  ASSERT_EQ(0, symlink(P("target").c_str(), P("link").c_str()));
  ASSERT_EQ(0, mkdir(P("folder").c_str(), 0755));
  ytest::WriteFile(P("open"), "theirs");
  ASSERT_EQ(0, chmod(P("open").c_str(), 0666));
  ytest::WriteFile(P("mine"), "mine");
  FileLock lock;
  EXPECT_EQ(ELOOP, TryIn(lock, "link"));
  EXPECT_EQ(EPERM, TryIn(lock, "folder"));
  EXPECT_EQ(EPERM, TryIn(lock, "open"));
  ASSERT_EQ(0, TryIn(lock, "mine"));
  lock.Release(true);
  EXPECT_EQ("private", ytest::ReadFile(P("target")));
  EXPECT_EQ("theirs", ytest::ReadFile(P("open")));
  EXPECT_EQ("mine", ytest::ReadFile(P("mine")));
  struct stat st;
  EXPECT_EQ(0, lstat(P("link").c_str(), &st));
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// In a folder of a person's, a lock file the person's killed run left (the
// person's own, with the lock's text) is a lock file for the administrator
// too: taken, and removed as it lets go. A file of any other user's stays
// refused and untouched.
TEST(FileLockTest, TheFolderOwnersLockFileIsALockFileForTheAdministrator) {
  if (geteuid() != 0) GTEST_SKIP() << "needs the administrator, to make another user's files";
  const uid_t person = 65534, other = 65533;
  const std::string folder = P("persons");
  ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
  ASSERT_EQ(0, chown(folder.c_str(), person, person));
  const struct {
    uid_t owner;
    int result;
  } cases[] = {{person, 0}, {other, EPERM}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.owner);
    const std::string file = folder + "/l";
    ytest::WriteFile(file, kText);
    ASSERT_EQ(0, chown(file.c_str(), c.owner, c.owner));
    FileLock lock;
    EXPECT_EQ(c.result, lock.TryLock(folder, folder, "l", kText));
    lock.Release(true);
    struct stat st;
    EXPECT_EQ(c.result == 0, lstat(file.c_str(), &st) != 0);
    if (c.result != 0) {
      EXPECT_EQ(c.owner, st.st_uid);
    }
    unlink(file.c_str());
  }
}

}  // namespace
