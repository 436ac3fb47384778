#pragma once
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <functional>
#include <string>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "platform/YFileFaults.h"
#include "tests/support/YTestSupport.h"

// An administrator's run on behalf of a person (PKEXEC_UID) makes items below
// the person's home, or an administrator's run makes items below a root
// folder that a group of the person's may write to, while the person, a real
// second user, puts a link in the place of the new item or of its parent at
// the moment of its make (the file layer's test seam): no item of root's
// elsewhere may change its mode or owner, nor get anything made inside.
// Tests that use it link the platform library; they run as root.
namespace ytest {

enum class MadeSwap {
  Item,    // the new item, for a link to root's 0600 file
  Parent,  // its parent, for a link to a folder where root's 0700 folder has the item's name
};

// Where the items are made: a home of the person's, made with the person's
// rights; or root's folder that the person's group may write to without
// the sticky bit, made with root's rights.
enum class MadeIn { PersonsHome, SharedRootFolder };

// The calling thread's file rights the administrator's for the scope's
// time, whatever person it acts as.
class AdministratorsFileRights {
 public:
  AdministratorsFileRights() : gid_(gid_t(setfsgid(0))), uid_(uid_t(setfsuid(0))) {}
  ~AdministratorsFileRights() {
    setfsuid(uid_);
    setfsgid(gid_);
  }

 private:
  gid_t gid_;
  uid_t uid_;
};

// Runs make(home) once for each item it makes below a fresh folder where
// the person may swap names, the person swapping that item (or its parent,
// where the person may swap the parent) as it is made; after each run root's
// file and folder are as they were. Returns how many swaps were made.
inline int ExpectMadeSwapsChangeNothing(const std::string& what, MadeSwap swap, uid_t person,
                                        const std::function<void(const std::string& home)>& make,
                                        MadeIn in = MadeIn::PersonsHome) {
  struct Owned {
    int mode = -1;
    uid_t uid = uid_t(-1);
  };
  const auto of = [](const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? Owned{int(st.st_mode & 07777), st.st_uid} : Owned{};
  };
  // The person's homes lie below the test's folder: they reach them.
  EXPECT_EQ(0, chmod(TempDir().c_str(), 0755));
  const std::string home0 = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
  setenv("PKEXEC_UID", std::to_string(person).c_str(), 1);
  int swaps = 0;
  for (int at = 0;; ++at) {
    const std::string tag = what + "-" + std::to_string(int(swap)) + "-" + std::to_string(int(in)) + "-" +
                            std::to_string(at);
    const std::string home = TempDir() + "/home-" + tag;
    const std::string secret = TempDir() + "/secret-" + tag;
    const std::string outside = TempDir() + "/outside-" + tag;
    if (in == MadeIn::PersonsHome) {
      EXPECT_EQ(0, mkdir(home.c_str(), 0755));
      EXPECT_EQ(0, chown(home.c_str(), person, person));
    } else {
      EXPECT_EQ(0, mkdir(home.c_str(), 0775));
      EXPECT_EQ(0, chown(home.c_str(), 0, person));
      EXPECT_EQ(0, chmod(home.c_str(), 0775));
    }
    WriteFile(secret, "root's");
    EXPECT_EQ(0, chmod(secret.c_str(), 0600));
    EXPECT_EQ(0, mkdir(outside.c_str(), 0755));
    setenv("HOME", home.c_str(), 1);
    int seen = 0;
    std::string swapped, guarded;
    YPlatform::SetMadeHookForTesting([&](const std::string& path) {
      if (path.compare(0, home.size() + 1, home + "/") != 0 || seen++ != at) return;
      // The maker may act as the person at this moment; the test's own
      // steps here are the administrator's.
      const AdministratorsFileRights administrator;
      const size_t slash = path.find_last_of('/');
      const std::string parent = path.substr(0, slash);
      const std::string moved = swap == MadeSwap::Item ? path : parent;
      // Only a name in a folder the person may write to can be swapped by
      // them: any below their home, only the shared folder's own in root's.
      if (in == MadeIn::PersonsHome ? moved == home : moved.substr(0, moved.find_last_of('/')) != home) return;
      std::string target = secret;
      if (swap == MadeSwap::Parent) {
        guarded = outside + path.substr(slash);
        if (mkdir(guarded.c_str(), 0700) != 0) ADD_FAILURE() << guarded;
        target = outside;
      }
      const std::string result = RunAsUser(person, person, [&]() -> std::string {
        if (rename(moved.c_str(), (moved + ".moved").c_str()) != 0) return "rename: " + std::to_string(errno);
        if (symlink(target.c_str(), moved.c_str()) != 0) return "symlink: " + std::to_string(errno);
        return "swapped";
      });
      EXPECT_EQ("swapped", result) << moved;
      swapped = path;
    });
    make(home);
    YPlatform::SetMadeHookForTesting(nullptr);
    if (seen <= at) break;
    if (swapped.empty()) continue;
    ++swaps;
    const Owned file = of(secret), folder = of(guarded);
    EXPECT_EQ(0600, file.mode) << what << ": " << swapped;
    EXPECT_EQ(0u, file.uid) << what << ": " << swapped;
    if (swap == MadeSwap::Parent) {
      EXPECT_EQ(0700, folder.mode) << what << ": " << swapped;
      EXPECT_EQ(0u, folder.uid) << what << ": " << swapped;
      DIR* inside = opendir(guarded.c_str());
      EXPECT_NE(nullptr, inside) << guarded;
      int entries = 0;
      while (inside != nullptr && readdir(inside) != nullptr) ++entries;
      if (inside != nullptr) closedir(inside);
      // "." and ".." alone.
      EXPECT_EQ(2, entries) << what << ": " << swapped;
    }
  }
  unsetenv("PKEXEC_UID");
  setenv("HOME", home0.c_str(), 1);
  return swaps;
}

}  // namespace ytest
