/*
 * Replays a tree of "dir" and "file" elements against a base path, either installing or
 * uninstalling. YApplyInstallLog makes sure there is a run and hands over to ApplyItems, which
 * calls ApplyFolder and ApplyFile; ApplyFolder calls ApplyItems again for its contents. One path
 * text is lengthened on the way down and cut back on the way up. Changes to the disk go through
 * context.run, while the counters in the context feed the bars. YCheckInstallLog forms the same
 * names without changing anything, so it has to be called before the replay to stop a bad name in
 * time.
 */
#include "setup/engine/YInstallLog.h"

#include <memory>

#include "app/YLargeResourceLibrary.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "io/YFile.h"
#include "io/YFileStream.h"
#include "io/YPath.h"
#include "setup/engine/YInstallRun.h"
#include "setup/engine/YInstallPlaces.h"
#include "setup/engine/YInstallVocabulary.h"

namespace {

// The length passed is the largest int32, so the texts are compared whole and not just up to a
// prefix.
bool SameText(const YString& a, const YString& b) { return YString::CompareNoCase(a, 0, b, 0, 0x7FFFFFFF) == 0; }

YString MappedName(const YString& name, const YInstallLogOptions& options) {
    if (options.sourceExtensions.count == 0) return name;
    const YString extension = YPath::GetExtension(name);
    for (int32 i = 0; i < options.sourceExtensions.count; ++i) {
        if (!SameText(options.sourceExtensions[i], extension)) continue;
        // The two lists are paired by index, and a shorter target list is noticed only when a name
        // needs the absent entry: with three sources and two targets, names matching the first two
        // are mapped and one matching the third throws.
        if (i >= options.targetExtensions.count)
            throw YException("", YTranslate("Extension mappings do not pair up."), YException::kInvalidArgument);
        const YString mapped = YSetFileExtension(name, options.targetExtensions[i]);
        // The new extension comes from the options, so the name it forms is checked before it can
        // become part of a path.
        YCheckInstallName(mapped);
        return mapped;
    }
    return name;
}

// "creating file {0} ({1} of {2})" and its kin on the item line: the path,
// the items done before this one and the items of the run; not translated.
void ShowItem(YInstallContext& context, const char* pattern, const YString& path) {
    if (context.itemText == nullptr) return;
    context.itemText->SetItemText(YFormat::Create(YString(pattern))
                                      .Arg(path)
                                      .ArgInt64(context.doneItems)
                                      .ArgInt64(context.totalItems)
                                      .GetResult());
}

// The total bar counts bytes here. The file bar relies on fileSize and fileDone having been set
// for the current file.
void ShowBars(YInstallContext& context) {
    if (context.totalBar != nullptr) context.totalBar->SetTotalBar(0, context.totalBytes, context.doneBytes);
    if (context.fileBar != nullptr) context.fileBar->SetFileBar(0, context.fileSize, context.fileDone);
}

// An uninstallation writes no bytes, so the total bar counts items instead. It is drawn before the
// item is counted: for a folder of two files it shows 0, then 1, then 2 when the folder itself
// goes.
void ShowUninstallBar(YInstallContext& context) {
    if (context.totalBar != nullptr) context.totalBar->SetTotalBar(0, context.totalItems, context.doneItems);
}

// Deletions that fail are counted, not reported. With deleting, what went
// is noted in the context's deleted.
void RemoveCounted(YInstallContext& context, const YString& path, bool folder, bool deleting = false) {
    YInstallRun& run = *context.run;
    // A negative kind means nothing is at the path: that is neither a failure nor a deletion to
    // note.
    if (run.KindOf(path) < 0) return;
    if (folder) {
        if (!run.RemoveFolder(path)) ++context.failures;
        else if (deleting) context.deleted.push_back(path);
        return;
    }
    // RemoveFile reports failure by throwing where RemoveFolder returns false; both end up in the
    // same counter. A throw also skips the note in deleted.
    try {
        run.RemoveFile(path);
        if (deleting) context.deleted.push_back(path);
    } catch (YException&) {
        ++context.failures;
    }
}

// Puts the flattening flag back whichever way an item is left.
class FlattenGuard {
public:
    explicit FlattenGuard(YInstallLogOptions& options) : options_(options), saved_(options.ignoreSubdirectories) {}
    ~FlattenGuard() { options_.ignoreSubdirectories = saved_; }
    FlattenGuard(const FlattenGuard&) = delete;
    FlattenGuard& operator=(const FlattenGuard&) = delete;

private:
    YInstallLogOptions& options_;
    bool saved_;
};

void WriteFile(YInstallContext& context, const YString& path, YXmlItem& item) {
    if (context.library == nullptr)
        throw YException("",
                         YFormat::Create(YTranslate("There is no setup data to install \"{0}\" from.")).Arg(path).GetResult(),
                         YException::kNotInitialized);
    // Asked once per file, before its entry is opened. The block callback below does not ask
    // again, so a file already begun is copied to its end first.
    if (context.stopRequested != nullptr && (*context.stopRequested)())
        throw YException("", context.stopText, YException::kGeneral);
    std::unique_ptr<YStream> entry(context.library->OpenResource(item, false));
    // The default of -1 tells a missing size from a declared size of 0; only a negative value
    // falls back to the size of the entry.
    const int64 declared = YInstallNumber(item, "filesize", "-1");
    context.fileSize = declared >= 0 ? declared : entry->GetSize();
    context.fileDone = 0;
    // The bars before every block and once more after the last.
    ShowBars(context);
    // The run adds to kept when it puts an existing file aside, so a longer list after the write
    // means that happened for this path and its last entry is the one to show.
    const size_t keptBefore = context.run->kept.size();
    context.run->WriteFile(path, *entry, context.fileSize, item.GetAttribute(YString("md5"), YString()),
                           YInstallFileMode(path, item), context.scratch, [&context](int64 count) {
                               context.doneBytes += count;
                               context.fileDone += count;
                               ShowBars(context);
                           });
    if (context.run->kept.size() > keptBefore && context.itemText != nullptr)
        context.itemText->SetItemText(YFormat::Create(YString("keeping your own {0} as {1}"))
                                          .Arg(path)
                                          .Arg(context.run->kept.back().second)
                                          .GetResult());
    // Reached only when the write succeeded; a throw above leaves the item uncounted.
    ++context.doneItems;
}

// The path joined with a name for as long as it lives, then as it was: one
// text serves a whole tree, however deep, instead of one per level.
class Joined {
public:
    Joined(YString& path, const YString& name) : path_(path), length_(path.Length()) {
        // What a join would do otherwise is done the usual way.
        const bool appends = path.Length() > 0 && name.Length() > 0 && name.CharAt(0) != u'/' &&
                             !(name.Length() >= 2 && name.CharAt(0) == u'.' && name.CharAt(1) == u'.');
        // The cheap way only ever adds to the end: "/a/b" with "c" becomes "/a/b/c", and cutting
        // back to length 4 restores it. A path ending in '/' gets no second one.
        if (appends) {
            if (path.CharAt(path.Length() - 1) != u'/') path.AppendText("/");
            path.Append(name);
        } else {
            // The result of JoinPath need not begin with the old path, so cutting back could not
            // restore it and the whole text is saved.
            saved_ = path;
            whole_ = true;
            path = YFile::JoinPath(saved_, name);
        }
    }
    // Nested objects end in reverse order, so each finds the path as it left it.
    ~Joined() {
        if (whole_)
            path_ = saved_;
        else
            path_.Truncate(length_);
    }
    Joined(const Joined&) = delete;
    Joined& operator=(const Joined&) = delete;

private:
    YString& path_;
    const int32 length_;
    YString saved_;
    bool whole_ = false;
};

void ApplyItems(YInstallContext& context, YString& folder, YXmlItem& element, bool checkRewritable,
                YInstallLogOptions& options);

// path holds the folder's path (a flattened one's contents are applied by
// the caller).
void ApplyFolder(YInstallContext& context, YString& path, const YString& op, YXmlItem& item, bool rewritable,
                 YInstallLogOptions& options) {
    // The folder keeps its subtree, so flattening is off for everything below it; the guard turns
    // it back on for the siblings that follow.
    FlattenGuard guard(options);
    options.ignoreSubdirectories = false;
    if (!options.uninstall && YIsInstallOp(op, "create")) {
        ShowItem(context, "creating directory {0} ({1} of {2})", path);
        context.run->MakeFolders(path);
    }
    ApplyItems(context, path, item, rewritable, options);
    // A folder goes after its contents, and only when it is empty.
    if (options.uninstall) {
        ShowUninstallBar(context);
        RemoveCounted(context, path, true);
    } else if (YIsInstallOp(op, "delete")) {
        ShowItem(context, "deleting directory {0} ({1} of {2})", path);
        RemoveCounted(context, path, true, true);
    }
}

void ApplyFile(YInstallContext& context, const YString& path, const YString& op, YXmlItem& item, bool rewritable,
               const YInstallLogOptions& options) {
    if (options.uninstall || YIsInstallOp(op, "delete")) {
        if (options.uninstall)
            ShowUninstallBar(context);
        else
            ShowItem(context, "deleting file {0} ({1} of {2})", path);
        // Counted even when the file is protected and stays, so that the progress still moves on.
        ++context.doneItems;
        if (rewritable) RemoveCounted(context, path, false, !options.uninstall);
        return;
    }
    if (!YIsInstallOp(op, "create") && !YIsInstallOp(op, "update")) return;
    ShowItem(context, "creating file {0} ({1} of {2})", path);
    context.run->MakeFolders(YPath::GetParent(path));
    // Protection keeps a file that is already there; one that is absent is still written.
    if (!rewritable && context.run->KindOf(path) >= 0) return;
    WriteFile(context, path, item);
}

}  // namespace

