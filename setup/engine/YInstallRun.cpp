#include "setup/engine/YInstallRun.h"

#include <algorithm>
#include <cerrno>
#include <map>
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

// The folders a run works in, open, the most recently used last; and open
// folders every stride levels down the paths walked, so that a walk starts
// at most that many levels above where it goes: a deep tree costs each
// step a few levels, not its whole depth. The marks are never more than
// kMarks: a tree deeper than they reach at one stride has them every other
// stride instead.
struct YInstallRun::FolderCache {
    static constexpr size_t kSize = 8;
    static constexpr size_t kStride = 16;
    static constexpr size_t kMarks = 512;
    struct Entry {
        std::string path;
        std::unique_ptr<SafeFolder> folder;
    };
    std::vector<Entry> entries;
    std::map<std::string, std::unique_ptr<SafeFolder>, std::less<>> marks;
    size_t stride = kStride;

    void Clear() {
        entries.clear();
        marks.clear();
        stride = kStride;
    }
    // Doubles the stride, keeping the marks that fall on it.
    void Thin();
};

YInstallRun::YInstallRun() : folders_(new FolderCache), umask_(YPlatform::ProcessUmask()) {}

YInstallRun::~YInstallRun() {
    if (open_) Rollback();
}

void YInstallRun::Begin(const YString& folder) {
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
            side.Unlink(sideName);
            int fd = -1;
            if (side.CreateFile(sideName, 0644, &fd) != 0)
                Fail("File \"{0}\" could not be created. Make sure there is no write-protected file already existing.",
                     sidePath, YException::kCannotCreate);
            std::string lines;
            std::string previous;
            for (const std::string& path : missing) lines += JournalLine('d', path, std::string(), &previous);
            const bool written = YPlatform::WriteAll(fd, lines.data(), lines.size(), sidePath) == 0 &&
                                 YPlatform::SyncFile(fd, sidePath) == 0;
            YPlatform::CloseFile(fd);
            if (!written) {
                side.Unlink(sideName);
                Fail("Error writing to file \"{0}\". Probably disk full.", sidePath, YException::kDataFailure);
            }
            sideKept = true;
        }
    }
    try {
        MakeFolders(folder);
        journalPath_ = JournalPath(folder);
        SafeFolder parent;
        std::string name;
        OpenParentOrFail(journalPath_, false, &parent, &name);
        parent.Unlink(name);
        if (parent.CreateFile(name, 0644, &journal_) != 0)
            Fail("File \"{0}\" could not be created. Make sure there is no write-protected file already existing.",
                 journalPath_, YException::kCannotCreate);
        Created(parent.Path(), name);
        // The steps made before the journal existed.
        std::string lines;
        for (const Step& step : steps_) lines += JournalLine(step.kind, step.path, step.extra, &journalled_);
        if (!lines.empty() && YPlatform::WriteAll(journal_, lines.data(), lines.size(), journalPath_) != 0)
            Fail("Error writing to file \"{0}\". Probably disk full.", journalPath_, YException::kDataFailure);
    } catch (...) {
        // Undone by the caller's rollback, in this process.
        if (sideKept) side.Unlink(sideName);
        throw;
    }
    if (sideKept) side.Unlink(sideName);
}

namespace {

// folder is path or lies above it.
bool Holds(const std::string& folder, const std::string& path) {
    return path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || folder == "/" || path[folder.size()] == '/');
}

size_t DepthOf(const std::string& path) {
    return path == "/" ? 0 : static_cast<size_t>(std::count(path.begin(), path.end(), '/'));
}

// Where the folders every stride levels down path end in it: the k-th
// holds the end of the one (k + 1) * stride levels down.
std::vector<size_t> EndsEvery(const std::string& path, size_t stride) {
    std::vector<size_t> ends;
    size_t level = 0;
    for (size_t at = path == "/" ? std::string::npos : 0; at != std::string::npos;) {
        const size_t next = path.find('/', at + 1);
        if (++level % stride == 0) ends.push_back(next == std::string::npos ? path.size() : next);
        at = next;
    }
    return ends;
}

}  // namespace

void YInstallRun::FolderCache::Thin() {
    stride *= 2;
    for (auto it = marks.begin(); it != marks.end();)
        it = DepthOf(it->first) % stride != 0 ? marks.erase(it) : std::next(it);
}

