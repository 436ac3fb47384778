#include "platform/YRootRights.h"

#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t kPerson = 65534;

// The answers of a child that took the user ids (real, effective, saved)
// and, where fileUser is not -1, that file user: one bit each for
// HasRootRights, RunsAsRoot, ActsAsRoot and ActsForSomeone; -1 where the
// child could not take them.
int AnswersWith(uid_t real, uid_t effective, uid_t saved, int fileUser) {
  const pid_t child = fork();
  if (child == 0) {
    if (setresuid(real, effective, saved) != 0) _exit(100);
    if (fileUser >= 0) {
      setfsuid(uid_t(fileUser));
      if (setfsuid(uid_t(-1)) != fileUser) _exit(101);
    }
    _exit((YPlatform::HasRootRights() ? 1 : 0) | (YPlatform::RunsAsRoot() ? 2 : 0) |
          (YPlatform::ActsAsRoot() ? 4 : 0) | (YPlatform::ActsForSomeone() ? 8 : 0));
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status) >= 100 ? -1 : WEXITSTATUS(status);
}

// One answer to "does this process have root's rights": root as any of
// its users, also one it may only take back. A process whose real user is
// root and whose effective one a person's may take root's back: it has
// them (the effective user alone said it had not). Its thread acts with
// them where its file user is root.
TEST(YRootRightsTest, RootAsAnyOfTheProcesssUsersIsRootsRights) {
  if (geteuid() != 0) GTEST_SKIP() << "taking other users' ids needs root";
  const struct {
    const char* name;
    uid_t real, effective, saved;
    int fileUser;
    int answers;
  } cases[] = {
      {"root", 0, 0, 0, -1, 1 | 2 | 4},
      {"root acting for a person", 0, 0, 0, int(kPerson), 1 | 2 | 8},
      {"root as the real user alone", 0, kPerson, kPerson, -1, 1 | 2 | 8},
      {"root as the saved user alone", kPerson, kPerson, 0, -1, 1 | 2 | 8},
      {"root as the effective user alone", kPerson, 0, kPerson, -1, 1 | 2 | 4},
      {"root as the real and the file user", 0, kPerson, kPerson, 0, 1 | 2 | 4},
      {"a person", kPerson, kPerson, kPerson, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.answers, AnswersWith(c.real, c.effective, c.saved, c.fileUser));
  }
}

// The tests' seam and the hook of a child run as a person answer for
// RunsAsRoot alone: the kernel's answer stays.
TEST(YRootRightsTest, TheSeamAnswersForRunsAsRootAlone) {
  YPlatform::SetRunsAsRootForTesting(0);
  EXPECT_FALSE(YPlatform::RunsAsRoot());
  EXPECT_EQ(geteuid() == 0, YPlatform::HasRootRights());
  YPlatform::SetRunsAsRootForTesting(1);
  EXPECT_TRUE(YPlatform::RunsAsRoot());
  YPlatform::SetRunsAsRootForTesting(-1);
  EXPECT_EQ(geteuid() == 0, YPlatform::RunsAsRoot());
}

}  // namespace
