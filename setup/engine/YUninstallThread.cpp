#include "setup/engine/YUninstallThread.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YSharedBuffer.h"
#include "core/YTranslation.h"
#include "io/YFile.h"
#include "platform/YFileSystem.h"
#include "setup/engine/YInstallFiles.h"
#include "setup/engine/YInstallPaths.h"
#include "setup/engine/YInstallRun.h"
#include "setup/engine/YInstallPlaces.h"
#include "setup/engine/YInstallVocabulary.h"
#include "setup/engine/YSetupPathMacros.h"
#include "setup/engine/YShortcuts.h"

YUninstallThread::~YUninstallThread() {
    Terminate();
    WaitFor(kYWaitForever);
    context.scratch.Clear();
}

namespace {

// Removes the recorded items, last made first, that are still as the run
// made them; the others are named in left.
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
    void Check(const YInstallRecordItem& item) const {
        bool fits = false;
        if (item.type == YInstallRecordItem::kFolder)
            fits = Inside(item.path) || Above(item.path);
        else if (item.type == YInstallRecordItem::kLink)
            fits = YIsProductPlace(item.path, main, folders) || IsShortcut(item.path);
        else
            fits = YIsProductPlace(item.path, main, folders);
        if (!fits) YThrowInvalidInstallName(item.path);
    }
};

// What keeps the installed copy startable until the run commits: the
// installer copy, the links, and the folders that hold them.
struct StaysUntilCommit {
    YString copy;
    std::vector<YString> links;

    bool operator()(const YInstallRecordItem& item) const {
        if (item.type == YInstallRecordItem::kLink || YIsPathInside(item.path, copy)) return true;
        if (item.type != YInstallRecordItem::kFolder) return false;
        if (YIsPathInside(copy, item.path)) return true;
        for (const YString& link : links)
            if (YIsPathInside(link, item.path)) return true;
        return false;
    }
};

// Once committed, the state goes first: the installed copy, whole until
// then, finishes the run from its journal when a kill stops it after. A
// state that cannot go stops the run: what it names stays installed.
void DeleteStateAtCommit(YInstallRun& run, const YString& stateFile) {
    if (!run.DeleteAtCommit(stateFile, true))
        YRun::Fail("Could not delete file \"{0}\".", YRun::SystemText(stateFile));
}

void RemoveRecorded(YInstallRun& run, YInstallContext& context, const std::vector<YInstallRecordItem>& record,
                    const RecordPlaces& places, const YString& stateFile, YList<YString>& left) {
    context.totalItems = static_cast<int32>(record.size());
    StaysUntilCommit stays;
    stays.copy = YFile::JoinPath(places.main, YSetupCopyName());
    for (const YInstallRecordItem& item : record)
        if (item.type == YInstallRecordItem::kLink) stays.links.push_back(item.path);
    const auto leave = [&](const YInstallRecordItem& item) {
        if (item.type == YInstallRecordItem::kFolder && !places.Inside(item.path)) return;
        ++context.failures;
        left.Add(item.path);
    };
    // What the installed copy needs to start, and changed in the meantime,
    // is known before anything goes.
    std::vector<const YInstallRecordItem*> last;
    for (auto it = record.rbegin(); it != record.rend(); ++it) {
        const YInstallRecordItem& item = *it;
        if (item.type == YInstallRecordItem::kFolder && YIsPathInside(places.main, item.path)) continue;
        if (!stays(item) || item.type == YInstallRecordItem::kFolder) continue;
        const int32 kind = run.KindOf(item.path);
        if (kind < 0) continue;
        const bool same = item.type == YInstallRecordItem::kLink ? run.IsLinkTo(item.path, item.target)
                                                                 : run.IsUnchangedFile(item.path, item.size, item.md5);
        if (same) last.push_back(&item);
        else leave(item);
    }
    for (auto it = record.rbegin(); it != record.rend(); ++it) {
        const YInstallRecordItem& item = *it;
        if (context.totalBar != nullptr) context.totalBar->SetTotalBar(0, context.totalItems, context.doneItems);
        ++context.doneItems;
        // The main folder and those above it hold the run's journal: they
        // go after the run.
        if (item.type == YInstallRecordItem::kFolder && YIsPathInside(places.main, item.path)) continue;
        if (stays(item)) continue;
        const int32 kind = run.KindOf(item.path);
        if (kind < 0) continue;  // gone already
        bool removed = false;
        if (item.type == YInstallRecordItem::kFolder) {
            removed = kind == 1 && run.RemoveFolder(item.path);
        } else if (run.IsUnchangedFile(item.path, item.size, item.md5)) {
            try {
                run.RemoveFile(item.path);
                removed = true;
            } catch (const YException&) {
            }
            // The person's own file that the installation kept beside.
            if (removed && item.kept.Length() > 0) run.PutBack(item.path, item.kept);
        }
        if (!removed) leave(item);
    }
    for (auto it = record.rbegin(); it != record.rend(); ++it) {
        const YInstallRecordItem& item = *it;
        if (item.type == YInstallRecordItem::kFolder && YIsPathInside(places.main, item.path)) continue;
        if (!stays(item)) continue;
        if (item.type == YInstallRecordItem::kFolder) {
            if (run.KindOf(item.path) == 1 && !run.RemoveFolder(item.path)) leave(item);
            continue;
        }
        if (std::find(last.begin(), last.end(), &item) != last.end() && !run.DeleteAtCommit(item.path)) leave(item);
    }
    if (left.count == 0) DeleteStateAtCommit(run, stateFile);
}

}  // namespace