int YInstallRun::Reach(const std::string& path, bool create, const SafeFolder** folder, std::string* blocked,
                       const YString* text) {
    FolderCache& cache = *folders_;
    std::vector<FolderCache::Entry>& entries = cache.entries;
    for (size_t i = entries.size(); i-- > 0;) {
        if (entries[i].path != path) continue;
        std::rotate(entries.begin() + i, entries.begin() + i + 1, entries.end());
        *folder = entries.back().folder.get();
        return 0;
    }
    const size_t depth = DepthOf(path);
    // The ends of the folders where marks lie, found when first needed.
    std::vector<size_t> ends;
    size_t endsStride = 0;
    const auto endOf = [&](size_t level) {
        if (endsStride != cache.stride) {
            ends = EndsEvery(path, cache.stride);
            endsStride = cache.stride;
        }
        return ends[level / endsStride - 1];
    };
    // The deepest open folder above path, at or below the trusted anchor.
    const std::string anchor = AnchorOf(path);
    const SafeFolder* from = nullptr;
    size_t fromDepth = 0;
    for (;;) {
        from = nullptr;
        for (const FolderCache::Entry& entry : entries)
            if (entry.path.size() >= anchor.size() && entry.path.size() < path.size() && Holds(entry.path, path) &&
                (from == nullptr || entry.path.size() > from->Path().size()))
                from = entry.folder.get();
        fromDepth = DepthOf(from != nullptr ? from->Path() : anchor);
        const size_t stride = cache.stride;
        for (size_t at = depth == 0 ? 0 : (depth - 1) / stride * stride; at > fromDepth; at -= stride) {
            const auto mark = cache.marks.find(std::string_view(path.data(), endOf(at)));
            if (mark == cache.marks.end()) continue;
            from = mark->second.get();
            fromDepth = at;
            break;
        }
        // The marks this walk leaves on its way must fit.
        const size_t first = (fromDepth / stride + 1) * stride;
        const size_t adding = first < depth ? (depth - 1 - first) / stride + 1 : 0;
        if (cache.marks.size() + adding <= FolderCache::kMarks) break;
        cache.Thin();
    }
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
    const SafeFolder::Naming naming{kNew, [&](const std::string& one, const YPlatform::FileIdentity& identity) {
                                        journalError = Journal('i', one, IdentityText(identity));
                                        return journalError != 0 ? EIO : 0;
                                    }};
    const SafeFolder::Naming* named = create ? &naming : nullptr;
    int error = 0;
    // Marks on the way down, then the folder itself.
    for (size_t at = (fromDepth / cache.stride + 1) * cache.stride; at < depth; at += cache.stride) {
        const std::string stop = path.substr(0, endOf(at));
        std::unique_ptr<SafeFolder> mark(new SafeFolder);
        error = from != nullptr ? mark->OpenFrom(*from, stop, create, 0755, &made, blocked, before, named)
                                : mark->Open(anchor, stop, create, 0755, &made, blocked, before, named);
        if (error != 0) break;
        from = mark.get();
        cache.marks[stop] = std::move(mark);
    }
    std::unique_ptr<SafeFolder> open(new SafeFolder);
    if (error == 0)
        error = from != nullptr ? open->OpenFrom(*from, path, create, 0755, &made, blocked, before, named)
                                : open->Open(anchor, path, create, 0755, &made, blocked, before, named);
    // A folder noted but not made (there meanwhile, or refused) is not this
    // run's to undo.
    for (const std::string& one : noted) {
        if (std::find(made.begin(), made.end(), one) != made.end()) continue;
        for (auto it = steps_.rbegin(); it != steps_.rend(); ++it)
            if (it->kind == 'd' && it->path == one) {
                steps_.erase(std::next(it).base());
                break;
            }
    }
    for (const std::string& one : made) {
        std::string above, name;
        Split(one, &above, &name);
        Created(above, name);
        fresh_[one];
        if (!recording) continue;
        YInstallRecordItem item;
        item.path = text != nullptr && one == path ? *text : FromSystem(one);
        item.type = YInstallRecordItem::kFolder;
        record.push_back(item);
    }
    if (journalError != 0) FailJournal();
    if (error != 0) return error;
    if (entries.size() >= FolderCache::kSize) entries.erase(entries.begin());
    entries.push_back(FolderCache::Entry{path, std::move(open)});
    *folder = entries.back().folder.get();
    return 0;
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
    if (error != 0) Fail("Could not create path \"{0}\".", blocked.empty() ? parent : blocked);
    return *folder;
}

void YInstallRun::Created(const std::string& folder, const std::string& name) {
    const auto found = fresh_.find(folder);
    if (found != fresh_.end()) found->second.insert(name);
}

