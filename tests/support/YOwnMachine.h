#pragma once
#include <string>
#include <vector>

// The machine's own folders for the programs a test starts, as the test's:
// a run started for a person without "root" takes no YLIB_ROOT from its
// environment, by design, so it installs below the machine's "/" and takes
// its lock in the machine's /run. Such a child sees, in a mount namespace of
// its own, a folder of the test's as "/": every entry of the machine's "/" is
// there as it is (bound), but /run and the system folders the installer
// resolves below its root (Library, Applications, Users, System, Volumes),
// which are the test's own folders there, left with the test's folder. The
// machine's entries are bound read-only, each with what is mounted below it,
// but for the test's own temporary folder, which stays writable where it
// lies: a run writes nothing of the machine's, and a fault that tried is a
// refusal (EROFS) the test sees.
namespace ytest {

class OwnMachine {
public:
    // folder: below the test's folder; made here (the administrator's,
    // 0755, as "/" is), with an empty "run" of the same kind.
    explicit OwnMachine(const std::string& folder);

    const std::string& Folder() const { return folder_; }

    // In a forked child, before it execs (and before it gives up the
    // administrator's rights): a private mount namespace whose "/" is the
    // folder; the working folder is then "/". Only system calls, so safe
    // after a fork of a process with threads; 0 or the errno of the step
    // that failed.
    int Enter() const;

private:
    std::string folder_;
    // The test's temporary folder, writable inside.
    std::string own_;
    // The machine's entries bound into the folder, and where.
    std::vector<std::string> sources_;
    std::vector<std::string> targets_;
};

}  // namespace ytest
