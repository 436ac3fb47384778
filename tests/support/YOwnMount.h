#pragma once
#include <string>

// A file system of the test's own (a tmpfs) at a folder below its
// temporary folder: a home whose every open one watch sees whole, wherever
// a process sees it from. It lies in a mount namespace of the calling
// thread's own, so the system's namespace never holds it; the programs the
// thread starts see it as the thread does. At the end the mount goes and
// the thread is back in the namespace it came from.
namespace ytest {

class OwnMount {
 public:
  // Mounts at path (made when missing); Refused() says why not.
  explicit OwnMount(const std::string& path);
  ~OwnMount();
  OwnMount(const OwnMount&) = delete;
  OwnMount& operator=(const OwnMount&) = delete;

  // Empty when mounted, else why not.
  const std::string& Refused() const { return refused_; }

 private:
  std::string path_;
  std::string refused_;
  int formerNamespace_ = -1;
  bool mounted_ = false;
};

}  // namespace ytest
