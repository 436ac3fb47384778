#include "setup/engine/YInstallRun.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "io/YFile.h"
#include "io/YDriveInfo.h"
#include "io/YFileSupport.h"
#include "platform/YFileFaults.h"
#include "platform/YFileSystem.h"
#include "platform/YSafeFolder.h"
#include "platform/YSystemFolders.h"
#include "setup/engine/YInstallJournal.h"
#include "setup/engine/YInstallLock.h"
#include "setup/engine/YInstallPaths.h"
#include "setup/engine/YInstallPlaces.h"
#include "setup/engine/YInstallVocabulary.h"
#include "setup/engine/YInstallWorkers.h"
#include "setup/engine/YInstallWrite.h"
#include "setup/engine/YSetupPathMacros.h"

using YFileSupport::FromSystem;
using YPlatform::FileInfo;
using YPlatform::FileKind;
using YPlatform::SafeFolder;
using namespace YRun;

YInstallRun::YInstallRun() : folders_(new YInstallFolders), umask_(YPlatform::ProcessUmask()) {}

YInstallRun::~YInstallRun() {
    if (!open_) return;
    // Undoing needs memory. Without it the journal stays for the next start
    // to undo, as after a kill: a destructor that throws ends the process.
    try {
        Rollback();
    } catch (...) {
        if (journal_ >= 0) YPlatform::CloseFile(journal_);
        journal_ = -1;
    }
}

void YInstallRun::Begin(const YString& folder) {
    RequireOneForm(folder);
    lock_.reset(new YInstallLock(folder));
    Recover(folder);
    // The folders that will hold the journal are noted beside the topmost
    // of them first: a kill before the journal holds them leaves nothing.
    std::string main = SystemText(folder);
    while (main.size() > 1 && main.back() == '/') main.pop_back();
    std::vector<std::string> missing;
    const std::string anchor = AnchorOf(main);
    for (std::string at = main; at.size() > anchor.size() && at.size() > 1;) {
        FileInfo info;
        if (YPlatform::GetFileInfo(at, &info, false) != ENOENT) break;
        missing.push_back(at);
        at = at.substr(0, std::max<size_t>(at.find_last_of('/'), 1));
    }
    SafeFolder side;
    std::string sideName;
    bool sideKept = false;
    if (!missing.empty()) {
        const std::string sidePath = SideJournalPath(missing);
        if (OpenParent(sidePath, false, &side, &sideName) == 0) {
            // A person's entry at the name stays: the run takes a free one.
            bool writing = false;
            const int error = CreateSideJournal(side, missing, 'd', &sideName, &writing);
            if (writing)
                Fail("Error writing to file \"{0}\". Probably disk full.", side.Join(sideName),
                     YException::kDataFailure);
            if (error != 0)
                Fail("File \"{0}\" could not be created. Make sure there is no write-protected file already existing.",
                     side.Join(sideName), YException::kCannotCreate);
            sideKept = true;
        }
    }
    try {
        MakeFolders(folder);
        SafeFolder parent;
        std::string name;
        OpenParentOrFail(JournalPath(folder), false, &parent, &name);
        // A person's entries at the journal's names stay where they are,
        // named among what the run keeps; the run takes a free name.
        for (const std::string& one : JournalNames(parent, std::string()))
            kept.emplace_back(FromSystem(parent.Join(one)), FromSystem(parent.Join(one)));
        name = FreeWorkName(parent, std::string(), kJournal, parent.Join(name));
        journalPath_ = parent.Join(name);
        // Its first line names the main folder; then the steps made before
        // the journal existed. Named only once they are on the disk: what
        // has the name is never a journal without them.
        std::string lines = JournalLine(kHead, main, std::string(), &journalled_);
        for (size_t i = 0; i < steps_.size(); ++i) {
            const Step step = steps_[i];
            lines += JournalLine(step.kind, step.path, step.extra, &journalled_);
        }
        bool writing = false;
        const int error = CreateWhole(parent, name, journalPath_, lines, true, &journal_, &writing);
        if (writing)
            Fail("Error writing to file \"{0}\". Probably disk full.", journalPath_, YException::kDataFailure);
        if (error != 0)
            Fail("File \"{0}\" could not be created. Make sure there is no write-protected file already existing.",
                 journalPath_, YException::kCannotCreate);
        Created(parent.Path(), name);
    } catch (...) {
        // Undone by the caller's rollback, in this process.
        if (sideKept) side.Unlink(sideName);
        throw;
    }
    if (sideKept) side.Unlink(sideName);
}

