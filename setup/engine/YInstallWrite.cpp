// Writing a file: beside its target or without a name, checked against its
// size and digest, and put in place.
#include "setup/engine/YInstallWrite.h"

#include <algorithm>
#include <cerrno>
#include <future>
#include <memory>
#include <vector>
#include <unistd.h>

#include "app/YLargeResourceLibrary.h"
#include "core/YException.h"
#include "crypto/YMD5Stream.h"
#include "io/YFileSupport.h"
#include "platform/YFileFaults.h"
#include "platform/YFileSystem.h"
#include "platform/YSafeFolder.h"
#include "setup/engine/YInstallJournal.h"
#include "setup/engine/YInstallPaths.h"
#include "setup/engine/YInstallWorkers.h"

using YFileSupport::FromSystem;
using YPlatform::FileInfo;
using YPlatform::FileKind;
using YPlatform::SafeFolder;
using namespace YRun;

namespace {

// True when data is a stored library entry whose size bytes lie whole in
// the library file: *fd and *at say where.
bool StoredWhole(YStream& data, int64 size, int* fd, int64* at) {
    auto* entry = dynamic_cast<YLargeResourceLibraryStream*>(&data);
    int64 left = 0;
    return entry != nullptr && entry->StoredRegion(fd, at, &left) && left >= size;
}

// Copies a stored entry of size bytes from the library file from (at *at)
// into fd inside the kernel: the bytes copied, 0 where the kernel cannot
// copy between the two (the caller then copies them itself).
int64 CopyStored(int from, int64 at, int fd, int64 size, const std::string& target,
                 const std::function<void(int64)>& progress) {
    int64 done = 0;
    while (done < size) {
        const size_t want = static_cast<size_t>(std::min<int64>(size - done, 8 * 1048576));
        size_t copied = 0;
        const int error = YPlatform::CopyRange(from, &at, fd, want, &copied, target);
        done += static_cast<int64>(copied);
        if (progress && copied > 0) progress(static_cast<int64>(copied));
        if (error == 0) continue;
        if (done == 0 && (error == EXDEV || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL)) break;
        if (error == ENODATA) FailCorrupt();
        Fail("Error writing to file \"{0}\". Probably disk full.", target, YException::kDataFailure);
    }
    return done;
}

}  // namespace

void YInstallRun::WriteFile(const YString& path, YStream& data, int64 size, const YString& md5, uint16 mode,
                            YMemoryStream& scratch, const std::function<void(int64)>& progress) {
    NewFile file;
    file.path = path;
    file.size = size;
    PlanNewFile(file, data, md5, mode);
    CreateNewFile(file, mode);
    try {
        // Noted before the file has the target's name: the undo of a killed
        // run deletes what has that name only when it is this file.
        YPlatform::FileIdentity identity;
        if (YPlatform::IdentityOf(file.fd, &identity) != 0)
            Fail("File \"{0}\" could not be created. Make sure there is no write-protected file already existing.",
                 file.target, YException::kCannotCreate);
        Note('i', file.target, IdentityText(identity));
        const YString hex = CopyIn(file, data, md5, scratch, progress);
        PlaceNewFile(file, md5, hex);
    } catch (...) {
        if (file.fd >= 0) YPlatform::CloseFile(file.fd);
        if (!file.current.empty()) file.folder->Unlink(file.current);
        throw;
    }
}

void YInstallRun::PlanNewFile(NewFile& file, YStream& data, const YString& md5, uint16 mode) {
    const std::string& target = file.target = SystemText(file.path);
    std::string& name = file.name;
    const SafeFolder& folder = *(file.folder = &ParentOrFail(target, true, &name));
    const std::string& parent = folder.Path();
    FileInfo info;
    const auto fresh = fresh_.find(FreshKey(parent));
    // A new file in a folder this run made gets its own name directly once
    // whole: nothing of the person's can be there. A program is always
    // written under a work name and renamed: one found half-written under
    // its name after a kill would crash when started, the installed copy
    // that finishes or undoes the run above all.
    const bool isNew = fresh != fresh_.end() && fresh->second.count(name) == 0;
    file.direct = isNew && (mode & 0111) == 0;
    const int found = isNew ? ENOENT : folder.Info(name, &info);
    if (found == 0 && info.kind == FileKind::Link) FailLink(target);
    if (found == 0 && info.kind != FileKind::File)
        Fail("File \"{0}\" could not be created. Make sure there is no write-protected file already existing.", target,
             YException::kCannotCreate);
    file.replacing = found == 0;
    if (file.replacing && IsPersons(file.path, target) && !HoldsAlready(target, data, file.size, md5)) {
        file.keptName = SetAside(folder, target, name);
        file.replacing = false;
    }
    if (known_) known_->written.insert(target);
    // Beside a file of the person's called so, the work names are others.
    file.fresh = isNew ? name + kNew : FreeWorkName(folder, name, kNew, target);
    file.old = file.replacing ? FreeWorkName(folder, name, kOld, target) : name + kOld;
    Note(file.replacing ? 'r' : 'n', target, WithNames(std::string(), name, file.fresh, file.old));
}

