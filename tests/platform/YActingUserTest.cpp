#include "platform/YActingUser.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/YFileHandle.h"
#include "platform/YFileSystem.h"
#include "platform/YProcess.h"
#include "platform/YSafeFolder.h"
#include "tests/support/YTestSupport.h"

namespace {

constexpr uid_t kPerson = 65534;
constexpr uid_t kThird = 1;

uid_t OwnerOf(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_uid : uid_t(-1);
}

std::vector<gid_t> ThreadGroups() {
  std::vector<gid_t> groups(size_t(getgroups(0, nullptr)));
  if (!groups.empty()) groups.resize(size_t(getgroups(int(groups.size()), groups.data())));
  return groups;
}

// A process with administrator rights works in a person's folder with the
// person's rights: the kernel checks what the person may do there.
class YActingUserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
    // The person reaches their folder through the test's own.
    ASSERT_EQ(chmod(ytest::TempDir().c_str(), 0755), 0);
    person_ = ytest::TempDir() + "/person";
    ASSERT_EQ(mkdir(person_.c_str(), 0755), 0);
    ASSERT_EQ(chown(person_.c_str(), kPerson, kPerson), 0);
    // Root's alone, with a file of root's in it.
    secret_ = ytest::TempDir() + "/secret";
    ASSERT_EQ(mkdir(secret_.c_str(), 0700), 0);
    ytest::WriteFile(secret_ + "/file", "root's");
    ASSERT_EQ(chmod((secret_ + "/file").c_str(), 0600), 0);
    // A program of a third user's, which anyone may run.
    thirds_ = ytest::TempDir() + "/thirds";
    ytest::WriteFile(thirds_, "#!/bin/sh\n: > " + secret_ + "/third-ran\n");
    ASSERT_EQ(chmod(thirds_.c_str(), 0755), 0);
    ASSERT_EQ(chown(thirds_.c_str(), kThird, kThird), 0);
  }

  // Makes a folder, a file, a file through stdio and a link below base;
  // and through the safe-folder layer (which the installation engine
  // writes with), folders its walk makes, a folder, files with and
  // without a name at first, and a link.
  void CreateAll(const std::string& base) {
    ASSERT_EQ(YPlatform::CreateFolders(base + "/a/b", 0755), 0);
    YPlatform::FileHandle file;
    ASSERT_EQ(file.Open(base + "/a/b/file", YPlatform::FileHandle::kWrite | YPlatform::FileHandle::kCreate), 0);
    file.Close();
    FILE* stdio = nullptr;
    ASSERT_EQ(YPlatform::OpenStdioFile(base + "/a/stdio", "w", &stdio), 0);
    fclose(stdio);
    ASSERT_EQ(YPlatform::CreateSymlink("b/file", base + "/a/link"), 0);
    YPlatform::SafeFolder safe;
    ASSERT_EQ(safe.Open(base + "/a", base + "/a/s/t", true, 0755), 0);
    ASSERT_EQ(safe.MakeFolder("folder", 0755), 0);
    int fd = -1;
    ASSERT_EQ(safe.CreateFile("file", 0644, &fd), 0);
    YPlatform::CloseFile(fd);
    const int unnamed = safe.CreateUnnamed("unnamed", 0644, &fd);
    if (unnamed == 0) {
      EXPECT_EQ(safe.Name(fd, "unnamed"), 0);
      YPlatform::CloseFile(fd);
    } else {
      // A file system without unnamed files: there is none to look at.
      ASSERT_EQ(unnamed, EOPNOTSUPP);
    }
    ASSERT_EQ(safe.MakeLink("file", "link"), 0);
  }
  void ExpectOwner(const std::string& base, uid_t owner) {
    for (const char* item : {"/a", "/a/b", "/a/b/file", "/a/stdio", "/a/link", "/a/s", "/a/s/t", "/a/s/t/folder",
                             "/a/s/t/file", "/a/s/t/unnamed", "/a/s/t/link"})
      if (std::string(item) != "/a/s/t/unnamed" || access((base + item).c_str(), F_OK) == 0) {
        EXPECT_EQ(OwnerOf(base + item), owner) << base << item;
      }
  }

  std::string person_;
  std::string secret_;
  std::string thirds_;
};

