#include "setup/engine/YUninstallThread.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YSharedBuffer.h"
#include "core/YTranslation.h"
#include "io/YFile.h"
#include "io/YPath.h"
#include "platform/YActingUser.h"
#include "platform/YFileSystem.h"
#include "setup/engine/YInstallFiles.h"
#include "setup/engine/YInstallPaths.h"
#include "setup/engine/YInstallRun.h"
#include "setup/engine/YInstallPlaces.h"
#include "setup/engine/YInstallState.h"
#include "setup/engine/YInstallVocabulary.h"
#include "setup/engine/YProductPerson.h"
#include "setup/engine/YAdminEnvironment.h"
#include "setup/engine/YSetupPathMacros.h"
#include "setup/engine/YShortcuts.h"

YUninstallThread::~YUninstallThread() {
    Terminate();
    WaitFor(kYWaitForever);
    context.scratch.Clear();
}

namespace {

// The text of a name the system gave.
YString SystemText(const std::string& text) {
    YString result;
    if (text.empty()) return result;
    YSharedBuffer bytes;
    bytes.Resize(static_cast<int32>(text.size()));
    std::memcpy(bytes.Writable().Data(), text.data(), text.size());
    result.AssignUtf8(bytes);
    return result;
}

// The shortcuts in their removal order: the menu folder, then the other
// one; a failure of both counts once.
void RemoveShortcutsOf(YXmlItem& root, YInstallRun& run, bool adminRights, YInstallContext& context) {
    try {
        YRemoveShortcuts(adminRights,
                         YSetupSystemFolder(adminRights ? kFolderStartMenuPrograms : kFolderUserStartMenuPrograms), root,
                         &run);
    } catch (const YException&) {
        try {
            YRemoveShortcuts(adminRights, YSetupSystemFolder(adminRights ? kFolderStartMenu : kFolderUserStartMenu),
                             root, &run);
        } catch (const YException&) {
            ++context.failures;
        }
    }
}

// A folder and everything in it, links removed as links; files and links
// go when the run commits, so that an installer copy stays startable until
// then. What cannot go is counted and named in left.
void RemoveTree(YInstallRun& run, const YString& path, YInstallContext& context, YList<YString>& left) {
    const YSharedBuffer bytes = path.ToUtf8(false);
    const std::string system(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
    std::vector<YPlatform::DirEntry> entries;
    if (YPlatform::ListFolder(system, &entries) == 0) {
        for (const YPlatform::DirEntry& entry : entries) {
            const YString inner = YFile::JoinPath(path, SystemText(entry.name));
            switch (run.KindOf(inner)) {
            case 0:
            case 2:
                if (!run.DeleteAtCommit(inner)) {
                    ++context.failures;
                    left.Add(inner);
                }
                break;
            case 1:
                RemoveTree(run, inner, context, left);
                break;
            default:
                break;
            }
        }
    }
    run.RemoveFolder(path);
}

// Where recorded items may lie: files in the places the product made or
// installed into, links there or where its shortcuts go, folders there or
// on the way to the main folder or a shortcut folder. Anything else was
// never the product's, whatever the record says.
struct RecordPlaces {
    YString main;
    std::vector<YString> folders;
    std::vector<YString> links;

    bool Inside(const YString& path) const { return YIsInstallPlace(path, main); }
    // A folder above the main or a shortcut folder: it stays quietly when it
    // holds other things.
    bool Above(const YString& path) const { return YIsInstallAncestor(path, main); }
    bool IsShortcut(const YString& path) const {
        if (!YIsShortcutPlace(path)) return false;
        for (const YString& link : links)
            if (YSameText(link, path)) return true;
        return false;
    }
    void Check(int32 type, const YString& path) const {
        bool fits = false;
        if (type == YInstallRecordItem::kFolder)
            fits = Inside(path) || Above(path);
        else if (type == YInstallRecordItem::kLink)
            fits = YIsProductPlace(path, main, folders) || IsShortcut(path);
        else
            fits = YIsProductPlace(path, main, folders);
        if (fits) return;
        // A sound path of another root or home folder: the record is not
        // this run's to act on.
        if (YIsPathInside(path, YString("/")) && !YIsPathInside(path, main) &&
            !YRun::InRootOrHome(YRun::SystemText(path)))
            YRun::Fail("The installation log names \"{0}\", which lies in neither the root folder nor the home "
                       "folder of this run: the log is not of this root or home folder.",
                       YRun::SystemText(path), YException::kInvalidArgument);
        YThrowInvalidInstallName(path);
    }
    // Checks every item, in order; the folders that are install places
    // (Inside) are marked in *inside. What the record holds as a name in
    // such a folder lies in it, in a place of the product's: it fits
    // without its whole path being looked at.
    void Check(const YInstallRecord& record, std::vector<bool>* inside) const {
        inside->assign(record.size(), false);
        for (size_t i = 0; i < record.size(); ++i) {
            const int64 in = record.FolderOf(i);
            const int32 type = record.TypeOf(i);
            if (in >= 0 && (*inside)[size_t(in)]) {
                (*inside)[i] = type == YInstallRecordItem::kFolder;
                continue;
            }
            const YString path = record.PathOf(i);
            Check(type, path);
            (*inside)[i] = type == YInstallRecordItem::kFolder && Inside(path);
        }
    }
};

// A link's text leads into folder; an earlier version wrote it with a main
// folder's repeated '/' as given.
bool LeadsTo(const YString& target, const YString& folder) {
    return YIsPathInside(YRun::SlashesAsOne(target), folder);
}

// What keeps the installed copy startable until the run commits: the
// installer copy, the links, and the folders that hold them.
struct StaysUntilCommit {
    YString copy;
    std::vector<YString> links;

    bool operator()(int32 type, const YString& path) const {
        if (type == YInstallRecordItem::kLink || YIsPathInside(path, copy)) return true;
        if (type != YInstallRecordItem::kFolder) return false;
        if (YIsPathInside(copy, path)) return true;
        for (const YString& link : links)
            if (YIsPathInside(link, path)) return true;
        return false;
    }
};

// The last whole state beside the state goes before the installed copy
// when it shows the state of the product called name: one that cannot go
// is left, and the state, the copy and its uninstaller's link with it, so
// that the uninstallation can be run again. True when it went (or was
// none of the product's).
bool DeleteBackupAtCommit(YInstallRun& run, const YString& stateFile, const YString& name, YInstallContext& context,
                          YList<YString>& left) {
    const YString backup = YInstallationStateBackup(stateFile);
    if (run.KindOf(backup) == 0 && YShowsStateOf(backup, name) && !run.DeleteAtCommit(backup)) {
        ++context.failures;
        left.Add(backup);
        return false;
    }
    return true;
}

// Once committed, the state goes first: the installed copy, whole until
// then, finishes the run from its journal when a kill stops it after. A
// state that cannot go stops the run: what it names stays installed.
void DeleteStateAtCommit(YInstallRun& run, const YString& stateFile) {
    if (!run.DeleteAtCommit(stateFile, true))
        YRun::Fail("Could not delete file \"{0}\".", YRun::SystemText(stateFile));
}

// What the removal asks of each recorded item, found once.
enum ItemFact : uint8 {
    // It stays until the run commits (StaysUntilCommit).
    kStays = 1,
    // A folder that holds the main folder: it goes after the run.
    kHoldsMain = 2,
    // A part of the installed copy, a link to it, or a folder that holds
    // one of them: what a person runs the uninstallation again with.
    kCopy = 4,
    // The installed copy itself or a part of it.
    kInCopy = 8,
};

// What an uninstallation leaves and why: the product's items it could not
// delete (left, counted in the failures: the product is not ended), and
// what it leaves on purpose (kept): the person's files (changed since the
// installation, put back, or made in the product's folders) and the files
// the definition keeps, which lie in no record. The folders on the way to
// the kept ones stay unnamed.
class Leftovers {
public:
    Leftovers(YInstallRun& run, YInstallContext& context, const YInstallRecord& record, const YString& main,
              YList<YString>& left, YList<YString>& kept)
        : run_(run), context_(context), record_(record), main_(main), left_(left), kept_(kept) {}

    // An item of the product's that could not go.
    void Failed(const YString& path) {
        ++context_.failures;
        left_.Add(path);
    }
    // What stays on purpose, named once.
    void Keep(const YString& path) {
        if (named_.insert(YRun::SystemText(path)).second) kept_.Add(path);
    }
    // The same of a path the system named: shown as the person's every
    // other list of such names shows it.
    void Keep(const std::string& path) {
        if (named_.insert(path).second) kept_.Add(YRun::ShownText(path));
    }
    // A recorded folder (kind as found) that did not go: its unrecorded
    // entries are named as what stays on purpose, and a folder that holds
    // only those stays with them; a file where it was is the person's. One
    // that holds an item that could not go, or nothing at all, could not go
    // itself.
    void FolderStayed(const YString& path, int32 kind) {
        if (kind != 1) {
            if (kind >= 0) Keep(path);
            return;
        }
        NameUnclaimed(path);
        for (int32 i = 0; i < left_.count; ++i)
            if (YIsPathInside(left_[i], path)) return Failed(path);
        for (int32 i = 0; i < kept_.count; ++i)
            if (YIsPathInside(kept_[i], path)) return;
        Failed(path);
    }
    // Names what lies in folder that no record item is: a folder of that
    // kind by what it holds, an empty one by itself.
    void NameUnclaimed(const YString& folder) {
        if (run_.KindOf(folder) == 1) NameUnclaimedIn(YRun::SystemText(folder), YSameText(folder, main_));
    }

    // Names the person's entries beside the main folder and the folders
    // above it that the product made, under the names a run gives its
    // work: a folder's own work name and the side journal's names.
    void NameBeside() {
        for (const std::string& path : YRun::WorkEntries(YRun::PlacesOf(record_, main_, false)))
            if (!run_.HoldsAside(path) && path != run_.OwnJournal()) Keep(path);
    }

private:
    // NameUnclaimed in the folder at system, the main folder with main; its
    // entries' names go as the system gave them.
    void NameUnclaimedIn(const std::string& system, bool main) {
        std::vector<YPlatform::DirEntry> entries;
        if (YPlatform::ListFolder(system, &entries) != 0) return;
        for (const YPlatform::DirEntry& entry : entries) {
            const std::string& name = entry.name;
            const std::string path = system + "/" + name;
            if (main && IsBookkeeping(name, path)) continue;
            if (IsRecorded(path) || named_.count(path) != 0) continue;
            // What this run keeps aside until it commits; a person's file
            // with a name like it is named.
            if (run_.HoldsAside(path)) continue;
            if (run_.KindOf(path) == 1 && !YRun::IsRootOrHome(path)) {
                std::vector<YPlatform::DirEntry> below;
                if (YPlatform::ListFolder(path, &below) == 0 && !below.empty()) {
                    NameUnclaimedIn(path, false);
                    continue;
                }
            }
            Keep(path);
        }
    }

    // The main folder's own files: the state, its last whole copy and this
    // run's journal. What this run keeps aside under a work name is known
    // by the run (HoldsAside); any other entry under such a name, the
    // journal's names included, is the person's, and is named.
    bool IsBookkeeping(const std::string& name, const std::string& path) const {
        return name == "setup.state" || name == "setup.state.backup" || path == run_.OwnJournal();
    }
    // Were two paths ever to share a digest, a file of the person's would
    // only go unnamed.
    bool IsRecorded(const std::string& path) {
        if (!digested_) {
            YInstallRecord::Paths paths(record_);
            for (size_t i = 0; i < record_.size(); ++i) recorded_.insert(YRun::SystemText(paths.Of(i)));
            digested_ = true;
        }
        return recorded_.count(path) != 0;
    }

    YInstallRun& run_;
    YInstallContext& context_;
    const YInstallRecord& record_;
    const YString main_;
    YList<YString>& left_;
    YList<YString>& kept_;
    std::unordered_set<std::string> named_;
    // The record's paths by their digests, made once they are asked for: a
    // deep tree's whole paths are never held.
    YInstallPathDigests recorded_;
    bool digested_ = false;
};

// Removes the recorded items, last made first, that are still as the run
// made them; the others stay, named in out. inside marks the folders that
// are install places. Each item's path is made from the one before it.
// True when nothing of the product's had to stay: the state goes too.
bool RemoveRecorded(YInstallRun& run, const YInstallRecord& record, const std::vector<uint8>& facts,
                    const std::vector<bool>& inside, const YString& stateFile, const YString& name,
                    const YString& main, const std::vector<YString>& shortcutFolders, YInstallContext& context,
                    Leftovers& out, YList<YString>& left, bool* backupStays) {
    context.totalItems = static_cast<int32>(record.size());
    YInstallRecord::Paths paths(record);
    // A folder of no install place stays quietly.
    const auto folderStayed = [&](size_t index, const YString& path, int32 kind) {
        if (inside[index]) out.FolderStayed(path, kind);
    };
    // The person's own file that the installation kept beside: back at its
    // name, or where it was kept.
    const auto putBack = [&](const YInstallRecordItem& item, const YString& path) {
        if (item.kept.Length() == 0) return;
        if (run.KindOf(path) < 0 && run.PutBack(path, item.kept)) return out.Keep(path);
        const YString aside = YFile::JoinPath(YPath::GetParent(path), item.kept);
        if (run.KindOf(aside) >= 0) out.Keep(aside);
    };
    // What the installed copy needs to start, and changed in the meantime,
    // is known before anything goes.
    std::vector<bool> last(record.size(), false);
    for (size_t i = record.size(); i-- > 0;) {
        const YInstallRecordItem& item = record.HeldAt(i);
        if ((facts[i] & kHoldsMain) != 0 || (facts[i] & kStays) == 0 || item.type == YInstallRecordItem::kFolder)
            continue;
        const YString& path = paths.Of(i);
        const int32 kind = run.KindOf(path);
        if (kind < 0) continue;
        const bool same = item.type == YInstallRecordItem::kLink ? run.IsLinkTo(path, item.target)
                                                                 : run.IsUnchangedFile(path, item.size, item.md5);
        if (same) last[i] = true;
        else out.Keep(path);
    }
    for (size_t i = record.size(); i-- > 0;) {
        const YInstallRecordItem& item = record.HeldAt(i);
        if (context.totalBar != nullptr) context.totalBar->SetTotalBar(0, context.totalItems, context.doneItems);
        ++context.doneItems;
        // The main folder and those above it hold the run's journal: they
        // go after the run.
        if ((facts[i] & (kHoldsMain | kStays)) != 0) continue;
        const YString& path = paths.Of(i);
        const int32 kind = run.KindOf(path);
        if (kind < 0) {
            putBack(item, path);
            continue;  // gone already
        }
        if (item.type == YInstallRecordItem::kFolder) {
            // The root and home folders are the person's, even where a run
            // made them.
            if (YRun::IsRootOrHome(YRun::SystemText(path))) continue;
            if (kind != 1 || !run.RemoveFolder(path)) folderStayed(i, path, kind);
            continue;
        }
        if (!run.IsUnchangedFile(path, item.size, item.md5)) {
            // The person changed it: it stays, and so does what was kept.
            out.Keep(path);
            putBack(item, path);
            continue;
        }
        try {
            run.RemoveFile(path);
        } catch (const YException&) {
            out.Failed(path);
            continue;
        }
        putBack(item, path);
    }
    // What stays until the commit, in the order that keeps a road to run
    // the uninstallation again: the product's other items, then the
    // installed copy, then the state's backup, then the links that start
    // the copy's uninstaller and what holds them. While an item could not
    // go, what comes after it stays with the state; a backup that cannot
    // go after the copy did leaves no copy for those links to start, and
    // they go too.
    const auto mark = [&](int32 group) {
        for (size_t i = record.size(); i-- > 0;) {
            if ((facts[i] & kHoldsMain) != 0 || (facts[i] & kStays) == 0) continue;
            if (((facts[i] & kCopy) == 0 ? 0 : (facts[i] & kInCopy) != 0 ? 1 : 2) != group) continue;
            const YString& path = paths.Of(i);
            if (record.TypeOf(i) == YInstallRecordItem::kFolder) {
                const int32 kind = run.KindOf(path);
                if (kind == 1 && !run.RemoveFolder(path)) folderStayed(i, path, kind);
                continue;
            }
            if (last[i] && !run.DeleteAtCommit(path)) out.Failed(path);
        }
    };
    bool backupGone = false;
    mark(0);
    if (left.count == 0) mark(1);
    if (left.count == 0) {
        backupGone = DeleteBackupAtCommit(run, stateFile, name, context, left);
        mark(2);
    }
    // What the person put in the main folder, and the files the definition
    // keeps there; what they put in the product's own folders of the menus,
    // which an earlier uninstallation may have left, so that this run found
    // them there and did not record them.
    out.NameUnclaimed(main);
    for (const YString& folder : shortcutFolders) out.NameUnclaimed(folder);
    out.NameBeside();
    if (left.count > 0) {
        // The state stays to run the uninstallation again; the backup, once
        // marked, goes with the run.
        *backupStays = !backupGone;
        return false;
    }
    DeleteStateAtCommit(run, stateFile);
    return true;
}

// The folders of the product's own in the menus: those on the way from a
// menu folder down to each of its shortcuts (links), the menu folder
// itself aside.
std::vector<YString> ShortcutFolders(const std::vector<YString>& links, bool adminRights) {
    std::vector<YString> folders;
    std::unordered_set<std::string> seen;
    for (int32 index : {kFolderStartMenuPrograms, kFolderStartMenu}) {
        const YString menu = YSetupSystemFolder(adminRights ? index : index + 1);
        for (const YString& link : links) {
            if (!YIsPathInside(link, menu)) continue;
            for (YString folder = YPath::GetParent(link); !YSameText(folder, menu) && YIsPathInside(folder, menu);
                 folder = YPath::GetParent(folder))
                if (seen.insert(YRun::SystemText(folder)).second) folders.push_back(folder);
        }
    }
    return folders;
}

// The folders that may stay with only folders in them once the run
// committed, and the product did not record: those that held recorded
// files and links outside the recorded folders (a killed run's, whose
// journal lost them, taken over by the next run). The main folder is not
// one: what else it holds is the person's.
std::vector<YString> FoldersToCheck(const YString& mainFolder, const YInstallRecord& record) {
    std::vector<YString> folders;
    std::unordered_set<std::string> seen{YRun::SystemText(mainFolder)};
    for (size_t i = 0; i < record.size(); ++i) {
        if (record.FolderOf(i) >= 0 || record.TypeOf(i) == YInstallRecordItem::kFolder) continue;
        const YString path = YPath::GetParent(record.PathOf(i));
        if (seen.insert(YRun::SystemText(path)).second) folders.push_back(path);
    }
    return folders;
}

// Names each of folders that stays holding nothing but folders, outside
// those named already: what the person may remove, that the run cannot
// tell it made.
void NameEmptyFolders(std::vector<YString> folders, YInstallContext& context, YList<YString>& left) {
    std::sort(folders.begin(), folders.end(),
              [](const YString& a, const YString& b) { return YRun::SystemText(a) < YRun::SystemText(b); });
    std::vector<YString> named;
    for (int32 i = 0; i < left.count; ++i) named.push_back(left[i]);
    for (const YString& folder : folders) {
        if (std::any_of(named.begin(), named.end(), [&](const YString& one) { return YIsPathInside(folder, one); }))
            continue;
        if (!YRun::HoldsOnlyFolders(YRun::SystemText(folder))) continue;
        ++context.failures;
        left.Add(folder);
        named.push_back(folder);
    }
}

// The item that could not go holds the kept one: deleting it would take
// that too.
bool Holds(const YString& item, const YString& kept) { return !YSameText(kept, item) && YIsPathInside(kept, item); }

// The items that could not go and belong to someone other than the user
// this run acts as, who made everything the product installed: the product
// never installed them, whatever its record says. They move from left to
// others; what was named as kept inside them is neither the person's nor
// the product's, and goes unnamed.
void SetOthersAside(YList<YString>& left, YList<YString>& kept, YList<YString>& others) {
    const uid_t user = YPlatform::ThreadFileUser();
    YList<YString> product;
    for (int32 i = 0; i < left.count; ++i) {
        struct stat info;
        const bool theirs = lstat(YRun::SystemText(left[i]).c_str(), &info) == 0 && info.st_uid != user;
        (theirs ? others : product).Add(left[i]);
    }
    if (others.count == 0) return;
    left.Assign(product);
    YList<YString> yours;
    for (int32 k = 0; k < kept.count; ++k) {
        bool inside = false;
        for (int32 i = 0; i < others.count && !inside; ++i) inside = YIsPathInside(kept[k], others[i]);
        if (!inside) yours.Add(kept[k]);
    }
    kept.Assign(yours);
}

}  // namespace

YString YUninstallThread::LeftLines() const {
    YString lines;
    for (int32 i = 0; i < leftItems.count; ++i) {
        const YString& item = leftItems[i];
        lines.Append(YFormat::Create(YString("\n{0}")).Arg(item).GetResult());
        for (int32 k = 0; k < keptItems.count; ++k)
            if (Holds(item, keptItems[k]))
                lines.Append(YFormat::Create(YTranslate(YString("\n    it holds what is yours, which stays: {0}")))
                                 .Arg(keptItems[k])
                                 .GetResult());
    }
    return lines;
}

YString YUninstallThread::HeldNote() const {
    for (int32 i = 0; i < leftItems.count; ++i)
        for (int32 k = 0; k < keptItems.count; ++k)
            if (Holds(leftItems[i], keptItems[k]))
                return YTranslate(YString(" What is yours in a folder named above stays where it is: delete only "
                                          "the product's items in that folder, or move what is yours out of it "
                                          "first."));
    return YString();
}

YString YUninstallThread::OthersNote(const YString& finish) const {
    if (othersItems.count == 0) return YString();
    YString lines;
    for (int32 i = 0; i < othersItems.count; ++i)
        lines.Append(YFormat::Create(YString("\n{0}")).Arg(othersItems[i]).GetResult());
    return YFormat::Create(YTranslate(YString(
                               "\n\nThe product's state names these items, which the product did not install: they "
                               "are not the product's, and they stay where they are:{0}\n\nDo not delete them. To "
                               "finish, remove the lines that name them from the state \"{1}\" (and from \"{2}\" "
                               "beside it), then {3}; or leave them, and the uninstallation stays unfinished.")))
        .Arg(lines)
        .Arg(YFile::JoinPath(mainFolder, YSetupStateFileName()))
        .Arg(YFile::JoinPath(mainFolder, YSetupStateBackupName()))
        .Arg(finish)
        .GetResult();
}

int32 YUninstallThread::Thread() {
    Uninstall();
    return 0;
}

void YUninstallThread::Uninstall() {
    if (state == nullptr)
        throw YException(YString(), YString("There is no installation state to uninstall."),
                         YException::kInvalidArgument);
    YXmlItem& root = *state;
    // A person's product is the person's to change: the whole run has the
    // person's rights, whatever its state says.
    const YActAsProductPerson person(mainFolder);
    YRefuseSharedFolder(mainFolder);
    YReadStatePaths(root);
    YCheckInstallationState(root, stateFolder.Length() > 0 ? stateFolder : YFile::GetCurrentDirectory());
    if (!YSameFolder(mainFolder, root.GetRequiredAttribute(YString("mainpath")))) YThrowInvalidInstallName(mainFolder);
    // The recorded paths begin with the state's text of the folder.
    mainFolder = root.GetRequiredAttribute(YString("mainpath"));
    adminRights = YString::ToInt64(root.GetRequiredAttribute(YString("adminrights")), 10) != 0;

    leftItems.Clear();
    keptItems.Clear();
    othersItems.Clear();
    finished = copyStays = shortcutStays = false;
    YInstallRecord record;
    const bool recorded = YReadInstallRecord(root, record);
    RecordPlaces places;
    places.main = mainFolder;
    places.folders = YProductFolders(root, mainFolder, record);
    for (int32 index : {kFolderStartMenuPrograms, kFolderStartMenu})
        YShortcutLinks(adminRights ? 1 : 0, YSetupSystemFolder(adminRights ? index : index + 1), root, places.links);
    std::vector<bool> inside;
    places.Check(record, &inside);
    StaysUntilCommit stays;
    stays.copy = YFile::JoinPath(mainFolder, YSetupCopyName());
    for (size_t i = 0; i < record.size(); ++i)
        if (record.TypeOf(i) == YInstallRecordItem::kLink) stays.links.push_back(record.PathOf(i));
    std::vector<uint8> facts(record.size(), 0);
    // The links that start the installed copy's uninstaller, and what holds
    // them or the copy: what runs the uninstallation again. The update
    // checker's link to the copy is not one of them.
    {
        const std::vector<YString> uninstallers = YUninstallerLinks(root);
        const auto startsUninstaller = [&](size_t i) {
            if (record.TypeOf(i) != YInstallRecordItem::kLink || !LeadsTo(record.HeldAt(i).target, stays.copy))
                return false;
            const YString path = record.PathOf(i);
            for (const YString& link : uninstallers)
                if (YSameText(link, path)) return true;
            return false;
        };
        std::vector<YString> copyLinks;
        for (size_t i = 0; i < record.size(); ++i)
            if (startsUninstaller(i)) copyLinks.push_back(record.PathOf(i));
        const auto holdsCopy = [&](const YString& folder) {
            if (YIsPathInside(stays.copy, folder)) return true;
            for (const YString& link : copyLinks)
                if (YIsPathInside(link, folder)) return true;
            return false;
        };
        YInstallRecord::Paths paths(record);
        for (size_t i = 0; i < record.size(); ++i) {
            const int32 type = record.TypeOf(i);
            const YString& path = paths.Of(i);
            if (stays(type, path)) facts[i] |= kStays;
            if (type == YInstallRecordItem::kFolder && YIsPathInside(mainFolder, path)) facts[i] |= kHoldsMain;
            if (YIsPathInside(path, stays.copy)) facts[i] |= kCopy | kInCopy;
            if (startsUninstaller(i) || (type == YInstallRecordItem::kFolder && holdsCopy(path))) facts[i] |= kCopy;
        }
    }

    if (progress != nullptr) progress->SetStatusText(YTranslate("Removing files..."));
    YInstallRun run;
    run.Begin(mainFolder);
    context.run = &run;
    context.totalBar = progress;
    const YString stateFile = YFile::JoinPath(mainFolder, YSetupStateFileName());
    const YString name = root.GetAttribute(YString("name"), YString());
    // Whether the state's backup stays beside the state left unfinished.
    bool backupStays = true;
    if (recorded) {
        context.library = nullptr;
        context.failures = 0;
        Leftovers out(run, context, record, mainFolder, leftItems, keptItems);
        finished = RemoveRecorded(run, record, facts, inside, stateFile, name, mainFolder,
                                  ShortcutFolders(places.links, adminRights), context, out, leftItems, &backupStays);
    } else {
        YInstallFiles(context, root, nullptr, true);
        RemoveShortcutsOf(root, run, adminRights, context);
        // The installed copy, then the state's backup: while the copy
        // stays, so does the backup.
        if (leftItems.count == 0 && run.KindOf(stays.copy) == 1) RemoveTree(run, stays.copy, context, leftItems);
        backupStays = leftItems.count > 0 || !DeleteBackupAtCommit(run, stateFile, name, context, leftItems);
        if (leftItems.count == 0) DeleteStateAtCommit(run, stateFile);
        finished = leftItems.count == 0;
    }
    if (!finished) {
        // The state that stays names no installed product any more: what
        // would write the product refuses it until this is run again.
        YMarkUninstallationUnfinished(root);
        YWriteInstallationState(run, root, stateFile, backupStays);
    }
    // The main folder and the recorded folders above it, when empty, after
    // the journal they hold.
    run.RemoveFolderLast(mainFolder);
    for (size_t i = record.size(); i-- > 0;) {
        if ((facts[i] & kHoldsMain) == 0) continue;
        const YString path = record.PathOf(i);
        if (!YSameText(mainFolder, path) && !YRun::IsRootOrHome(YRun::SystemText(path))) run.RemoveFolderLast(path);
    }
    context.run = nullptr;
    std::vector<YString> check = FoldersToCheck(mainFolder, record);
    heldPathBytes = record.PathChars() * sizeof(char16) + run.HeldPathBytes();
    for (const std::vector<YString>* texts : {&places.folders, &places.links, &stays.links, &check})
        for (const YString& text : *texts) heldPathBytes += size_t(text.Length()) * sizeof(char16);
    run.Commit();
    NameEmptyFolders(check, context, leftItems);
    if (!finished) {
        SetOthersAside(leftItems, keptItems, othersItems);
        copyStays = YFile::Exists(YFile::JoinPath(stays.copy, "Contents/MacOS/setup.bin"));
        shortcutStays = YUninstallerLinkThere(root);
    }
    if (progress != nullptr) progress->SetStatusText(YTranslate("Done."));
}
