#include "setup/engine/YProductPerson.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include "core/YException.h"
#include "core/YFormat.h"
#include "platform/YSystemFolders.h"
#include "setup/engine/YInstallPaths.h"

namespace {

// The owner of path as a person, when it is not root's.
bool OwnerAsPerson(const std::string& path, YPlatform::UserAccount* person) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || st.st_uid == 0) return false;
    *person = YPlatform::OwnerAccount(st.st_uid, st.st_gid);
    return true;
}

}  // namespace

bool YProductPerson(const YString& mainFolder, YPlatform::UserAccount* person) {
    const std::string main = YRun::SystemText(mainFolder);
    if (main.empty() || main[0] != '/') return false;
    const std::string resolved = YPlatform::ResolvedAsFarAsExists(main);
    YPlatform::UserAccount holder;
    if (YPlatform::AccountHolding(main, &holder)) {
        if (holder.uid == 0) return false;
        *person = holder;
        return true;
    }
    const std::string home = YPlatform::HomeFolder();
    if (home != "/" && YRun::Holds(YPlatform::ResolvedAsFarAsExists(home), resolved) && OwnerAsPerson(home, person))
        return true;
    // The main folder, or the first folder above it that exists, inside
    // the root folder.
    const std::string root = YPlatform::ResolvedAsFarAsExists(YPlatform::RootFolder());
    for (std::string at = resolved; at.size() > 1 && YRun::Holds(root, at) && at != root;
         at = at.substr(0, std::max<size_t>(at.find_last_of('/'), 1))) {
        struct stat st;
        if (lstat(at.c_str(), &st) == 0) return OwnerAsPerson(at, person);
    }
    return false;
}

YActAsProductPerson::YActAsProductPerson(const YString& mainFolder) {
    if (geteuid() != 0) return;
    YPlatform::UserAccount person;
    if (!YProductPerson(mainFolder, &person)) return;
    acting_.reset(new YPlatform::ActingUser(person));
    if (const int error = acting_->Error())
        throw YException(YString(),
                         YFormat::Create(YString("The installer could not take on the rights of user {0}, whose "
                                                 "product is in \"{1}\" (error {2}): it works on a person's product "
                                                 "with that person's rights only."))
                             .ArgUInt64(uint64(person.uid))
                             .Arg(mainFolder)
                             .ArgInt64(int64(error))
                             .GetResult(),
                         YException::kGeneral);
}