int YInstallRun::Reach(const std::string& path, bool create, const SafeFolder** folder, std::string* blocked,
                       const YString* text) {
    std::vector<std::string> made;
    // Each folder is journalled before it is made: a run killed at any
    // point leaves none that its undo does not know.
    std::vector<std::string> noted;
    int journalError = 0;
    const SafeFolder::BeforeMaking note = [&](const std::string& one) {
        journalError = Journal('d', one, std::string());
        noted.push_back(one);
        return journalError != 0 ? EIO : 0;
    };
    const SafeFolder::BeforeMaking* before = create ? &note : nullptr;
    // Each made folder's identity is noted while it still has its work
    // name: the undo of a killed run removes only the folder it made.
    // A folder made in one this run made (this call, or before) is made
    // under its own name and noted after: a deep tree is not renamed into
    // place a level at a time.
    const SafeFolder::Naming naming{kNew,
                                    [&](const std::string& one, const YPlatform::FileIdentity& identity) {
                                        journalError = Journal('i', one, IdentityText(identity));
                                        return journalError != 0 ? EIO : 0;
                                    },
                                    [&](const std::string& one) {
                                        return (!made.empty() && made.back() == one) ||
                                               fresh_.count(FreshKey(one)) != 0;
                                    }};
    const SafeFolder::Naming* named = create ? &naming : nullptr;
    const int error = folders_->Reach(path, create, folder, &made, blocked, before, named);
    // A folder noted but not made (there meanwhile, or refused) is not this
    // run's to undo.
    for (const std::string& one : noted) {
        if (std::find(made.begin(), made.end(), one) != made.end()) continue;
        for (size_t i = steps_.size(); i-- > 0;)
            if (steps_.KindAt(i) == 'd' && steps_[i].path == one) {
                steps_.erase(i);
                break;
            }
    }
    for (const std::string& one : made) {
        std::string above, name;
        Split(one, &above, &name);
        Created(above, name);
        fresh_[FreshKey(one)];
        if (!recording) continue;
        YInstallRecordItem item;
        item.type = YInstallRecordItem::kFolder;
        const bool given = text != nullptr && one == path;
        RecordIn(item, above, given ? LastName(*text) : FromSystem(name), given ? text : nullptr, &one);
    }
    if (journalError != 0) FailJournal();
    return error;
}

int YInstallRun::ReachParent(const std::string& path, const SafeFolder** folder, std::string* name) {
    std::string parent;
    Split(path, &parent, name);
    return Reach(parent, false, folder);
}

const SafeFolder& YInstallRun::ParentOrFail(const std::string& path, bool create, std::string* name) {
    std::string parent;
    Split(path, &parent, name);
    const SafeFolder* folder = nullptr;
    std::string blocked;
    const int error = Reach(parent, create, &folder, &blocked);
    if (error == ELOOP) FailLink(blocked);
    if (error != 0) FailCreate(blocked.empty() ? parent : blocked, error);
    return *folder;
}

void YInstallRun::Created(const std::string& folder, const std::string& name) {
    const auto found = fresh_.find(FreshKey(folder));
    if (found != fresh_.end()) found->second.insert(name);
}

void YInstallRun::RecordIn(const YInstallRecordItem& item, const std::string& folder, const YString& name,
                           const YString* whole, const std::string* self) {
    auto found = recorded_.end();
    for (auto it = recorded_.begin(); it != recorded_.end(); ++it)
        if (it->first == folder) found = it;
    if (found != recorded_.end()) {
        record.AddIn(found->second, name, item);
    } else {
        YInstallRecordItem named = item;
        named.path = whole != nullptr ? *whole : FromSystem(*self);
        record.push_back(named);
    }
    if (self == nullptr) return;
    if (recorded_.size() >= YInstallFolders::kSize) recorded_.erase(recorded_.begin());
    recorded_.emplace_back(*self, record.size() - 1);
}

