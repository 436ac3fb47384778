#pragma once

#include <string>

#include "core/YString.h"

// One run at a time on a product: an installation, an update, an
// uninstallation or the recovery of a killed run holds the lock of the
// product's main folder from before it reads anything there to its end.
//
// The lock is a kernel lock on a file that a killed holder leaves unlocked,
// so it never blocks the next run. The file lies in a folder that exists
// before a run and after it, whatever the run makes or removes on the way
// to the main folder, so that every run on the product finds the same one:
// below the root or home folder, the highest folder from there to the main
// folder that the process may write to; elsewhere the system's folder of
// lock files ("/run/lock" below the root folder), or, where the process may
// not write there, the highest such folder below "/". A folder others may
// write to is passed over (but for a system's folder of lock files that
// lets only a file's owner remove it). The file is named ".ysetup-lock-" and the main
// folder's digest, made 0644 holding a line of its own, and removed as the
// last holder lets go while it is still that file; anything else found
// under its name (a link, a folder, another person's file, one others may
// write to) is refused, never followed or removed. Where no folder fits,
// the process cannot change the product, and nothing is locked.
//
// Holds nest in one process: the setup program holds the lock for a whole
// mode and the runs inside it take it again. Runs in two processes, or a
// process and a run it starts, exclude each other.
class YInstallLock {
public:
    // Holds the lock of the product in mainFolder. When another process
    // holds it, throws "Another run of the installer is working on
    // "{0}" now. ..." with refuse, else Held() is false.
    explicit YInstallLock(const YString& mainFolder, bool refuse = true);
    ~YInstallLock();
    YInstallLock(const YInstallLock&) = delete;
    YInstallLock& operator=(const YInstallLock&) = delete;

    bool Held() const { return held_; }
    // The lock file of the product in mainFolder; empty where nothing is
    // locked.
    static std::string PathOf(const YString& mainFolder);

private:
    std::string path_;
    bool held_ = false;
};
