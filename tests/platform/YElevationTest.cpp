#include "platform/YElevation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/YFileHandle.h"
#include "platform/YFileSystem.h"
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

  // Creates a folder, a file, a file through stdio and a link below base.
  void CreateAll(const std::string& base) {
    ASSERT_EQ(YPlatform::CreateFolders(base + "/a/b", 0755), 0);
    YPlatform::FileHandle file;
    ASSERT_EQ(file.Open(base + "/a/b/file", YPlatform::FileHandle::kWrite | YPlatform::FileHandle::kCreate), 0);
    file.Close();
    FILE* stdio = nullptr;
    ASSERT_EQ(YPlatform::OpenStdioFile(base + "/a/stdio", "w", &stdio), 0);
    fclose(stdio);
    ASSERT_EQ(YPlatform::CreateSymlink("b/file", base + "/a/link"), 0);
  }
  void ExpectOwner(const std::string& base, uid_t owner) {
    for (const char* item : {"/a", "/a/b", "/a/b/file", "/a/stdio", "/a/link"})
      EXPECT_EQ(OwnerOf(base + item), owner) << base << item;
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
