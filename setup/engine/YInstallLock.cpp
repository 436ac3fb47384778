#include "setup/engine/YInstallLock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <vector>
#include <unistd.h>

#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "io/YFileSupport.h"
#include "platform/YActingUser.h"
#include "platform/YElevation.h"
#include "platform/YFileLock.h"
#include "platform/YFileSystem.h"
#include "platform/YRootRights.h"
#include "platform/YSystemFolders.h"
#include "platform/YUserAccounts.h"
#include "setup/engine/YPathTexts.h"

using namespace YRun;

namespace {

const char kLockName[] = ".ysetup-lock-";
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
enum class Unfit { None, Missing, NoFolder, OthersWrite, OthersEnter, NoWrite, Owner };

}  // namespace

// Where the lock may lie (main is the product's identity when decided), and
// the folders looked at before that did not fit.
struct YInstallLock::Place {
    std::string main;
    std::string folder;
    std::vector<std::pair<std::string, Unfit>> tried;
    Unfit Tried(const std::string& at, Unfit unfit) {
        if (unfit != Unfit::None) tried.emplace_back(at, unfit);
        return unfit;
    }
};

namespace {

using Place = YInstallLock::Place;

// In a process with administrator rights, the lock's operations in a
// folder only the administrator may write to use the administrator's
// rights, whomever the calling thread acts as; elsewhere (a person's
// folder) nothing changes. Null where nothing changes.
std::unique_ptr<YPlatform::ActingUser> LockRights(const std::string& folder) {
    if (!YPlatform::ActsForSomeone()) return nullptr;
    struct stat info;
    if (lstat(folder.c_str(), &info) != 0 || info.st_uid != 0) return nullptr;
    return std::unique_ptr<YPlatform::ActingUser>(new YPlatform::ActingUser(0, getegid(), {getegid()}));
}

// What lies under the lock's name where no lock file may be taken.
const char* FoundText(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return nullptr;
    if (S_ISLNK(info.st_mode)) return "a symbolic link";
    if (S_ISDIR(info.st_mode)) return "a folder";
    if (S_ISFIFO(info.st_mode)) return "a FIFO";
    if (S_ISSOCK(info.st_mode)) return "a socket";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "a device";
    if (!S_ISREG(info.st_mode)) return "something other than a file";
    if ((info.st_mode & 0022) != 0) return "a file others may write to";
    if (info.st_uid != 0 && info.st_uid != geteuid()) {
        struct stat folder;
        const std::string above = path.substr(0, path.find_last_of('/'));
        if (lstat(above.c_str(), &folder) != 0 || folder.st_uid != info.st_uid) return "another user's file";
    }
    if ((info.st_mode & 0044) != 0) return "a file others may read";
    return nullptr;
}

const char* WhyText(Unfit unfit) {
    switch (unfit) {
    case Unfit::Missing: return "it is not there";
    case Unfit::NoFolder: return "it is no folder";
    case Unfit::NoWrite: return "this run may not write to it";
    case Unfit::Owner: return "it belongs to another user";
    case Unfit::OthersEnter: return "others may look into it";
    default: return "others may write to it";
    }
}

// A folder (never a link) that nobody may write to but its owner, who is
// owner when given (>= 0); with only, nobody else may even look into it.
Unfit Check(const std::string& path, int64_t owner = -1, bool only = false) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return Unfit::Missing;
    if (!S_ISDIR(info.st_mode)) return Unfit::NoFolder;
    if (owner >= 0 && int64_t(info.st_uid) != owner) return Unfit::Owner;
    if ((info.st_mode & 0022) != 0) return Unfit::OthersWrite;
    if (only && (info.st_mode & 0077) != 0) return Unfit::OthersEnter;
    return Unfit::None;
}

// The system's "/run" below the root folder (in its one form).
std::string SystemRun(const std::string& root) { return root == "/" ? "/run" : root + "/run"; }

