#pragma once

#include <memory>

#include "core/YString.h"
#include "platform/YUserAccounts.h"
#include "setup/engine/YInstallLock.h"

// Whom an installer's run with administrator rights works for, and whose
// its product is, decided once. The installer program binds the person at
// its start (the account PKEXEC_UID names, checked, or nobody in the
// administrator's own run); from then on "~" (YPlatform::HomeFolder) is
// that person's home in its resolved form while the process's own HOME
// stays its own, and each product folder's person, with the place of the
// product's lock, is decided on the first ask and kept for the run, so that
// no link or folder anyone changes afterwards moves either. A process that
// never bound (the engine used on its own) decides anew each time, and
// never gives its rights up.
class YRunPerson {
public:
    // The installer program's own process: the only one that binds and may
    // give up its administrator rights for good. Call before any thread.
    static void ThisIsTheInstaller();

    // At the start of the installer's run: it works for person (uid 0 for
    // nobody). Nothing happens in a process that is not the installer's or
    // has no administrator rights.
    static void WorkFor(const YPlatform::UserAccount& person);

    // Whom the run works for; false for nobody.
    static bool WorksFor(YPlatform::UserAccount* person);

    // The person whose product in mainFolder is, for this run: false for the
    // administrator's. Throws YException, saying whose it is, where the run
    // works for a person and the folder is another person's.
    static bool ProductPerson(const YString& mainFolder, YPlatform::UserAccount* person);

    // Where the lock of the product in mainFolder lies for this run, decided
    // with its person; null in a process that never bound. Before any work
    // there: throws YOtherPersonsProduct where the run works for a person
    // and the product is another's, and YException where the product's
    // folder, as it is now, is no longer whose it was decided to be.
    static std::shared_ptr<const YInstallLock::Place> LockPlace(const YString& mainFolder);

    // Whether this process may give up its administrator rights for good:
    // the installer's process while it has them.
    static bool MayGiveUpRights();

    // The whole process (every thread) becomes person: its groups, group
    // and user, real, effective and saved, so that nothing it reads,
    // writes or starts afterwards has administrator rights. Throws
    // YException where the kernel refuses.
    static void GiveUpRightsFor(const YPlatform::UserAccount& person);

    // This process gave up its administrator rights for a person's product:
    // whatever it may not do ends at that person's rights.
    static bool GaveUpRights();

    // Tests: forgets the binding.
    static void ForgetForTesting();
};
