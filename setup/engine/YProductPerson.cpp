#include "setup/engine/YProductPerson.h"

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "io/YFileSupport.h"
#include "platform/YFileChanger.h"
#include "platform/YFileSystem.h"
#include "platform/YRootRights.h"
#include "platform/YSystemFolders.h"
#include "setup/engine/YInstallLock.h"
#include "setup/engine/YInstallPaths.h"
#include "setup/engine/YRunPerson.h"

namespace {

// The owner of path as a person, when it is not root's.
bool OwnerAsPerson(const std::string& path, YPlatform::UserAccount* person) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || st.st_uid == 0) return false;
    *person = YPlatform::OwnerAccount(st.st_uid, st.st_gid);
    return true;
}

YString Utf8(const std::string& text) { return YFileSupport::FromSystem(text); }

// A person as the messages name them: "ann (user 1000)", "user 1000".
YString Named(const YPlatform::UserAccount& person) {
    if (person.name.empty()) return YFormat::Create(YTranslate("user {0}")).ArgUInt64(uint64(person.uid)).GetResult();
    return YFormat::Create(YTranslate("{0} (user {1})")).Arg(Utf8(person.name)).ArgUInt64(uint64(person.uid)).GetResult();
}

// Whether someone besides the administrator may have made the link whose
// lstat is `link`, in folder, or may take it away: its owner when not
// root, or whoever may remove names from the folder it stands in.
bool OthersMayChangeLink(const std::string& folder, const struct stat& link) {
    if (link.st_uid != 0) return true;
    char* real = realpath(folder.c_str(), nullptr);
    if (real == nullptr) return false;
    struct stat st;
    const bool others = lstat(real, &st) == 0 && (st.st_uid != 0 || YPlatform::OthersMayWrite(st));
    free(real);
    return others;
}

// The first symbolic link on the way the text main names, where main is
// resolved elsewhere than it reads (empty where none), and whether someone
// besides the administrator may have made it or may take it away. Only
// that link's removal leaves a way without links, which is what every run
// asks; a person told to remove the administrator's link could not.
struct WayLink {
    std::string path;
    bool removable = false;
};

WayLink FirstLinkOnTheWay(const std::string& main, const std::string& resolved) {
    WayLink link;
    if (resolved == main) return link;
    std::string at;
    for (const std::string& name : YPlatform::PathNames(main)) {
        const std::string folder = at.empty() ? "/" : at;
        at += "/" + name;
        struct stat st;
        if (lstat(at.c_str(), &st) != 0) break;
        if (!S_ISLNK(st.st_mode)) continue;
        link.path = at;
        link.removable = OthersMayChangeLink(folder, st);
        break;
    }
    return link;
}

// The product is owner's; in a run for another person it is refused,
// naming the link that leads there where one does.
bool Belongs(const std::string& main, const std::string& resolved, const YPlatform::UserAccount& owner, bool home,
             const YPlatform::UserAccount& worksFor, YPlatform::UserAccount* person) {
    if (worksFor.uid != 0 && owner.uid != worksFor.uid) {
        const WayLink link = FirstLinkOnTheWay(main, resolved);
        if (link.removable)
            throw YOtherPersonsProduct(
                YFormat::Create(YTranslate(home ? "The product's folder \"{0}\" leads through the symbolic link "
                                                  "\"{1}\" into the home folder of {2}, but this run works for {3}. "
                                                  "Setup made no change. No symbolic link may stand on the way to "
                                                  "the product's folder: remove that link, then start the installer "
                                                  "again."
                                                : "The product's folder \"{0}\" leads through the symbolic link "
                                                  "\"{1}\" to a folder of {2}, but this run works for {3}. Setup "
                                                  "made no change. No symbolic link may stand on the way to the "
                                                  "product's folder: remove that link, then start the installer "
                                                  "again."))
                    .Arg(Utf8(main))
                    .Arg(Utf8(link.path))
                    .Arg(Named(owner))
                    .Arg(Named(worksFor))
                    .GetResult());
        // Every run refuses a way that keeps a link: with one only the
        // administrator may remove, another folder is the road.
        const bool roots = link.path.size() > 0;
        const char* text =
            roots ? (home ? "The product's folder \"{0}\" is in the home folder of {1}, but this run works for {2}, and "
                            "the way to it holds a symbolic link that only the administrator may remove. Setup made "
                            "no change. No symbolic link may stand on the way to the product's folder: choose a "
                            "folder of your own, on a way without one."
                          : "The product's folder \"{0}\" belongs to {1}, but this run works for {2}, and the way to "
                            "it holds a symbolic link that only the administrator may remove. Setup made no change. "
                            "No symbolic link may stand on the way to the product's folder: choose a folder of your "
                            "own, on a way without one.")
                  : (home ? "The product's folder \"{0}\" is in the home folder of {1}, but this run works for {2}. "
                            "Setup made no change. Start the installer from the account of the folder's owner, or "
                            "choose a folder of your own."
                          : "The product's folder \"{0}\" belongs to {1}, but this run works for {2}. Setup made no "
                            "change. Start the installer from the account of the folder's owner, or choose a folder "
                            "of your own.");
        throw YOtherPersonsProduct(YFormat::Create(YTranslate(text))
                                       .Arg(Utf8(main))
                                       .Arg(Named(owner))
                                       .Arg(Named(worksFor))
                                       .GetResult());
    }
    *person = owner;
    return true;
}

}  // namespace

