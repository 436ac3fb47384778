#include "setup/engine/YUninstallThread.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YSharedBuffer.h"
#include "core/YTranslation.h"
#include "io/YFile.h"
#include "platform/YFileSystem.h"
#include "setup/engine/YInstallFiles.h"
#include "setup/engine/YInstallRun.h"
#include "setup/engine/YInstallState.h"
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

// The shortcuts as the Parts remove them: the menu folder, then the other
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

// A folder and everything in it, links removed as links.
void RemoveTree(YInstallRun& run, const YString& path) {
    const YSharedBuffer bytes = path.ToUtf8(false);
    const std::string system(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
    std::vector<YPlatform::DirEntry> entries;
    if (YPlatform::ListFolder(system, &entries) == 0) {
        for (const YPlatform::DirEntry& entry : entries) {
            const YString inner = YFile::JoinPath(path, SystemText(entry.name));
            switch (run.KindOf(inner)) {
            case 0:
                run.RemoveFile(inner);
                break;
            case 1:
                RemoveTree(run, inner);
                break;
            case 2:
                run.RemoveLink(inner);
                break;
            default:
                break;
            }
        }
    }
    run.RemoveFolder(path);
}

// Where recorded items may lie: files and links in the product's places,
// folders there or on the way to the main folder or a shortcut folder.
struct RecordPlaces {
    YString main;

    bool Inside(const YString& path) const { return YIsInstallPlace(path, main); }
    // A folder above the main or a shortcut folder: it stays quietly when it
    // holds other things.
    bool Above(const YString& path) const { return YIsInstallAncestor(path, main); }
    void Check(const YInstallRecordItem& item) const {
        const bool fits = item.type == YInstallRecordItem::kFolder ? Inside(item.path) || Above(item.path)
                                                                   : Inside(item.path);
        if (!fits) YThrowInvalidInstallName(item.path);
    }
};

void RemoveRecorded(YInstallRun& run, YInstallContext& context, const std::vector<YInstallRecordItem>& record,
                    const RecordPlaces& places, YList<YString>& left) {
    context.totalItems = static_cast<int32>(record.size());
    for (auto it = record.rbegin(); it != record.rend(); ++it) {
        const YInstallRecordItem& item = *it;
        if (context.totalBar != nullptr) context.totalBar->SetTotalBar(0, context.totalItems, context.doneItems);
        ++context.doneItems;
        // The main folder and those above it hold the run's journal: they
        // go after the run.
        if (item.type == YInstallRecordItem::kFolder && YIsPathInside(places.main, item.path)) continue;
        const int32 kind = run.KindOf(item.path);
        if (kind < 0) continue;  // gone already
        bool removed = false;
        if (item.type == YInstallRecordItem::kFolder) {
            removed = kind == 1 && run.RemoveFolder(item.path);
        } else if (item.type == YInstallRecordItem::kLink) {
            removed = run.IsLinkTo(item.path, item.target) && run.RemoveLink(item.path);
        } else if (run.IsUnchangedFile(item.path, item.size, item.md5)) {
            try {
                run.RemoveFile(item.path);
                removed = true;
            } catch (const YException&) {
            }
            // The person's own file that the installation kept beside.
            if (removed && item.kept.Length() > 0) run.PutBack(item.path, item.kept);
        }
        if (removed) continue;
        if (item.type == YInstallRecordItem::kFolder && !places.Inside(item.path)) continue;
        ++context.failures;
        left.Add(item.path);
    }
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
    for (const YInstallRecordItem& item : record) places.Check(item);

    if (progress != nullptr) progress->SetStatusText(YTranslate("Removing files..."));
    YInstallRun run;
    run.Begin(mainFolder);
    context.run = &run;
    context.totalBar = progress;
    if (recorded) {
        context.library = nullptr;
        context.failures = 0;
        RemoveRecorded(run, context, record, places, leftItems);
    } else {
        YInstallFiles(context, root, nullptr, true);
        RemoveShortcutsOf(root, run, adminRights, context);
        const YString copy = YFile::JoinPath(mainFolder, YSetupCopyName());
        if (run.KindOf(copy) == 1) RemoveTree(run, copy);
    }
    const YString stateFile = YFile::JoinPath(mainFolder, YSetupStateFileName());
    if (leftItems.count == 0) run.RemoveFile(stateFile);
    context.run = nullptr;
    run.Commit();
    // The main folder and the recorded folders above it, when empty.
    YInstallRun after;
    after.RemoveFolder(mainFolder);
    for (auto it = record.rbegin(); it != record.rend(); ++it)
        if (it->type == YInstallRecordItem::kFolder && YIsPathInside(mainFolder, it->path)) after.RemoveFolder(it->path);
    after.Commit();
    if (progress != nullptr) progress->SetStatusText(YTranslate("Done."));
    return 0;
}
