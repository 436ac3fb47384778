#include "tests/support/YOwnMachine.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "tests/support/YTestSupport.h"

namespace ytest {

namespace {

// What a run makes or takes below its root folder: the test's own there.
const std::set<std::string>& OwnNames() {
    static const std::set<std::string> names = {"run", "Library", "Applications", "Users", "System", "Volumes"};
    return names;
}

void Require(bool done, const std::string& what) {
    if (!done) throw std::runtime_error("the machine's folder of the test: cannot " + what + ": " + std::strerror(errno));
}

}  // namespace

OwnMachine::OwnMachine(const std::string& folder) : folder_(folder), own_(TempDir()) {
    namespace fs = std::filesystem;
    fs::create_directories(folder_);
    Require(chmod(folder_.c_str(), 0755) == 0, "make " + folder_ + " 0755");
    for (const fs::directory_entry& entry : fs::directory_iterator("/")) {
        const std::string name = entry.path().filename().string();
        if (OwnNames().count(name) != 0) continue;
        const std::string source = "/" + name, target = folder_ + "/" + name;
        struct stat info;
        if (lstat(source.c_str(), &info) != 0) continue;
        if (S_ISLNK(info.st_mode)) {
            // The same text: a relative link leads where it leads on the machine.
            const std::string to = fs::read_symlink(source).string();
            Require(symlink(to.c_str(), target.c_str()) == 0, "link " + target);
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            Require(mkdir(target.c_str(), 0755) == 0, "make " + target);
        } else if (S_ISREG(info.st_mode)) {
            const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            Require(fd >= 0, "make " + target);
            close(fd);
        } else {
            continue;
        }
        sources_.push_back(source);
        targets_.push_back(target);
    }
    const std::string run = folder_ + "/run";
    Require(mkdir(run.c_str(), 0755) == 0 && chmod(run.c_str(), 0755) == 0, "make " + run);
}

int OwnMachine::Enter() const {
    if (unshare(CLONE_NEWNS) != 0) return errno;
    // Private first: no mount below may reach the system's namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return errno;
    mount_attr readOnly{};
    readOnly.attr_set = MOUNT_ATTR_RDONLY;
    for (size_t i = 0; i < sources_.size(); ++i)
        if (mount(sources_[i].c_str(), targets_[i].c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0 ||
            mount_setattr(AT_FDCWD, targets_[i].c_str(), AT_RECURSIVE, &readOnly, sizeof readOnly) != 0)
            return errno;
    // The test's folder over the read-only one, as it is outside: its own
    // mounts (a home of its own) as they are, the binds into the folder
    // read-only as just made.
    if (!own_.empty() && own_.rfind("/", 0) == 0) {
        const std::string inside = folder_ + own_;
        struct stat st;
        if (lstat(inside.c_str(), &st) == 0 &&
            mount(own_.c_str(), inside.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
            return errno;
    }
    if (chroot(folder_.c_str()) != 0 || chdir("/") != 0) return errno;
    return 0;
}

}  // namespace ytest
