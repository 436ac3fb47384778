#include "setup/engine/YInstallLock.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <vector>
#include <unistd.h>

#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "io/YFileSupport.h"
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

// Why a folder cannot hold a lock.
enum class Unfit { None, Missing, NoFolder, OthersWrite, NoWrite, Owner };

// A folder (never a link) that the process may write into and nobody else
// may: a lock file there cannot be taken over by another person. With own,
// it also belongs to the process's user or the administrator, so that its
// owner cannot make a lock's name first either; with only, it is the
// user's and nobody else may even look into it (a per-user runtime folder).
Unfit Check(const std::string& path, bool own, bool only = false) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return Unfit::Missing;
    if (!S_ISDIR(info.st_mode)) return Unfit::NoFolder;
    if ((info.st_mode & (only ? 0077 : 0022)) != 0) return Unfit::OthersWrite;
    if (faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return Unfit::NoWrite;
    if ((own || only) && info.st_uid != geteuid() && (only || info.st_uid != 0)) return Unfit::Owner;
    return Unfit::None;
}

// A place the lock may lie in, and why the first one looked at did not fit.
struct Place {
    std::string folder;
    std::string first;
    Unfit why = Unfit::None;
    bool admin = false;
    void Tried(const std::string& at, Unfit unfit) {
        if (first.empty()) {
            first = at;
            why = unfit;
        }
    }
};

// The per-user runtime folder, when the environment names an absolute one.
std::string RuntimeFolder() {
    const char* text = getenv("XDG_RUNTIME_DIR");
    if (text == nullptr || text[0] != '/') return "";
    try {
        return Identity(std::string(text));
    } catch (const YException&) {
        return "";
    }
}

// Where the lock of the product whose identity is main lies. Every text
// here is in its one form (links resolved), so that every name of the
// product finds the same file:
// - below the root or home folder: that folder, which no run on the
//   product makes or removes;
// - else, for the administrator, the system's "/run" below the root folder,
//   else the root folder, else the home folder; for a person, the home
//   folder, else the per-user runtime folder when it is the person's alone.
// Empty where none fits: no run may then change the product.
Place LockFolder(const std::string& main) {
    const std::string root = Identity(YPlatform::RootFolder());
    const std::string home = Identity(YPlatform::HomeFolder());
    Place place;
    std::string holder = "/";
    for (const std::string& candidate : {root, home})
        if (candidate.size() > holder.size() && Holds(candidate, main)) holder = candidate;
    if (holder != "/") {
        const Unfit unfit = Check(holder, false);
        if (unfit == Unfit::None) {
            place.folder = holder;
            return place;
        }
        place.Tried(holder, unfit);
    }
    const bool admin = YPlatform::RunsAsRoot();
    place.admin = admin;
    const std::vector<std::string> own =
        admin ? std::vector<std::string>{Identity(YPlatform::ResolveSystemPath(kAdminLocks)), root, home}
              : std::vector<std::string>{home};
    for (const std::string& folder : own) {
        if (folder == "/") continue;
        const Unfit unfit = Check(folder, true);
        if (unfit == Unfit::None) {
            place.folder = folder;
            return place;
        }
        place.Tried(folder, unfit);
    }
    const std::string runtime = admin ? std::string() : RuntimeFolder();
    if (!runtime.empty() && runtime != "/") {
        const Unfit unfit = Check(runtime, true, true);
        if (unfit == Unfit::None) place.folder = runtime;
    }
    return place;
}

[[noreturn]] void FailUnfit(const std::string& main, const Place& place) {
    const char* why = "others may write to it";
    switch (place.why) {
    case Unfit::Missing: why = "it is not there"; break;
    case Unfit::NoFolder: why = "it is no folder"; break;
    case Unfit::NoWrite: why = "this run may not write to it"; break;
    case Unfit::Owner: why = "it belongs to another user"; break;
    default: break;
    }
    const YString folder = YFileSupport::FromSystem(place.first.empty() ? std::string("/") : place.first);
    // A person may name a runtime folder of their own instead.
    const YString instead =
        place.admin ? YString() : YTranslate(" Or set XDG_RUNTIME_DIR to a folder that only you may use.");
    throw YException("",
                     YFormat::Create(YTranslate("No run of the installer can keep a second run off \"{0}\": its lock "
                                                "would lie in \"{1}\", but {2}. Make \"{1}\" a folder that only "
                                                "its owner may write to, then start again."))
                         .Arg(YFileSupport::FromSystem(main))
                         .Arg(folder)
                         .Arg(YTranslate(why))
                         .GetResult() +
                         instead,
                     YException::kGeneral);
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
    const std::string folder = LockFolder(main).folder;
    return folder.empty() ? folder : folder + "/" + kLockName + Digest(main);
}

YInstallLock::YInstallLock(const YString& mainFolder, bool refuse) {
    const std::string main = Identity(mainFolder);
    const Place place = LockFolder(main);
    if (place.folder.empty()) FailUnfit(main, place);
    const std::string& folder = place.folder;
    // Never "/": no place the lock lies in is.
    const std::string name = kLockName + Digest(main);
    const std::string path = folder + "/" + name;
    std::lock_guard<std::mutex> guard(HeldGuard());
    std::unique_ptr<HeldLock>& entry = HeldLocks()[path];
    if (!entry) entry.reset(new HeldLock);
    if (entry->holds == 0) {
        const int error = entry->lock.TryLock(folder, folder, name, kLockText);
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
