#include "platform/YUserAccounts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <filesystem>
#include <pwd.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/YFileChanger.h"
#include "tests/support/YTestSupport.h"
#include "tests/support/YUserDatabase.h"

namespace {

using YPlatform::UserAccount;

class YUserAccountsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    database_ = ytest::TempDir() + "/accounts";
    setenv("YLIB_TEST_ACCOUNTS", database_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("YLIB_TEST_ACCOUNTS");
    unsetenv("PKEXEC_UID");
  }
  std::string database_;
};

// Lines that are not accounts are passed over; the rest are read as given.
TEST_F(YUserAccountsTest, TheTestDatabaseIsReadLineByLine) {
  ytest::WriteFile(database_,
                   "root:x:0:0:root:/root:/bin/sh\n"
                   "broken line\n"
                   "bad:x:12a:1::/home/bad:/bin/sh\n"
                   "toomany:x:5:5::/home/x:/bin/sh:extra\n"
                   "ann:x:1000:100:Ann:/home/ann:/bin/sh\n");
  const std::vector<UserAccount> accounts = YPlatform::UserAccounts();
  ASSERT_EQ(2u, accounts.size());
  EXPECT_EQ("root", accounts[0].name);
  EXPECT_EQ(1000u, accounts[1].uid);
  EXPECT_EQ(100u, accounts[1].gid);
  EXPECT_EQ("/home/ann", accounts[1].home);
  UserAccount found;
  ASSERT_TRUE(YPlatform::FindUserAccount(1000, &found));
  EXPECT_EQ("ann", found.name);
  EXPECT_FALSE(YPlatform::FindUserAccount(99999, &found));
  EXPECT_EQ(std::vector<gid_t>{100}, YPlatform::GroupsOf(found));
}

// A run with administrator rights that pkexec started for a person reads
// no test hook: the person's environment cannot make up accounts or homes.
// The system's database answers instead.
TEST_F(YUserAccountsTest, ARunStartedForAPersonReadsTheSystemDatabaseNotTheTestOne) {
  if (geteuid() != 0) GTEST_SKIP() << "such a run has administrator rights";
  ytest::WriteFile(database_, "made:x:0:0::" + ytest::TempDir() + ":/bin/sh\n"
                              "ghost:x:4242:4242::/home/ghost:/bin/sh\n");
  UserAccount found;
  ASSERT_TRUE(YPlatform::FindUserAccount(4242, &found));
  setenv("PKEXEC_UID", "65534", 1);
  ASSERT_TRUE(YPlatform::FindUserAccount(0, &found));
  EXPECT_NE("made", found.name);
  EXPECT_NE(ytest::TempDir(), found.home);
  for (const UserAccount& account : YPlatform::UserAccounts()) EXPECT_NE("ghost", account.name);
  unsetenv("PKEXEC_UID");
  EXPECT_TRUE(YPlatform::FindUserAccount(4242, &found));
}

// What such a run finds is the system's database as it stands: where it
// names the person's home in the test's folder (seen in a child of its
// own), that is the home, and root's account is still there.
TEST_F(YUserAccountsTest, ARunStartedForAPersonFindsTheHomesTheSystemsDatabaseNames) {
  if (geteuid() != 0) GTEST_SKIP() << "such a run has administrator rights";
  const std::string refused = ytest::UserDatabaseRefused();
  if (!refused.empty()) GTEST_SKIP() << refused;
  const passwd* root = getpwuid(0);
  ASSERT_NE(nullptr, root);
  const std::string rootsAccount = std::string(root->pw_name) + " " + root->pw_dir;
  ytest::WriteFile(database_, "person:x:65534:65534::" + ytest::TempDir() + "/persons:/bin/sh\n");
  const std::string system = ytest::SystemDatabaseWith(database_);
  ASSERT_NE("", system);
  setenv("PKEXEC_UID", "65534", 1);
  const std::string found = ytest::RunSeeingUserDatabase(system, [] {
    UserAccount person, administrator;
    if (!YPlatform::FindUserAccount(65534, &person) || !YPlatform::FindUserAccount(0, &administrator))
      return std::string("not found");
    return person.name + " " + person.home + "; " + administrator.name + " " + administrator.home;
  });
  EXPECT_EQ("person " + ytest::TempDir() + "/persons; " + rootsAccount, found);
}