int32 YUninstallThread::Thread() {
    if (state == nullptr)
        throw YException(YString(), YString("There is no installation state to uninstall."),
                         YException::kInvalidArgument);
    YXmlItem& root = *state;
    YCheckInstallationState(root, stateFolder.Length() > 0 ? stateFolder : YFile::GetCurrentDirectory());
    if (!YIsPathInside(mainFolder, root.GetRequiredAttribute(YString("mainpath"))) ||
        !YIsPathInside(root.GetRequiredAttribute(YString("mainpath")), mainFolder))
        YThrowInvalidInstallName(mainFolder);
    adminRights = YString::ToInt64(root.GetRequiredAttribute(YString("adminrights")), 10) != 0;

    leftItems.Clear();
    std::vector<YInstallRecordItem> record;
    const bool recorded = YReadInstallRecord(root, record);
    RecordPlaces places;
    places.main = mainFolder;
    places.folders = YProductFolders(root, mainFolder);
    for (int32 index : {kFolderStartMenuPrograms, kFolderStartMenu})
        YShortcutLinks(adminRights ? 1 : 0, YSetupSystemFolder(adminRights ? index : index + 1), root, places.links);
    for (const YInstallRecordItem& item : record) places.Check(item);

    if (progress != nullptr) progress->SetStatusText(YTranslate("Removing files..."));
    YInstallRun run;
    run.Begin(mainFolder);
    context.run = &run;
    context.totalBar = progress;
    const YString stateFile = YFile::JoinPath(mainFolder, YSetupStateFileName());
    if (recorded) {
        context.library = nullptr;
        context.failures = 0;
        RemoveRecorded(run, context, record, places, stateFile, leftItems);
    } else {
        YInstallFiles(context, root, nullptr, true);
        RemoveShortcutsOf(root, run, adminRights, context);
        const YString copy = YFile::JoinPath(mainFolder, YSetupCopyName());
        if (run.KindOf(copy) == 1) RemoveTree(run, copy, context, leftItems);
        if (leftItems.count == 0) DeleteStateAtCommit(run, stateFile);
    }
    // The main folder and the recorded folders above it, when empty, after
    // the journal they hold.
    run.RemoveFolderLast(mainFolder);
    for (auto it = record.rbegin(); it != record.rend(); ++it)
        if (it->type == YInstallRecordItem::kFolder && YIsPathInside(mainFolder, it->path) &&
            !YSameText(mainFolder, it->path))
            run.RemoveFolderLast(it->path);
    context.run = nullptr;
    run.Commit();
    if (progress != nullptr) progress->SetStatusText(YTranslate("Done."));
    return 0;
}
