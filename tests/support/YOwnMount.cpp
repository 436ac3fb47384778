#include "tests/support/YOwnMount.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace ytest {

OwnMount::OwnMount(const std::string& path) : path_(path) {
  std::error_code made;
  std::filesystem::create_directories(path, made);
  formerNamespace_ = open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
  if (made) {
    refused_ = path + ": " + made.message();
  } else if (formerNamespace_ < 0) {
    refused_ = std::string("the thread's mount namespace: ") + std::strerror(errno);
  } else if (unshare(CLONE_NEWNS) != 0) {
    refused_ = std::string("a private mount namespace is refused here: ") + std::strerror(errno);
  } else if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    // Private first: nothing mounted below may reach the system's namespace.
    refused_ = std::string("cannot make the namespace private: ") + std::strerror(errno);
  } else if (mount("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755") != 0) {
    refused_ = "cannot mount a tmpfs at " + path + ": " + std::strerror(errno);
  } else {
    mounted_ = true;
  }
}

OwnMount::~OwnMount() {
  if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  // Back where the thread came from; left, the namespace goes with the
  // last process that holds it.
  if (formerNamespace_ >= 0) {
    setns(formerNamespace_, CLONE_NEWNS);
    close(formerNamespace_);
  }
}

}  // namespace ytest
