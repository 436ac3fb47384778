// What an administrator's run makes below a person's home, while the person
// puts a link in the place of the new item or of its parent at the moment
// of the make: no item of root's elsewhere changes its mode or owner.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/YFileFaults.h"
#include "platform/YFileSystem.h"
#include "platform/YSafeFolder.h"
#include "tests/support/YMadeSwap.h"
#include "tests/support/YTestSupport.h"

namespace {

using namespace YPlatform;

constexpr uid_t kPerson = 65534;

struct Owned {
  int mode = -1;
  uid_t uid = uid_t(-1);
};

Owned Of(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return {};
  return {int(st.st_mode & 07777), st.st_uid};
}

class MadeItemSwapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "a second user needs root";
    // The person's homes lie below the test's folder: they reach them.
    ASSERT_EQ(0, chmod(ytest::TempDir().c_str(), 0755));
  }
  void TearDown() override {
    SetMadeHookForTesting(nullptr);
    unsetenv("PKEXEC_UID");
    setenv("HOME", ytest::HomeDir().c_str(), 1);
  }

  // What the file layer and the safe-folder walk make below a home: the
  // first two by name, the rest through descriptors.
  const std::vector<std::pair<std::string, std::function<void(const std::string&)>>> makers_ = {
      {"folders", [](const std::string& home) { CreateFolders(home + "/a/b/c", 0755); }},
      {"link", [](const std::string& home) {
         CreateFolders(home + "/a", 0755);
         CreateSymlink("target", home + "/a/link");
       }},
      {"walk", [](const std::string& home) {
         SafeFolder folder;
         if (folder.Open(home, home + "/s/t/u", true, 0755) == 0) folder.MakeFolder("m", 0755);
       }},
      {"named-walk", [](const std::string& home) {
         SafeFolder folder;
         SafeFolder::Naming naming{".part", nullptr};
         folder.Open(home, home + "/n/o", true, 0755, nullptr, nullptr, nullptr, &naming);
       }},
      {"own-walk", [](const std::string& home) {
         SafeFolder folder;
         SafeFolder::Naming naming{".part", nullptr, [](const std::string&) { return true; }};
         // The home's own folder first, so that the walk below it owns what it makes.
         SafeFolder top;
         if (top.Open(home, home + "/w", true, 0700) == 0)
           folder.OpenFrom(top, home + "/w/x/y", true, 0755, nullptr, nullptr, nullptr, &naming);
       }},
      {"made-link", [](const std::string& home) {
         SafeFolder folder;
         if (folder.Open(home, home + "/l", true, 0755) == 0) folder.MakeLink("target", "link");
       }},
  };
};

TEST_F(MadeItemSwapTest, ALinkInPlaceOfTheNewItemChangesNothingOfRoots) {
  for (const auto& maker : makers_)
    EXPECT_GT(ytest::ExpectMadeSwapsChangeNothing(maker.first, ytest::MadeSwap::Item, kPerson, maker.second), 0);
}

TEST_F(MadeItemSwapTest, ALinkInPlaceOfItsParentChangesNothingOfRoots) {
  for (const auto& maker : makers_)
    EXPECT_GT(ytest::ExpectMadeSwapsChangeNothing(maker.first, ytest::MadeSwap::Parent, kPerson, maker.second), 0);
}

// The same where the make runs with root's rights: in root's folder that
// the person's group may write to. What makes by name there is refused
// before it makes anything; the walks make through descriptors, which the
// swaps must not lead astray.
TEST_F(MadeItemSwapTest, WithRootsRightsASwapChangesNothingOfRoots) {
  constexpr size_t kByName = 2;
  for (const ytest::MadeSwap swap : {ytest::MadeSwap::Item, ytest::MadeSwap::Parent}) {
    for (size_t i = 0; i < makers_.size(); ++i) {
      const int swaps = ytest::ExpectMadeSwapsChangeNothing(makers_[i].first, swap, kPerson, makers_[i].second,
                                                            ytest::MadeIn::SharedRootFolder);
      if (i >= kByName) {
        EXPECT_GT(swaps, 0) << makers_[i].first << " " << int(swap);
      }
    }
  }
}

// Where nobody swaps anything, the made folders have their mode and are the
// person's, as before.
TEST_F(MadeItemSwapTest, UnswappedItemsHaveTheirModeAndThePersonsOwner) {
  const std::string home = ytest::TempDir() + "/home-plain";
  ASSERT_EQ(0, mkdir(home.c_str(), 0755));
  ASSERT_EQ(0, chown(home.c_str(), kPerson, kPerson));
  setenv("HOME", home.c_str(), 1);
  setenv("PKEXEC_UID", std::to_string(kPerson).c_str(), 1);
  const mode_t mask = umask(077);
  for (const auto& maker : makers_) maker.second(home);
  umask(mask);
  for (const char* item : {"/a", "/a/b", "/a/b/c", "/s", "/s/t", "/s/t/u", "/s/t/u/m", "/n", "/n/o", "/w/x", "/w/x/y",
                           "/l"}) {
    const Owned owned = Of(home + item);
    EXPECT_EQ(0755, owned.mode) << item;
    EXPECT_EQ(kPerson, owned.uid) << item;
  }
  EXPECT_EQ(kPerson, Of(home + "/a/link").uid);
  EXPECT_EQ(kPerson, Of(home + "/l/link").uid);
}

// A person whose umask takes even their own reading still gets the mode they
// ask for, in the file layer and in the walk.
TEST_F(MadeItemSwapTest, AUmaskThatTakesTheMakersReadingStillGivesTheMode) {
  const std::string home = ytest::TempDir() + "/home-mask";
  ASSERT_EQ(0, mkdir(home.c_str(), 0755));
  ASSERT_EQ(0, chown(home.c_str(), kPerson, kPerson));
  EXPECT_EQ("0 0", ytest::RunAsUser(kPerson, kPerson, [&]() -> std::string {
    umask(0477);
    SafeFolder folder;
    const std::string result = std::to_string(CreateFolders(home + "/a/b", 0755)) + " " +
                               std::to_string(folder.Open(home, home + "/s/t", true, 0755));
    umask(022);
    return result;
  }));
  for (const char* item : {"/a", "/a/b", "/s", "/s/t"}) EXPECT_EQ(0755, Of(home + item).mode) << item;
}

}  // namespace