void YInstallRun::Forget(const std::string& path) {
    fresh_.clear();
    std::vector<FolderCache::Entry>& entries = folders_->entries;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const FolderCache::Entry& entry) { return Holds(path, entry.path); }),
                  entries.end());
    auto& marks = folders_->marks;
    for (auto it = marks.lower_bound(path); it != marks.end() && it->first.compare(0, path.size(), path) == 0;)
        it = Holds(path, it->first) ? marks.erase(it) : std::next(it);
}

void YInstallRun::MakeFolders(const YString& path) {
    std::string system = SystemText(path);
    while (system.size() > 1 && system.back() == '/') system.pop_back();
    if (system.empty() || system[0] != '/')
        Fail("Invalid file name \"{0}\" in the installation log.", system, YException::kInvalidArgument);
    const bool found = recordFound && recording && KindOf(FromSystem(system)) == 1;
    const SafeFolder* folder = nullptr;
    std::string blocked;
    // The record keeps the caller's text when its system form gives it back
    // (a lone surrogate would come back as U+FFFD).
    bool same = path.Length() > 0 && path.CharAt(path.Length() - 1) != u'/';
    for (int32 i = 0; same && i < path.Length(); ++i) same = path.CharAt(i) < 0xD800 || path.CharAt(i) > 0xDFFF;
    const int error = Reach(system, true, &folder, &blocked, same ? &path : nullptr);
    if (error == ELOOP) FailLink(blocked);
    if (error != 0) Fail("Could not create path \"{0}\".", blocked.empty() ? system : blocked);
    if (!found) return;
    const YString text = FromSystem(system);
    for (const YInstallRecordItem& item : record)
        if (item.type == YInstallRecordItem::kFolder && YSameText(item.path, text)) return;
    YInstallRecordItem item;
    item.path = text;
    item.type = YInstallRecordItem::kFolder;
    record.push_back(item);
}

int32 YInstallRun::KindOf(const YString& path) {
    const std::string target = SystemText(path);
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
    Note('x', target);
    if (folder.Rename(name, name + kOld, true) != 0) {
        steps_.pop_back();
        Fail("Could not delete file \"{0}\".", target);
    }
    gone_.insert(target + kOld);
}

bool YInstallRun::RemoveFolder(const YString& path) {
    fresh_.clear();
    const std::string target = SystemText(path);
    const SafeFolder* folder = nullptr;
    std::string name;
    if (ReachParent(target, &folder, &name) != 0) return false;
    FileInfo info;
    if (folder->Info(name, &info) != 0 || info.kind != FileKind::Folder) return false;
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
    YPlatform::FileIdentity identity;
    if (folder->Identity(name, &identity) != 0) return false;
    Note('D', target, info.kind == FileKind::Link ? "link" : first ? kFirst : "");
    int linked = folder->HardLink(name, name + kOld);
    if (linked == EEXIST) {
        // A leftover of a run that was killed.
        folder->Unlink(name + kOld);
        linked = folder->HardLink(name, name + kOld);
    }
    // Without hard links the file takes its second name by a rename, as
    // the run commits: until then it stays startable where it is.
    if (NoSecondLink(linked)) {
        // The state, marked first, is renamed first: while it says the
        // product is installed, the installed copy is in place.
        aside_.insert(first ? aside_.begin() : aside_.end(), Aside{target, IdentityText(identity)});
        linked = 0;
    }
    if (linked != 0) {
        steps_.pop_back();
        return false;
    }
    gone_.insert(target);
    gone_.insert(target + kOld);
    return true;
}