void YInstallRun::CreateNewFile(NewFile& file, uint16 mode) {
    const SafeFolder& folder = *file.folder;
    // A new file in a folder the run made is made without a name and named
    // once whole, so that a kill before leaves nothing; where the file
    // system cannot, and elsewhere, it is written under a work name.
    const std::string& work = file.fresh;
    file.mode = mode;
    int created = file.direct && unnamed_ ? folder.CreateUnnamed(file.name, mode, &file.fd, umask_) : EOPNOTSUPP;
    file.unnamed = created == 0;
    if (created == EOPNOTSUPP || created == EISDIR || created == EINVAL) {
        // The name was free: what took it meanwhile is not the run's.
        created = folder.CreateFile(work, mode, &file.fd, umask_);
        if (created == 0) Created(folder.Path(), work);
    }
    if (created != 0)
        Fail("File \"{0}\" could not be created. Make sure there is no write-protected file already existing.",
             file.target, YException::kCannotCreate);
    file.current = file.unnamed ? std::string() : work;
}

YString YInstallRun::CopyIn(NewFile& file, YStream& data, const YString& md5, YMemoryStream& scratch,
                            const std::function<void(int64)>& progress) {
    const std::string& target = file.target;
    const int64 size = file.size;
    // Blocks small enough to stay in the cache between reading, digesting
    // and writing.
    constexpr int32 kBlock = 262144;
    // A large deferred file from a stored library entry is digested from
    // the library on a thread of its own (started ahead when asked)
    // while it and the next files are written; any other large file is
    // digested beside the writing, from two blocks in turn.
    const bool large = size >= YInstallRun::kDigestApart;
    int from = -1;
    int64 fromAt = 0;
    const bool later = file.later = large && deferRenames && StoredWhole(data, size, &from, &fromAt);
    // A digest nobody compares or records is not made (the state's).
    const bool wanted = md5.Length() > 0 || recording;
    const bool beside = large && !later && wanted;
    if (later) {
        if (!digests_) digests_.reset(new Digests);
        file.sourceDigest = digests_->Of(from, fromAt, size);
    }
    // The caller's buffer, sized once to the installer's copy block.
    constexpr int32 kRoom = 1048576;
    if (scratch.GetLength() < kRoom) scratch.SetSize(kRoom);
    uint8* const blocks[2] = {scratch.GetWritableBuffer(), scratch.GetWritableBuffer() + (beside ? kBlock : 0)};
    YMD5Stream digest(0);
    std::unique_ptr<DigestBeside> worker(beside ? new DigestBeside(digest) : nullptr);
    int turn = 0;
    int64 done = later ? CopyStored(from, fromAt, file.fd, size, target, progress) : 0;
    if (done > 0) data.Seek(done, YStream::kCurrent);
    while (done < size) {
        uint8* const block = blocks[turn];
        turn ^= 1;
        const int32 want = static_cast<int32>(size - done < kBlock ? size - done : kBlock);
        int32 read = 0;
        try {
            read = data.Read(block, want);
        } catch (const YException&) {
            FailCorrupt();
        }
        if (read <= 0) break;
        if (worker) worker->Add(block, read);
        const int error = YPlatform::WriteAll(file.fd, block, static_cast<size_t>(read), target);
        if (error != 0) Fail("Error writing to file \"{0}\". Probably disk full.", target, YException::kDataFailure);
        if (!worker && !later && wanted) digest.Write(block, read);
        done += read;
        if (progress) progress(read);
    }
    worker.reset();
    if (done != size) FailCorrupt();
    if (later || !wanted) return YString();
    digest.Finish();
    const YString hex = YMD5StreamHex(digest);
    if (md5.Length() > 0 && YString::CompareNoCase(hex, 0, md5, 0, 0x7FFFFFFF) != 0) FailCorrupt();
    return hex;
}

