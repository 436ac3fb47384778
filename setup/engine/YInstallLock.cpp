#include "setup/engine/YInstallLock.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <vector>
#include <unistd.h>

#include "platform/YElevation.h"
#include "platform/YFileLock.h"
#include "platform/YFileSystem.h"
#include "platform/YSystemFolders.h"
#include "setup/engine/YInstallPaths.h"

using namespace YRun;

namespace {

const char kLockName[] = ".ysetup-lock-";
// Where the administrator's locks lie: a folder only the administrator may
// write to (never the folder of lock files open to everybody, where anyone
// could make a lock's name first).
const char kAdminLocks[] = "/run";
// What a lock file holds: a file found holding exactly this is one a lock
// made, to be removed.
const char kLockText[] = "This file keeps a second run of the installer off the product while one works on it.\n";

// FNV-1a: the same digest in every process and version.
std::string Digest(const std::string& text) {
    uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    static const char kHex[] = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4) out[size_t(i)] = kHex[hash & 15];
    return out;
}

// A folder (never a link) that the process may write into and nobody else
// may: a lock file there cannot be taken over by another person. With own,
// it also belongs to the process's user or the administrator, so that its
// owner cannot make a lock's name first either.
bool Fits(const std::string& path, bool own) {
    YPlatform::FileInfo info;
    struct stat owner;
    return YPlatform::GetFileInfo(path, &info, false) == 0 && info.kind == YPlatform::FileKind::Folder &&
           (info.mode & 0022) == 0 && faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) == 0 &&
           (!own || (lstat(path.c_str(), &owner) == 0 && (owner.st_uid == geteuid() || owner.st_uid == 0)));
}

bool Exists(const std::string& path) {
    YPlatform::FileInfo info;
    return YPlatform::GetFileInfo(path, &info, false) == 0;
}

// The highest folder below from on the way to main that fits and belongs to
// the process's user, as long as they exist; empty when none does.
std::string Highest(const std::string& main, const std::string& from) {
    for (size_t end = main.find('/', from.size() == 1 ? 1 : from.size() + 1);; end = main.find('/', end + 1)) {
        const std::string at = main.substr(0, end);
        if (!Exists(at)) return "";
        if (Fits(at, true)) return at;
        if (end == std::string::npos) return "";
    }
}

// Where the lock of the product whose identity is main lies, and the anchor
// to open it from; empty where no run of this process can change the
// product. Every text here is in its one form (links resolved), so that
// every name of the product finds the same file:
// - below the root or home folder: that folder, which no run on the
//   product makes or removes;
// - else, for the administrator, the system's "/run" below the root folder,
//   else the root folder, else the home folder; for a person, the home
//   folder; for a product below the root or home folder, only such a place
//   that lies in either;
// - failing those, the highest folder on the way below the folder that
//   holds the product, or below "/", that fits.
std::string LockFolder(const std::string& main, std::string* anchor) {
    const std::string root = Identity(YPlatform::RootFolder());
    const std::string home = Identity(YPlatform::HomeFolder());
    std::string holder = "/";
    for (const std::string& candidate : {root, home})
        if (candidate.size() > holder.size() && Holds(candidate, main)) holder = candidate;
    if (holder != "/" && Fits(holder, false)) {
        *anchor = holder;
        return holder;
    }
    const std::vector<std::string> own =
        YPlatform::RunsAsRoot()
            ? std::vector<std::string>{Identity(YPlatform::ResolveSystemPath(kAdminLocks)), root, home}
            : std::vector<std::string>{home};
    for (const std::string& folder : own)
        if (folder != "/" && Fits(folder, true) &&
            (holder == "/" || (root != "/" && Holds(root, folder)) || (home != "/" && Holds(home, folder)))) {
            *anchor = folder;
            return folder;
        }
    *anchor = holder;
    return Highest(main, holder);
}

// The locks this process holds, by file, with how many holds each has.
struct HeldLock {
    YPlatform::FileLock lock;
    int holds = 0;
};
std::mutex& HeldGuard() {
    static std::mutex* guard = new std::mutex;
    return *guard;
}
std::map<std::string, std::unique_ptr<HeldLock>>& HeldLocks() {
    static auto* locks = new std::map<std::string, std::unique_ptr<HeldLock>>;
    return *locks;
}

}  // namespace

std::string YInstallLock::PathOf(const YString& mainFolder) {
    const std::string main = Identity(mainFolder);
    std::string anchor;
    const std::string folder = LockFolder(main, &anchor);
    if (folder.empty()) return "";
    return (folder == "/" ? folder : folder + "/") + kLockName + Digest(main);
}

YInstallLock::YInstallLock(const YString& mainFolder, bool refuse) {
    const std::string main = Identity(mainFolder);
    std::string anchor;
    const std::string folder = LockFolder(main, &anchor);
    if (folder.empty()) {
        held_ = true;
        return;
    }
    const std::string name = kLockName + Digest(main);
    const std::string path = (folder == "/" ? folder : folder + "/") + name;
    std::lock_guard<std::mutex> guard(HeldGuard());
    std::unique_ptr<HeldLock>& entry = HeldLocks()[path];
    if (!entry) entry.reset(new HeldLock);
    if (entry->holds == 0) {
        const int error = entry->lock.TryLock(anchor, folder, name, kLockText);
        if (error != 0) {
            HeldLocks().erase(path);
            if (error == EWOULDBLOCK && !refuse) return;
            if (error == EWOULDBLOCK)
                Fail("Another run of the installer is working on \"{0}\" now. Wait until it has ended, then start "
                     "again.",
                     main);
            if (error == ELOOP) FailLink(path);
            Fail("File \"{0}\" could not be created. Make sure there is no write-protected file already existing.",
                 path, YException::kCannotCreate);
        }
    }
    ++entry->holds;
    path_ = path;
    held_ = true;
}

YInstallLock::~YInstallLock() {
    if (path_.empty()) return;
    std::lock_guard<std::mutex> guard(HeldGuard());
    const auto found = HeldLocks().find(path_);
    if (found == HeldLocks().end() || --found->second->holds > 0) return;
    found->second->lock.Release(true);
    HeldLocks().erase(found);
}