void YInstallRun::MoveAside() {
    for (const Aside& one : aside_) {
        std::string name;
        const SafeFolder& folder = ParentOrFail(one.target, false, &name);
        int moved = folder.Rename(name, name + kOld, false);
        // Gone meanwhile: nothing is left to delete.
        if (moved == ENOENT) continue;
        // Only the file that was marked goes at the commit.
        YPlatform::FileIdentity identity;
        if (moved == 0 && (folder.Identity(name + kOld, &identity) != 0 || IdentityText(identity) != one.identity)) {
            folder.Rename(name + kOld, name, false);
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
    Note('l', path);
    // Made under a work name and named once its identity is noted: the undo
    // of a killed run deletes only the link it made.
    const std::string work = name + kNew;
    folder.Unlink(work);
    YPlatform::FileIdentity identity;
    int error = YPlatform::CheckFileFault(path, YPlatform::FileOp::Link);
    if (error == 0) error = folder.MakeLink(SystemText(target), work);
    if (error == 0) error = folder.Identity(work, &identity);
    if (error == 0 && Journal('i', path, IdentityText(identity)) != 0) {
        folder.Unlink(work);
        FailJournal();
    }
    if (error == 0) error = folder.Rename(work, name, false);
    if (error != 0) {
        folder.Unlink(work);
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
    std::string folder = SystemText(path);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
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
        if (job.recordIndex >= 0 && job.recordIndex < int64(record.size())) record[job.recordIndex].md5 = result.second;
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
        PutInPlace(folder, one.target, name, one.replacing);
        Touched(folder.Path());
    }
    pending_.clear();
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
    for (const Step* step : CommitOrder(steps_)) {
        // A new file's work copy was renamed into place, or removed, already.
        if (!KeepsAside(step->kind) || step->kind == 'n') continue;
        const SafeFolder* folder = nullptr;
        std::string name;
        try {
            if (ReachParent(step->path, &folder, &name) != 0) continue;
        } catch (const YException&) {
            continue;
        }
        FinishIn(*folder, name, *step);
        if (step->kind == 'E') Forget(step->path);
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
    RemoveLast(last_, journal);
    last_.clear();
}

void YInstallRun::Rollback() {
    fresh_.clear();
    if (!open_) return;
    open_ = false;
    digests_.reset();
    writeBack_.reset();
    // Undoing removes folders: every step opens its own.
    folders_->Clear();
    const Identities made(steps_);
    for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) Undo(*it, made);
    if (journal_ >= 0) {
        YPlatform::CloseFile(journal_);
        journal_ = -1;
        SafeFolder folder;
        std::string name;
        try {
            if (OpenParent(journalPath_, false, &folder, &name) == 0) folder.Unlink(name);
        } catch (const YException&) {
        }
        // The folders that held the journal.
        for (auto it = steps_.rbegin(); it != steps_.rend(); ++it)
            if (it->kind == 'd') Undo(*it, made);
    }
    steps_.clear();
    gone_.clear();
    last_.clear();
    aside_.clear();
    pending_.clear();
    written_.clear();
    touched_.clear();
    record.clear();
    kept.clear();
}

std::string YInstallRecordKey(const YString& path) { return SystemText(path); }

void YKeepKeptName(YInstallRecordItem& again, const YInstallRecordItem& earlier) {
    if (again.kept.Length() == 0 && again.type == YInstallRecordItem::kFile && earlier.type == YInstallRecordItem::kFile)
        again.kept = earlier.kept;
}

void YWriteInstallRecord(YXmlItem& root, const std::vector<YInstallRecordItem>& record) {
    for (int32 i = root.ChildCount() - 1; i >= 0; --i)
        if (YIsInstallElement(*root.Child(i), "installrecord")) root.DeleteSubItem(i);
    YXmlItem* list = root.AddSubItem(YString("installrecord"));
    for (int32 i = 0; i < static_cast<int32>(record.size()); ++i) {
        const YInstallRecordItem& one = record[i];
        YXmlItem* item = list->AddSubItem(YString("item"));
        item->SetAttribute(YString("path"), one.path);
        if (one.type == YInstallRecordItem::kFolder) {
            item->SetAttribute(YString("type"), YString("dir"));
        } else if (one.type == YInstallRecordItem::kLink) {
            item->SetAttribute(YString("type"), YString("link"));
            item->SetAttribute(YString("target"), one.target);
        } else {
            item->SetAttribute(YString("size"), YString::FromInt64(one.size, 10, 0, u' '));
            item->SetAttribute(YString("md5"), one.md5);
            if (one.kept.Length() > 0) item->SetAttribute(YString("kept"), one.kept);
        }
    }
}

bool YReadInstallRecord(const YXmlItem& root, std::vector<YInstallRecordItem>& record) {
    for (int32 i = 0; i < root.ChildCount(); ++i) {
        const YXmlItem& list = *root.Child(i);
        if (!YIsInstallElement(list, "installrecord")) continue;
        for (int32 k = 0; k < list.ChildCount(); ++k) {
            const YXmlItem& item = *list.Child(k);
            if (!YIsInstallElement(item, "item")) continue;
            YInstallRecordItem one;
            one.path = item.GetRequiredAttribute(YString("path"));
            const YString type = item.GetAttribute(YString("type"), YString());
            if (YIsInstallOp(type, "dir")) {
                one.type = YInstallRecordItem::kFolder;
            } else if (YIsInstallOp(type, "link")) {
                one.type = YInstallRecordItem::kLink;
                one.target = item.GetRequiredAttribute(YString("target"));
            } else {
                one.size = YString::ToInt64(item.GetRequiredAttribute(YString("size")), 10);
                one.md5 = item.GetRequiredAttribute(YString("md5"));
                one.kept = item.GetAttribute(YString("kept"), YString());
            }
            record.push_back(one);
        }
        return true;
    }
    return false;
}