// The system's runtime folder of user: the system's "/run" below the root
// folder for the administrator, "/run/user/<uid>" for a person, made by
// the system for them alone (0700) below folders only the administrator
// may write to. Empty with why set where it does not fit.
std::string RuntimeFolder(const std::string& root, uid_t user, Place& place) {
    const std::string run = SystemRun(root);
    if (user == 0) return place.Tried(run, Check(run, 0)) == Unfit::None ? run : std::string();
    const std::string users = run + "/user";
    const std::string own = users + "/" + std::to_string(user);
    for (const std::string& above : {run, users}) {
        const Unfit unfit = Check(above, 0);
        // Missing above it: the runtime folder itself is missing.
        if (unfit != Unfit::None) {
            place.Tried(unfit == Unfit::Missing ? own : above, unfit);
            return std::string();
        }
    }
    return place.Tried(own, Check(own, user, true)) == Unfit::None ? own : std::string();
}

// The home that holds main: the longest home, owned by its account, that
// holds it, as the user database names them, whoever runs; the run's own home only
// where the database names none (a sandbox). Empty where neither holds it.
std::string HomeHolding(const std::string& main) {
    YPlatform::UserAccount account;
    if (YPlatform::AccountHolding(main, &account)) return Identity(account.home);
    const std::string home = Identity(YPlatform::HomeFolder());
    return YPlatform::Holds(home, main) ? home : std::string();
}