void YCheckInstallLog(const YXmlItem& element, const YInstallLogOptions& options) {
    for (int32 i = 0; i < element.ChildCount(); ++i) {
        const YXmlItem& item = *element.Child(i);
        const bool folder = YIsInstallElement(item, "dir");
        if (!folder && !YIsInstallElement(item, "file")) continue;
        // The name itself is not used; the call is made for what it throws. Flattening changes
        // only the folder a name goes into, so it needs no case here.
        MappedName(YInstallItemName(item, element), options);
        if (folder) YCheckInstallLog(item, options);
    }
}

namespace {

// folder holds the folder's path, and holds it again on return.
void ApplyItems(YInstallContext& context, YString& folder, YXmlItem& element, bool checkRewritable,
                YInstallLogOptions& options) {
    // Protection is passed down and cannot be lifted: below an element with "rewritable" 0, a
    // child with 1 is still protected.
    const bool rewritable = checkRewritable && YInstallFlag(element, "rewritable", "1");
    // A protected tree is never removed by an uninstallation: not recorded.
    YInstallRecording recording(*context.run, context.run->recording && rewritable);
    for (int32 i = 0; i < element.ChildCount(); ++i) {
        YXmlItem& item = *element.Child(i);
        const bool isFolder = YIsInstallElement(item, "dir");
        if (!isFolder && !YIsInstallElement(item, "file")) continue;
        const YString name = MappedName(YInstallItemName(item, element), options);
        const YString op = item.GetRequiredAttribute(YString("op"));
        // Clears the figures of the previous file, so that the file bar does not show them for
        // this item.
        context.fileSize = 0;
        context.fileDone = 0;
        // A flattened folder's contents go where it would have gone.
        if (isFolder && options.ignoreSubdirectories && name.Find(u'.', 0) < 0) {
            // The path is passed on unchanged and the flag stays on, so nested folders flatten
            // too: under "/p", "lib/x/a.txt" lands at "/p/a.txt", while "B.app/x/a.txt" keeps its
            // folders. The flattened folder's own op is not acted on.
            ApplyItems(context, folder, item, rewritable, options);
            continue;
        }
        // From here to the end of this pass, folder holds the item's own path. The object needs
        // its name: an unnamed one would undo the join at once.
        const Joined joined(folder, name);
        if (isFolder)
            ApplyFolder(context, folder, op, item, rewritable, options);
        else
            ApplyFile(context, folder, op, item, rewritable, options);
    }
}

}  // namespace

void YApplyInstallLog(YInstallContext& context, const YString& basePath, YXmlItem& element, bool checkRewritable,
                      YInstallLogOptions& options) {
    // The helper sets context.run and calls back in, so the second call passes this test; the run
    // is committed once the replay returns.
    if (context.run == nullptr)
        return YInOwnInstallRun(context, [&] { YApplyInstallLog(context, basePath, element, checkRewritable, options); });
    // The walk lengthens and cuts this text in place, so it works on a copy of basePath.
    YString folder = basePath;
    ApplyItems(context, folder, element, checkRewritable, options);
}