size_t YInstallRun::HeldPathBytes() const {
    size_t bytes = steps_.PathBytes() + record.PathChars() * sizeof(char16);
    for (const auto& folder : fresh_)
        for (const std::string& name : folder.second) bytes += name.size();
    for (const auto& folder : recorded_) bytes += folder.first.size();
    return bytes;
}

void YInstallRun::Forget(const std::string& path) {
    fresh_.clear();
    folders_->Forget(path);
}

void YInstallRun::MakeFolders(const YString& path) {
    const std::string system = WholeFolder(path);
    const bool found = recordFound && recording && KindOf(FromSystem(system)) == 1;
    const SafeFolder* folder = nullptr;
    std::string blocked;
    // The record keeps the caller's text when its system form gives it back.
    const bool same = path.Length() > 0 && path.CharAt(path.Length() - 1) != u'/' && ComesBack(path);
    const int error = Reach(system, true, &folder, &blocked, same ? &path : nullptr);
    if (error == ELOOP) FailLink(blocked);
    if (error != 0) FailCreate(blocked.empty() ? system : blocked, error);
    if (!found) return;
    const YString text = FromSystem(system);
    for (size_t i = 0; i < record.size(); ++i)
        if (record.TypeOf(i) == YInstallRecordItem::kFolder && YSameText(record.PathOf(i), text)) return;
    YInstallRecordItem item;
    item.path = text;
    item.type = YInstallRecordItem::kFolder;
    record.push_back(item);
}

int32 YInstallRun::KindOf(const YString& path) { return KindOf(SystemText(path)); }

int32 YInstallRun::KindOf(const std::string& target) {
    const SafeFolder* folder = nullptr;
    std::string name;
    const int error = ReachParent(target, &folder, &name);
    if (error == ELOOP) return 2;
    if (error != 0) return -1;
    FileInfo info;
    if (folder->Info(name, &info) != 0) return -1;
    switch (info.kind) {
    case FileKind::File:
        return 0;
    case FileKind::Folder:
        return 1;
    case FileKind::Link:
        return 2;
    default:
        return 3;
    }
}

void YInstallRun::RemoveFile(const YString& path) {
    fresh_.clear();
    const std::string target = SystemText(path);
    std::string name;
    const SafeFolder& folder = ParentOrFail(target, false, &name);
    FileInfo info;
    if (folder.Info(name, &info) != 0) return;
    if (info.kind == FileKind::Link) FailLink(target);
    if (info.kind != FileKind::File) Fail("Could not delete file \"{0}\".", target);
    // Never over a file of the person's that has the usual name.
    const std::string old = FreeWorkName(folder, name, kOld, target);
    YPlatform::FileIdentity identity;
    if (folder.Identity(name, &identity) != 0) Fail("Could not delete file \"{0}\".", target);
    const size_t steps = steps_.size();
    Note('x', target, WithNames(std::string(), name, name + kNew, old));
    // What then has the second name is this file, and only it is the run's.
    Note(kAside, target, IdentityText(identity));
    if (folder.Rename(name, old, false) != 0) {
        steps_.resize(steps);
        Fail("Could not delete file \"{0}\".", target);
    }
    gone_.insert(folder.Join(old));
}

bool YInstallRun::RemoveFolder(const YString& path) {
    fresh_.clear();
    const std::string target = SystemText(path);
    const SafeFolder* folder = nullptr;
    std::string name;
    if (ReachParent(target, &folder, &name) != 0) return false;
    FileInfo info;
    if (folder->Info(name, &info) != 0 || info.kind != FileKind::Folder) return false;
    // The root and home folders are the person's, even where a run made them.
    if (IsRootOrHome(*folder, name)) return false;
    Note('e', target);
    if (folder->RemoveFolder(name) == 0) {
        Forget(target);
        return true;
    }
    steps_.pop_back();
    // Empty but for what this run keeps aside until it commits?
    const SafeFolder* inside = nullptr;
    if (Reach(target, false, &inside) != 0) return false;
    std::vector<std::string> names;
    if (inside->List(&names) != 0 || names.empty()) return false;
    for (const std::string& entry : names)
        if (gone_.count(inside->Join(entry)) == 0) return false;
    Note('E', target);
    gone_.insert(target);
    return true;
}

