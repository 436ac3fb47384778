#include "platform/YFileChanger.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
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

// A test hook set for one test.
struct ScopedHook {
  ScopedHook(const char* name, const std::string& value) : name(name) { setenv(name, value.c_str(), 1); }
  ~ScopedHook() { unsetenv(name); }
  const char* name;
};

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
      // nogroup, the person's own group, is other accounts' too.
      {"the person's file their group, which others have, may write", 0755, 0, 0, 0775, kOwner, person.gid,
       FileChanger::Several, 0},
      {"a file its owner's group, theirs alone, may write", 0755, 0, 0, 0775, kOtherOwner, kOtherOwner,
       FileChanger::Person, kOtherOwner},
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

// A group stands for its person only where no other account has it, as
// its own group or as a member: from the test's user database.
TEST(YFileChangerTest, AGroupStandsForItsPersonOnlyWhereNoOtherAccountHasIt) {
  if (geteuid() != 0) GTEST_SKIP() << "giving entries to other users needs root";
  const std::string base = ytest::TempDir() + "/g";
  ASSERT_EQ(mkdir(base.c_str(), 0755), 0);
  ytest::WriteFile(base + "/accounts",
                   "alone:x:4100:4100::/home/alone:/bin/sh\n"
                   "first:x:4101:4101::/home/first:/bin/sh\n"
                   "second:x:4102:4101::/home/second:/bin/sh\n"
                   "joined:x:4103:4103::/home/joined:/bin/sh\n"
                   "member:x:4104:4104::/home/member:/bin/sh\n");
  ytest::WriteFile(base + "/groups", "alone:x:4100:alone\njoined:x:4103:joined,member\n");
  const ScopedHook accounts("YLIB_TEST_ACCOUNTS", base + "/accounts");
  const ScopedHook groups("YLIB_TEST_GROUPS", base + "/groups");
  const struct {
    const char* name;
    uid_t owner;
    gid_t group;
    FileChanger::Kind kind;
  } cases[] = {
      {"a group of the owner's alone", 4100, 4100, FileChanger::Person},
      {"the owner's group, another account's own too", 4101, 4101, FileChanger::Several},
      {"the owner's group, another account a member", 4103, 4103, FileChanger::Several},
      {"a group not the owner's own", 4104, 4100, FileChanger::Several},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = base + "/" + std::to_string(c.owner) + "-" + std::to_string(c.group);
    Make(file, 0775, c.owner, c.group, false);
    FileChanger changer;
    EXPECT_EQ(YPlatform::WhoMayChange(file, &changer), 0);
    EXPECT_EQ(changer.kind, c.kind);
    EXPECT_EQ(changer.person, c.kind == FileChanger::Person ? c.owner : 0u);
    // A folder on the way counts alike.
    ASSERT_EQ(chmod(file.c_str(), 0755), 0);
    const std::string folder = file + ".d";
    Make(folder, 0775, c.owner, c.group, true);
    Make(folder + "/p", 0755, 0, 0, false);
    EXPECT_EQ(YPlatform::WhoMayChange(folder + "/p", &changer), 0);
    EXPECT_EQ(changer.kind, c.kind);
  }
}

