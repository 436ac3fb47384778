#include "platform/YUserAccounts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <string>
#include <unistd.h>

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

// The longest existing home that holds the path, links resolved on both
// sides; the root folder and missing homes hold nothing.
TEST_F(YUserAccountsTest, TheHomeHoldingAPathIsTheLongestExistingOne) {
  namespace fs = std::filesystem;
  const std::string base = ytest::TempDir();
  fs::create_directories(base + "/homes/ann/inner");
  fs::create_directories(base + "/elsewhere");
  fs::create_directory_symlink(base + "/homes/ann", base + "/annlink");
  ytest::WriteFile(database_, "top:x:0:0::/:/bin/sh\n"
                              "all:x:1:1::" + base + "/homes:/bin/sh\n"
                              "ann:x:1000:1000::" + base + "/annlink:/bin/sh\n"
                              "inner:x:1001:1001::" + base + "/homes/ann/inner/gone:/bin/sh\n");
  struct Case {
    std::string path;
    uid_t uid;  // -1: none
  } cases[] = {
      {base + "/homes/ann/inner/Product", 1000},
      {base + "/annlink/Applications/Product", 1000},
      {base + "/homes/ann", 1000},
      {base + "/homes/bob/x", 1},
      {base + "/homes", 1},
      {base + "/homesick/x", uid_t(-1)},
      {base + "/elsewhere/x", uid_t(-1)},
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

TEST(YUserAccountsSystemTest, TheSystemDatabaseKnowsTheAdministrator) {
  unsetenv("YLIB_TEST_ACCOUNTS");
  UserAccount root;
  ASSERT_TRUE(YPlatform::FindUserAccount(0, &root));
  EXPECT_EQ(0u, root.uid);
  EXPECT_FALSE(root.name.empty());
  EXPECT_FALSE(YPlatform::UserAccounts().empty());
}

}  // namespace