namespace {

// A hard link refused because the file system makes none (or no more) for
// this entry, rather than because the entry cannot be touched.
bool NoSecondLink(int error) {
    return error == EPERM || error == EXDEV || error == EOPNOTSUPP || error == ENOTSUP || error == EMLINK ||
           error == ENOSYS;
}

}  // namespace

bool YInstallRun::DeleteAtCommit(const YString& path, bool first) {
    const std::string target = SystemText(path);
    const SafeFolder* folder = nullptr;
    std::string name;
    // Nothing there is nothing to delete.
    const int reached = ReachParent(target, &folder, &name);
    if (reached != 0) return reached == ENOENT;
    FileInfo info;
    const int found = folder->Info(name, &info);
    if (found != 0) return found == ENOENT;
    if (info.kind != FileKind::File && info.kind != FileKind::Link) return false;
    if (first && info.kind != FileKind::File) return false;
    const bool link = info.kind == FileKind::Link;
    const size_t steps = steps_.size();
    const std::string old = FreeWorkName(*folder, name, kOld, target);
    const std::string fresh = link ? FreeWorkName(*folder, name, kNew, target) : name + kNew;
    Note('D', target, WithNames(link ? "link" : first ? kFirst : "", name, fresh, old));
    YPlatform::FileIdentity identity;
    if ((link && OwnLink(*folder, target, name, fresh) != 0) || folder->Identity(name, &identity) != 0) {
        steps_.resize(steps);
        return false;
    }
    Note(kAside, target, IdentityText(identity));
    // Free a moment ago: what took the name meanwhile stays.
    int linked = folder->HardLink(name, old);
    // Without hard links the file takes its second name by a rename, as
    // the run commits: until then it stays startable where it is.
    if (NoSecondLink(linked)) {
        // What can have no name but its own cannot be renamed at the
        // commit either: it stays, and the run goes on without it.
        bool fixed = false;
        if (folder->Fixed(name, &fixed) != 0 || fixed) {
            steps_.resize(steps);
            return false;
        }
        // The state, marked first, is renamed first: while it says the
        // product is installed, the installed copy is in place.
        aside_.insert(first ? aside_.begin() : aside_.end(), Aside{target, IdentityText(identity), old});
        linked = 0;
    }
    if (linked != 0) {
        steps_.resize(steps);
        return false;
    }
    gone_.insert(target);
    gone_.insert(folder->Join(old));
    return true;
}

int YInstallRun::PlaceLink(const SafeFolder& folder, const std::string& path, const std::string& name,
                           const std::string& text, bool replace, const std::string& work) {
    YPlatform::FileIdentity identity;
    int error = YPlatform::CheckFileFault(path, YPlatform::FileOp::Link);
    if (error == 0) error = folder.MakeLink(text, work);
    if (error == 0) error = folder.Identity(work, &identity);
    if (error == 0 && Journal('i', path, IdentityText(identity)) != 0) {
        folder.Unlink(work);
        FailJournal();
    }
    if (error == 0) error = folder.Rename(work, name, replace);
    if (error != 0) folder.Unlink(work);
    return error;
}

int YInstallRun::OwnLink(const SafeFolder& folder, const std::string& path, const std::string& name,
                         const std::string& work) {
    std::string text;
    const int error = folder.ReadLink(name, &text);
    return error != 0 ? error : PlaceLink(folder, path, name, text, true, work);
}

void YInstallRun::MoveAside() {
    for (const Aside& one : aside_) {
        std::string name;
        const SafeFolder& folder = ParentOrFail(one.target, false, &name);
        int moved = folder.Rename(name, one.old, false);
        // Gone meanwhile: nothing is left to delete.
        if (moved == ENOENT) continue;
        // Only the file that was marked goes at the commit.
        YPlatform::FileIdentity identity;
        if (moved == 0 && (folder.Identity(one.old, &identity) != 0 || IdentityText(identity) != one.identity)) {
            folder.Rename(one.old, name, false);
            moved = ESTALE;
        }
        if (moved != 0) Fail("Could not delete file \"{0}\".", one.target);
        Touched(folder.Path());
    }
    aside_.clear();
}