void YInstallRun::PlaceNewFile(NewFile& file, const YString& md5, const YString& hex) {
    const SafeFolder& folder = *file.folder;
    const std::string& target = file.target;
    const std::string& name = file.name;
    const std::string& parent = folder.Path();
    if (file.direct) {
        // Whole: named; what appeared there meanwhile stays.
        int named = file.unnamed ? folder.Name(file.fd, name) : folder.Rename(file.fresh, name, false);
        // The process can name no file made without one: this one is named
        // through a work copy, the next ones are written under work names.
        if (named == EOPNOTSUPP && file.unnamed) {
            unnamed_ = false;
            named = NameThroughCopy(file);
        }
        if (named != 0)
            Fail("File \"{0}\" could not be created. Make sure there is no write-protected file already existing.",
                 target, YException::kCannotCreate);
        file.current = name;
        Created(parent, name);
    }
    // A deferred file reaches the disk with the others, in one sync of
    // its file system before the renames.
    if ((deferRenames ? YPlatform::CheckFileFault(target, YPlatform::FileOp::Flush)
                      : YPlatform::SyncFile(file.fd, target)) != 0)
        Fail("Error writing to file \"{0}\". Probably disk full.", target, YException::kDataFailure);
    // A large deferred file is closed, its write-back started, beside
    // the next ones (small ones would only hold up the writing).
    if (file.later) {
        if (!writeBack_) writeBack_.reset(new WriteBack);
        writeBack_->Hand(file.fd);
    } else {
        YPlatform::CloseFile(file.fd);
    }
    file.fd = -1;
    if (file.later)
        digests_->jobs.push_back(Digests::Job{target, md5, recording ? int64(record.size()) : -1, file.sourceDigest});
    if (file.direct) {
        // Its name reaches the disk with the data: in the sync before the
        // renames, or the one before the commit.
        if (deferRenames)
            Written(parent);
        else
            Touched(parent);
    } else if (deferRenames) {
        pending_.push_back(Pending{target, file.replacing, file.fresh, file.old});
    } else {
        fresh_.erase(FreshKey(parent));
        PlaceFile(folder, target, name, file.replacing, file.fresh, file.old);
        Touched(parent);
    }
    YInstallRecordItem item;
    item.size = file.size;
    item.md5 = hex;
    item.kept = file.keptName;
    if (recording)
        RecordIn(item, ComesBack(file.path) ? parent : std::string(), LastName(file.path), &file.path);
}

