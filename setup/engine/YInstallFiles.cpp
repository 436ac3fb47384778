#include "setup/engine/YInstallFiles.h"

#include "core/YException.h"
#include "io/YFile.h"
#include "setup/engine/YInstallState.h"

namespace {

struct Totals {
    int32 items = 0;
    int64 bytes = 0;
};

// Every "file" item below a component, "leave" excepted; bytes of the files
// to be written.
Totals CountFiles(const YXmlItem& files) {
    YXmlItem::ItemPointers items;
    files.CollectSubItemsRecursive(YString("file"), items);
    Totals totals;
    for (int32 i = 0; i < items.count; ++i) {
        const YString op = items[i]->GetRequiredAttribute(YString("op"));
        if (!YIsInstallOp(op, "leave")) ++totals.items;
        if (YIsInstallOp(op, "create") || YIsInstallOp(op, "update"))
            totals.bytes += YString::ToInt64(items[i]->GetRequiredAttribute(YString("filesize")), 10);
    }
    return totals;
}

void PrepareFolder(const YXmlItem& target) {
    const YString path = target.GetRequiredAttribute(YString("currentpath"));
    if (YInstallFlag(target, "createpath", "1")) YFile::CreatePath(path);
}

void RemoveFolderCounted(YInstallContext& context, const YString& path) {
    try {
        YFile::RemoveDirectory(path);
    } catch (YException&) {
        ++context.failures;
    }
}

// The number of children of root up to and including its components-th
// "files" element; all of them for a negative count.
int32 ComponentEnd(const YXmlItem& root, int32 components) {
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
        options.sourceExtensions.Add(extension.GetRequiredAttribute(YString("src")));
        options.targetExtensions.Add(extension.GetRequiredAttribute(YString("dst")));
    }
    return options;
}

}  // namespace

void YInstallFiles(YInstallContext& context, YXmlItem& root, YLargeResourceLibrary* library, bool uninstall,
                   int32 components) {
    context.library = library;
    context.totalBytes = 0;
    context.doneBytes = 0;
    context.fileSize = 0;
    context.fileDone = 0;
    context.totalItems = 0;
    context.doneItems = 0;
    context.failures = 0;
    const int32 end = ComponentEnd(root, components);

    // Every name is checked before the first change.
    for (int32 f = 0; f < end; ++f) {
        YXmlItem& files = *root.Child(f);
        if (!YIsInstallElement(files, "files")) continue;
        if (uninstall && !YInstallFlag(files, "uninstall", "1")) continue;
        YInstallLogOptions plain;
        if (YInstallFlag(files, "enabled", "0")) YCheckInstallLog(files, plain);
        for (int32 k = 0; k < files.ChildCount(); ++k) {
            YXmlItem& copy = *files.Child(k);
            if (!YIsInstallElement(copy, "copy") || !YInstallFlag(copy, "enabled", "0") ||
                !YInstallFlag(copy, "mac", "1"))
                continue;
            YCheckInstallLog(files, CopyOptions(copy, uninstall));
        }
    }

    for (int32 f = 0; f < end; ++f) {
        YXmlItem& files = *root.Child(f);
        if (!YIsInstallElement(files, "files")) continue;
        const Totals totals = CountFiles(files);
        if (YInstallFlag(files, "enabled", "0")) {
            if (!uninstall) PrepareFolder(files);
            context.totalItems += totals.items;
            context.totalBytes += totals.bytes;
        }
        for (int32 k = 0; k < files.ChildCount(); ++k) {
            YXmlItem& copy = *files.Child(k);
            if (!YIsInstallElement(copy, "copy") || !YInstallFlag(copy, "enabled", "0")) continue;
            if (!uninstall) PrepareFolder(copy);
            if (YInstallFlag(copy, "mac", "1")) {
                context.totalItems += totals.items;
                context.totalBytes += totals.bytes;
            }
        }
    }

    for (int32 f = 0; f < end; ++f) {
        YXmlItem& files = *root.Child(f);
        if (!YIsInstallElement(files, "files")) continue;
        if (uninstall && !YInstallFlag(files, "uninstall", "1")) continue;
        // The removal of a copy's folder follows its component's "createpath".
        const bool removeFolders = uninstall && YInstallFlag(files, "createpath", "1");
        if (YInstallFlag(files, "enabled", "0")) {
            const YString path = files.GetRequiredAttribute(YString("currentpath"));
            YInstallLogOptions options;
            options.uninstall = uninstall;
            options.ignoreSubdirectories = YInstallFlag(files, "ignoresubdirs", "0");
            YApplyInstallLog(context, path, files, true, options);
            if (removeFolders) RemoveFolderCounted(context, path);
        }
        for (int32 k = 0; k < files.ChildCount(); ++k) {
            YXmlItem& copy = *files.Child(k);
            if (!YIsInstallElement(copy, "copy") || !YInstallFlag(copy, "enabled", "0") ||
                !YInstallFlag(copy, "mac", "1"))
                continue;
            const YString path = copy.GetRequiredAttribute(YString("currentpath"));
            YInstallLogOptions options = CopyOptions(copy, uninstall);
            YApplyInstallLog(context, path, files, true, options);
            if (removeFolders) RemoveFolderCounted(context, path);
        }
    }
}
