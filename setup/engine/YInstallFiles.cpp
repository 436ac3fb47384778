/*
 * Replays the file trees of an install definition into their target folders, or takes them away
 * again. One call goes through fixed phases over the same children of root: check every name,
 * count items and bytes, compare the free space, make the folders, start digests, then replay each
 * tree. All but the replay come first, so that a bad name or a full disk is found before any file
 * is touched. The phases share the context, which carries the run, the library, the counters and
 * the list of deletions. The helpers above the entry point each serve one or two of these phases.
 */
#include "setup/engine/YInstallFiles.h"

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>
#include "app/YLargeResourceLibrary.h"
#include "io/YFile.h"
#include "setup/engine/YInstallRun.h"
#include "setup/engine/YInstallVocabulary.h"

namespace {

// Sizes from a definition add up without overflowing: a hostile sum stays
// at the largest value (and then fails the free-space check).
int64 AddSizes(int64 a, int64 b) {
    // A negative size counts as zero; it would also make the subtraction below overflow. With a at
    // INT64_MAX - 5 and b at 10, a is above INT64_MAX - 10, so the result is INT64_MAX.
    if (b < 0) b = 0;
    return a > INT64_MAX - b ? INT64_MAX : a + b;
}

struct Totals {
    int32 items = 0;
    int64 bytes = 0;
};

// Every "file" item below a component, "leave" excepted; bytes of the files
// to be written.
Totals CountFiles(const YXmlItem& files) {
    // A tree with a "create" of 100 bytes, an "update" of 50, a "delete" and a "leave" gives 3
    // items and 150 bytes.
    YXmlItem::ItemPointers items;
    files.CollectSubItemsRecursive(YString("file"), items);
    Totals totals;
    for (int32 i = 0; i < items.count; ++i) {
        const YString op = items[i]->GetRequiredAttribute(YString("op"));
        if (!YIsInstallOp(op, "leave")) ++totals.items;
        // The size is asked for only here, so an item that writes nothing needs no "filesize".
        if (YIsInstallOp(op, "create") || YIsInstallOp(op, "update"))
            totals.bytes = AddSizes(totals.bytes, YString::ToInt64(items[i]->GetRequiredAttribute(YString("filesize")), 10));
    }
    return totals;
}

void PrepareFolder(YInstallContext& context, const YXmlItem& target) {
    const YString path = target.GetRequiredAttribute(YString("currentpath"));
    if (YInstallFlag(target, "createpath", "1")) context.run->MakeFolders(path);
}

// A folder that cannot be removed is counted and the uninstallation goes on.
void RemoveFolderCounted(YInstallContext& context, const YString& path) {
    if (!context.run->RemoveFolder(path)) ++context.failures;
}

// The number of children of root up to and including its components-th
// "files" element; all of them for a negative count.
int32 ComponentEnd(const YXmlItem& root, int32 components) {
    // For children files, other, files, files and components 2, the loop stops with end at 3: the
    // element between counts as a child but not as a component. With 0 it returns 0, and with more
    // components than there are it returns the child count.
    if (components < 0) return root.ChildCount();
    int32 end = 0;
    for (int32 seen = 0; end < root.ChildCount() && seen < components; ++end)
        if (YIsInstallElement(*root.Child(end), "files")) ++seen;
    return end;
}

YInstallLogOptions CopyOptions(const YXmlItem& copy, bool uninstall) {
    YInstallLogOptions options;
    options.uninstall = uninstall;
    options.ignoreSubdirectories = YInstallFlag(copy, "ignoresubdirs", "0");
    for (int32 e = 0; e < copy.ChildCount(); ++e) {
        const YXmlItem& extension = *copy.Child(e);
        if (!YIsInstallElement(extension, "extension")) continue;
        // The two lists are filled in step: the source extension at an index belongs to the target
        // extension at the same index.
        options.sourceExtensions.Add(extension.GetRequiredAttribute(YString("src")));
        options.targetExtensions.Add(extension.GetRequiredAttribute(YString("dst")));
    }
    return options;
}

// The digests of the large stored entries of the component's tree start
// now, in the order the files are written; a file that turns out not to be
// written only cost its digest.
void DigestAhead(YInstallContext& context, const YXmlItem& files) {
    YXmlItem::ItemPointers items;
    files.CollectSubItemsRecursive(YString("file"), items);
    for (int32 i = 0; i < items.count; ++i) {
        YXmlItem& item = *items[i];
        const YString op = item.GetAttribute(YString("op"), YString());
        const int64 declared = YInstallNumber(item, "filesize", "-1");
        if ((!YIsInstallOp(op, "create") && !YIsInstallOp(op, "update")) || declared < YInstallRun::kDigestApart)
            continue;
        try {
            // The stream lives for this turn of the loop only. The library must not be null here,
            // which the caller checks.
            std::unique_ptr<YStream> entry(context.library->OpenResource(item, false));
            context.run->DigestAhead(*entry, declared);
        } catch (const YException&) {
            // Writing the file says what is wrong with it.
        }
    }
}

}  // namespace