bool YProductPerson(const YString& mainFolder, const YPlatform::UserAccount& worksFor,
                    YPlatform::UserAccount* person) {
    const std::string main = YRun::SystemText(mainFolder);
    if (main.empty() || main[0] != '/') return false;
    // Resolved as the product's lock resolves it: a link that leads where
    // nothing is yet is followed too.
    return YProductPersonAt(mainFolder, YRun::Identity(mainFolder), worksFor, person);
}

bool YProductPersonAt(const YString& mainFolder, const std::string& resolved, const YPlatform::UserAccount& worksFor,
                      YPlatform::UserAccount* person) {
    const std::string main = YRun::SystemText(mainFolder);
    if (main.empty() || main[0] != '/') return false;
    YPlatform::UserAccount holder;
    if (YPlatform::AccountHolding(resolved, &holder)) {
        if (holder.uid == 0) return false;
        return Belongs(main, resolved, holder, true, worksFor, person);
    }
    const std::string home = YPlatform::HomeFolder();
    if (home != "/" && YRun::Holds(YPlatform::ResolvedAsFarAsExists(home), resolved) && OwnerAsPerson(home, &holder))
        return Belongs(main, resolved, holder, true, worksFor, person);
    // The main folder, or the first folder above it that exists, inside
    // the root folder.
    const std::string root = YPlatform::ResolvedAsFarAsExists(YPlatform::RootFolder());
    for (std::string at = resolved; at.size() > 1 && YRun::Holds(root, at) && at != root;
         at = at.substr(0, std::max<size_t>(at.find_last_of('/'), 1))) {
        struct stat st;
        if (lstat(at.c_str(), &st) != 0) continue;
        if (!OwnerAsPerson(at, &holder)) return false;
        return Belongs(main, resolved, holder, false, worksFor, person);
    }
    return false;
}

void YConfirmProductPerson(const YString& mainFolder, const YPlatform::UserAccount& worksFor, bool persons,
                           const YPlatform::UserAccount& person) {
    // A folder not there (yet, or any more) is made or was removed by the
    // run itself, as the person decided.
    struct stat st;
    if (stat(YRun::SystemText(mainFolder).c_str(), &st) != 0) return;
    YPlatform::UserAccount now;
    const bool nowPersons = YProductPerson(mainFolder, worksFor, &now);
    if (nowPersons == persons && (!persons || now.uid == person.uid)) return;
    const auto whose = [](bool isPersons, const YPlatform::UserAccount& account) {
        return isPersons ? Named(account) : YTranslate("the administrator");
    };
    YString road = YTranslate(" Start the installer again.");
    // A folder of the person's made meanwhile where anyone may make one (a
    // shared folder): started again, the run would take the product for
    // theirs. It is named, with what to do with it.
    // A link that appeared is named itself, never the folder it leads to:
    // moving that folder would leave the link.
    const std::string appeared = YRun::Identity(mainFolder);
    const WayLink way = FirstLinkOnTheWay(YRun::SystemText(mainFolder), appeared);
    const std::string link = way.removable ? way.path : std::string();
    struct stat info;
    if (!persons && nowPersons && link.size() > 0)
        road = YFormat::Create(YTranslate(" The symbolic link \"{0}\", which leads to a folder of {1}, appeared "
                                          "meanwhile. No symbolic link may stand there: remove it, then start the "
                                          "installer again."))
                   .Arg(Utf8(link))
                   .Arg(Named(now))
                   .GetResult();
    else if (!persons && nowPersons && lstat(appeared.c_str(), &info) == 0 && info.st_uid == now.uid)
        road = YFormat::Create(YTranslate(" The folder \"{0}\" of {1} appeared meanwhile: move it out of the way, "
                                          "then start the installer again."))
                   .Arg(Utf8(appeared))
                   .Arg(Named(now))
                   .GetResult();
    throw YException(YString(),
                     YString::Concat(YFormat::Create(YTranslate("The owner of the product's folder \"{0}\" changed "
                                                                "while the installer worked: it belonged to {1} when "
                                                                "the run decided whose product it is, and belongs to "
                                                                "{2} now. Setup made no change there."))
                                         .Arg(mainFolder)
                                         .Arg(whose(persons, person))
                                         .Arg(whose(nowPersons, now))
                                         .GetResult(),
                                     road),
                     YException::kGeneral);
}

YActAsProductPerson::YActAsProductPerson(const YString& mainFolder, Scope scope) {
    if (!YPlatform::HasRootRights()) return;
    YPlatform::UserAccount person;
    bool persons = false;
    try {
        persons = YRunPerson::ProductPerson(mainFolder, &person);
    } catch (const YOtherPersonsProduct&) {
        // Whatever is done there is done as the run's own person.
        if (scope == kWholeRun || !YRunPerson::WorksFor(&person)) throw;
        persons = true;
    }
    if (!persons) return;
    // The installer's run gives its rights up at its start, before its
    // windows, for a person's product it knows of then; one it still holds
    // them on was not known, and its windows ran with them.
    if (scope == kWholeRun && YRunPerson::MayGiveUpRights())
        throw YException(YString(),
                         YFormat::Create(YTranslate("The product's folder \"{0}\" belongs to {1}, and this run kept "
                                                    "the administrator's rights from its start, which did not name "
                                                    "that folder: it works on a person's product only after giving "
                                                    "those rights up, before its windows start. Setup made no "
                                                    "change. Start the installer again; where it ends here "
                                                    "again, let that person run it with their own rights."))
                             .Arg(mainFolder)
                             .Arg(Named(person))
                             .GetResult(),
                         YException::kGeneral);
    // The lock may lie where only the administrator may take it.
    if (scope == kWholeRun) lock_.reset(new YInstallLock(mainFolder));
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

YActAsProductPerson::~YActAsProductPerson() = default;