// The database a child sees holds while the system replaces its own file by
// a rename, as it does when accounts come and go. The system here is a
// mount namespace of the test's own, whose /etc is a writable overlay of
// the system's with its changes in the test's folder.
TEST_F(YUserAccountsTest, AChildsUserDatabaseHoldsWhileTheSystemReplacesItsFile) {
  if (geteuid() != 0) GTEST_SKIP() << "such a run has administrator rights";
  const std::string refused = ytest::UserDatabaseRefused();
  if (!refused.empty()) GTEST_SKIP() << refused;
  ytest::WriteFile(database_, "person:x:65534:65534::" + ytest::TempDir() + "/persons:/bin/sh\n");
  const std::string database = ytest::SystemDatabaseWith(database_);
  ASSERT_NE("", database);
  const std::string changes = ytest::TempDir() + "/system-changes", work = ytest::TempDir() + "/system-work";
  std::filesystem::create_directories(changes);
  std::filesystem::create_directories(work);
  const std::string options = "lowerdir=/etc,upperdir=" + changes + ",workdir=" + work;
  setenv("PKEXEC_UID", "65534", 1);
  const std::string found = ytest::RunInChild(
      [&]() -> std::string {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("overlay", "/etc", "overlay", 0, options.c_str()) != 0)
          return std::string("no system of the test's own: ") + std::strerror(errno);
        return "";
      },
      [&]() -> std::string {
        int mounted[2], renamed[2], answer[2];
        if (pipe(mounted) != 0 || pipe(renamed) != 0 || pipe(answer) != 0) return "no pipes";
        const pid_t child = fork();
        if (child == 0) {
          char signal = 0;
          if (ytest::SeeUserDatabase(database.c_str()) != 0 || write(mounted[1], "m", 1) != 1 ||
              read(renamed[0], &signal, 1) != 1)
            _exit(1);
          UserAccount person;
          const std::string seen = YPlatform::FindUserAccount(65534, &person) ? person.home : "not found";
          _exit(write(answer[1], seen.data(), seen.size()) == ssize_t(seen.size()) ? 0 : 1);
        }
        close(answer[1]);
        char signal = 0;
        if (child < 0 || read(mounted[0], &signal, 1) != 1) return "the child saw no database";
        // The system's new file, renamed over its old one.
        std::ofstream("/etc/passwd.new") << "person:x:65534:65534::/nonexistent:/usr/sbin/nologin\n";
        const bool replaced = rename("/etc/passwd.new", "/etc/passwd") == 0;
        if (write(renamed[1], "r", 1) != 1) return "no signal";
        std::string seen;
        char buffer[256];
        for (ssize_t n; (n = read(answer[0], buffer, sizeof buffer)) > 0;) seen.append(buffer, size_t(n));
        int status = 0;
        waitpid(child, &status, 0);
        return (replaced ? "" : "not replaced: ") + seen;
      });
  unsetenv("PKEXEC_UID");
  EXPECT_EQ(ytest::TempDir() + "/persons", found);
}

