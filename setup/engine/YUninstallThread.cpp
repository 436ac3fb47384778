#include "setup/engine/YUninstallThread.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/YException.h"
#include "core/YSharedBuffer.h"
#include "core/YTranslation.h"
#include "io/YFile.h"
#include "io/YPath.h"
#include "platform/YFileSystem.h"
#include "setup/engine/YInstallFiles.h"
#include "setup/engine/YInstallPaths.h"
#include "setup/engine/YInstallRun.h"
#include "setup/engine/YInstallPlaces.h"
#include "setup/engine/YInstallState.h"
#include "setup/engine/YInstallVocabulary.h"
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

// Once committed, the state goes first: the installed copy, whole until
// then, finishes the run from its journal when a kill stops it after. A
// state that cannot go stops the run: what it names stays installed. The
// last whole state beside it goes too when it shows the state of the
// product called name; one that cannot go is left, and the state with it.
void DeleteStateAtCommit(YInstallRun& run, const YString& stateFile, const YString& name, YInstallContext& context,
                         YList<YString>& left) {
    const YString backup = YInstallationStateBackup(stateFile);
    if (run.KindOf(backup) == 0 && YShowsStateOf(backup, name) && !run.DeleteAtCommit(backup)) {
        ++context.failures;
        left.Add(backup);
        return;
    }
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
};

// Removes the recorded items, last made first, that are still as the run
// made them; the others are named in left. inside marks the folders that
// are install places. Each item's path is made from the one before it.
void RemoveRecorded(YInstallRun& run, YInstallContext& context, const YInstallRecord& record,
                    const std::vector<uint8>& facts, const std::vector<bool>& inside, const YString& stateFile,
                    const YString& name, YList<YString>& left) {
    context.totalItems = static_cast<int32>(record.size());
    YInstallRecord::Paths paths(record);
    const auto leave = [&](size_t index, const YString& path) {
        if (record.TypeOf(index) == YInstallRecordItem::kFolder && !inside[index]) return;
        ++context.failures;
        left.Add(path);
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
        else leave(i, path);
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
        if (kind < 0) continue;  // gone already
        bool removed = false;
        if (item.type == YInstallRecordItem::kFolder) {
            // The root and home folders are the person's, even where a run
            // made them.
            if (YRun::IsRootOrHome(YRun::SystemText(path))) continue;
            removed = kind == 1 && run.RemoveFolder(path);
        } else if (run.IsUnchangedFile(path, item.size, item.md5)) {
            try {
                run.RemoveFile(path);
                removed = true;
            } catch (const YException&) {
            }
            // The person's own file that the installation kept beside.
            if (removed && item.kept.Length() > 0) run.PutBack(path, item.kept);
        }
        if (!removed) leave(i, path);
    }
    // What stays until the commit, the installed copy last: while anything
    // of the product is left, the copy stays with the state, so that the
    // uninstallation can be run again.
    for (const bool copy : {false, true}) {
        if (copy && left.count > 0) break;
        for (size_t i = record.size(); i-- > 0;) {
            if ((facts[i] & kHoldsMain) != 0 || (facts[i] & kStays) == 0 || ((facts[i] & kCopy) != 0) != copy)
                continue;
            const YString& path = paths.Of(i);
            if (record.TypeOf(i) == YInstallRecordItem::kFolder) {
                if (run.KindOf(path) == 1 && !run.RemoveFolder(path)) leave(i, path);
                continue;
            }
            if (last[i] && !run.DeleteAtCommit(path)) leave(i, path);
        }
    }
    if (left.count == 0) DeleteStateAtCommit(run, stateFile, name, context, left);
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

}  // namespace

int32 YUninstallThread::Thread() {
    if (state == nullptr)
        throw YException(YString(), YString("There is no installation state to uninstall."),
                         YException::kInvalidArgument);
    YXmlItem& root = *state;
    YReadStatePaths(root);
    YCheckInstallationState(root, stateFolder.Length() > 0 ? stateFolder : YFile::GetCurrentDirectory());
    if (!YSameFolder(mainFolder, root.GetRequiredAttribute(YString("mainpath")))) YThrowInvalidInstallName(mainFolder);
    // The recorded paths begin with the state's text of the folder.
    mainFolder = root.GetRequiredAttribute(YString("mainpath"));
    adminRights = YString::ToInt64(root.GetRequiredAttribute(YString("adminrights")), 10) != 0;

    leftItems.Clear();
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
    {
        // The links to the installed copy, and what holds them or the copy.
        std::vector<YString> copyLinks;
        for (size_t i = 0; i < record.size(); ++i)
            if (record.TypeOf(i) == YInstallRecordItem::kLink && LeadsTo(record.HeldAt(i).target, stays.copy))
                copyLinks.push_back(record.PathOf(i));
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
            if (YIsPathInside(path, stays.copy) ||
                (type == YInstallRecordItem::kLink && LeadsTo(record.HeldAt(i).target, stays.copy)) ||
                (type == YInstallRecordItem::kFolder && holdsCopy(path)))
                facts[i] |= kCopy;
        }
    }

    if (progress != nullptr) progress->SetStatusText(YTranslate("Removing files..."));
    YInstallRun run;
    run.Begin(mainFolder);
    context.run = &run;
    context.totalBar = progress;
    const YString stateFile = YFile::JoinPath(mainFolder, YSetupStateFileName());
    const YString name = root.GetAttribute(YString("name"), YString());
    if (recorded) {
        context.library = nullptr;
        context.failures = 0;
        RemoveRecorded(run, context, record, facts, inside, stateFile, name, leftItems);
    } else {
        YInstallFiles(context, root, nullptr, true);
        RemoveShortcutsOf(root, run, adminRights, context);
        const YString copy = YFile::JoinPath(mainFolder, YSetupCopyName());
        if (run.KindOf(copy) == 1) RemoveTree(run, copy, context, leftItems);
        if (leftItems.count == 0) DeleteStateAtCommit(run, stateFile, name, context, leftItems);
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
    if (progress != nullptr) progress->SetStatusText(YTranslate("Done."));
    return 0;
}
