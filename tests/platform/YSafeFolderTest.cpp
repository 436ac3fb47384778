#include "platform/YSafeFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/YFileFaults.h"
#include "tests/support/YTestSupport.h"

namespace {

using namespace YPlatform;

class SafeFolderTest : public ::testing::Test {
 protected:
  void TearDown() override { ClearFileFaults(); }
  std::string P(const std::string& relative) { return ytest::TempDir() + "/" + relative; }
  int Mode(const std::string& relative) {
    struct stat st;
    return lstat(P(relative).c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
  }
};

TEST_F(SafeFolderTest, MakesMissingFoldersWithTheirModeWhateverTheUmask) {
  SafeFolder folder;
  std::vector<std::string> made;
  const mode_t mask = umask(0);
  EXPECT_EQ(0, folder.Open(ytest::TempDir(), P("a/b/c"), true, 0755, &made));
  umask(mask);
  EXPECT_EQ((std::vector<std::string>{P("a"), P("a/b"), P("a/b/c")}), made);
  EXPECT_EQ(0755, Mode("a/b/c"));
  int fd = -1;
  ASSERT_EQ(0, folder.CreateFile("f", 0644, &fd));
  EXPECT_EQ(0, WriteAll(fd, "xy", 2, folder.Join("f")));
  CloseFile(fd);
  EXPECT_EQ(0644, Mode("a/b/c/f"));
  EXPECT_EQ(EEXIST, folder.CreateFile("f", 0644, &fd));  // never over an existing entry
  // A missing anchor: the nearest folder above it stands in.
  EXPECT_EQ(0, folder.Open(P("none/deeper"), P("none/deeper/x"), true, 0755, &made));
  EXPECT_EQ(0755, Mode("none/deeper/x"));
}

// The caller hears of each folder before it is made, while it is not there
// yet; its refusal stops the walk with nothing made there.
TEST_F(SafeFolderTest, EachFolderIsAnnouncedBeforeItIsMade) {
  SafeFolder folder;
  std::vector<std::string> announced;
  std::vector<std::string> made;
  const SafeFolder::BeforeMaking before = [&](const std::string& path) {
    EXPECT_NE(0, access(path.c_str(), F_OK)) << path;
    announced.push_back(path);
    return path == P("a/b/c") ? ENOSPC : 0;
  };
  std::string blocked;
  EXPECT_EQ(ENOSPC, folder.Open(ytest::TempDir(), P("a/b/c/d"), true, 0755, &made, &blocked, &before));
  EXPECT_EQ((std::vector<std::string>{P("a"), P("a/b"), P("a/b/c")}), announced);
  EXPECT_EQ((std::vector<std::string>{P("a"), P("a/b")}), made);
  EXPECT_EQ(P("a/b/c"), blocked);
  EXPECT_EQ(-1, Mode("a/b/c"));
  // Folders already there are not announced.
  announced.clear();
  made.clear();
  SafeFolder above;
  ASSERT_EQ(0, above.Open(ytest::TempDir(), P("a"), false, 0755));
  EXPECT_EQ(0, folder.OpenFrom(above, P("a/b/x"), true, 0755, &made, nullptr, &before));
  EXPECT_EQ((std::vector<std::string>{P("a/b/x")}), announced);
  EXPECT_EQ(announced, made);
}

// With a naming hook, each folder is made under a work name and told with
// its identity before it has its own: a refusal, a failed naming or a name
// taken meanwhile leaves no work folder, and only a folder the walk named
// counts as made.
TEST_F(SafeFolderTest, AFolderIsKnownByItsIdentityBeforeItHasItsName) {
  std::vector<std::pair<std::string, std::string>> known;
  std::string taker;
  int refuse = 0;
  SafeFolder::Naming naming{".work", [&](const std::string& path, const FileIdentity& identity) {
                              struct stat st;
                              EXPECT_NE(0, lstat(path.c_str(), &st)) << path;
                              EXPECT_EQ(0, lstat((path + ".work").c_str(), &st)) << path;
                              EXPECT_EQ(st.st_ino, identity.inode);
                              known.emplace_back(path, std::to_string(identity.inode));
                              if (path == taker) mkdir(path.c_str(), 0700);
                              return path == P("a/b") ? refuse : 0;
                            }};
  SafeFolder folder;
  std::vector<std::string> made;
  std::string blocked;
  refuse = ENOSPC;
  EXPECT_EQ(ENOSPC, folder.Open(ytest::TempDir(), P("a/b/c"), true, 0755, &made, &blocked, nullptr, &naming));
  EXPECT_EQ((std::vector<std::string>{P("a")}), made);
  EXPECT_EQ(P("a/b"), blocked);
  EXPECT_EQ(-1, Mode("a/b"));
  EXPECT_EQ(-1, Mode("a/b.work"));
  refuse = 0;
  FailFileOperation(P("a/b"), EIO, FileOp::Rename);
  EXPECT_EQ(EIO, folder.Open(ytest::TempDir(), P("a/b/c"), true, 0755, &made, &blocked, nullptr, &naming));
  EXPECT_EQ(-1, Mode("a/b.work"));
  // A folder that appears under the name meanwhile is opened, not made.
  taker = P("a/b");
  known.clear();
  made.clear();
  ASSERT_EQ(0, folder.Open(ytest::TempDir(), P("a/b/c"), true, 0755, &made, &blocked, nullptr, &naming));
  EXPECT_EQ((std::vector<std::string>{P("a/b/c")}), made);
  EXPECT_EQ(0700, Mode("a/b"));
  EXPECT_EQ(0755, Mode("a/b/c"));
  EXPECT_EQ(-1, Mode("a/b.work"));
  ASSERT_EQ(2u, known.size());
  struct stat st;
  ASSERT_EQ(0, lstat(P("a/b/c").c_str(), &st));
  EXPECT_EQ(std::to_string(st.st_ino), known[1].second);
}

// Whatever already has a folder's work name (someone's empty folder or
// file, or the first free name's too) stays as it was: the folder is made
// under the next free work name, told with that folder's identity, and
// named.
TEST_F(SafeFolderTest, WhatHasTheWorkNameStaysAndTheNextFreeOneServes) {
  const struct {
    const char* name;
    std::vector<std::string> taken;  // below "x", each an empty folder or a file
    bool folders;
    const char* work;
  } cases[] = {
      {"an empty folder", {".work"}, true, ".work-2"},
      {"a file", {".work"}, false, ".work-2"},
      {"two names", {".work", ".work-2"}, true, ".work-3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string base = std::string("case-") + c.work + (c.folders ? "-d" : "-f");
    ASSERT_EQ(0, mkdir(P(base).c_str(), 0755));
    for (const std::string& taken : c.taken) {
      if (c.folders) ASSERT_EQ(0, mkdir(P(base + "/x" + taken).c_str(), 0755));
      else ytest::WriteFile(P(base + "/x" + taken), "mine");
    }
    std::vector<std::string> told;
    SafeFolder::Naming naming{".work", [&](const std::string& path, const FileIdentity& identity) {
                                struct stat st;
                                EXPECT_EQ(0, lstat((path + c.work).c_str(), &st)) << path;
                                EXPECT_EQ(st.st_ino, identity.inode);
                                told.push_back(path);
                                return 0;
                              }};
    SafeFolder folder;
    std::vector<std::string> made;
    ASSERT_EQ(0, folder.Open(ytest::TempDir(), P(base + "/x"), true, 0755, &made, nullptr, nullptr, &naming));
    EXPECT_EQ((std::vector<std::string>{P(base + "/x")}), made);
    EXPECT_EQ(made, told);
    EXPECT_EQ(0755, Mode(base + "/x"));
    EXPECT_EQ(-1, Mode(base + "/x" + c.work));
    for (const std::string& taken : c.taken) {
      if (c.folders) EXPECT_EQ(0755, Mode(base + "/x" + taken)) << taken;
      else EXPECT_EQ("mine", ytest::ReadFile(P(base + "/x" + taken))) << taken;
    }
  }
}

// In a folder the caller says it made, and that only its owner may write
// to, a folder is made under its own name and told after, and so is every
// folder below it in the walk; elsewhere under a work name. A fault between
// making and telling leaves no folder; a name taken meanwhile is opened,
// not made.
TEST_F(SafeFolderTest, AFolderInTheCallersOwnIsMadeUnderItsNameAndToldAfter) {
  std::vector<std::string> direct, work;
  std::string taker;
  SafeFolder::Naming naming{".work",
                            [&](const std::string& path, const FileIdentity& identity) {
                              struct stat st;
                              const bool named = lstat(path.c_str(), &st) == 0;
                              EXPECT_NE(named, lstat((path + ".work").c_str(), &st) == 0) << path;
                              EXPECT_EQ(st.st_ino, identity.inode);
                              (named ? direct : work).push_back(path);
                              return 0;
                            },
                            [&](const std::string& folder) { return folder == P("own"); }};
  const SafeFolder::BeforeMaking take = [&](const std::string& path) {
    if (path == taker) mkdir(path.c_str(), 0700);
    return 0;
  };
  ASSERT_EQ(0, mkdir(P("own").c_str(), 0755));
  ASSERT_EQ(0, mkdir(P("other").c_str(), 0755));
  SafeFolder folder;
  std::vector<std::string> made;
  ASSERT_EQ(0, folder.Open(ytest::TempDir(), P("own/a/b"), true, 0755, &made, nullptr, nullptr, &naming));
  ASSERT_EQ(0, folder.Open(ytest::TempDir(), P("other/a/b"), true, 0755, &made, nullptr, nullptr, &naming));
  EXPECT_EQ((std::vector<std::string>{P("own/a"), P("own/a/b"), P("other/a/b")}), direct);
  EXPECT_EQ((std::vector<std::string>{P("other/a")}), work);
  EXPECT_EQ(0755, Mode("own/a/b"));
  // Others may write to it: a work name.
  ASSERT_EQ(0, chmod(P("own").c_str(), 0775));
  direct.clear();
  work.clear();
  ASSERT_EQ(0, folder.Open(ytest::TempDir(), P("own/c"), true, 0755, &made, nullptr, nullptr, &naming));
  EXPECT_EQ((std::vector<std::string>{P("own/c")}), work);
  EXPECT_TRUE(direct.empty());
  ASSERT_EQ(0, chmod(P("own").c_str(), 0755));
  // Killed or failed between making and telling.
  direct.clear();
  FailFileOperation(P("own/d"), EIO, FileOp::SetMode);
  made.clear();
  EXPECT_EQ(EIO, folder.Open(ytest::TempDir(), P("own/d/e"), true, 0755, &made, nullptr, nullptr, &naming));
  EXPECT_EQ(-1, Mode("own/d"));
  EXPECT_TRUE(direct.empty());
  EXPECT_TRUE(made.empty());
  ClearFileFaults();
  // Taken between the caller's note and the making.
  taker = P("own/f");
  ASSERT_EQ(0, folder.Open(ytest::TempDir(), P("own/f/g"), true, 0755, &made, nullptr, &take, &naming));
  EXPECT_EQ((std::vector<std::string>{P("own/f/g")}), made);
  EXPECT_EQ(0700, Mode("own/f"));
}

// A caller that passes the umask it knows gets the same mode, whether the
// umask takes bits from it or not.
TEST_F(SafeFolderTest, ANewFileGetsItsModeWithTheUmaskGivenOrNot) {
  SafeFolder folder;
  ASSERT_EQ(0, folder.Open(ytest::TempDir(), ytest::TempDir(), false, 0755));
  struct Case {
    mode_t umask;
    bool given;
    uint16_t mode;
  } cases[] = {{022, true, 0644}, {022, true, 0755}, {077, true, 0644}, {077, false, 0755},
               {0, true, 0600},   {027, true, 02755}, {022, false, 0644}};
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "m" + std::to_string(n++);
    SCOPED_TRACE(name);
    const mode_t saved = umask(c.umask);
    int fd = -1;
    const int error = c.given ? folder.CreateFile(name, c.mode, &fd, uint16_t(c.umask)) : folder.CreateFile(name, c.mode, &fd);
    umask(saved);
    ASSERT_EQ(0, error);
    CloseFile(fd);
    EXPECT_EQ(int(c.mode), Mode(name));
  }
}

TEST_F(SafeFolderTest, ALinkBelowTheAnchorIsNeverFollowed) {
  ASSERT_EQ(0, mkdir(P("target").c_str(), 0755));
  ASSERT_EQ(0, mkdir(P("base").c_str(), 0755));
  ASSERT_EQ(0, symlink(P("target").c_str(), P("base/link").c_str()));
  SafeFolder folder;
  std::string blocked;
  EXPECT_EQ(ELOOP, folder.Open(P("base"), P("base/link/inner"), true, 0755, nullptr, &blocked));
  EXPECT_EQ(P("base/link"), blocked);
  EXPECT_EQ(-1, Mode("target/inner"));
  // The anchor itself may be reached through a link: the caller trusts it.
  EXPECT_EQ(0, folder.Open(P("base/link"), P("base/link"), false, 0755));
  // Entries: a link is described, opened for reading never.
  ASSERT_EQ(0, folder.Open(P("base"), P("base"), false, 0755));
  FileInfo info;
  ASSERT_EQ(0, folder.Info("link", &info));
  EXPECT_EQ(FileKind::Link, info.kind);
  int fd = -1;
  EXPECT_NE(0, folder.OpenFile("link", &fd));
  std::string text;
  EXPECT_EQ(0, folder.ReadLink("link", &text));
  EXPECT_EQ(P("target"), text);
  // Names are single components.
  for (const char* name : {"", ".", "..", "a/b"}) EXPECT_EQ(EINVAL, folder.Info(name, &info)) << name;
  // An anchor that is not above the path is refused.
  EXPECT_EQ(EINVAL, folder.Open(P("target"), P("base"), false, 0755));
}

TEST_F(SafeFolderTest, RenamesReplaceOnlyWhenAskedAndConsultTheFailureHook) {
  ASSERT_EQ(0, mkdir(P("d").c_str(), 0755));
  ytest::WriteFile(P("d/a"), "a");
  ytest::WriteFile(P("d/b"), "b");
  SafeFolder folder;
  ASSERT_EQ(0, folder.Open(ytest::TempDir(), P("d"), false, 0755));
  EXPECT_EQ(EEXIST, folder.Rename("a", "b", false));
  FailFileOperation(P("d/b"), EIO, FileOp::Rename);
  EXPECT_EQ(EIO, folder.Rename("a", "b", true));
  EXPECT_EQ(0, folder.Rename("a", "b", true));
  EXPECT_EQ("a", ytest::ReadFile(P("d/b")));
  std::vector<std::string> names;
  EXPECT_EQ(0, folder.List(&names));
  EXPECT_EQ(std::vector<std::string>{"b"}, names);
  FailFileOperation(P("d/b"), ENOSPC, FileOp::Write);
  int fd = -1;
  ASSERT_EQ(0, folder.CreateFile("c", 0644, &fd));
  EXPECT_EQ(ENOSPC, WriteAll(fd, "x", 1, P("d/b")));
  CloseFile(fd);
  int64_t free = 0;
  EXPECT_EQ(0, folder.FreeSpace(&free));
  EXPECT_LT(0, free);
}

// A file made without a name is named by its descriptor, else through the
// process's own descriptors; with neither way open, nothing is named and
// the caller hears that it cannot be done here. A name taken stays.
TEST_F(SafeFolderTest, AnUnnamedFileIsNamedByItsDescriptorOrThroughTheProcessOrNotAtAll) {
  SafeFolder folder;
  ASSERT_EQ(0, folder.Open(ytest::TempDir(), ytest::TempDir(), false, 0755));
  const struct {
    const char* name;
    bool byDescriptor;
    bool byProcess;
    int result;
  } cases[] = {{"both", true, true, 0},
               {"process", false, true, 0},
               {"descriptor", true, false, 0},
               {"neither", false, false, EOPNOTSUPP}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int fd = -1;
    ASSERT_EQ(0, folder.CreateUnnamed(c.name, 0644, &fd));
    ASSERT_EQ(0, WriteAll(fd, "data", 4, P(c.name)));
    if (!c.byDescriptor) FailFileOperation(P(c.name), ENOENT, FileOp::Link);
    if (!c.byProcess) FailFileOperation(SafeFolder::kOwnDescriptors, ENOENT, FileOp::Open);
    EXPECT_EQ(c.result, folder.Name(fd, c.name));
    CloseFile(fd);
    EXPECT_EQ(c.result == 0 ? 0644 : -1, Mode(c.name));
    if (c.result == 0) {
      EXPECT_EQ("data", ytest::ReadFile(P(c.name)));
    }
    // The descriptor is tried first: the other way only when it is refused.
    EXPECT_EQ(c.byDescriptor && !c.byProcess, AnyFileFaults());
    ClearFileFaults();
  }
  ytest::WriteFile(P("taken"), "theirs");
  int fd = -1;
  ASSERT_EQ(0, folder.CreateUnnamed("taken", 0644, &fd));
  EXPECT_EQ(EEXIST, folder.Name(fd, "taken"));
  FailFileOperation(P("taken"), ENOENT, FileOp::Link);
  EXPECT_EQ(EEXIST, folder.Name(fd, "taken"));
  CloseFile(fd);
  EXPECT_EQ("theirs", ytest::ReadFile(P("taken")));
}

}  // namespace