void YInstallRun::RemoveFolderLast(const YString& path) {
    std::string target = SystemText(path);
    while (target.size() > 1 && target.back() == '/') target.pop_back();
    Note('F', target);
    last_.push_back(target);
}

void YInstallRun::MakeLink(const YString& target, const YString& link) {
    fresh_.clear();
    const std::string path = SystemText(link);
    std::string name;
    const SafeFolder& folder = ParentOrFail(path, false, &name);
    const size_t steps = steps_.size();
    const std::string work = FreeWorkName(folder, name, kNew, path);
    Note('l', path, WithNames(std::string(), name, work, name + kOld));
    const int error = PlaceLink(folder, path, name, SystemText(target), false, work);
    if (error != 0) {
        steps_.resize(steps);
        throw YException("",
                         YFormat::Create(YTranslate("Could not create file link at \"{0}\" to \"{1}\"."))
                             .Arg(link)
                             .Arg(target)
                             .GetResult(),
                         YException::kGeneral);
    }
    YInstallRecordItem item;
    item.path = link;
    item.type = YInstallRecordItem::kLink;
    item.target = target;
    if (recording) record.push_back(item);
}

bool YInstallRun::RemoveLink(const YString& link) {
    fresh_.clear();
    const std::string path = SystemText(link);
    const SafeFolder* folder = nullptr;
    std::string name;
    if (ReachParent(path, &folder, &name) != 0) return false;
    std::string text;
    if (folder->ReadLink(name, &text) != 0) return false;
    Note('k', path, text);
    if (folder->Unlink(name) == 0) return true;
    steps_.pop_back();
    return false;
}

bool YInstallRun::IsLinkTo(const YString& path, const YString& target) {
    const std::string link = SystemText(path);
    const SafeFolder* folder = nullptr;
    std::string name;
    if (ReachParent(link, &folder, &name) != 0) return false;
    std::string text;
    return folder->ReadLink(name, &text) == 0 && text == SystemText(target);
}

int64 YInstallRun::FreeSpace(const YString& path) {
    // A relative path has no folder above it to stop at.
    std::string folder = WholeFolder(path);
    for (;;) {
        SafeFolder open;
        if (open.Open(AnchorOf(folder), folder, false, 0755) == 0) {
            int64_t bytes = 0;
            if (open.FreeSpace(&bytes) != 0) return -1;
            const int64 limit = YTestFreeBytesLimit();
            return limit >= 0 && limit < bytes ? limit : bytes;
        }
        if (folder.size() <= 1) return -1;
        const size_t slash = folder.find_last_of('/');
        folder = slash == 0 ? "/" : folder.substr(0, slash);
    }
}

void YInstallRun::Touched(const std::string& folder) {
    if (std::find(touched_.begin(), touched_.end(), folder) == touched_.end()) touched_.push_back(folder);
}

void YInstallRun::Written(const std::string& folder) {
    // Files come folder by folder.
    if (written_.empty() || written_.back() != folder) written_.push_back(folder);
}

void YInstallRun::SyncFolders(const std::vector<std::string>& folders) {
    std::vector<uint64_t> synced;
    for (const std::string& path : folders) {
        const SafeFolder* folder = nullptr;
        if (Reach(path, false, &folder) != 0) continue;
        uint64_t device = 0;
        const bool known = folder->Device(&device) == 0;
        const bool first = !known || std::find(synced.begin(), synced.end(), device) == synced.end();
        const int error = first ? folder->SyncFileSystem() : YPlatform::CheckFileFault(path, YPlatform::FileOp::Flush);
        if (error != 0) Fail("Error writing to file \"{0}\". Probably disk full.", path, YException::kDataFailure);
        if (known && first) synced.push_back(device);
    }
}

void YInstallRun::Verify() {
    if (!digests_) return;
    // Every digest ends before anything is thrown: none reads a file that
    // the rollback removes.
    std::unique_ptr<Digests> digests(std::move(digests_));
    for (Digests::Job& job : digests->jobs) job.result.wait();
    for (Digests::Job& job : digests->jobs) {
        const DigestPool::Result& result = job.result.get();
        if (result.first == ENODATA) FailCorrupt();
        if (result.first != 0) Fail("Error reading from file \"{0}\".", job.target, YException::kDataFailure);
        if (job.md5.Length() > 0 && YString::CompareNoCase(result.second, 0, job.md5, 0, 0x7FFFFFFF) != 0)
            FailCorrupt();
        if (job.recordIndex >= 0 && job.recordIndex < int64(record.size())) record.SetMd5(size_t(job.recordIndex), result.second);
    }
}

