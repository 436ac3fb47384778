#pragma once

#include <functional>
#include <vector>

#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "io/YMemoryStream.h"
#include "io/YXmlItem.h"

#include "setup/engine/YInstallRun.h"
class YLargeResourceLibrary;

// Where a run shows its progress: a status line, a line naming the item in
// work, an information line (markup or plain) and a bar for the file and one
// for the whole run. The windows implement it; the calls come from the
// worker thread.
class YInstallProgress {
public:
    virtual ~YInstallProgress() = default;
    virtual void SetStatusText(const YString& text) = 0;
    virtual void SetItemText(const YString& text) = 0;
    virtual void SetInfoText(const YString& text, bool markup) = 0;
    virtual void SetFileBar(int64 minimum, int64 maximum, int64 position) = 0;
    virtual void SetTotalBar(int64 minimum, int64 maximum, int64 position) = 0;
};

// One installation, update or uninstallation run: its source of file data,
// its copy buffer and its counters. Owned by the worker that runs it.
struct YInstallContext {
    // The size of the copy buffer and of every block copied through it.
    static constexpr int32 kBlockSize = 1048576;

    // The setup definition or an update package; null when uninstalling.
    YLargeResourceLibrary* library = nullptr;
    // The copy buffer: its owner sizes it to kBlockSize before files are
    // written, and clears it after the run.
    YMemoryStream scratch;
    int64 totalBytes = 0;  // bytes to write in this run
    // Bytes the owner writes besides the trees (an installation's copy of
    // the installer): YInstallFiles counts them in its free-space check.
    int64 otherBytes = 0;
    int64 doneBytes = 0;   // bytes written so far
    int64 fileSize = 0;    // size of the file being written
    int64 fileDone = 0;    // bytes of that file written so far
    int32 totalItems = 0;  // file items of the run
    int32 doneItems = 0;   // file items handled so far
    int32 failures = 0;    // deletions and folder removals that failed
    // The files and folders the replay's "delete" items removed: what a
    // state recorded and is there no more.
    std::vector<YString> deleted;
    // The all-or-nothing run every change goes through; when null, a replay
    // or a YInstallFiles call makes its own and commits it at its end.
    YInstallRun* run = nullptr;
    // What shows the status line, the item line, the file bar and the total
    // bar; each may be null.
    YInstallProgress* statusText = nullptr;
    YInstallProgress* itemText = nullptr;
    YInstallProgress* fileBar = nullptr;
    YInstallProgress* totalBar = nullptr;
    // Asked before each file is written: a set flag ends the run (undone)
    // with stopText. Null: nothing stops the run.
    const std::function<bool()>* stopRequested = nullptr;
    YString stopText;
};

// The settings of one install log replay.
struct YInstallLogOptions {
    bool uninstall = false;
    // Sub-folders without a '.' in their names are flattened into the folder
    // above them; a folder whose name has a '.' (a bundle) keeps its whole
    // subtree.
    bool ignoreSubdirectories = false;
    // Item names whose extension equals sourceExtensions[i] (case ignored)
    // get targetExtensions[i]; the first match wins.
    YList<YString> sourceExtensions;
    YList<YString> targetExtensions;
};

// Replays the "dir" and "file" children of element into basePath: folders
// are created or removed, files written from the context's library or
// deleted, as each item's "op" says and options choose. A "rewritable" of 0
// on element (or checkRewritable false) protects the whole subtree: existing
// files are kept and nothing is deleted. Failed deletions and folder
// removals are counted in context.failures; any other failure throws, and
// the run undoes what was made before it.
// Runs body inside the context's run, or, when it has none, inside a run of
// its own that is committed when body succeeds.
template <class Body>
void YInOwnInstallRun(YInstallContext& context, Body body) {
    if (context.run != nullptr) return body();
    YInstallRun run;
    context.run = &run;
    try {
        body();
    } catch (...) {
        context.run = nullptr;
        throw;
    }
    context.run = nullptr;
    run.Commit();
}

// Checks every item name of element's tree as YApplyInstallLog would form
// it (flattening and extension mapping included) before anything is done,
// so that a bad name stops the run before the first change.
void YCheckInstallLog(const YXmlItem& element, const YInstallLogOptions& options);

void YApplyInstallLog(YInstallContext& context, const YString& basePath, YXmlItem& element, bool checkRewritable,
                      YInstallLogOptions& options);
