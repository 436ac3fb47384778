#include "platform/YElevation.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/YFileHandle.h"
#include "platform/YFileSystem.h"
#include "platform/YSafeFolder.h"
#include "tests/support/YTestSupport.h"

namespace {

uid_t OwnerOf(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_uid : uid_t(-1);
}

// What an elevated run creates below the invoking user's home becomes that
// user's; everything else, and every other run, keeps the creator's owner.
class YElevationOwnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "changing owners needs root";
    YPlatform::SetRunsAsRootForTesting(1);
  }
  void TearDown() override {
    unsetenv("PKEXEC_UID");
    YPlatform::SetRunsAsRootForTesting(-1);
  }

  // Creates a folder, a file, a file through stdio and a link below base;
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
};

TEST_F(YElevationOwnerTest, TheInvokingUserGetsWhatIsCreatedInTheHomeFolder) {
  setenv("PKEXEC_UID", "4242", 1);
  CreateAll(ytest::HomeDir() + "/Library");
  ExpectOwner(ytest::HomeDir() + "/Library", 4242);
  // The home folder itself and everything outside it stay root's.
  EXPECT_EQ(OwnerOf(ytest::HomeDir()), 0u);
  CreateAll(ytest::RootDir());
  ExpectOwner(ytest::RootDir(), 0);
  // A name that only begins like the home folder is outside it.
  ASSERT_EQ(YPlatform::CreateFolders(ytest::HomeDir() + "x", 0755), 0);
  EXPECT_EQ(OwnerOf(ytest::HomeDir() + "x"), 0u);
}

// The home folder named through a link: what is made below its target,
// under either name, is the user's too.
TEST_F(YElevationOwnerTest, TheHomeFolderThroughALinkCountsAsTheHomeFolder) {
  setenv("PKEXEC_UID", "4242", 1);
  const std::string linked = ytest::TempDir() + "/linked-home";
  ASSERT_EQ(symlink(ytest::HomeDir().c_str(), linked.c_str()), 0);
  const char* const was = getenv("HOME");
  const std::string kept = was != nullptr ? was : "";
  setenv("HOME", linked.c_str(), 1);
  CreateAll(ytest::HomeDir() + "/Real");
  CreateAll(linked + "/Linked");
  if (was != nullptr) setenv("HOME", kept.c_str(), 1);
  ExpectOwner(ytest::HomeDir() + "/Real", 4242);
  ExpectOwner(ytest::HomeDir() + "/Linked", 4242);
  unlink(linked.c_str());
}

TEST_F(YElevationOwnerTest, OtherRunsKeepTheirOwner) {
  struct Case {
    const char* uid;  // null: unset
    int root;
  } cases[] = {{nullptr, 1}, {"", 1}, {"0", 1}, {"12abc", 1}, {"-5", 1}, {"4242", 0}};
  int index = 0;
  for (const Case& c : cases) {
    if (c.uid)
      setenv("PKEXEC_UID", c.uid, 1);
    else
      unsetenv("PKEXEC_UID");
    YPlatform::SetRunsAsRootForTesting(c.root);
    const std::string base = ytest::HomeDir() + "/case" + std::to_string(index++);
    CreateAll(base);
    ExpectOwner(base, 0);
  }
}

}  // namespace
