#pragma once

#include <memory>
#include <sys/types.h>
#include <string>

#include "core/YException.h"
#include "core/YString.h"

// A run the product's lock refused: another run holds it, or no folder can
// hold it. Nothing was read or changed.
class YInstallLockRefused : public YException {
public:
    YInstallLockRefused(const YString& message, bool busy, const YString& reason)
        : YException("", message, kGeneral), busy_(busy), reason_(reason) {}
    // The refusal where no folder can hold the lock: "No run of the
    // installer can keep a second run off {subject}" and reason.
    static YString NoPlace(const YString& subject, const YString& reason);
    // Another run holds the lock (else no folder can hold it).
    bool Busy() const { return busy_; }
    // Where no folder can hold the lock: what follows the folder in the
    // message (": its lock would lie in ...").
    const YString& Reason() const { return reason_; }

private:
    bool busy_;
    YString reason_;
};

// One run at a time on a product: an installation, an update, an
// uninstallation or the recovery of a killed run holds the lock of the
// product's main folder from before it reads anything there to its end.
//
// The lock is a kernel lock on a file that a killed holder leaves unlocked,
// so it never blocks the next run. Every text of the main folder (a root or
// home folder reached through a link, doubled slashes, "." and "..") names
// one product: the file's place and name come from the folder's identity
// (YRun::Identity), and the root and home folders are taken in that form.
// The file lies in a folder that exists before a run and after it, that no
// run on the product makes or removes, and that nobody else may write to;
// its place is a function of the product alone, never of who runs or
// their environment, so the administrator's runs and a person's on one
// product always exclude each other. The home that holds the product is
// found in the user database (the longest home, owned by its account, that
// holds the main folder), HOME only where the database names none (a
// sandbox).
// The place is the root or home folder holding the main folder while only
// its owner may write there; else the system's runtime folder of that
// folder's owner (the system's "/run" below the root folder for the
// administrator, "/run/user/<uid>", 0700, for a person); outside both, the
// system's "/run" while only the administrator may write there, and no
// other folder (two runners' homes would be two locks). It is named
// ".ysetup-lock-" and the identity's digest, made 0600 and the folder
// owner's, holding a line of its own, so nobody else can open it, and
// removed as the last holder lets go while it is still that file. A file
// there of the administrator's or of the folder's owner is a lock file
// whoever of them runs (one others may read gives way to a new one, see
// below); anything else found under its name (a link, a folder, a FIFO,
// another user's file, one others may write to) is refused, never followed
// or removed.
// Where no folder fits, no run may change the product: the lock is refused
// with a message that names the folder and what to do (a reader with
// administrator rights is never told to get them); anything but a lock
// file under its name is named as what it is, and as the lock's place.
// A lock file others may read (an earlier version's) is never taken: a new
// one takes its place (YPlatform::FileLock), so that another user's open
// descriptor of it holds nothing.
//
// In the installer's run (YRunPerson), the place is decided once for each
// text of the main folder, with the product's person and from the folder as
// resolved at that moment, and kept for the run: no link anyone changes
// afterwards moves it, and each take first makes sure the folder is still
// the decided person's (YRunPerson::LockPlace, which the run names as the
// decider here). In a run for a person, no lock of another person's product
// is taken: it would lie in their home.
//
// In a process with administrator rights, a lock in a folder only the
// administrator may write to (the system's "/run") is taken, and let go,
// with the administrator's rights even where the calling thread acts as a
// person (YPlatform::ActingUser); in a person's folder, with the person's.
//
// Holds nest in one process: the setup program holds the lock for a whole
// mode and the runs inside it take it again. Runs in two processes, or a
// process and a run it starts, exclude each other.
class YInstallLock {
public:
    // Holds the lock of the product in mainFolder; throws
    // YInstallLockRefused where no folder fits. When another process holds
    // it, throws one saying "Another run of the installer is working on
    // "{0}" now. ..." with refuse, else Held() is false; Held() is false
    // then also where this process found it so held before (without
    // refuse) and has since given up the rights its folder needs: the run
    // that held it works on there, and this one goes on beside it.
    explicit YInstallLock(const YString& mainFolder, bool refuse = true);
    ~YInstallLock();
    YInstallLock(const YInstallLock&) = delete;
    YInstallLock& operator=(const YInstallLock&) = delete;

    bool Held() const { return held_; }
    // Before the installer's process gives up its administrator rights for
    // good: each lock it holds (all taken with those rights) is kept by a
    // process with them (YPlatform::FileLock::KeepWithTheseRights), so that
    // this one keeps no descriptor of a file or folder the person could not
    // open. Such a lock is held until the process has ended, however it
    // ends, whatever it (or a person's code in it) does before: letting go
    // of its last hold forgets nothing, a later hold in the process takes
    // it again, and the keeper removes the file once the process has ended.
    // 0, or the errno of a keeper that could not start (that lock is then
    // still held here).
    static int KeepPastGivingUpRights();
    // The lock file of the product in mainFolder, as its folder is resolved
    // now; empty where no folder fits (a hold is then refused).
    static std::string PathOf(const YString& mainFolder);
    // Whether the lock of the product in mainFolder lies in a folder of
    // user's own: theirs to take with their rights alone.
    static bool LiesWith(const YString& mainFolder, uid_t user);

    // Where the lock of the product in mainFolder lies, as its folder is
    // resolved now.
    struct Place;
    // The place a run decided for mainFolder once, for the rest of it; null
    // where it decided none (the place is then decided now). Throws where
    // the run may not take that lock.
    using Decider = std::shared_ptr<const Place> (*)(const YString& mainFolder);
    // Set once, before any thread, by the run that decides.
    static void DecidePlacesWith(Decider decider);
    static std::shared_ptr<const Place> PlaceNow(const YString& mainFolder);
    // The same for the main folder whose identity (YRun::Identity) is given.
    static std::shared_ptr<const Place> PlaceAt(const std::string& identity);

private:
    std::string path_;
    bool held_ = false;
};