// Whether a group stands for one person is answered the same from many
// threads at once. The person's program that their own group may change,
// a group another account has as its own too, may be changed by several:
// each of 8 threads asks 1,000 times, in a child that sees a user database
// with both accounts as the system's.
TEST_F(YUserAccountsTest, AGroupsAnswerIsTheSameFromManyThreadsAtOnce) {
  if (geteuid() != 0) GTEST_SKIP() << "the program is another user's, the database the system's";
  const std::string refused = ytest::UserDatabaseRefused();
  if (!refused.empty()) GTEST_SKIP() << refused;
  ytest::WriteFile(database_, "person:x:65534:65534::/nonexistent:/bin/sh\n"
                              "sharer:x:4242:65534::/nonexistent:/bin/sh\n");
  const std::string system = ytest::SystemDatabaseWith(database_);
  ASSERT_NE("", system);
  ASSERT_EQ(0, chmod(ytest::TempDir().c_str(), 0755));
  const std::string program = ytest::TempDir() + "/program";
  ytest::WriteFile(program, "#!/bin/sh\n");
  ASSERT_EQ(0, chown(program.c_str(), 65534, 65534));
  ASSERT_EQ(0, chmod(program.c_str(), 0775));
  const std::string answers = ytest::RunSeeingUserDatabase(system, [&] {
    unsetenv("YLIB_TEST_ACCOUNTS");
    const auto several = [&] {
      YPlatform::FileChanger changer;
      return YPlatform::WhoMayChange(program, &changer) == 0 && changer.kind == YPlatform::FileChanger::Several;
    };
    if (!several()) return std::string("one thread's answer is not \"several\"");
    std::atomic<int> others{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
      threads.emplace_back([&] {
        for (int i = 0; i < 1000; ++i)
          if (!several()) ++others;
      });
    for (std::thread& thread : threads) thread.join();
    return std::to_string(others.load()) + " other answers";
  });
  EXPECT_EQ("0 other answers", answers);
}

// The longest existing home that holds the path, links resolved on both
// sides; only a home its account owns holds anything: the root folder,
// missing homes, a system account's root-owned home and an account whose
// home is a parent folder of others' hold nothing.
TEST_F(YUserAccountsTest, TheHomeHoldingAPathIsTheLongestExistingOneItsAccountOwns) {
  if (geteuid() != 0) GTEST_SKIP() << "gives the homes to their accounts";
  namespace fs = std::filesystem;
  const std::string base = ytest::TempDir();
  fs::create_directories(base + "/homes/ann/inner");
  fs::create_directories(base + "/homes/bob");
  fs::create_directories(base + "/elsewhere");
  fs::create_directories(base + "/games");
  fs::create_directories(base + "/team");
  fs::create_directory_symlink(base + "/homes/ann", base + "/annlink");
  ASSERT_EQ(0, chown((base + "/homes/ann").c_str(), 1000, 1000));
  ASSERT_EQ(0, chown((base + "/homes/bob").c_str(), 1001, 1001));
  ASSERT_EQ(0, chown((base + "/team").c_str(), 7, 7));
  ytest::WriteFile(database_, "top:x:0:0::/:/bin/sh\n"
                              "all:x:1:1::" + base + "/homes:/bin/sh\n"
                              "ann:x:1000:1000::" + base + "/annlink:/bin/sh\n"
                              "bob:x:1001:1001::" + base + "/homes/bob:/bin/sh\n"
                              "inner:x:1002:1002::" + base + "/homes/ann/inner/gone:/bin/sh\n"
                              "games:x:5:60::" + base + "/games:/usr/sbin/nologin\n"
                              "team:x:7:7::" + base + "/team:/usr/sbin/nologin\n");
  struct Case {
    std::string path;
    uid_t uid;  // -1: none
  } cases[] = {
      {base + "/homes/ann/inner/Product", 1000},
      {base + "/annlink/Applications/Product", 1000},
      {base + "/homes/ann", 1000},
      {base + "/homes/bob/x", 1001},
      // The parent folder of the homes is root's, not all's.
      {base + "/homes/carol/x", uid_t(-1)},
      {base + "/homes", uid_t(-1)},
      {base + "/homesick/x", uid_t(-1)},
      {base + "/elsewhere/x", uid_t(-1)},
      // A system account's home that root owns.
      {base + "/games/Product", uid_t(-1)},
      // An account that owns its home holds all below it.
      {base + "/team/a/b/Product", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    UserAccount account;
    const bool found = YPlatform::AccountHolding(c.path, &account);
    EXPECT_EQ(c.uid != uid_t(-1), found);
    if (found) {
      EXPECT_EQ(c.uid, account.uid);
    }
  }
}

// Folder and path as texts: a folder holds itself and what lies below it,
// never a name that merely begins like it; "/" holds every absolute path.
TEST(YUserAccountsHoldsTest, AFolderHoldsItselfAndWhatLiesBelowIt) {
  const struct {
    const char* folder;
    const char* path;
    bool holds;
  } cases[] = {
      {"/home/ann", "/home/ann", true},         {"/home/ann", "/home/ann/x/y", true},
      {"/home/ann", "/home/anna", false},       {"/home/ann", "/home", false},
      {"/", "/usr", true},                      {"/", "/", true},
      {"/home/ann", "/home/an", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.holds, YPlatform::Holds(c.folder, c.path)) << c.folder << " " << c.path;
}

TEST(YUserAccountsSystemTest, TheSystemDatabaseKnowsTheAdministrator) {
  unsetenv("YLIB_TEST_ACCOUNTS");
  UserAccount root;
  ASSERT_TRUE(YPlatform::FindUserAccount(0, &root));
  EXPECT_EQ(0u, root.uid);
  EXPECT_FALSE(root.name.empty());
  EXPECT_FALSE(YPlatform::UserAccounts().empty());
}

// The lines of a file of the database's form ("a:b:c"), split at colons.
std::vector<std::vector<std::string>> Lines(const std::string& path) {
  std::vector<std::vector<std::string>> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream split(line);
    std::string field;
    while (std::getline(split, field, ':')) fields.push_back(field);
    if (!line.empty() && line.back() == ':') fields.push_back("");
    lines.push_back(fields);
  }
  return lines;
}

// The password file's version: a rename over it or a write to it, as
// accounts come and go, changes one of these or its text.
struct FileVersion {
  struct stat info {};
  std::string text;
};

bool ReadVersion(const std::string& path, FileVersion* version) {
  if (stat(path.c_str(), &version->info) != 0) return false;
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  version->text = text.str();
  return true;
}

bool SameVersion(const FileVersion& a, const FileVersion& b) {
  return a.info.st_dev == b.info.st_dev && a.info.st_ino == b.info.st_ino && a.info.st_size == b.info.st_size &&
         a.info.st_mtim.tv_sec == b.info.st_mtim.tv_sec && a.info.st_mtim.tv_nsec == b.info.st_mtim.tv_nsec &&
         a.info.st_ctim.tv_sec == b.info.st_ctim.tv_sec && a.info.st_ctim.tv_nsec == b.info.st_ctim.tv_nsec &&
         a.text == b.text;
}

// The walk of the system's database finds every account of its password
// file, each with its uid, group and home, and the lookup by uid agrees.
// The machine's accounts may come and go meanwhile: the file is held to
// the walk and the lookups only where it was the same version before the
// walk and after the lookups.
TEST(YUserAccountsSystemTest, TheSystemWalkFindsEveryAccountOfThePasswordFile) {
  unsetenv("YLIB_TEST_ACCOUNTS");
  const std::string file = "/etc/passwd";
  for (int attempt = 0; attempt < 1000; ++attempt) {
    FileVersion before, after;
    if (!ReadVersion(file, &before)) GTEST_SKIP() << "the system keeps no password file";
    const std::vector<UserAccount> accounts = YPlatform::UserAccounts();
    std::vector<std::vector<std::string>> lines;
    std::vector<bool> foundByUid;
    for (const std::vector<std::string>& fields : Lines(file)) {
      if (fields.size() != 7 || fields[0].empty() || fields[0][0] == '#') continue;
      UserAccount byUid;
      lines.push_back(fields);
      foundByUid.push_back(YPlatform::FindUserAccount(uid_t(std::stoul(fields[2])), &byUid) &&
                           byUid.uid == std::stoul(fields[2]));
    }
    if (!ReadVersion(file, &after) || !SameVersion(before, after)) continue;
    if (lines.empty()) GTEST_SKIP() << "the system keeps no account in its password file";
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::vector<std::string>& fields = lines[i];
      SCOPED_TRACE(fields[0]);
      const auto found = std::find_if(accounts.begin(), accounts.end(),
                                      [&](const UserAccount& a) { return a.name == fields[0]; });
      ASSERT_NE(accounts.end(), found);
      EXPECT_EQ(std::stoul(fields[2]), found->uid);
      EXPECT_EQ(std::stoul(fields[3]), found->gid);
      EXPECT_EQ(fields[5], found->home);
      EXPECT_TRUE(foundByUid[i]);
    }
    return;
  }
  GTEST_SKIP() << "the password file changed during each of 1000 walks";
}

// An account that the group file names as a member of a group other than
// its own has that group after its own; under the test hook, its own alone.
TEST(YUserAccountsSystemTest, TheGroupsOfAnAccountAreItsOwnThenThoseNamingIt) {
  unsetenv("YLIB_TEST_ACCOUNTS");
  const auto passwd = Lines("/etc/passwd");
  const auto groups = Lines("/etc/group");
  bool found = false;
  for (const auto& group : groups) {
    if (group.size() != 4 || group[3].empty()) continue;
    std::stringstream members(group[3]);
    std::string member;
    while (std::getline(members, member, ',')) {
      UserAccount account;
      const auto line = std::find_if(passwd.begin(), passwd.end(), [&](const std::vector<std::string>& p) {
        return p.size() == 7 && p[0] == member;
      });
      if (line == passwd.end() || !YPlatform::FindUserAccount(uid_t(std::stoul((*line)[2])), &account) ||
          account.name != member || std::to_string(account.gid) == group[2])
        continue;
      found = true;
      SCOPED_TRACE(member + " in " + group[0]);
      const std::vector<gid_t> held = YPlatform::GroupsOf(account);
      ASSERT_FALSE(held.empty());
      EXPECT_EQ(account.gid, held.front());
      EXPECT_NE(held.end(), std::find(held.begin() + 1, held.end(), gid_t(std::stoul(group[2]))));
      // Under the test hook only the own group is known.
      ytest::WriteFile("accounts", member + ":x:" + std::to_string(account.uid) + ":" +
                                       std::to_string(account.gid) + "::/nonexistent:/bin/sh\n");
      setenv("YLIB_TEST_ACCOUNTS", (ytest::TempDir() + "/accounts").c_str(), 1);
      EXPECT_EQ(std::vector<gid_t>{account.gid}, YPlatform::GroupsOf(account));
      unsetenv("YLIB_TEST_ACCOUNTS");
    }
  }
  if (!found) GTEST_SKIP() << "no account here has a group besides its own";
}

}  // namespace
