#include "setup/engine/YInstallThread.h"

#include "app/YLargeResourceLibrary.h"

#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/YException.h"
#include "core/YFormat.h"
#include "io/YFile.h"
#include "io/YFileStream.h"
#include "core/YSharedBuffer.h"
#include "core/YTranslation.h"
#include "platform/YFileSystem.h"
#include "setup/engine/YInstallFiles.h"
#include "setup/engine/YInstallLock.h"
#include "setup/engine/YInstallPaths.h"
#include "setup/engine/YInstallPlaces.h"
#include "setup/engine/YInstallRun.h"
#include "setup/engine/YInstallState.h"
#include "setup/engine/YInstallVocabulary.h"
#include "setup/engine/YProductPerson.h"
#include "setup/engine/YAdminEnvironment.h"
#include "setup/engine/YSetupPathMacros.h"
#include "setup/engine/YShortcuts.h"
#include "setup/engine/YUninstallThread.h"
#include "setup/engine/YWorkerFailure.h"

namespace {

// The bundle's setup definition holds the whole payload; the copy in the
// main folder only has to run the uninstaller and the update installer.
const char* const kPayload = "Contents/Resources/setup.dat";
const char* const kProgram = "Contents/MacOS/setup.bin";

// Sets "currentpath" of an enabled component or copy to its expanded folder.
void ResolveDestination(YXmlItem& target, const YSetupPathMacros& macros) {
    if (!YInstallFlag(target, "enabled", "0")) return;
    const YString dest = target.HasAttribute(YString("destinationmac"))
                             ? target.GetCachedAttribute()
                             : target.GetRequiredAttribute(YString("destination"));
    target.SetAttribute(YString("currentpath"), YRun::OneForm(macros.ExpandPathMacros(dest)));
}

void CheckDestination(const YXmlItem& target, const YString& mainFolder) {
    if (!YInstallFlag(target, "enabled", "0")) return;
    const YString current = target.GetAttribute(YString("currentpath"), YString());
    if (!YIsInstallPlace(current, mainFolder)) YThrowInvalidInstallName(current);
}

// The entries of the bundle below from, each with its path, its path as the
// system has it and its path inside the bundle, folders before their
// contents; the payload is left out.
using BundleVisit =
    std::function<void(const YPlatform::DirEntry&, const YString&, const std::string&, const YString&)>;

void WalkBundle(const YString& from, const YString& relative, const BundleVisit& visit) {
    const YSharedBuffer bytes = from.ToUtf8(false);
    const std::string source(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
    std::vector<YPlatform::DirEntry> entries;
    if (YPlatform::ListFolder(source, &entries) != 0)
        throw YException("", YFormat::Create(YTranslate("Could not access path \"{0}\" to get file list.")).Arg(from).GetResult(),
                         YException::kGeneral);
    for (const YPlatform::DirEntry& entry : entries) {
        YString name;
        YSharedBuffer nameBytes;
        nameBytes.Resize(static_cast<int32>(entry.name.size()));
        std::memcpy(nameBytes.Writable().Data(), entry.name.data(), entry.name.size());
        name.AssignUtf8(nameBytes);
        const YString inner = relative.Length() > 0 ? YFile::JoinPath(relative, name) : name;
        if (YString::CompareNoCase(inner, 0, YString(kPayload), 0, 0x7FFFFFFF) == 0) continue;
        const YString sourcePath = YFile::JoinPath(from, name);
        visit(entry, sourcePath, source + "/" + entry.name, inner);
        if (entry.info.kind == YPlatform::FileKind::Folder) WalkBundle(sourcePath, inner, visit);
    }
}

// The bytes of the bundle's files that its copy holds.
int64 BundleBytes(const YString& bundle) {
    int64 total = 0;
    WalkBundle(bundle, YString(), [&](const YPlatform::DirEntry& entry, const YString&, const std::string&, const YString&) {
        if (entry.info.kind == YPlatform::FileKind::File) total += static_cast<int64>(entry.info.size);
    });
    return total;
}

// Copies the running bundle into to through the run, without its payload;
// programs stay programs, links stay links.
void CopyBundle(YInstallRun& run, YMemoryStream& scratch, const YString& from, const YString& to) {
    run.MakeFolders(to);
    WalkBundle(from, YString(), [&](const YPlatform::DirEntry& entry, const YString& sourcePath,
                                    const std::string& systemPath, const YString& inner) {
        const YString targetPath = YFile::JoinPath(to, inner);
        if (entry.info.kind == YPlatform::FileKind::Folder) {
            run.MakeFolders(targetPath);
        } else if (entry.info.kind == YPlatform::FileKind::Link) {
            std::string text;
            if (YPlatform::ReadLink(systemPath, &text) != 0) return;
            YString target;
            YSharedBuffer textBytes;
            textBytes.Resize(static_cast<int32>(text.size()));
            std::memcpy(textBytes.Writable().Data(), text.data(), text.size());
            target.AssignUtf8(textBytes);
            if (run.KindOf(targetPath) == 2) run.RemoveLink(targetPath);
            run.MakeLink(target, targetPath);
        } else if (entry.info.kind == YPlatform::FileKind::File) {
            YFileStream stream(sourcePath, YFileStream::kRead);
            const bool program = (entry.info.mode & 0111) != 0 || YSameText(inner, YString(kProgram));
            run.WriteFile(targetPath, stream, entry.info.size, YString(), program ? 0755 : 0644, scratch);
        }
    });
}

// The record of the "setup.state" in mainFolder into earlier, and copies of
// the packages it lists as children of packages; false when there is no
// record (a state of an earlier version may have none) or the state cannot
// be read, in which case no package is taken either. A damaged state is
// read from the last whole state of the product called name kept beside it,
// when there is one.
bool ReadEarlierRecord(const YString& mainFolder, const YString& name, bool damaged,
                       std::vector<YInstallRecordItem>& earlier, YXmlItem& packages) {
    const YString stateFile = YFile::JoinPath(mainFolder, YSetupStateFileName());
    if (!YFile::Exists(stateFile)) return false;
    try {
        YXmlItem state;
        if (!damaged) {
            state.LoadFile(stateFile);
            YReadStatePaths(state);
        } else if (!YLoadLastWholeState(state, stateFile, name)) return false;
        const bool recorded = YReadInstallRecord(state, earlier);
        for (int32 i = 0; i < state.ChildCount(); ++i) {
            const YXmlItem& child = *state.Child(i);
            if (YIsInstallElement(child, "package")) packages.AddSubItem(child.Name())->Assign(child);
        }
        return recorded;
    } catch (const YException&) {
        earlier.clear();
        while (packages.ChildCount() > 0) packages.DeleteSubItem(packages.ChildCount() - 1);
        return false;
    }
}

// The earlier installation's packages stay installed: their files are not
// touched by this run and stay in the record, so the new state lists them
// too, or the update window would offer them again. A package is the same
// when its "time" is, as the update window compares them; one the
// definition lists already is not listed twice. Appended to the root for as
// long as the object lives, so that a run that fails, or one into another
// folder, leaves the definition as it was.
class EarlierPackages {
public:
    EarlierPackages(YXmlItem& root, const YXmlItem& packages) : root_(root) {
        for (int32 i = 0; i < packages.ChildCount(); ++i) {
            const YXmlItem& package = *packages.Child(i);
            if (Listed(package)) continue;
            root_.AddSubItem(package.Name())->Assign(package);
            ++added_;
        }
    }
    ~EarlierPackages() {
        for (; added_ > 0; --added_) root_.DeleteSubItem(root_.ChildCount() - 1);
    }
    EarlierPackages(const EarlierPackages&) = delete;
    EarlierPackages& operator=(const EarlierPackages&) = delete;

private:
    bool Listed(const YXmlItem& package) const {
        const YString time = package.GetAttribute(YString("time"), YString());
        for (int32 k = 0; k < root_.ChildCount(); ++k) {
            const YXmlItem& listed = *root_.Child(k);
            if (YIsInstallElement(listed, "package") &&
                YString::CompareNoCase(listed.GetAttribute(YString("time"), YString()), 0, time, 0, 0x7FFFFFFF) == 0)
                return true;
        }
        return false;
    }

    YXmlItem& root_;
    int32 added_ = 0;
};

// Adds the items of the earlier record that are not in record: what the
// earlier installation made in the product's places and the folders it
// made on the way to them. A file made again keeps the person's file that
// was kept beside it.
void KeepEarlierRecord(const YString& mainFolder, const std::vector<YInstallRecordItem>& earlier,
                       YInstallRecord& record) {
    // A first installation has nothing to add, and a deep tree's record is
    // large enough that keying it for nothing would cost more than its folders.
    if (earlier.empty()) return;
    std::unordered_map<std::string, size_t> again;
    for (size_t i = 0; i < record.size(); ++i) again[YInstallRecordKey(record.PathOf(i))] = i;
    YInstallRecord merged;
    for (const YInstallRecordItem& old : earlier) {
        const auto found = again.find(YInstallRecordKey(old.path));
        if (found != again.end()) {
            YInstallRecordItem item = record[found->second];
            YKeepKeptName(item, old);
            record.SetKept(found->second, item.kept);
            continue;
        }
        if (YIsInstallPlace(old.path, mainFolder) ||
            (old.type == YInstallRecordItem::kFolder && YIsInstallAncestor(old.path, mainFolder)))
            merged.push_back(old);
    }
    // Earlier folders first, so that an uninstallation removes them last.
    merged.Append(record);
    record = merged;
}

// What a last whole state says the product made, as far as it lies where
// this installation puts things: files and links in the main folder or a
// folder of the definition's components; folders there, on the way to the
// main folder or the shortcut folders, or holding a link this run made.
// The rest is left out of the new record: the repair cannot tell it is the
// product's.
void KeepInInstallPlaces(std::vector<YInstallRecordItem>& earlier, const YXmlItem& definition,
                         const YString& mainFolder, const YInstallRecord& record) {
    const std::vector<YString> folders = YProductFolders(definition, mainFolder);
    std::vector<YString> links;
    for (size_t i = 0; i < record.size(); ++i)
        if (record.TypeOf(i) == YInstallRecordItem::kLink) links.push_back(record.PathOf(i));
    const auto holdsLink = [&](const YString& folder) {
        for (const YString& link : links)
            if (YIsPathInside(link, folder)) return true;
        return false;
    };
    std::vector<YInstallRecordItem> kept;
    for (const YInstallRecordItem& item : earlier)
        if (YIsProductPlace(item.path, mainFolder, folders) ||
            (item.type == YInstallRecordItem::kFolder &&
             (YIsInstallAncestor(item.path, mainFolder) || holdsLink(item.path))))
            kept.push_back(item);
    earlier.swap(kept);
}

// A damaged state of the product in mainFolder stays beside the new one,
// under a name of its own: the new state replaces it.
void KeepDamagedState(YInstallRun& run, YMemoryStream& scratch, const YString& mainFolder) {
    const YString stateFile = YFile::JoinPath(mainFolder, YSetupStateFileName());
    const YString base = YString::Concat(stateFile, YString(".damaged"));
    YString aside = base;
    for (int32 n = 2; run.KindOf(aside) >= 0; ++n)
        aside = YString::Concat(base, YString::Concat(YString("-"), YString::FromInt64(n, 10, 0, u' ')));
    YFileStream stream(stateFile, YFileStream::kRead);
    run.WriteFile(aside, stream, stream.GetSize(), YString(), 0644, scratch);
}

// Clears the copy buffer on every way out of the run.
class ScratchScope {
public:
    explicit ScratchScope(YMemoryStream& scratch) : scratch_(scratch) {}
    ~ScratchScope() { scratch_.Clear(); }
    ScratchScope(const ScratchScope&) = delete;
    ScratchScope& operator=(const ScratchScope&) = delete;

private:
    YMemoryStream& scratch_;
};

}  // namespace

YInstallThread::~YInstallThread() {
    Terminate();
    WaitFor(kYWaitForever);
}

int32 YInstallThread::Thread() {
    // The page may be entered again after a failed run.
    errorText.Clear();
    setupCopyPath.Clear();
    try {
        Install();
    } catch (...) {
        // Whatever ended the run (running out of memory, a thread the system
        // would not start) is the window's to report: the run was undone as
        // it unwound, and the end notification still goes out.
        errorText = YWorkerFailureText();
    }
    return 0;
}

namespace {

// The paths, each on a line of its own after a line feed.
YString PathLines(const YList<YString>& paths) {
    YString lines;
    for (int32 i = 0; i < paths.count; ++i) lines.Append(YFormat::Create(YString("\n{0}")).Arg(paths[i]).GetResult());
    return lines;
}

// An uninstallation of the product called name in mainFolder that has not
// finished, and whose installed copy, which would run it again, is gone:
// the installation finishes it before it installs. Where it still cannot,
// the run ends naming what is left of the product and what of the
// person's stays.
void FinishUninstallationWithoutCopy(const YString& name, const YString& mainFolder, YInstallProgress* progress) {
    const YString stateFile = YFile::JoinPath(mainFolder, YSetupStateFileName());
    if (!YFile::Exists(stateFile) ||
        YFile::Exists(YFile::JoinPath(YFile::JoinPath(mainFolder, YSetupCopyName()), "Contents/MacOS/setup.bin")))
        return;
    YXmlItem state;
    try {
        YLoadInstallationState(state, stateFile);
    } catch (const YException&) {
        return;
    }
    if (!YIsUninstallationUnfinished(state) ||
        YString::CompareNoCase(state.GetAttribute(YString("name"), YString()), 0, name, 0, 0x7FFFFFFF) != 0)
        return;
    YUninstallThread uninstallation;
    uninstallation.state = &state;
    uninstallation.mainFolder = mainFolder;
    uninstallation.stateFolder = mainFolder;
    uninstallation.progress = progress;
    uninstallation.Uninstall();
    if (uninstallation.finished) return;
    const YString road = YTranslate("install the product again: the installation finishes the uninstallation first");
    YString text = YFormat::Create(YTranslate("The uninstallation of {0} in \"{1}\" has not finished, and its "
                                              "installed copy is gone."))
                       .Arg(name)
                       .Arg(mainFolder)
                       .GetResult();
    if (uninstallation.leftItems.count > 0) {
        // Beside each folder, what of the person's it holds.
        text.Append(YFormat::Create(YTranslate(" These items of the product could not be deleted:{0}\n\nMove them "
                                               "away or delete them (or make their folder writable again), then {1}."))
                        .Arg(uninstallation.LeftLines())
                        .Arg(road)
                        .GetResult());
        text.Append(uninstallation.HeldNote());
    }
    text.Append(uninstallation.OthersNote(road));
    if (uninstallation.keptItems.count > 0)
        text.Append(YFormat::Create(YTranslate("\n\nWhat is yours, or what the product keeps on purpose, stays "
                                               "where it was:{0}"))
                        .Arg(PathLines(uninstallation.keptItems))
                        .GetResult());
    throw YException("", text, YException::kInvalidArgument);
}

}  // namespace

void YInstallThread::Install() {
    if (request.definition == nullptr)
        throw YException(YString(), YString("The installation has nothing to install from."),
                         YException::kInvalidArgument);
    adminRights = request.administratorFlag;
    YXmlItem& root = *request.definition;
    YRun::RequireOneForm(mainFolder);
    // A person's product is the person's to change: the whole run has the
    // person's rights.
    const YActAsProductPerson person(mainFolder, YActAsProductPerson::kWholeRun);
    YRefuseSharedFolder(mainFolder);

    for (int32 f = 0; f < root.ChildCount(); ++f) {
        YXmlItem& files = *root.Child(f);
        if (!YIsInstallElement(files, "files")) continue;
        ResolveDestination(files, request.macros);
        for (int32 k = 0; k < files.ChildCount(); ++k)
            if (YIsInstallElement(*files.Child(k), "copy")) ResolveDestination(*files.Child(k), request.macros);
    }
    // Everything the run writes stays in the product's places, and the main
    // folder holds no other product's state.
    for (int32 f = 0; f < root.ChildCount(); ++f) {
        YXmlItem& files = *root.Child(f);
        if (!YIsInstallElement(files, "files")) continue;
        CheckDestination(files, mainFolder);
        for (int32 k = 0; k < files.ChildCount(); ++k)
            if (YIsInstallElement(*files.Child(k), "copy")) CheckDestination(*files.Child(k), mainFolder);
    }
    // No other run works on the product from its check to the end.
    const YInstallLock lock(mainFolder);
    FinishUninstallationWithoutCopy(root.GetAttribute(YString("name"), YString()), mainFolder, progress);
    YCheckMainFolderFree(root, mainFolder);
    YRefuseInstalledReleaseAhead(root.GetAttribute(YString("name"), YString()), mainFolder);
    if (request.noOlderRelease)
        YRefuseOlderRelease(root.GetAttribute(YString("name"), YString()), root.GetAttribute(YString("time"), YString()),
                            mainFolder);
    if (request.noOlderRelease && !request.webKey.empty())
        YRefuseProductLeftKey(root.GetAttribute(YString("name"), YString()), request.webKey, request.webRelease,
                              mainFolder);

    YInstallRun run;
    run.Begin(mainFolder);
    // Written and checked first, synced once, then put in place.
    run.deferRenames = true;
    // A file found where the product writes one that the product did not
    // make, or that the person changed since, is kept beside, unless it holds
    // exactly what is written there. A damaged state is repaired from the
    // last whole one beside it; with none to trust, every file found that
    // does not hold what is written there is kept beside.
    std::vector<YInstallRecordItem> earlier;
    YXmlItem earlierPackages;
    const YString stateFile = YFile::JoinPath(mainFolder, YSetupStateFileName());
    const bool installed = YFile::Exists(stateFile);
    const bool damaged = YIsDamagedInstallationState(stateFile);
    const YString name = root.GetAttribute(YString("name"), YString());
    const bool recorded = ReadEarlierRecord(mainFolder, name, damaged, earlier, earlierPackages);
    if (recorded || !installed || damaged) {
        std::vector<YInstallRecordItem> known = earlier;
        YKnowStateFiles(known, stateFile, name);
        run.KnowEarlier(known);
    }
    YInstallContext context;
    context.run = &run;
    context.statusText = context.itemText = context.fileBar = context.totalBar = progress;
    ScratchScope scratchScope(context.scratch);
    context.scratch.SetCapacity(YInstallContext::kBlockSize);
    context.scratch.SetSize(YInstallContext::kBlockSize);
    if (damaged) KeepDamagedState(run, context.scratch, mainFolder);
    // The record went with the damaged state, and no whole one was kept: the
    // folders this product names, found already there, are taken as its own.
    run.recordFound = damaged && !recorded;
    if (run.recordFound) run.MakeFolders(mainFolder);
    // The installer's copy needs room as well as the product's files.
    context.otherBytes = BundleBytes(request.modulePath);
    YInstallFiles(context, root, request.definition, false);

    const YString setupCopy = YFile::JoinPath(mainFolder, YSetupCopyName());
    setupCopyPath = setupCopy;
    CopyBundle(run, context.scratch, request.modulePath, setupCopy);
    // The shortcuts point at files that must be in place.
    run.Publish();

    if (progress != nullptr) progress->SetStatusText(YTranslate("Creating shortcuts..."));
    std::vector<YString> leftOut;
    YCreateShortcuts(request.macros, mainFolder, adminRights,
                     YSetupSystemFolder(adminRights != 0 ? kFolderStartMenuPrograms : kFolderUserStartMenuPrograms),
                     root, &run, &leftOut);

    // What an earlier installation of the product made and this one did not
    // make again stays recorded.
    YInstallRecord record = run.record;
    if (damaged) KeepInInstallPlaces(earlier, root, mainFolder, record);
    KeepEarlierRecord(mainFolder, earlier, record);
    keptFiles.Clear();
    for (const auto& one : run.kept) keptFiles.Add(one.second);
    leftShortcuts.Clear();
    for (const YString& one : leftOut) leftShortcuts.Add(one);
    // Its place in the document; its lines are written with the file.
    YWriteInstallRecord(root, std::vector<YInstallRecordItem>());
    const EarlierPackages packages(root, earlierPackages);
    const YKeepUpdateRecord updates(root, mainFolder);
    YSaveInstallationState(root, mainFolder, adminRights, run, record);
    run.Commit();
    // Once committed, no work of the run's is left: what bears its names is
    // the person's.
    personsEntries.Clear();
    for (const std::string& path : YRun::WorkEntries(YRun::PlacesOf(record, mainFolder)))
        personsEntries.Add(YRun::ShownText(path));
}