// A script's "#!" line names a program the kernel runs for it: whoever may
// change that interpreter, and the one its own line names, may change what
// runs.
TEST(YFileChangerTest, WhoMayChangeAScriptsInterpreterMayChangeTheProgram) {
  if (geteuid() != 0) GTEST_SKIP() << "giving entries to other users needs root";
  const std::string base = ytest::TempDir();
  Make(base + "/mine", 0755, kOwner, kOwner, true);
  Make(base + "/mine/interpreter", 0755, kOwner, kOwner, false);
  Make(base + "/sys", 0755, 0, 0, true);
  const auto script = [&](const std::string& name, const std::string& text) {
    ytest::WriteFile(base + "/sys/" + name, text);
    EXPECT_EQ(chmod((base + "/sys/" + name).c_str(), 0755), 0);
    return base + "/sys/" + name;
  };
  const std::string nested = script("nested", "#!" + base + "/mine/interpreter\n");
  const struct {
    std::string path;
    int error;
    FileChanger::Kind kind;
  } cases[] = {
      {script("plain", "echo no line\n"), 0, FileChanger::Administrator},
      {script("system", "#!/bin/sh\necho\n"), 0, FileChanger::Administrator},
      {script("persons", "#! " + base + "/mine/interpreter -e\necho\n"), 0, FileChanger::Person},
      {script("through", "#!\t" + nested + "\n"), 0, FileChanger::Person},
      {script("relative", "#!mine/interpreter\n"), EINVAL, FileChanger::Administrator},
      {script("missing", "#!" + base + "/none\n"), ENOENT, FileChanger::Administrator},
      {script("itself", "#!" + base + "/sys/itself\n"), ELOOP, FileChanger::Administrator},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    FileChanger changer;
    ASSERT_EQ(YPlatform::WhoMayChangeProgram(c.path, &changer), c.error);
    if (c.error != 0) continue;
    EXPECT_EQ(changer.kind, c.kind);
    EXPECT_EQ(changer.person, c.kind == FileChanger::Person ? kOwner : 0u);
  }
  // Another person's script with the person's interpreter: two people.
  Make(base + "/sys/thirds", 0755, kOtherOwner, kOtherOwner, false);
  ytest::WriteFile(base + "/sys/thirds", "#!" + base + "/mine/interpreter\n");
  FileChanger changer;
  ASSERT_EQ(YPlatform::WhoMayChangeProgram(base + "/sys/thirds", &changer), 0);
  EXPECT_EQ(changer.kind, FileChanger::Several);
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

// A look that fails where someone else may change the way (a name missing
// from a person's folder or one anyone may add names to, a person's link
// that loops, a person's file where a folder was) is theirs to cause: the
// judgement that must answer while they change it names them; where only
// the administrator may change the way, the failure stays the answer.
TEST(YFileChangerTest, ALookSomeoneElseMayCutShortIsAnsweredWithWhoMay) {
  if (geteuid() != 0) GTEST_SKIP() << "giving entries to other users needs root";
  const std::string base = ytest::TempDir() + "/cut";
  ASSERT_EQ(chmod(ytest::TempDir().c_str(), 0755), 0);
  Make(base, 0755, 0, 0, true);
  Make(base + "/sys", 0755, 0, 0, true);
  Make(base + "/sys/file", 0644, 0, 0, false);
  Make(base + "/mine", 0755, kOwner, kOwner, true);
  Make(base + "/mine/file", 0644, kOwner, kOwner, false);
  Make(base + "/open", 01777, 0, 0, true);
  Make(base + "/open/roots", 0644, 0, 0, false);
  Link(base + "/mine/loop", base + "/mine/loop", kOwner);
  Link(base + "/sys/loop", base + "/sys/loop", 0);
  Link(base + "/mine/gone", base + "/sys/to-mine", 0);
  const struct Case {
    std::string path;
    int error;              // WhoMayChange's
    int cutError;           // WhoMayChangeOrCut's
    FileChanger::Kind kind; // where it answers
  } cases[] = {
      {base + "/mine/gone/deeper", ENOENT, 0, FileChanger::Person},
      {base + "/sys/to-mine", ENOENT, 0, FileChanger::Person},
      {base + "/mine/loop", ELOOP, 0, FileChanger::Person},
      {base + "/mine/file/x", ENOTDIR, 0, FileChanger::Person},
      {base + "/open/gone", ENOENT, 0, FileChanger::Several},
      {base + "/sys/gone/deeper", ENOENT, ENOENT, FileChanger::Administrator},
      {base + "/sys/loop", ELOOP, ELOOP, FileChanger::Administrator},
      {base + "/sys/file/x", ENOTDIR, ENOTDIR, FileChanger::Administrator},
      {base + "/open/roots/x", ENOTDIR, ENOTDIR, FileChanger::Administrator},
      {base + "/mine/file", 0, 0, FileChanger::Person},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FileChanger changer;
    EXPECT_EQ(c.error, YPlatform::WhoMayChange(c.path, &changer));
    changer.kind = FileChanger::Administrator;
    struct stat reached;
    reached.st_uid = 12345;
    ASSERT_EQ(c.cutError, YPlatform::WhoMayChangeOrCut(c.path, &changer, &reached));
    if (c.cutError != 0) continue;
    EXPECT_EQ(c.kind, changer.kind);
    EXPECT_EQ(c.error == 0 ? kOwner : 0, reached.st_uid);
  }
}

}  // namespace

namespace {

// Who may add a name to a folder: nobody but the administrator where it is
// root's, written to by nobody else (a sticky folder takes anyone's names)
// on a way nobody else may change; a missing one as its nearest folder that
// exists. The answer of the loader's judge, root's search path and the
// administrator's folders alike.
TEST(YFileChangerTest, OnlyTheAdministratorAddsNamesToRootsFolderNobodyElseWritesTo) {
  if (geteuid() != 0) GTEST_SKIP() << "giving folders to other users needs root";
  const std::string base = ytest::TempDir() + "/names";
  ASSERT_EQ(mkdir(base.c_str(), 0755), 0);
  ASSERT_EQ(chmod(ytest::TempDir().c_str(), 0755), 0);
  const struct Case {
    const char* name;
    std::string folder;  // made with mode and owner, below base
    mode_t mode;
    uid_t owner;
    std::string asked;  // the folder asked about
    bool only;
  } cases[] = {
      {"root's, written to by its owner alone", "/a", 0755, 0, "/a", true},
      {"root's, its group may write", "/b", 0775, 0, "/b", false},
      {"root's, anyone may write", "/c", 0757, 0, "/c", false},
      {"root's, sticky, anyone may write", "/d", 01777, 0, "/d", false},
      {"a person's", "/e", 0755, kOwner, "/e", false},
      {"root's, in a person's folder", "/e/f", 0755, 0, "/e/f", false},
      {"missing, in root's folder", "/g", 0755, 0, "/g/missing/deeper", true},
      {"missing, in a sticky folder anyone may write to", "/h", 01777, 0, "/h/missing", false},
      {"missing, in a person's folder", "/i", 0755, kOwner, "/i/missing", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(base + c.folder, c.mode, c.owner, c.owner, true);
    bool only = !c.only;
    ASSERT_EQ(0, YPlatform::OnlyAdministratorAddsNames(base + c.asked, &only));
    EXPECT_EQ(c.only, only);
    struct stat st;
    ASSERT_EQ(0, stat((base + c.folder).c_str(), &st));
    EXPECT_EQ((c.mode & 022) == 0, YPlatform::OnlyOwnerAddsNames(st));
  }
  bool only = true;
  EXPECT_EQ(EINVAL, YPlatform::OnlyAdministratorAddsNames("relative", &only));
  EXPECT_FALSE(only);
}

}  // namespace