TEST_F(YActingUserTest, WhatIsMadeInAPersonsFolderIsThePersonsAndElsewhereRootsStays) {
  CreateAll(person_ + "/Library");
  ExpectOwner(person_ + "/Library", kPerson);
  // Through a relative path too.
  ASSERT_EQ(YPlatform::SetCurrentFolder(person_), 0);
  ASSERT_EQ(YPlatform::CreateFolder("relative", 0755), 0);
  ASSERT_EQ(YPlatform::SetCurrentFolder(ytest::TempDir()), 0);
  EXPECT_EQ(OwnerOf(person_ + "/relative"), kPerson);
  CreateAll(ytest::RootDir());
  ExpectOwner(ytest::RootDir(), 0);
  // A name that only begins like the person's folder is outside it.
  ASSERT_EQ(YPlatform::CreateFolders(person_ + "x", 0755), 0);
  EXPECT_EQ(OwnerOf(person_ + "x"), 0u);
}

// A link of root's that leads to the person's folder (a home moved
// elsewhere, its old place a link of the administrator's) leads into the
// person's folder all the same: what is made there is the person's.
TEST_F(YActingUserTest, ThroughRootsLinkToAPersonsFolderWhatIsMadeIsThePersons) {
  const std::string link = ytest::TempDir() + "/moved-home";
  ASSERT_EQ(symlink(person_.c_str(), link.c_str()), 0);
  CreateAll(link + "/Library");
  ExpectOwner(person_ + "/Library", kPerson);
  // Directly inside, and through a link of root's that leads to another.
  const std::string again = ytest::TempDir() + "/again";
  ASSERT_EQ(symlink("moved-home", again.c_str()), 0);
  ASSERT_EQ(YPlatform::CreateFolder(again + "/direct", 0755), 0);
  EXPECT_EQ(OwnerOf(person_ + "/direct"), kPerson);
  FILE* stdio = nullptr;
  ASSERT_EQ(YPlatform::OpenStdioFile(link + "/stdio", "w", &stdio), 0);
  fclose(stdio);
  EXPECT_EQ(OwnerOf(person_ + "/stdio"), kPerson);
  // Root's link as the last name, to a name of the person's that the
  // person made a link to root's file: followed with the person's rights.
  ASSERT_EQ(symlink((secret_ + "/file").c_str(), (person_ + "/planted").c_str()), 0);
  ASSERT_EQ(lchown((person_ + "/planted").c_str(), kPerson, kPerson), 0);
  const std::string last = ytest::TempDir() + "/to-planted";
  ASSERT_EQ(symlink((person_ + "/planted").c_str(), last.c_str()), 0);
  EXPECT_NE(YPlatform::SetFileMode(last, 0755), 0);
  EXPECT_EQ(ytest::ModeAndOwner(secret_ + "/file"), "0600 0");
}

// A link the person plants in their folder leads the administrator's
// operations nowhere the person could not go.
TEST_F(YActingUserTest, APersonsLinkLeadsNowhereThePersonCouldNotGo) {
  ASSERT_EQ(symlink(secret_.c_str(), (person_ + "/l").c_str()), 0);
  ASSERT_EQ(lchown((person_ + "/l").c_str(), kPerson, kPerson), 0);
  // A link of the person's on the way counts as theirs too.
  const std::string outside = ytest::TempDir() + "/planted";
  ASSERT_EQ(symlink(person_.c_str(), outside.c_str()), 0);
  ASSERT_EQ(lchown(outside.c_str(), kPerson, kPerson), 0);
  for (const std::string& way : {person_ + "/l", outside + "/l"}) {
    SCOPED_TRACE(way);
    EXPECT_EQ(YPlatform::CreateFolder(way + "/made", 0755), EACCES);
    YPlatform::FileHandle file;
    EXPECT_EQ(file.Open(way + "/file", YPlatform::FileHandle::kRead), EACCES);
    EXPECT_EQ(file.Open(way + "/new", YPlatform::FileHandle::kWrite | YPlatform::FileHandle::kCreate), EACCES);
    EXPECT_EQ(YPlatform::Remove(way + "/file"), EACCES);
    EXPECT_EQ(YPlatform::Rename(way + "/file", person_ + "/taken"), EACCES);
    std::vector<YPlatform::DirEntry> entries;
    EXPECT_EQ(YPlatform::ListFolder(way, &entries), EACCES);
  }
  EXPECT_EQ(ytest::ReadFile(secret_ + "/file"), "root's");
  EXPECT_EQ(access((secret_ + "/made").c_str(), F_OK), -1);
  EXPECT_EQ(access((secret_ + "/new").c_str(), F_OK), -1);
}

