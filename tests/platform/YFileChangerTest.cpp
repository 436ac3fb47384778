#include "platform/YFileChanger.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/YUserAccounts.h"
#include "tests/support/YTestSupport.h"

namespace {

using YPlatform::FileChanger;

constexpr uid_t kOwner = 65534;
constexpr uid_t kOtherOwner = 1;

void Make(const std::string& path, mode_t mode, uid_t owner, gid_t group, bool folder) {
  if (folder)
    ASSERT_EQ(mkdir(path.c_str(), mode), 0) << path;
  else
    ytest::WriteFile(path, "#!/bin/sh\n");
  ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
  ASSERT_EQ(lchown(path.c_str(), owner, group), 0) << path;
}

void Link(const std::string& target, const std::string& path, uid_t owner) {
  ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
  ASSERT_EQ(lchown(path.c_str(), owner, owner), 0) << path;
}

// Who may change a program: the file, each folder on its way and each link
// and what it leads to, each for its owner, and a group or anyone that may
// write for nobody one could name.
TEST(YFileChangerTest, TheOwnersAndWritersOnTheWayAreWhoMayChangeAFile) {
  if (geteuid() != 0) GTEST_SKIP() << "giving entries to other users needs root";
  YPlatform::UserAccount person;
  ASSERT_TRUE(YPlatform::FindUserAccount(kOwner, &person));
  const std::string base = ytest::TempDir() + "/t";
  ASSERT_EQ(mkdir(base.c_str(), 0755), 0);
  const struct Case {
    const char* name;
    // Made below a folder of its own: a folder "f" with the mode, owner
    // and group, the file "f/p" likewise.
    mode_t folderMode;
    uid_t folderOwner;
    gid_t folderGroup;
    mode_t fileMode;
    uid_t fileOwner;
    gid_t fileGroup;
    FileChanger::Kind kind;
    uid_t who;
  } cases[] = {
      {"root's alone", 0755, 0, 0, 0755, 0, 0, FileChanger::Administrator, 0},
      {"the person's file", 0755, 0, 0, 0755, kOwner, kOwner, FileChanger::Person, kOwner},
      {"root's file in the person's folder", 0755, kOwner, kOwner, 0755, 0, 0, FileChanger::Person, kOwner},
      {"the person's file their own group may write", 0755, 0, 0, 0775, kOwner, person.gid, FileChanger::Person,
       kOwner},
      {"the person's file another group may write", 0755, 0, 0, 0775, kOwner, kOtherOwner, FileChanger::Several, 0},
      {"root's file a group may write", 0755, 0, 0, 0775, 0, kOtherOwner, FileChanger::Several, 0},
      {"root's file anyone may write", 0755, 0, 0, 0757, 0, 0, FileChanger::Several, 0},
      {"root's folder a group may write", 0775, 0, kOtherOwner, 0755, 0, 0, FileChanger::Several, 0},
      {"root's folder anyone may write", 0777, 0, 0, 0755, 0, 0, FileChanger::Several, 0},
      {"root's file in a sticky folder anyone may write", 01777, 0, 0, 0755, 0, 0, FileChanger::Administrator, 0},
      {"the person's file in a sticky folder", 01777, 0, 0, 0755, kOwner, kOwner, FileChanger::Person, kOwner},
      {"two people's", 0755, kOtherOwner, kOtherOwner, 0755, kOwner, kOwner, FileChanger::Several, 0},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = base + "/" + std::to_string(index++);
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    Make(folder + "/f", c.folderMode, c.folderOwner, c.folderGroup, true);
    Make(folder + "/f/p", c.fileMode, c.fileOwner, c.fileGroup, false);
    FileChanger changer;
    ASSERT_EQ(YPlatform::WhoMayChange(folder + "/f/p", &changer), 0);
    EXPECT_EQ(changer.kind, c.kind);
    EXPECT_EQ(changer.person, c.who);
  }
}

// Links are followed as the kernel follows them: a person's link on the way,
// or a root's link that leads through a person's folder, makes the program
// the person's; "." and ".." go where the kernel goes.
TEST(YFileChangerTest, LinksAreFollowedAndCountForTheirOwnersAndWhereTheyLead) {
  if (geteuid() != 0) GTEST_SKIP() << "giving entries to other users needs root";
  const std::string base = ytest::TempDir();
  Make(base + "/sys", 0755, 0, 0, true);
  Make(base + "/sys/p", 0755, 0, 0, false);
  Make(base + "/mine", 0755, kOwner, kOwner, true);
  Make(base + "/mine/p", 0755, 0, 0, false);
  Link(base + "/sys/p", base + "/persons-link", kOwner);
  Link("mine/p", base + "/roots-link", 0);
  Link("../sys", base + "/sys/back", 0);
  Link(base + "/loop", base + "/loop", 0);
  const struct {
    std::string path;
    FileChanger::Kind kind;
  } cases[] = {
      {base + "/sys/p", FileChanger::Administrator},
      {base + "/persons-link", FileChanger::Person},
      {base + "/roots-link", FileChanger::Person},
      {base + "/sys/back/back/./p", FileChanger::Administrator},
      {base + "/mine/../sys/p", FileChanger::Person},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    FileChanger changer;
    ASSERT_EQ(YPlatform::WhoMayChange(c.path, &changer), 0);
    EXPECT_EQ(changer.kind, c.kind);
  }
  FileChanger changer;
  EXPECT_EQ(YPlatform::WhoMayChange(base + "/none", &changer), ENOENT);
  EXPECT_EQ(YPlatform::WhoMayChange(base + "/loop", &changer), ELOOP);
  EXPECT_EQ(YPlatform::WhoMayChange("sys/p", &changer), EINVAL);
  EXPECT_EQ(YPlatform::WhoMayChange(base + "/sys/p/x", &changer), ENOTDIR);
}

}  // namespace
