#include "platform/YFileRights.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/YFileFaults.h"
#include "platform/YFileHandle.h"
#include "platform/YFileSystem.h"
#include "platform/YSafeFolder.h"
#include "tests/support/YTestSupport.h"

namespace {

using namespace YPlatform;

// A real second user and a group they are in.
constexpr uid_t kPerson = 65534;
constexpr gid_t kPersonsGroup = 65534;

struct Operation {
  const char* name;
  // Works on the path below the way the person may change.
  std::function<int(const std::string& below)> run;
};

// What root's run does by name: each through the way, with root's rights.
const std::vector<Operation>& Operations() {
  static const std::vector<Operation> operations = {
      {"set mode", [](const std::string& below) { return SetFileMode(below + "/file", 0755); }},
      {"set size", [](const std::string& below) { return SetFileSize(below + "/file", 0); }},
      {"remove", [](const std::string& below) { return Remove(below + "/file"); }},
      {"make folder", [](const std::string& below) { return CreateFolder(below + "/made", 0755); }},
      {"stdio", [](const std::string& below) {
         FILE* file = nullptr;
         const int error = OpenStdioFile(below + "/made", "w", &file);
         if (file != nullptr) fclose(file);
         return error;
       }},
      {"create", [](const std::string& below) {
         FileHandle file;
         return file.Open(below + "/made", FileHandle::kWrite | FileHandle::kCreate);
       }},
      {"read", [](const std::string& below) {
         FileHandle file;
         return file.Open(below + "/file", FileHandle::kRead);
       }},
  };
  return operations;
}

// Root's folder that a group the person is in may write to, without the
// sticky bit (as a shared folder of a team may be), and root's own folder
// and file elsewhere, which nothing of the person's may reach.
class YFileRightsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "a second user needs root";
    ASSERT_EQ(chmod(ytest::TempDir().c_str(), 0755), 0);
    shared_ = ytest::TempDir() + "/shared";
    ASSERT_EQ(mkdir(shared_.c_str(), 0775), 0);
    ASSERT_EQ(chown(shared_.c_str(), 0, kPersonsGroup), 0);
    ASSERT_EQ(chmod(shared_.c_str(), 0775), 0);
    secret_ = ytest::TempDir() + "/secret";
    ASSERT_EQ(mkdir(secret_.c_str(), 0700), 0);
    ytest::WriteFile(secret_ + "/file", "root's");
    ASSERT_EQ(chmod((secret_ + "/file").c_str(), 0600), 0);
  }
  void TearDown() override { SetRuledHookForTesting(nullptr); }

  // The person's own doing, as the person.
  void AsPerson(const std::function<std::string()>& body) {
    EXPECT_EQ("done", ytest::RunAsUser(kPerson, kPersonsGroup, body));
  }
  void ExpectRootsUnchanged(const std::string& what) {
    EXPECT_EQ("0600 0", ytest::ModeAndOwner(secret_ + "/file")) << what;
    EXPECT_EQ("root's", ytest::ReadFile(secret_ + "/file")) << what;
    EXPECT_EQ("none", ytest::ModeAndOwner(secret_ + "/made")) << what;
    EXPECT_EQ("0700 0", ytest::ModeAndOwner(secret_)) << what;
  }

  std::string shared_;
  std::string secret_;
};

// The person's link in the shared folder, at the last name or on the way,
// leads root's run nowhere.
TEST_F(YFileRightsTest, APersonsLinkInASharedRootFolderReachesNothingOfRoots) {
  AsPerson([&]() -> std::string {
    if (symlink(secret_.c_str(), (shared_ + "/way").c_str()) != 0) return "way";
    if (symlink((secret_ + "/file").c_str(), (shared_ + "/file").c_str()) != 0) return "file";
    if (symlink((secret_ + "/made").c_str(), (shared_ + "/made").c_str()) != 0) return "made";
    return "done";
  });
  for (const Operation& operation : Operations()) {
    for (const std::string& below : {shared_, shared_ + "/way"}) {
      const std::string what = std::string(operation.name) + " in " + below;
      EXPECT_NE(0, operation.run(below)) << what;
      ExpectRootsUnchanged(what);
    }
  }
}

// A root folder of the shared one, swapped by the person for their link at
// the moment between the rule's look and the operation, leads root's run
// nowhere either: the shared folder's names are not root's to follow, and
// the operation is refused as one below a shared folder.
TEST_F(YFileRightsTest, AFolderSwappedAtTheOperationReachesNothingOfRoots) {
  int at = 0;
  for (const Operation& operation : Operations()) {
    const std::string folder = shared_ + "/folder" + std::to_string(at);
    const std::string planted = shared_ + "/planted" + std::to_string(at++);
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ytest::WriteFile(folder + "/file", "the run's");
    AsPerson([&]() -> std::string { return symlink(secret_.c_str(), planted.c_str()) == 0 ? "done" : "symlink"; });
    bool swapped = false;
    SetRuledHookForTesting([&](const std::string& path) {
      if (swapped || path.compare(0, folder.size() + 1, folder + "/") != 0) return;
      swapped = true;
      AsPerson([&]() -> std::string {
        return renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, planted.c_str(), RENAME_EXCHANGE) == 0 ? "done"
                                                                                                    : "exchange";
      });
    });
    const int result = operation.run(folder);
    SetRuledHookForTesting(nullptr);
    EXPECT_TRUE(swapped) << operation.name;
    EXPECT_EQ(EACCES, result) << operation.name;
    ExpectRootsUnchanged(operation.name);
  }
}