void YInstallFiles(YInstallContext& context, YXmlItem& root, YLargeResourceLibrary* library, bool uninstall,
                   int32 components) {
    // Without a run the same call is made again inside one of its own; everything below relies on
    // context.run.
    if (context.run == nullptr)
        return YInOwnInstallRun(context, [&] { YInstallFiles(context, root, library, uninstall, components); });
    context.library = library;
    // The totals are added up with += further down, so a context used for a second call has to
    // start from zero. otherBytes is left alone: it is the caller's share of the space needed.
    context.totalBytes = 0;
    context.doneBytes = 0;
    context.fileSize = 0;
    context.fileDone = 0;
    context.totalItems = 0;
    context.doneItems = 0;
    context.failures = 0;
    context.deleted.clear();
    const int32 end = ComponentEnd(root, components);

    // Every name is checked before the first change.
    for (int32 f = 0; f < end; ++f) {
        YXmlItem& files = *root.Child(f);
        if (!YIsInstallElement(files, "files")) continue;
        if (uninstall && !YInstallFlag(files, "uninstall", "1")) continue;
        YInstallLogOptions plain;
        // "enabled" on a component governs its own folder only. A disabled component can still be
        // written through an enabled copy, which is why the copies are looked at either way.
        if (YInstallFlag(files, "enabled", "0")) YCheckInstallLog(files, plain);
        for (int32 k = 0; k < files.ChildCount(); ++k) {
            YXmlItem& copy = *files.Child(k);
            if (!YIsInstallElement(copy, "copy") || !YInstallFlag(copy, "enabled", "0") ||
                !YInstallFlag(copy, "mac", "1"))
                continue;
            // The same tree is checked again for each copy, because its extension mapping can give
            // the files other names.
            YCheckInstallLog(files, CopyOptions(copy, uninstall));
        }
    }

    if (context.statusText != nullptr) context.statusText->SetStatusText(YTranslate("Checking installation..."));
    // The folders to prepare, counted first: nothing is made before the
    // free space has been checked.
    std::vector<std::pair<const YXmlItem*, bool>> folders;
    for (int32 f = 0; f < end; ++f) {
        YXmlItem& files = *root.Child(f);
        if (!YIsInstallElement(files, "files")) continue;
        const Totals totals = CountFiles(files);
        const bool kept = YInstallFlag(files, "uninstall", "1");
        if (YInstallFlag(files, "enabled", "0")) {
            folders.emplace_back(&files, kept);
            context.totalItems += totals.items;
            context.totalBytes = AddSizes(context.totalBytes, totals.bytes);
        }
        for (int32 k = 0; k < files.ChildCount(); ++k) {
            YXmlItem& copy = *files.Child(k);
            if (!YIsInstallElement(copy, "copy") || !YInstallFlag(copy, "enabled", "0")) continue;
            // Added before "mac" is looked at: a copy for another platform has its folder prepared
            // but adds nothing to the totals.
            folders.emplace_back(&copy, kept);
            if (YInstallFlag(copy, "mac", "1")) {
                // Each copy is a full second writing of the tree: 10 items and 1000 bytes with the
                // component and two copies enabled make 30 items and 3000 bytes.
                context.totalItems += totals.items;
                context.totalBytes = AddSizes(context.totalBytes, totals.bytes);
            }
        }
    }
    if (!uninstall) {
        const int64 needed = AddSizes(context.totalBytes, context.otherBytes);
        if (needed > 0 && !folders.empty()) {
            const YString where = folders[0].first->GetRequiredAttribute(YString("currentpath"));
            const int64 free = context.run->FreeSpace(where);
            // One twentieth is kept in reserve: 1000 bytes needed ask for 1050, so 1049 free
            // throws. A negative answer from FreeSpace does not stop the installation.
            if (free >= 0 && free < AddSizes(needed, needed / 20))
                throw YException("",
                                 YFormat::Create(YTranslate("Error writing to file \"{0}\". Probably disk full."))
                                     .Arg(where)
                                     .GetResult(),
                                 YException::kDataFailure);
        }
        for (const auto& folder : folders) {
            // The recording ends with each turn, so one component's setting does not reach the
            // next folder.
            YInstallRecording recording(*context.run, folder.second);
            PrepareFolder(context, *folder.first);
        }
    }
    // Copies are passed over, since they replay the tree of their component.
    if (!uninstall && library != nullptr && context.run->deferRenames)
        for (const auto& folder : folders)
            if (YIsInstallElement(*folder.first, "files")) DigestAhead(context, *folder.first);
    if (context.statusText != nullptr) context.statusText->SetStatusText(YTranslate("Copying files..."));

    for (int32 f = 0; f < end; ++f) {
        YXmlItem& files = *root.Child(f);
        if (!YIsInstallElement(files, "files")) continue;
        if (uninstall && !YInstallFlag(files, "uninstall", "1")) continue;
        // The removal of a copy's folder follows its component's "createpath".
        const bool removeFolders = uninstall && YInstallFlag(files, "createpath", "1");
        // A component kept at uninstallation is not recorded for it.
        YInstallRecording recording(*context.run, YInstallFlag(files, "uninstall", "1"));
        if (YInstallFlag(files, "enabled", "0")) {
            const YString path = files.GetRequiredAttribute(YString("currentpath"));
            YInstallLogOptions options;
            options.uninstall = uninstall;
            options.ignoreSubdirectories = YInstallFlag(files, "ignoresubdirs", "0");
            YApplyInstallLog(context, path, files, true, options);
            // Only after the replay, which first has to take out the files the folder holds.
            if (removeFolders) RemoveFolderCounted(context, path);
        }
        for (int32 k = 0; k < files.ChildCount(); ++k) {
            YXmlItem& copy = *files.Child(k);
            if (!YIsInstallElement(copy, "copy") || !YInstallFlag(copy, "enabled", "0") ||
                !YInstallFlag(copy, "mac", "1"))
                continue;
            const YString path = copy.GetRequiredAttribute(YString("currentpath"));
            YInstallLogOptions options = CopyOptions(copy, uninstall);
            // The tree is the component's; the copy supplies only the path and the options.
            YApplyInstallLog(context, path, files, true, options);
            if (removeFolders) RemoveFolderCounted(context, path);
        }
    }
}