int YInstallRun::NameThroughCopy(NewFile& file) {
    const SafeFolder& folder = *file.folder;
    const std::string work = file.fresh;
    int fd = -1;
    const int created = folder.CreateFile(work, file.mode, &fd, umask_);
    if (created != 0) return created;
    Created(folder.Path(), work);
    // The work copy is what a failure from here cleans up.
    const int unnamed = file.fd;
    file.fd = fd;
    file.current = work;
    struct Closer {
        int fd;
        ~Closer() { YPlatform::CloseFile(fd); }
    } closer{unnamed};
    int64 done = CopyStored(unnamed, 0, fd, file.size, file.target, nullptr);
    std::vector<uint8> block(1 << 16);
    while (done < file.size) {
        const size_t want = static_cast<size_t>(std::min<int64>(file.size - done, int64(block.size())));
        const ssize_t n = pread(unnamed, block.data(), want, done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fail("Error reading from file \"{0}\".", file.target, YException::kDataFailure);
        if (YPlatform::WriteAll(fd, block.data(), static_cast<size_t>(n), file.target) != 0)
            Fail("Error writing to file \"{0}\". Probably disk full.", file.target, YException::kDataFailure);
        done += n;
    }
    YPlatform::FileIdentity identity;
    if (YPlatform::IdentityOf(fd, &identity) != 0) return EIO;
    Note('i', file.target, IdentityText(identity));
    return folder.Rename(work, file.name, false);
}

void YInstallRun::DigestAhead(YStream& data, int64 size) {
    // Enough to keep every processor busy while the first files are copied;
    // the rest start as they are written.
    constexpr int64 kAheadBudget = 1024 * 1048576;
    int from = -1;
    int64 at = 0;
    if (!deferRenames || size < YInstallRun::kDigestApart || !StoredWhole(data, size, &from, &at)) return;
    if (!digests_) digests_.reset(new Digests);
    if (digests_->aheadBytes > kAheadBudget - size) return;
    Digests::Region region;
    if (!Digests::RegionOf(from, at, size, &region)) return;
    auto& ahead = digests_->ahead[region];
    if (ahead.valid()) return;
    ahead = digests_->pool.Add(from, at, size);
    digests_->aheadBytes += size;
}

void YInstallRun::KnowEarlier(const std::vector<YInstallRecordItem>& earlier) {
    known_.reset(new Known);
    for (const YInstallRecordItem& item : earlier) known_->earlier[SystemText(item.path)] = item;
}

bool YInstallRun::IsPersons(const YString& path, const std::string& target) {
    if (!known_ || known_->written.count(target) != 0) return false;
    const auto found = known_->earlier.find(target);
    if (found == known_->earlier.end() || found->second.type != YInstallRecordItem::kFile) return true;
    // Known without a digest: the product's own bookkeeping.
    if (found->second.md5.Length() == 0) return false;
    return !IsUnchangedFile(path, found->second.size, found->second.md5);
}

YString YInstallRun::SetAside(const SafeFolder& folder, const std::string& target, const std::string& name) {
    fresh_.clear();
    const std::string aside = FreeWorkName(folder, name, kKept, target);
    Note('p', target, aside);
    if (folder.Rename(name, aside, false) != 0) {
        steps_.pop_back();
        Fail("Could not delete file \"{0}\".", target);
    }
    kept.emplace_back(FromSystem(target), FromSystem(folder.Join(aside)));
    return FromSystem(aside);
}

bool YInstallRun::PutBack(const YString& path, const YString& keptName) {
    fresh_.clear();
    const std::string target = SystemText(path);
    const std::string aside = SystemText(keptName);
    const SafeFolder* folder = nullptr;
    std::string name;
    if (ReachParent(target, &folder, &name) != 0) return false;
    // Only a name that SetAside gives: the record cannot move another file.
    if (!IsKeptName(name, aside)) return false;
    FileInfo info;
    if (folder->Info(aside, &info) != 0 || info.kind != FileKind::File || folder->Info(name, &info) != ENOENT)
        return false;
    Note('b', target, aside);
    if (folder->Rename(aside, name, false) == 0) return true;
    steps_.pop_back();
    return false;
}

void YInstallRun::WriteBytes(const YString& path, const void* data, int64 size, uint16 mode) {
    // Read where they lie: a deep tree's state is large enough that a copy
    // of it costs more than its folders.
    YMemoryStream stream;
    stream.AttachExternal(static_cast<uint8*>(const_cast<void*>(data)), static_cast<int32>(size));
    YMemoryStream scratch;
    WriteFile(path, stream, size, YString(), mode, scratch);
}


bool YInstallRun::DigestOf(const std::string& target, int64 size, YString* hex) {
    const SafeFolder* folder = nullptr;
    std::string name;
    if (ReachParent(target, &folder, &name) != 0) return false;
    FileInfo info;
    if (folder->Info(name, &info) != 0 || info.kind != FileKind::File || info.size != size) return false;
    int fd = -1;
    if (folder->OpenFile(name, &fd) != 0) return false;
    YMD5Stream digest(0);
    std::vector<uint8> block(1 << 16);
    int64 total = 0;
    for (;;) {
        const ssize_t n = read(fd, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        digest.Write(block.data(), static_cast<int32>(n));
        total += n;
    }
    YPlatform::CloseFile(fd);
    digest.Finish();
    *hex = YMD5StreamHex(digest);
    return total == size;
}

bool YInstallRun::IsUnchangedFile(const YString& path, int64 size, const YString& md5) {
    YString hex;
    return DigestOf(SystemText(path), size, &hex) && YString::CompareNoCase(hex, 0, md5, 0, 0x7FFFFFFF) == 0;
}

bool YInstallRun::HoldsAlready(const std::string& target, YStream& data, int64 size, const YString& md5) {
    YString found;
    if (!DigestOf(target, size, &found)) return false;
    if (md5.Length() > 0) return YString::CompareNoCase(found, 0, md5, 0, 0x7FFFFFFF) == 0;
    // Without a digest to compare with, the data's own, read ahead once.
    int64 start = 0;
    try {
        start = data.GetPosition();
    } catch (const YException&) {
        return false;
    }
    try {
        YMD5Stream digest(0);
        std::vector<uint8> block(1 << 16);
        int64 done = 0;
        while (done < size) {
            const int32 want = static_cast<int32>(std::min<int64>(size - done, int64(block.size())));
            const int32 read = data.Read(block.data(), want);
            if (read <= 0) break;
            digest.Write(block.data(), read);
            done += read;
        }
        data.Seek(start, YStream::kBegin);
        if (done != size) return false;
        digest.Finish();
        return YString::CompareNoCase(found, 0, YMD5StreamHex(digest), 0, 0x7FFFFFFF) == 0;
    } catch (const YException&) {
        // The copy reads the data from where it was; a stream that cannot
        // go back fails the write rather than copying from the middle.
        data.Seek(start, YStream::kBegin);
        return false;
    }
}