// Root's own folder below the shared one is reached by name by no
// operation with root's rights (its name could be swapped), and through
// descriptors the run works there as before.
TEST_F(YFileRightsTest, BelowASharedRootFolderOnlyDescriptorsServeRoot) {
  const std::string product = shared_ + "/product";
  ASSERT_EQ(mkdir(product.c_str(), 0755), 0);
  ytest::WriteFile(product + "/file", "the run's");
  for (const Operation& operation : Operations())
    EXPECT_EQ(EACCES, operation.run(product)) << operation.name;
  EXPECT_EQ("0644 0", ytest::ModeAndOwner(product + "/file"));
  EXPECT_EQ("none", ytest::ModeAndOwner(product + "/made"));
  SafeFolder folder;
  ASSERT_EQ(0, folder.Open(shared_, product + "/sub", true, 0755));
  ASSERT_EQ(0, folder.MakeFolder("made", 0755));
  EXPECT_EQ("0755 0", ytest::ModeAndOwner(product + "/sub/made"));
  // The shared folder itself lies in a folder of root's alone.
  EXPECT_EQ(0, SetFileMode(shared_, 0775));
  // A sticky folder that others may write to is not shared that way: no
  // one but its owner may move an entry of root's in it.
  ASSERT_EQ(chmod(shared_.c_str(), 01775), 0);
  EXPECT_EQ(0, SetFileMode(product + "/file", 0600));
  EXPECT_EQ("0600 0", ytest::ModeAndOwner(product + "/file"));
}

// Root's looks below the shared folder, which it reaches by no name, tell
// what is there: through descriptors, never following a link, so a link of
// root's there that a look would follow stays refused.
TEST_F(YFileRightsTest, BelowASharedRootFolderLooksTellWhatIsThere) {
  const std::string product = shared_ + "/product";
  ASSERT_EQ(mkdir(product.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((product + "/sub").c_str(), 0755), 0);
  ytest::WriteFile(product + "/file", "the run's");
  ASSERT_EQ(symlink(secret_.c_str(), (shared_ + "/link").c_str()), 0);
  FileInfo info;
  ASSERT_EQ(0, GetFileInfo(product, &info));
  EXPECT_TRUE(info.IsFolder());
  ASSERT_EQ(0, GetFileInfo(product + "/file", &info));
  EXPECT_EQ(FileKind::File, info.kind);
  EXPECT_EQ(9, info.size);
  EXPECT_EQ(ENOENT, GetFileInfo(product + "/none", &info));
  EXPECT_EQ(ENOENT, GetFileInfo(product + "/none/deeper", &info));
  EXPECT_EQ(ENOTDIR, GetFileInfo(product + "/file/deeper", &info));
  std::vector<DirEntry> entries;
  ASSERT_EQ(0, ListFolder(product, &entries));
  ASSERT_EQ(2u, entries.size());
  EXPECT_EQ("file", entries[0].name);
  EXPECT_EQ("sub", entries[1].name);
  EXPECT_TRUE(entries[1].info.IsFolder());
  // The link itself may be looked at; what it leads to is not root's to
  // follow there, on the way or at the end.
  ASSERT_EQ(0, GetFileInfo(shared_ + "/link", &info, false));
  EXPECT_EQ(FileKind::Link, info.kind);
  EXPECT_EQ(EACCES, GetFileInfo(shared_ + "/link", &info));
  EXPECT_EQ(EACCES, GetFileInfo(shared_ + "/link/file", &info));
  EXPECT_EQ(EACCES, ListFolder(shared_ + "/link", &entries));
  EXPECT_EQ(shared_, LookRefusedBy(shared_ + "/link"));
  EXPECT_EQ("", LookRefusedBy(secret_ + "/file"));
}

// What the rule found root's alone is looked at again once the run itself
// lets others write on the way: later operations by name are refused.
TEST_F(YFileRightsTest, AWayTheRunOpensToOthersIsRefusedFromThen) {
  const std::string top = ytest::TempDir() + "/top";
  ASSERT_EQ(0, CreateFolders(top + "/a/b", 0755));
  ASSERT_EQ(0, CreateFolder(top + "/a/b/before", 0755));
  ASSERT_EQ(0, SetFileMode(top + "/a", 0775));
  EXPECT_EQ(EACCES, CreateFolder(top + "/a/b/after", 0755));
  ASSERT_EQ(0, SetFileMode(top + "/a", 0755));
  EXPECT_EQ(0, CreateFolder(top + "/a/b/after", 0755));
  // A folder renamed into the way's place.
  ASSERT_EQ(0, CreateFolder(top + "/open", 0775));
  // Nothing is made below it by name.
  ASSERT_EQ(EACCES, CreateFolder(top + "/open/b", 0755));
  ASSERT_EQ(0, mkdir((top + "/open/b").c_str(), 0755));
  ASSERT_EQ(0, Rename(top + "/a", top + "/gone"));
  ASSERT_EQ(0, Rename(top + "/open", top + "/a"));
  EXPECT_EQ(EACCES, CreateFolder(top + "/a/b/later", 0755));
  EXPECT_EQ("none", ytest::ModeAndOwner(top + "/a/b/later"));
}

}  // namespace
