#pragma once

#include <string>

#include "core/YString.h"

// One run at a time on a product: an installation, an update, an
// uninstallation or the recovery of a killed run holds the lock of the
// product's main folder from before it reads anything there to its end.
//
// The lock is a kernel lock on a file that a killed holder leaves unlocked,
// so it never blocks the next run. The file lies in the highest folder on
// the way from the anchor (the root or home folder above the main folder)
// to the main folder that exists and that the process may write to: that
// folder exists before a run and after it, whatever the run makes or
// removes below it, so every run on the product finds the same file. It is
// named ".ysetup-lock-" and the main folder's digest, made 0644 holding a
// line of its own, and removed as the last holder lets go, unless it is no
// longer that file; anything else found under its name (a link, a folder,
// another person's file, one others may write to) is refused, never
// followed or removed. Where no folder on the way may be written to, the
// process cannot change the product, and nothing is locked.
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
