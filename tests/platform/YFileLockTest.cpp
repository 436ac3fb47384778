#include "platform/YFileLock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <string>
#include <vector>
#include <time.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/YHeldDescriptors.h"
#include "tests/support/YProcessEnds.h"
#include "tests/support/YRootsSockets.h"
#include "tests/support/YTestSupport.h"

namespace {

using YPlatform::FileLock;

const std::string kText = "lock\n";

std::string P(const std::string& relative) { return ytest::TempDir() + "/" + relative; }

int TryIn(FileLock& lock, const std::string& name = "l") {
  return lock.TryLock(ytest::TempDir(), ytest::TempDir(), name, kText);
}

// The lock excludes every other holder, also in the same process; it makes
// its file 0600 with its text, and removes it as it lets go.
TEST(FileLockTest, ExcludesEveryOtherHolderAndRemovesItsFile) {
  FileLock first, second;
  ASSERT_EQ(0, TryIn(first));
  struct stat st;
  ASSERT_EQ(0, lstat(P("l").c_str(), &st));
  EXPECT_EQ(0600u, st.st_mode & 07777);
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
// folder, a FIFO, a file others may write to, and one others may read with
// other bytes are refused; a file of the user's alone with other bytes
// serves as the lock and stays.
TEST(FileLockTest, AnythingElseUnderTheNameStays) {
  ytest::WriteFile(P("target"), "private");
  ASSERT_EQ(0, symlink(P("target").c_str(), P("link").c_str()));
  ASSERT_EQ(0, mkdir(P("folder").c_str(), 0755));
  ASSERT_EQ(0, mkfifo(P("fifo").c_str(), 0600));
  ytest::WriteFile(P("open"), "theirs");
  ASSERT_EQ(0, chmod(P("open").c_str(), 0666));
  ytest::WriteFile(P("readable"), "shown");
  ASSERT_EQ(0, chmod(P("readable").c_str(), 0644));
  ytest::WriteFile(P("mine"), "mine");
  ASSERT_EQ(0, chmod(P("mine").c_str(), 0600));
  FileLock lock;
  EXPECT_EQ(ELOOP, TryIn(lock, "link"));
  EXPECT_EQ(EPERM, TryIn(lock, "folder"));
  EXPECT_EQ(EPERM, TryIn(lock, "fifo"));
  EXPECT_EQ(EPERM, TryIn(lock, "open"));
  EXPECT_EQ(EPERM, TryIn(lock, "readable"));
  ASSERT_EQ(0, TryIn(lock, "mine"));
  lock.Release(true);
  EXPECT_EQ("private", ytest::ReadFile(P("target")));
  EXPECT_EQ("theirs", ytest::ReadFile(P("open")));
  EXPECT_EQ("shown", ytest::ReadFile(P("readable")));
  EXPECT_EQ("0644", ytest::ModeAndOwner(P("readable")).substr(0, 4));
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

// Whether a third user (daemon) may open the file for reading.
bool ThirdUserOpens(const std::string& path) {
  return ytest::RunAsUser(1, 1, [&] {
           const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
           if (fd >= 0) close(fd);
           return std::string(fd >= 0 ? "opened" : "refused");
         }) == "opened";
}

const uid_t kPerson = 65534;

// A folder of the person's below the home, readable by all.
std::string PersonsFolder() {
  const std::string folder = ytest::HomeDir() + "/persons";
  EXPECT_EQ(0, chmod(ytest::TempDir().c_str(), 0755));
  EXPECT_EQ(0, mkdir(folder.c_str(), 0755));
  EXPECT_EQ(0, chown(folder.c_str(), kPerson, kPerson));
  return folder;
}

}  // namespace

namespace {

// Sets an environment variable for the scope's time.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* was = getenv(name)) was_ = was, had_ = true;
    if (value != nullptr) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedVariable() {
    if (had_) setenv(name_, was_.c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::string was_;
  bool had_ = false;
};

}  // namespace

// The lock file made in a person's folder is the person's alone (0600),
// whoever makes it: the person, the administrator, or the administrator
// for a user PKEXEC_UID names who is not the folder's owner (which once
// gave the file away, then refused it and left it). A third user cannot
// open it while it is held, nor after a holder was killed; the next holder
// takes it and removes it.
TEST(FileLockTest, TheLockFileIsTheFolderOwnersAloneWhoeverMakesIt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs the administrator, to run as other users";
  const std::string folder = PersonsFolder();
  const std::string file = folder + "/l";
  const struct {
    const char* name;
    uid_t maker;        // 0: the administrator
    const char* pkexec;  // PKEXEC_UID while the administrator makes it
  } cases[] = {
      {"the person", kPerson, nullptr},
      {"the administrator", 0, nullptr},
      {"the administrator for the person", 0, "65534"},
      {"the administrator for another user", 0, "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ScopedVariable pkexec("PKEXEC_UID", c.pkexec);
    // Held by the maker, then killed with it held.
    int ready[2];
    ASSERT_EQ(0, pipe(ready));
    const pid_t child = fork();
    if (child == 0) {
      const gid_t group = c.maker;
      if (c.maker != 0 && (setgroups(1, &group) != 0 || setresgid(group, group, group) != 0 ||
                           setresuid(c.maker, c.maker, c.maker) != 0))
        _exit(1);
      FileLock held;
      const char byte = held.TryLock(folder, folder, "l", kText) == 0 ? 'h' : 'x';
      if (write(ready[1], &byte, 1) != 1) _exit(1);
      for (;;) pause();
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(1, read(ready[0], &byte, 1));
    close(ready[0]);
    EXPECT_EQ('h', byte);
    EXPECT_EQ("0600 65534", ytest::ModeAndOwner(file));
    EXPECT_FALSE(ThirdUserOpens(file));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ("0600 65534", ytest::ModeAndOwner(file));
    EXPECT_FALSE(ThirdUserOpens(file));
    FileLock next;
    ASSERT_EQ(0, next.TryLock(folder, folder, "l", kText));
    next.Release(true);
    EXPECT_EQ("none", ytest::ModeAndOwner(file));
  }
}

// A lock file others may read (as an earlier version made them, 0644) is
// never taken: where it holds the lock's text and has no other name (the
// owner's own, or the administrator's), a new file of the folder owner's
// alone takes its name; what may be someone else's file stays as it was
// and is refused: one with other bytes, one with a second name elsewhere.
TEST(FileLockTest, AnEarlierLockFileOthersMayReadGivesWayToANewOne) {
  if (geteuid() != 0) GTEST_SKIP() << "needs the administrator, to make other users' files";
  const std::string folder = PersonsFolder();
  const std::string file = folder + "/l";
  const std::string elsewhere = ytest::TempDir() + "/elsewhere";
  const struct {
    const char* name;
    uid_t owner;
    std::string bytes;
    bool linked;
    uid_t taker;
    int result;
    const char* after;
  } cases[] = {
      {"the person's, taken by the person", kPerson, kText, false, kPerson, 0, "0600 65534"},
      {"the person's, taken by the administrator", kPerson, kText, false, 0, 0, "0600 65534"},
      {"the person's other bytes, taken by the administrator", kPerson, "mine", false, 0, EPERM, "0644 65534"},
      {"the administrator's, taken by the administrator", 0, kText, false, 0, 0, "0600 65534"},
      {"the administrator's other bytes", 0, "root's", false, 0, EPERM, "0644 0"},
      {"the administrator's with a second name", 0, kText, true, 0, EPERM, "0644 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ytest::WriteFile(file, c.bytes);
    ASSERT_EQ(0, chmod(file.c_str(), 0644));
    ASSERT_EQ(0, chown(file.c_str(), c.owner, c.owner));
    struct stat old;
    ASSERT_EQ(0, lstat(file.c_str(), &old));
    if (c.linked) {
      ASSERT_EQ(0, link(file.c_str(), elsewhere.c_str()));
    }
    const auto take = [&] {
      FileLock lock;
      const int result = lock.TryLock(folder, folder, "l", kText);
      lock.Release(false);
      return std::to_string(result) + " " + ytest::ModeAndOwner(file);
    };
    const std::string taken =
        c.taker == 0 ? take() : ytest::RunAsUser(c.taker, c.taker, take);
    EXPECT_EQ(std::to_string(c.result) + " " + c.after, taken);
    EXPECT_EQ(c.bytes, ytest::ReadFile(file));
    struct stat now;
    ASSERT_EQ(0, lstat(file.c_str(), &now));
    EXPECT_EQ(c.result != 0, now.st_ino == old.st_ino);
    EXPECT_EQ("none", ytest::ModeAndOwner(file + FileLock::kSide));
    unlink(file.c_str());
    unlink(elsewhere.c_str());
  }
}

namespace {

// A child that holds what hold took (true) until the scope ends.
class HeldInChild {
 public:
  explicit HeldInChild(const std::function<bool()>& hold) {
    int ready[2];
    if (pipe(ready) != 0 || pipe(go_) != 0) ADD_FAILURE() << "pipe";
    child_ = fork();
    if (child_ == 0) {
      close(ready[0]);
      close(go_[1]);
      char byte = hold() ? 'h' : 'x';
      if (write(ready[1], &byte, 1) != 1) _exit(1);
      (void)read(go_[0], &byte, 1);
      _exit(0);
    }
    close(ready[1]);
    close(go_[0]);
    char byte = 0;
    held = read(ready[0], &byte, 1) == 1 && byte == 'h';
    close(ready[0]);
  }
  ~HeldInChild() {
    close(go_[1]);
    waitpid(child_, nullptr, 0);
  }
  bool held = false;

 private:
  pid_t child_ = -1;
  int go_[2] = {-1, -1};
};


// A third user who opened and locked an earlier version's lock file (0644)
// keeps nobody off: the lock is taken on the new file that took its name,
// which the third user cannot open, and which excludes the next holder.
TEST(FileLockTest, AThirdUsersHoldOnAnEarlierLockFileKeepsNobodyOff) {
  if (geteuid() != 0) GTEST_SKIP() << "needs the administrator, to run as other users";
  const std::string folder = PersonsFolder();
  const std::string file = folder + "/l";
  for (const uid_t taker : {kPerson, uid_t(0)}) {
    SCOPED_TRACE(taker);
    ytest::WriteFile(file, kText);
    ASSERT_EQ(0, chmod(file.c_str(), 0644));
    ASSERT_EQ(0, chown(file.c_str(), kPerson, kPerson));
    // A third user (daemon) opens it and holds a shared lock on it.
    const HeldInChild third([&] {
      const gid_t group = 1;
      if (setgroups(1, &group) != 0 || setresgid(1, 1, 1) != 0 || setresuid(1, 1, 1) != 0) return false;
      const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
      return fd >= 0 && flock(fd, LOCK_SH | LOCK_NB) == 0;
    });
    ASSERT_TRUE(third.held);
    const auto take = [&] {
      FileLock lock, next;
      const int result = lock.TryLock(folder, folder, "l", kText);
      const int second = next.TryLock(folder, folder, "l", kText);
      const std::string made = ytest::ModeAndOwner(file);
      lock.Release(true);
      return std::to_string(result) + " " + std::to_string(second) + " " + made + " " + ytest::ModeAndOwner(file);
    };
    EXPECT_EQ("0 " + std::to_string(EWOULDBLOCK) + " 0600 65534 none",
              taker == 0 ? take() : ytest::RunAsUser(taker, taker, take));
    EXPECT_FALSE(ThirdUserOpens(file));
  }
}

// The side file under which a new lock file is made before it takes the
// earlier one's name: held by a run replacing now, the next run is refused
// as by a holder and nothing changes; left by a run killed there, it is
// taken over and takes the name. Anything else there is refused and stays.
TEST(FileLockTest, TheSideFileOfAReplacementExcludesASecondReplacer) {
  if (geteuid() != 0) GTEST_SKIP() << "needs the administrator, to make other users' files";
  const std::string folder = PersonsFolder();
  const std::string file = folder + "/l";
  const std::string side = file + FileLock::kSide;
  const struct {
    const char* name;
    bool held;
    std::string bytes;
    int result;
  } cases[] = {
      {"held by a run replacing now", true, kText, EWOULDBLOCK},
      {"left by a killed run", false, kText, 0},
      {"other bytes", false, "mine", EPERM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ytest::WriteFile(file, kText);
    ASSERT_EQ(0, chmod(file.c_str(), 0644));
    ASSERT_EQ(0, chown(file.c_str(), kPerson, kPerson));
    ytest::WriteFile(side, c.bytes);
    ASSERT_EQ(0, chmod(side.c_str(), 0600));
    ASSERT_EQ(0, chown(side.c_str(), kPerson, kPerson));
    struct stat old, made;
    ASSERT_EQ(0, lstat(file.c_str(), &old));
    ASSERT_EQ(0, lstat(side.c_str(), &made));
    const HeldInChild replacing([&] {
      if (!c.held) return true;
      const int fd = open(side.c_str(), O_RDONLY | O_CLOEXEC);
      return fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    });
    ASSERT_TRUE(replacing.held);
    FileLock lock;
    EXPECT_EQ(c.result, lock.TryLock(folder, folder, "l", kText));
    struct stat now;
    ASSERT_EQ(0, lstat(file.c_str(), &now));
    EXPECT_EQ(c.result == 0 ? made.st_ino : old.st_ino, now.st_ino);
    EXPECT_EQ(c.result == 0 ? "0600 65534" : "0644 65534", ytest::ModeAndOwner(file));
    EXPECT_EQ(c.result == 0 ? "none" : "0600 65534", ytest::ModeAndOwner(side));
    lock.Release(true);
    unlink(file.c_str());
    unlink(side.c_str());
  }
}

// Two holders that find an earlier version's file others may read at once,
// started together many times: however they meet, one holds the new file
// that took the name and the other is refused as by a holder, never both;
// the holder's end leaves neither file nor side file.
TEST(FileLockTest, TwoHoldersReplacingAtOnceExcludeEachOther) {
  const std::string file = P("l");
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    ytest::WriteFile(file, kText);
    ASSERT_EQ(0, chmod(file.c_str(), 0644));
    int start[2], results[2], go[2];
    ASSERT_EQ(0, pipe(start));
    ASSERT_EQ(0, pipe(results));
    ASSERT_EQ(0, pipe(go));
    pid_t children[2];
    for (pid_t& child : children) {
      child = fork();
      if (child == 0) {
        close(start[1]);
        close(go[1]);
        char byte = 0;
        (void)read(start[0], &byte, 1);
        FileLock lock;
        const int result = TryIn(lock);
        byte = result == 0 ? 'h' : result == EWOULDBLOCK ? 'b' : 'x';
        if (write(results[1], &byte, 1) != 1) _exit(1);
        // Held until both said how they ended.
        (void)read(go[0], &byte, 1);
        lock.Release(true);
        _exit(0);
      }
    }
    close(start[0]);
    close(go[0]);
    close(results[1]);
    close(start[1]);
    std::string ends(2, '?');
    EXPECT_EQ(1, read(results[0], &ends[0], 1));
    EXPECT_EQ(1, read(results[0], &ends[1], 1));
    std::sort(ends.begin(), ends.end());
    EXPECT_EQ("bh", ends);
    close(go[1]);
    close(results[0]);
    for (const pid_t child : children) waitpid(child, nullptr, 0);
    EXPECT_EQ("none", ytest::ModeAndOwner(file));
    EXPECT_EQ("none", ytest::ModeAndOwner(file + FileLock::kSide));
  }
}

// A holder with administrator rights keeps its lock, in a folder only the
// administrator may write to, by a process of its own, then gives its
// rights up: the holder keeps no descriptor of the file or its folder
// (nothing it runs as a person reaches them), and whatever it does while it
// lives (lets go, with remove or without; sends the socket words that once
// removed or kept the file, or closes such a socket, as a person's code in
// it could) the lock stays held and the file stays. Once it has ended (or
// was killed) the file goes. A keeper killed first ends nothing of the
// holder's: its letting go ends quietly, and the file it left is taken over
// by the next holder, which removes it. The test's process takes the keeper
// as its own child, to wait for its end.
TEST(FileLockTest, AKeptLockGoesOnlyAsTheHolderThatGaveUpItsRightsEnds) {
  if (geteuid() != 0) GTEST_SKIP() << "the holder gives up the administrator's rights";
  ASSERT_EQ(0, chmod(ytest::TempDir().c_str(), 0755));
  const struct {
    const char* name;
    // While it lives, a person: 'R' Release(true), 'K' Release(false), 'r'
    // or 'k' that byte to root's sockets, 'c' closes them.
    char act;
    bool killed;  // then killed, else it ends
    bool keeperKilled;
  } cases[] = {
      {"lets go with remove, then ends", 'R', false, false},
      {"lets go without remove, then is killed", 'K', true, false},
      {"sends the word that removed, then ends", 'r', false, false},
      {"sends the word that kept, then is killed", 'k', true, false},
      {"closes root's socket, then ends", 'c', false, false},
      {"the keeper killed first, then lets go with remove", 'R', false, true},
  };
  ASSERT_EQ(0, prctl(PR_SET_CHILD_SUBREAPER, 1));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int ready[2], go[2];
    ASSERT_EQ(0, pipe(ready));
    ASSERT_EQ(0, pipe(go));
    const pid_t child = fork();
    if (child == 0) {
      FileLock held;
      const gid_t nobody = 65534;
      const bool dropped = TryIn(held) == 0 && held.KeepWithTheseRights() == 0 && setgroups(1, &nobody) == 0 &&
                           setresgid(nobody, nobody, nobody) == 0 && setresuid(nobody, nobody, nobody) == 0;
      char byte = dropped ? 'h' : 'x';
      if (write(ready[1], &byte, 1) != 1) _exit(1);
      char act = 0;
      if (read(go[0], &act, 1) != 1) _exit(1);
      if (act == 'R' || act == 'K') {
        held.Release(act == 'R');
        if (!held.IsHeld() || TryIn(held) != EBUSY) _exit(2);
      } else {
        ytest::ActOnRootsSockets(act == 'c' ? 0 : act);
      }
      byte = 'd';
      if (write(ready[1], &byte, 1) != 1) _exit(1);
      if (read(go[0], &byte, 1) != 1) _exit(1);
      _exit(0);
    }
    close(ready[1]);
    close(go[0]);
    char byte = 0;
    ASSERT_EQ(1, read(ready[0], &byte, 1));
    ASSERT_EQ('h', byte);
    FileLock other;
    EXPECT_EQ(EWOULDBLOCK, TryIn(other));
    // Nothing of the test's folder that the holder, a person now, could
    // not open itself.
    for (const std::string& line : ytest::HeldBeyond(child, 65534, 65534))
      EXPECT_EQ(std::string::npos, line.find(ytest::TempDir())) << line;
    const std::vector<pid_t> keepers = ytest::ChildrenOf(child);
    ASSERT_EQ(1u, keepers.size());
    if (c.keeperKilled) {
      ASSERT_EQ(0, kill(keepers[0], SIGKILL));
      // Dead, its lock let go, before the holder lets go.
      while (ytest::ProcessState(keepers[0]) != 'Z') {
        struct timespec pause = {0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
      }
      EXPECT_EQ(0, TryIn(other));
      other.Release(false);
    }
    ASSERT_EQ(1, write(go[1], &c.act, 1));
    ASSERT_EQ(1, read(ready[0], &byte, 1));
    ASSERT_EQ('d', byte);
    if (!c.keeperKilled) {
      // The holder lives on: held, its file there.
      EXPECT_EQ(EWOULDBLOCK, TryIn(other));
      EXPECT_EQ("0600 0", ytest::ModeAndOwner(P("l")));
      EXPECT_EQ(1u, ytest::ChildrenOf(child).size()) << "the keeper";
    }
    if (c.killed) {
      kill(child, SIGKILL);
    } else {
      ASSERT_EQ(1, write(go[1], "e", 1));
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (c.killed) {
      EXPECT_TRUE(WIFSIGNALED(status));
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    // The keeper.
    while (waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
    }
    close(ready[0]);
    close(go[1]);
    EXPECT_EQ(c.keeperKilled ? "0600 0" : "none", ytest::ModeAndOwner(P("l")));
    if (c.keeperKilled) {
      EXPECT_EQ(kText, ytest::ReadFile(P("l")));
    }
    ASSERT_EQ(0, TryIn(other));
    other.Release(true);
    EXPECT_EQ("none", ytest::ModeAndOwner(P("l")));
  }
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// Whether the keeper of the lock at path, a child of holder, is told by
// its descriptor of holder that holder has ended: a copy of that
// descriptor, taken from the keeper, is looked at here. False where no
// such keeper or descriptor is found.
bool KeeperSeesItsEnd(pid_t holder, const std::string& path) {
  for (const pid_t keeper : ytest::ChildrenOf(holder)) {
    if (!ytest::HoldsOpen(keeper, path)) continue;
    const int process = int(syscall(SYS_pidfd_open, keeper, 0));
    if (process < 0) return false;
    const std::string fds = "/proc/" + std::to_string(keeper) + "/fd/";
    bool ended = false;
    for (int fd = 0; fd < 1024 && !ended; ++fd) {
      char target[64] = {};
      if (readlink((fds + std::to_string(fd)).c_str(), target, sizeof target - 1) <= 0 ||
          std::string(target) != "anon_inode:[pidfd]")
        continue;
      const int copy = int(syscall(SYS_pidfd_getfd, process, fd, 0));
      struct pollfd seen = {copy, POLLIN, 0};
      ended = copy >= 0 && poll(&seen, 1, 0) == 1;
      if (copy >= 0) close(copy);
    }
    close(process);
    return ended;
  }
  return false;
}

// A kept lock is the process's that kept it, followed by a descriptor of
// that process, whatever it becomes or starts: the lock stays held and its
// file stays while the process lives on, in a program it executed (from
// its main thread or another) or in another thread once its main thread
// has ended. A child it started holds none of it, a program started before
// the keeping (whose exec closed the lock's descriptor) or a copy forked
// after: as the process ends the file goes, and another takes the lock
// while that child still lives.
TEST(FileLockTest, AKeptLockIsTheKeepingProcesssUntilItEndsWhateverItBecomes) {
  const struct {
    const char* name;
    char end;  // as ytest::ProcessEnds takes it; 'p', 'c': a child outlives it
  } cases[] = {
      {"executes a program", 'x'},
      {"executes a program from another thread", 'X'},
      {"its main thread ends first", 'm'},
      {"a program it started before keeping outlives it", 'p'},
      {"a copy of it forked after keeping outlives it", 'c'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ytest::ProcessEnds ends;
    const pid_t child = fork();
    if (child == 0) {
      FileLock held;
      pid_t outliving = 0;
      if (TryIn(held) != 0) _exit(1);
      if (c.end == 'p') outliving = ends.StartOutliving(true);
      if (held.KeepWithTheseRights() != 0) _exit(1);
      if (c.end == 'c') outliving = ends.StartOutliving(false);
      ends.End(c.end, outliving);
    }
    const pid_t outliving = ends.Told();
    ASSERT_LE(0, outliving);
    EXPECT_EQ(c.end == 'p' || c.end == 'c', outliving > 0);
    FileLock other;
    EXPECT_EQ(EWOULDBLOCK, TryIn(other));
    if (outliving > 0) {
      EXPECT_FALSE(ytest::HoldsOpen(outliving, P("l")));
    }
    ASSERT_TRUE(ends.Go(c.end, child));
    if (outliving == 0) {
      // The process lives on: held, its file there, and its keeper is
      // not told otherwise.
      EXPECT_FALSE(KeeperSeesItsEnd(child, P("l")));
      EXPECT_EQ(EWOULDBLOCK, TryIn(other));
      EXPECT_EQ(kText, ytest::ReadFile(P("l")));
      ASSERT_TRUE(ends.Let());
    }
    int status = -1;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ("", ytest::AwaitLockHolders(ytest::TempDir()));
    EXPECT_EQ("none", ytest::ModeAndOwner(P("l")));
    EXPECT_EQ(0, TryIn(other));
    other.Release(true);
    if (outliving > 0) {
      EXPECT_TRUE(ends.EndOutliving(outliving)) << "it lived on as the lock went";
    }
  }
}

// The descriptors a process holds, as what each names ("lock" for the
// file at lock, whatever name it was opened by), sorted.
std::vector<std::string> HeldBy(pid_t pid, const std::string& lock) {
  std::vector<std::string> held;
  struct stat locked {};
  if (stat(lock.c_str(), &locked) != 0) return held;
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) return held;
  while (const dirent* entry = readdir(listing)) {
    if (entry->d_name[0] == '.') continue;
    const std::string path = folder + "/" + entry->d_name;
    struct stat info {};
    char target[4096];
    const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    if (stat(path.c_str(), &info) == 0 && info.st_dev == locked.st_dev && info.st_ino == locked.st_ino)
      held.push_back("lock");
    else
      held.push_back(n < 0 ? std::string("?") : std::string(target, size_t(n)));
  }
  closedir(listing);
  std::sort(held.begin(), held.end());
  return held;
}

// The keeper holds the lock, its folder and the run's descriptor, and
// nothing of the holder's (its pipes, a file, one numbered far up), also
// where close_range fails (before Linux 5.9, or refused): it then closes
// them one by one.
TEST(FileLockTest, TheKeeperHoldsOnlyWhatItKeepsAlsoWhereCloseRangeFails) {
  ASSERT_EQ(0, prctl(PR_SET_CHILD_SUBREAPER, 1));
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "close_range fails" : "close_range works");
    int ready[2], go[2];
    ASSERT_EQ(0, pipe(ready));
    ASSERT_EQ(0, pipe(go));
    const pid_t child = fork();
    if (child == 0) {
      const int file = open(P("other").c_str(), O_RDWR | O_CREAT, 0600);
      if (file < 0 || dup2(file, 900) != 900) _exit(1);
      if (fails) FileLock::FailCloseRangeForTesting();
      FileLock held;
      char byte = TryIn(held) == 0 && held.KeepWithTheseRights() == 0 ? 'h' : 'x';
      if (write(ready[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1) _exit(1);
      _exit(0);
    }
    close(ready[1]);
    close(go[0]);
    char byte = 0;
    ASSERT_EQ(1, read(ready[0], &byte, 1));
    ASSERT_EQ('h', byte);
    const std::vector<pid_t> keepers = ytest::ChildrenOf(child);
    ASSERT_EQ(1u, keepers.size());
    // Once it waits for the holder's end: until then it is still setting
    // itself up.
    ASSERT_TRUE(ytest::AwaitPolling(keepers[0]));
    EXPECT_EQ((std::vector<std::string>{ytest::TempDir(), "anon_inode:[pidfd]", "lock"}), HeldBy(keepers[0], P("l")));
    ASSERT_EQ(1, write(go[1], "e", 1));
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The keeper, which lets go as the holder has ended.
    while (waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
    }
    close(ready[0]);
    close(go[1]);
    EXPECT_EQ("none", ytest::ModeAndOwner(P("l")));
  }
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