// The acting is the calling thread's alone, comes back in reverse at each
// scope's end, and a thread that acts as a person never goes back to root
// for an operation, nor for a program it starts.
TEST_F(YActingUserTest, ActingIsPerThreadNestedAndNeverGoesBackToRoot) {
  const std::vector<gid_t> groups = ThreadGroups();
  // A thread started before: it reads when the acting one asks it to.
  std::mutex lock;
  std::condition_variable changed;
  int step = 0;
  std::string seen;
  std::thread other([&] {
    std::unique_lock<std::mutex> hold(lock);
    changed.wait(hold, [&] { return step == 1; });
    seen = YPlatform::ThreadFileUser() == 0 ? ytest::ReadFile(secret_ + "/file") : "";
    step = 2;
    changed.notify_all();
  });
  {
    YPlatform::ActingUser person(kPerson, kPerson, {kPerson});
    ASSERT_EQ(person.Error(), 0);
    EXPECT_EQ(YPlatform::ThreadFileUser(), kPerson);
    // The file layer's rule would find nothing of a person's on this way.
    YPlatform::FileHandle file;
    EXPECT_EQ(file.Open(secret_ + "/file", YPlatform::FileHandle::kRead), EACCES);
    // Another thread keeps root's rights meanwhile.
    {
      std::unique_lock<std::mutex> hold(lock);
      step = 1;
      changed.notify_all();
      changed.wait(hold, [&] { return step == 2; });
    }
    other.join();
    {
      YPlatform::ActingUser third(kThird, kThird, {kThird});
      ASSERT_EQ(third.Error(), 0);
      EXPECT_EQ(YPlatform::ThreadFileUser(), kThird);
      EXPECT_EQ(ThreadGroups(), std::vector<gid_t>{kThird});
    }
    EXPECT_EQ(YPlatform::ThreadFileUser(), kPerson);
    EXPECT_EQ(ThreadGroups(), std::vector<gid_t>{kPerson});
    // A program it starts runs as the person, wholly: user, group and
    // groups, none of root's; one that another person may change does not
    // start at all.
    const std::string ids = person_ + "/ids";
    YPlatform::SpawnResult result;
    ASSERT_EQ(YPlatform::Spawn("/bin/sh", {"-c", ytest::CredentialsScript("'" + ids + "'")}, "", true, &result), 0);
    EXPECT_EQ(ytest::ReadFile(ids), ytest::Credentials(kPerson, kPerson, {kPerson}));
    EXPECT_EQ(YPlatform::Spawn(thirds_, {}, "", true, &result), EPERM);
    EXPECT_EQ(result.stage, YPlatform::SpawnStage::AnotherPerson);
    // A thread it starts acts as the person too.
    uid_t started = 0;
    std::thread child([&] { started = YPlatform::ThreadFileUser(); });
    child.join();
    EXPECT_EQ(started, kPerson);
  }
  EXPECT_EQ(seen, "root's");
  EXPECT_FALSE(YPlatform::Exists(secret_ + "/third-ran"));
  EXPECT_EQ(YPlatform::ThreadFileUser(), 0u);
  EXPECT_EQ(ThreadGroups(), groups);
  EXPECT_EQ(ytest::ReadFile(secret_ + "/file"), "root's");
}

// A run with administrator rights started for the person starts a program
// for its own work with the rights of whoever may change it, but never with
// another person's: a third user's program does not start, the person's
// starts as them. The administrator's own run starts the third user's as
// that user.
TEST_F(YActingUserTest, ARunForAPersonStartsNoProgramWithAnotherPersonsRights) {
  const std::string persons = person_ + "/program";
  ytest::WriteFile(persons, "#!/bin/sh\nid -u > " + person_ + "/ran\n");
  ASSERT_EQ(chmod(persons.c_str(), 0755), 0);
  ASSERT_EQ(chown(persons.c_str(), kPerson, kPerson), 0);
  YPlatform::SpawnResult result;
  setenv("PKEXEC_UID", std::to_string(kPerson).c_str(), 1);
  const int third = YPlatform::Spawn(thirds_, {}, "", true, &result);
  const YPlatform::SpawnStage thirdStage = result.stage;
  const int own = YPlatform::Spawn(persons, {}, "", true, &result);
  unsetenv("PKEXEC_UID");
  EXPECT_EQ(third, EPERM);
  EXPECT_EQ(thirdStage, YPlatform::SpawnStage::AnotherPerson);
  EXPECT_EQ(own, 0);
  EXPECT_EQ(ytest::ReadFile(person_ + "/ran"), std::to_string(kPerson) + "\n");
  ASSERT_EQ(YPlatform::Spawn(thirds_, {}, "", true, &result), 0);
  EXPECT_EQ(result.stage, YPlatform::SpawnStage::None);
  EXPECT_TRUE(result.waited);
}

}  // namespace