// Where the lock of the product whose identity is main lies: a function of
// main, the user database and the system's own folders alone, so that
// every run on the product (the administrator's and a person's, under any
// environment) finds the same file. Every text here is in its one form
// (links resolved):
// - below the root or home folder: that folder while nobody but its owner
//   may write to it (no run on the product makes or removes it);
// - else the system's runtime folder of that folder's owner, which only the
//   owner and the administrator may write to;
// - outside both (or below one that is not there yet): the system's
//   "/run" while only the administrator may write to it. Never a folder
//   that depends on who runs: two runs would take two locks.
// Empty where none fits: no run may then change the product.
Place LockFolder(const std::string& main) {
    const std::string root = Identity(YPlatform::RootFolder());
    Place place;
    place.main = main;
    std::string holder = "/";
    for (const std::string& candidate : {root, HomeHolding(main)})
        if (candidate.size() > holder.size() && YPlatform::Holds(candidate, main)) holder = candidate;
    // A holder that is not there yet (a run makes it) has no owner: the
    // lock lies where it would for a product outside both.
    if (holder != "/" && place.Tried(holder, Check(holder)) != Unfit::Missing) {
        if (place.tried.empty()) {
            place.folder = holder;
        } else {
            struct stat info;
            if (lstat(holder.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
                place.folder = RuntimeFolder(root, info.st_uid, place);
        }
        return place;
    }
    // The system's administrator owns its root folder ("/"); a sandbox's
    // root folder (YLIB_ROOT) is its owner's system.
    struct stat rootInfo;
    const int64_t administrator = lstat(root.c_str(), &rootInfo) == 0 ? int64_t(rootInfo.st_uid) : 0;
    const std::string run = SystemRun(root);
    if (place.Tried(run, Check(run, administrator)) == Unfit::None) place.folder = run;
    return place;
}

// A folder's text in quotes, as the refusals name it.
YString Quoted(const std::string& folder) {
    return YFormat::Create(YString("\"{0}\"")).Arg(YFileSupport::FromSystem(folder)).GetResult();
}

[[noreturn]] void FailUnfit(const std::string& main, const Place& place) {
    const std::string first = place.tried.empty() ? std::string("/") : place.tried.front().first;
    const Unfit why = place.tried.empty() ? Unfit::Missing : place.tried.front().second;
    const YString folder = YFileSupport::FromSystem(first);
    YString reason = YFormat::Create(YTranslate(": its lock would lie in \"{0}\", but {1}."))
                         .Arg(folder)
                         .Arg(YTranslate(WhyText(why)))
                         .GetResult();
    // The other places looked at, each with why it did not fit.
    for (size_t i = 1; i < place.tried.size(); ++i)
        reason = YString::Concat(reason, YFormat::Create(YTranslate(" It could not lie in \"{0}\" either: {1}."))
                                             .Arg(YFileSupport::FromSystem(place.tried[i].first))
                                             .Arg(YTranslate(WhyText(place.tried[i].second)))
                                             .GetResult());
    // The system's "/run" is nobody's to change but the administrator's:
    // the person can install elsewhere. The administrator is never told to
    // get the rights it has.
    const bool systemRun = first == SystemRun(Identity(YPlatform::RootFolder()));
    const bool administrator = YPlatform::RunsAsRoot();
    YString advice;
    if (why == Unfit::NoWrite && administrator)
        advice = systemRun ? YFormat::Create(YTranslate(" Make \"{0}\" a folder the administrator may write to, then "
                                                        "start again."))
                                 .Arg(folder)
                                 .GetResult()
                           : YTranslate(" Start the installer as the folder's owner.");
    else if (why == Unfit::NoWrite)
        advice = systemRun ? YTranslate(" Install it in your home folder, or start the installer with administrator rights.")
                           : YTranslate(" Start the installer as the folder's owner or with administrator rights.");
    else if (systemRun)
        advice = YFormat::Create(YTranslate(" Install it in your home folder, or make \"{0}\" a folder that only the "
                                            "administrator may write to, then start again."))
                     .Arg(folder)
                     .GetResult();
    else
        advice = YFormat::Create(YTranslate(" Make \"{0}\" a folder that only its owner may write to, then start again."))
                     .Arg(folder)
                     .GetResult();
    reason = YString::Concat(reason, advice);
    throw YInstallLockRefused(YInstallLockRefused::NoPlace(Quoted(main), reason), false, reason);
}

// Something other than a lock file (what found names) lies at the lock's
// path.
[[noreturn]] void FailFound(const std::string& main, const std::string& path, const char* found) {
    const YString reason =
        YFormat::Create(YTranslate(": its lock would be the file \"{0}\", but {1} lies there. Move it away, then "
                                   "start again."))
            .Arg(YFileSupport::FromSystem(path))
            .Arg(YTranslate(found))
            .GetResult();
    throw YInstallLockRefused(YInstallLockRefused::NoPlace(Quoted(main), reason), false, reason);
}

// The locks this process holds, by file, with how many holds each has.
struct HeldLock {
    YPlatform::FileLock lock;
    std::string folder;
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
// The locks a hold without refusing found another run holding in this
// process: where it may no longer take one (it gave up the rights its
// folder needs), a later such hold finds it so again.
std::set<std::string>& FoundBusy() {
    static auto* busy = new std::set<std::string>;
    return *busy;
}

}  // namespace

YString YInstallLockRefused::NoPlace(const YString& subject, const YString& reason) {
    return YString::Concat(
        YFormat::Create(YTranslate("No run of the installer can keep a second run off {0}")).Arg(subject).GetResult(),
        reason);
}

std::shared_ptr<const YInstallLock::Place> YInstallLock::PlaceNow(const YString& mainFolder) {
    return PlaceAt(Identity(mainFolder));
}

std::shared_ptr<const YInstallLock::Place> YInstallLock::PlaceAt(const std::string& identity) {
    return std::make_shared<const Place>(LockFolder(identity));
}

std::string YInstallLock::PathOf(const YString& mainFolder) {
    const std::shared_ptr<const Place> place = PlaceNow(mainFolder);
    return place->folder.empty() ? place->folder : place->folder + "/" + kLockName + Digest(place->main);
}

namespace {

std::atomic<YInstallLock::Decider>& TheDecider() {
    static std::atomic<YInstallLock::Decider> decider{nullptr};
    return decider;
}

// The installer's run keeps the place it decided with the product's
// person; anything else decides it now.
std::shared_ptr<const YInstallLock::Place> DecidedPlace(const YString& mainFolder) {
    const YInstallLock::Decider decider = TheDecider().load();
    std::shared_ptr<const YInstallLock::Place> decided = decider ? decider(mainFolder) : nullptr;
    return decided ? decided : YInstallLock::PlaceNow(mainFolder);
}

}  // namespace

void YInstallLock::DecidePlacesWith(Decider decider) { TheDecider().store(decider); }

bool YInstallLock::LiesWith(const YString& mainFolder, uid_t user) {
    const std::shared_ptr<const Place> place = DecidedPlace(mainFolder);
    struct stat info;
    return !place->folder.empty() && lstat(place->folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == user;
}

YInstallLock::YInstallLock(const YString& mainFolder, bool refuse) {
    Place place = *DecidedPlace(mainFolder);
    const std::string main = place.main;
    if (place.folder.empty()) FailUnfit(main, place);
    const std::string folder = place.folder;
    const std::unique_ptr<YPlatform::ActingUser> rights = LockRights(folder);
    // Never "/": no place the lock lies in is.
    const std::string name = kLockName + Digest(main);
    const std::string path = folder + "/" + name;
    std::lock_guard<std::mutex> guard(HeldGuard());
    // A hold this process has already is taken again whatever rights it
    // has now (a run that gave up its administrator rights once it held it).
    const auto held = HeldLocks().find(path);
    if (held == HeldLocks().end() &&
        ((rights && rights->Error() != 0) || faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)) {
        // Another run held it when this one still had the rights to look:
        // what that run works on is not this one's to finish.
        if (!refuse && FoundBusy().count(path) != 0) return;
        place.tried.insert(place.tried.begin(), {folder, Unfit::NoWrite});
        FailUnfit(main, place);
    }
    std::unique_ptr<HeldLock>& entry = HeldLocks()[path];
    if (!entry) entry.reset(new HeldLock);
    // A lock a keeper keeps for this process is still its own.
    if (entry->holds == 0 && !entry->lock.IsHeld()) {
        entry->folder = folder;
        const int error = entry->lock.TryLock(folder, folder, name, kLockText);
        if (error != 0) {
            HeldLocks().erase(path);
            if (error == EWOULDBLOCK && !refuse) {
                FoundBusy().insert(path);
                return;
            }
            if (error == EWOULDBLOCK)
                throw YInstallLockRefused(
                    YFormat::Create(YTranslate("Another run of the installer is working on \"{0}\" now. Wait until "
                                               "it has ended, then start again."))
                        .Arg(YFileSupport::FromSystem(main))
                        .GetResult(),
                    true, YString());
            // A file the rights it works with may not even open (another
            // user's 0600 file) is named as what it is too.
            if (const char* found = error == ELOOP || error == EPERM || error == EACCES ? FoundText(path) : nullptr)
                FailFound(main, path, found);
            Fail("File \"{0}\" could not be created. Make sure there is no write-protected file already existing.",
                 path, YException::kCannotCreate);
        }
    }
    ++entry->holds;
    path_ = path;
    held_ = true;
}

int YInstallLock::KeepPastGivingUpRights() {
    std::lock_guard<std::mutex> guard(HeldGuard());
    int error = 0;
    for (auto& held : HeldLocks())
        if (held.second->holds > 0)
            if (const int failed = held.second->lock.KeepWithTheseRights()) error = failed;
    return error;
}

YInstallLock::~YInstallLock() {
    if (path_.empty()) return;
    std::lock_guard<std::mutex> guard(HeldGuard());
    const auto found = HeldLocks().find(path_);
    if (found == HeldLocks().end() || --found->second->holds > 0) return;
    const std::unique_ptr<YPlatform::ActingUser> rights = LockRights(found->second->folder);
    found->second->lock.Release(true);
    if (!found->second->lock.IsHeld()) HeldLocks().erase(found);
}