void YInstallRun::Publish() {
    fresh_.clear();
    Verify();
    if (pending_.empty() && written_.empty()) return;
    std::vector<std::string> parents;
    std::unordered_set<std::string> seen;
    for (const std::string& folder : written_)
        if (seen.insert(folder).second) parents.push_back(folder);
    for (const Pending& one : pending_) {
        std::string parent, name;
        Split(one.target, &parent, &name);
        if (seen.insert(parent).second) parents.push_back(parent);
    }
    // The data first, then the names that point at it.
    writeBack_.reset();
    SyncFolders(parents);
    written_.clear();
    for (const Pending& one : pending_) {
        std::string name;
        const SafeFolder& folder = ParentOrFail(one.target, false, &name);
        PlaceFile(folder, one.target, name, one.replacing, one.fresh, one.old);
        Touched(folder.Path());
    }
    pending_.clear();
}

void YInstallRun::PlaceFile(const SafeFolder& folder, const std::string& target, const std::string& name,
                            bool replacing, const std::string& fresh, const std::string& old) {
    YPlatform::FileIdentity identity;
    // What then has the second name is this file, and only it is the run's.
    if (replacing && folder.Identity(name, &identity) == 0) Note(kAside, target, IdentityText(identity));
    PutInPlace(folder, target, name, replacing, fresh, old);
}

void YInstallRun::Commit() {
    if (!open_) return;
    Publish();
    MoveAside();
    // The renames reach the disk before the journal says the run is done.
    SyncFolders(touched_);
    if (journal_ >= 0) {
        const std::string line = "C\n";
        if (YPlatform::WriteAll(journal_, line.data(), line.size(), journalPath_) != 0)
            Fail("Error writing to file \"{0}\". Probably disk full.", journalPath_, YException::kDataFailure);
    }
    open_ = false;
    // In the order of CommitOrder, each step's path built when it comes. A
    // new file's work copy was renamed into place, or removed, already.
    std::vector<size_t> aside;
    for (size_t i = 0; i < steps_.size(); ++i)
        if (KeepsAside(steps_.KindAt(i)) && steps_.KindAt(i) != 'n') aside.push_back(i);
    Step step;
    for (const size_t i : CommitOrder(steps_, aside)) {
        steps_.Walk(i, &step);
        const SafeFolder* folder = nullptr;
        std::string name;
        try {
            if (ReachParent(step.path, &folder, &name) != 0) continue;
        } catch (const YException&) {
            continue;
        }
        FinishIn(*folder, name, step);
        if (step.kind == 'E') Forget(step.path);
    }
    steps_.clear();
    gone_.clear();
    touched_.clear();
    std::string journal;
    if (journal_ >= 0) {
        YPlatform::CloseFile(journal_);
        journal_ = -1;
        journal = journalPath_;
    }
    for (const std::string& path : last_) Forget(path);
    std::string main, name;
    if (!journalPath_.empty()) Split(journalPath_, &main, &name);
    RemoveLast(last_, journal, main);
    last_.clear();
    lock_.reset();
}

void YInstallRun::Rollback() {
    fresh_.clear();
    if (!open_) return;
    open_ = false;
    digests_.reset();
    writeBack_.reset();
    Identities made;
    made.NoteAll(steps_);
    Step step;
    for (size_t i = steps_.size(); i-- > 0;) {
        steps_.Walk(i, &step);
        Undo(step, made, *folders_);
    }
    if (journal_ >= 0) {
        YPlatform::CloseFile(journal_);
        journal_ = -1;
        std::vector<size_t> all(steps_.size());
        std::iota(all.begin(), all.end(), size_t(0));
        UndoJournalFolders(steps_, all, journalPath_, made, *folders_);
    }
    steps_.clear();
    gone_.clear();
    last_.clear();
    aside_.clear();
    pending_.clear();
    written_.clear();
    touched_.clear();
    record.clear();
    recorded_.clear();
    kept.clear();
    lock_.reset();
}
