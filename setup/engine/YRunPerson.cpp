#include "setup/engine/YRunPerson.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <map>
#include <mutex>
#include <unistd.h>
#include <vector>

#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "io/YFileSupport.h"
#include "platform/YRootRights.h"
#include "platform/YSystemFolders.h"
#include "setup/engine/YPathTexts.h"
#include "setup/engine/YProductPerson.h"

namespace {

// A product folder's person as decided, and where its lock lies; refusal
// set where it is another person's.
struct Decision {
    bool persons = false;
    YPlatform::UserAccount person;
    YString refusal;
    std::shared_ptr<const YInstallLock::Place> lock;
};

struct Binding {
    std::mutex guard;
    bool installer = false;
    bool bound = false;
    bool gaveUp = false;
    YPlatform::UserAccount worksFor;
    // By the main folder's text as asked: the same text gets the same
    // answer whatever its links lead to later.
    std::map<std::string, Decision> decided;
};

Binding& State() {
    static Binding* binding = new Binding;
    return *binding;
}

// The decision on mainFolder, made now where none is kept: its person and
// its lock's place from one resolution of the folder, at this one moment.
const Decision& Decided(Binding& state, const YString& mainFolder) {
    const std::string key = YRun::SystemText(mainFolder);
    auto found = state.decided.find(key);
    if (found != state.decided.end()) return found->second;
    Decision decision;
    // One resolution for both: a link that the person and the lock's place
    // read apart would put the person's lock in another account's folder.
    const std::string identity = YRun::Identity(mainFolder);
    try {
        decision.persons = YProductPersonAt(mainFolder, identity, state.worksFor, &decision.person);
    } catch (const YOtherPersonsProduct& refused) {
        decision.refusal = refused.Message();
    }
    decision.lock = YInstallLock::PlaceAt(identity);
    return state.decided.emplace(key, decision).first->second;
}

}  // namespace

void YRunPerson::ThisIsTheInstaller() {
    std::lock_guard<std::mutex> lock(State().guard);
    State().installer = true;
    // Null in a process that never bound.
    YInstallLock::DecidePlacesWith(&YRunPerson::LockPlace);
}

void YRunPerson::WorkFor(const YPlatform::UserAccount& person) {
    Binding& state = State();
    std::lock_guard<std::mutex> lock(state.guard);
    if (!state.installer || !YPlatform::HasRootRights()) return;
    state.bound = true;
    state.decided.clear();
    state.worksFor = person.uid != 0 ? person : YPlatform::UserAccount();
    // "~" names the folder the home is now, never what a link of the
    // person's may lead to later.
    // The process's own HOME stays root's: what it reads for itself is never
    // the person's.
    if (person.uid != 0) YPlatform::SetRunsHomeFolder(YPlatform::ResolvedAsFarAsExists(person.home));
}

bool YRunPerson::WorksFor(YPlatform::UserAccount* person) {
    Binding& state = State();
    std::lock_guard<std::mutex> lock(state.guard);
    if (!state.bound || state.worksFor.uid == 0) return false;
    *person = state.worksFor;
    return true;
}

bool YRunPerson::ProductPerson(const YString& mainFolder, YPlatform::UserAccount* person) {
    Binding& state = State();
    std::unique_lock<std::mutex> lock(state.guard);
    if (!state.bound) {
        lock.unlock();
        return YProductPerson(mainFolder, YPlatform::UserAccount(), person);
    }
    const Decision& decision = Decided(state, mainFolder);
    if (decision.refusal.Length() > 0) throw YOtherPersonsProduct(decision.refusal);
    if (decision.persons) *person = decision.person;
    return decision.persons;
}

std::shared_ptr<const YInstallLock::Place> YRunPerson::LockPlace(const YString& mainFolder) {
    Binding& state = State();
    std::unique_lock<std::mutex> lock(state.guard);
    if (!state.bound) return nullptr;
    const Decision decision = Decided(state, mainFolder);
    const YPlatform::UserAccount worksFor = state.worksFor;
    lock.unlock();
    // The lock of another person's product would lie in their home.
    if (decision.refusal.Length() > 0) throw YOtherPersonsProduct(decision.refusal);
    YConfirmProductPerson(mainFolder, worksFor, decision.persons, decision.person);
    return decision.lock;
}

bool YRunPerson::MayGiveUpRights() {
    std::lock_guard<std::mutex> lock(State().guard);
    return State().installer && YPlatform::HasRootRights();
}

void YRunPerson::GiveUpRightsFor(const YPlatform::UserAccount& person) {
    // The locks it took with those rights: held by a keeper of root's
    // alone, never by a descriptor of this process's.
    int error = YInstallLock::KeepPastGivingUpRights();
    // Without a keeper the locks would go with the rights: the run ends
    // rather than work on the product unguarded, and says why.
    if (error != 0) {
        YString why = YFormat::Create(YTranslate("The installer could not give up its administrator rights for user "
                                                 "{0}: no process could keep the locks of its run past that (error "
                                                 "{1}: {2})."))
                          .ArgUInt64(uint64(person.uid))
                          .ArgInt64(int64(error))
                          .Arg(YString(std::strerror(error)))
                          .GetResult();
        if (error == ENOSYS)
            why.Append(YTranslate(" The lock's keeper follows the run through a descriptor of its process "
                                  "(pidfd_open), which needs Linux 5.3 or later."));
        why.Append(YTranslate(" Setup ends here."));
        throw YException(YString(), why, YException::kGeneral);
    }
    const std::vector<gid_t> groups = YPlatform::GroupsOf(person);
    // glibc changes every thread of the process with each of these; the
    // groups and group first, while the process may still change them.
    if (error == 0 && (setgroups(groups.size(), groups.data()) != 0 ||
                       setresgid(person.gid, person.gid, person.gid) != 0 ||
                       setresuid(person.uid, person.uid, person.uid) != 0))
        error = errno;
    uid_t ruid = 0, euid = 0, suid = 0;
    gid_t rgid = 0, egid = 0, sgid = 0;
    if (error == 0 && (getresuid(&ruid, &euid, &suid) != 0 || getresgid(&rgid, &egid, &sgid) != 0 ||
                       ruid != person.uid || euid != person.uid || suid != person.uid || rgid != person.gid ||
                       egid != person.gid || sgid != person.gid || person.uid == 0))
        error = EPERM;
    if (error == 0) {
        std::lock_guard<std::mutex> lock(State().guard);
        State().gaveUp = true;
        return;
    }
    throw YException(YString(),
                     YFormat::Create(YTranslate("The installer could not give up its administrator rights for "
                                                "user {0} (error {1}): it works on a person's product with that "
                                                "person's rights only. Setup ends here."))
                         .ArgUInt64(uint64(person.uid))
                         .ArgInt64(int64(error))
                         .GetResult(),
                     YException::kGeneral);
}

bool YRunPerson::GaveUpRights() {
    std::lock_guard<std::mutex> lock(State().guard);
    return State().gaveUp;
}

void YRunPerson::ForgetForTesting() {
    Binding& state = State();
    std::lock_guard<std::mutex> lock(state.guard);
    state.installer = false;
    state.bound = false;
    state.gaveUp = false;
    state.worksFor = YPlatform::UserAccount();
    state.decided.clear();
    YPlatform::SetRunsHomeFolder(std::string());
}
