#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <zlib.h>

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "io/YFile.h"
#include "io/YFileSupport.h"
#include "io/YMemoryStream.h"
#include "platform/YFileHandle.h"
#include "platform/YFileSystem.h"

using YFileSupport::FromSystem;
using YFileSupport::FromUnixSeconds;
using YFileSupport::Throw;
using YFileSupport::ToSystem;
using YFileSupport::ToUnixSeconds;

namespace {

const char kCreatePathFailed[] = "Could not create path \"{0}\".";
const char kDeleteFailed[] = "Could not delete file \"{0}\".";
const char kRemoveFolderFailed[] = "Could not remove directory \"{0}\".";
const char kListFailed[] = "Could not access path \"{0}\" to get file list.";
const char kCreateFileFailed[] =
    "File \"{0}\" could not be created. Make sure there is no write-protected file already existing.";

std::string Absolute(const YString& path) { return ToSystem(YFile::GetAbsolutePath(path)); }

bool Unresolvable(int error) { return error == ENOENT || error == ENOTDIR || error == ELOOP; }

// Kind of the entry itself (a link is a Link); false when it is not there.
bool EntryKind(const std::string& absolutePath, YPlatform::FileKind* kind) {
    YPlatform::FileInfo info;
    if (YPlatform::GetFileInfo(absolutePath, &info, false) != 0) return false;
    *kind = info.kind;
    return true;
}

bool IsLink(const YString& path) {
    YPlatform::FileKind kind;
    return EntryKind(Absolute(path), &kind) && kind == YPlatform::FileKind::Link;
}

bool IsRealFolder(const YString& path) {
    YPlatform::FileKind kind;
    return EntryKind(Absolute(path), &kind) && kind == YPlatform::FileKind::Folder;
}

// A link inside a copied tree is copied as a link with the same text, so a
// copy never reaches outside the tree it copies. An existing file or link at
// the target is replaced, as a copied file replaces one.
void CopyLink(const YString& from, const YString& to) {
    std::string text;
    const std::string target = Absolute(to);
    if (YPlatform::ReadLink(Absolute(from), &text) != 0)
        Throw("File \"{0}\" could not be open. Make sure it exists.", YFile::GetAbsolutePath(from),
              YException::kCannotCreate);
    YPlatform::FileKind kind;
    if (EntryKind(target, &kind) && kind != YPlatform::FileKind::Folder) YPlatform::Remove(target);
    if (YPlatform::CreateSymlink(text, target) != 0)
        Throw("Could not create file link at \"{0}\" to \"{1}\".", to, FromSystem(text), YException::kGeneral);
}

// True when `to` names `from` itself (0) or lies inside it (1); else -1.
int32 PlaceOf(const YString& to, const YString& from) {
    const std::string a = Absolute(from), b = Absolute(to);
    if (a == b) return 0;
    if (b.size() > a.size() && b.compare(0, a.size(), a) == 0 && (a == "/" || b[a.size()] == '/')) return 1;
    return -1;
}

// The message of a failed tree deletion.
[[noreturn]] void ThrowTreeFailure(const YPlatform::FsError& error, const YString& path, const std::string& top) {
    const YString where = error.path == top ? path : FromSystem(error.path);
    if (error.op == YPlatform::FileOp::List) Throw(kListFailed, where, YException::kGeneral);
    YPlatform::FileKind kind;
    const bool folder = EntryKind(error.path, &kind) && kind == YPlatform::FileKind::Folder;
    Throw(folder ? kRemoveFolderFailed : kDeleteFailed, where, YException::kGeneral);
}

}  // namespace

// --- Times and attributes --------------------------------------------------

void YFile::GetFileTimes(const YString& path, YDateTime* created, YDateTime* modified, YDateTime* accessed) {
    YPlatform::FileInfo info;
    if (YPlatform::GetFileInfo(Absolute(path), &info) != 0)
        Throw("Cannot retrieve file time of  \"{0}\".", path, YException::kGeneral);
    if (created != nullptr) *created = FromUnixSeconds(info.created);
    if (modified != nullptr) *modified = FromUnixSeconds(info.modified);
    if (accessed != nullptr) *accessed = FromUnixSeconds(info.accessed);
}

void YFile::SetFileTimes(const YString& path, const YDateTime* created, const YDateTime* modified,
                         const YDateTime* accessed) {
    int64_t c = 0, m = 0, a = 0;
    if (created != nullptr) c = ToUnixSeconds(*created);
    if (modified != nullptr) m = ToUnixSeconds(*modified);
    if (accessed != nullptr) a = ToUnixSeconds(*accessed);
    // The creation time cannot be set here; a missing item is still reported.
    const std::string absolute = Absolute(path);
    YPlatform::FileInfo info;
    if (YPlatform::GetFileInfo(absolute, &info) != 0 ||
        YPlatform::SetFileTimes(absolute, created ? &c : nullptr, modified ? &m : nullptr,
                                accessed ? &a : nullptr) != 0)
        Throw("Cannot change file time for \"{0}\".", path, YException::kGeneral);
}

uint16 YFile::GetAttributes(const YString& path) {
    uint16_t mode = 0;
    const int error = YPlatform::GetFileMode(Absolute(path), &mode);
    if (Unresolvable(error)) return 0;
    if (error != 0) Throw("Cannot get file attributes for \"{0}\".", path, YException::kGeneral);
    return mode;
}

void YFile::SetAttributes(const YString& path, uint16 mode) {
    const int error = YPlatform::SetFileMode(Absolute(path), mode);
    if (error != 0 && !Unresolvable(error))
        Throw("Cannot change file attributes for \"{0}\".", path, YException::kGeneral);
}

// --- Folders ---------------------------------------------------------------

void YFile::CreateDir(const YString& path) {
    if (IsDirectory(path)) return;
    const std::string absolute = Absolute(path);
    if (!YPlatform::IsFolder(ToSystem(YPath::GetParent(GetAbsolutePath(path)))) ||
        YPlatform::CreateFolder(absolute, 0755 & ~YPlatform::ProcessUmask()) != 0)
        Throw(kCreatePathFailed, path, YException::kGeneral);
}

void YFile::CreatePath(const YString& path) {
    if (path.Length() == 0 || IsDirectory(path)) return;
    if (path.Length() > 1) {
        for (int32 i = path.Find('/', 1); i >= 0; i = path.Find('/', i + 1)) CreateDir(path.Mid(0, i));
        CreateDir(path);
    }
    if (!IsDirectory(path)) Throw(kCreatePathFailed, path, YException::kGeneral);
}

// --- Renaming and deleting -------------------------------------------------

void YFile::Rename(const YString& from, const YString& to) {
    // Equal character for character: nothing to do. A change of case alone
    // is a rename, since names are case-sensitive here.
    bool same = from.Length() == to.Length();
    for (int32 i = 0; same && i < from.Length(); ++i) same = from.CharAt(i) == to.CharAt(i);
    if (same) return;
    const int error = YPlatform::Rename(Absolute(from), Absolute(to));
    if (error != 0)
        throw YException("",
                         YFormat::Create(YTranslate("Could not rename file \"{0}\" to \"{1}\" (code {2})."))
                             .Arg(from)
                             .Arg(to)
                             .ArgInt64(error)
                             .GetResult(),
                         YException::kGeneral);
}

void YFile::Delete(const YString& path) {
    if (YPlatform::Remove(Absolute(path)) != 0) Throw(kDeleteFailed, path, YException::kGeneral);
}

void YFile::RemoveDirectory(const YString& path) {
    if (YPlatform::Remove(Absolute(path)) != 0) Throw(kRemoveFolderFailed, path, YException::kGeneral);
}

void YFile::RemoveEntry(const YString& path, bool folder) {
    if (folder)
        RemoveDirectory(path);
    else
        Delete(path);
}

void YFile::DeleteTree(const YString& path) {
    const std::string top = Absolute(path);
    const YPlatform::FsError error = YPlatform::DeleteTree(top);
    if (error) ThrowTreeFailure(error, path, top);
}

void YFile::DeleteShortcut(const YString& path) {
    const YString shortcut = path + YString(".url");
    Delete(Exists(shortcut) ? shortcut : path);
}

// --- Copying and moving ----------------------------------------------------

void YFile::CopyFile(const YString& from, const YString& to) {
    const std::string source = Absolute(from), target = Absolute(to);
    // Never group- or world-writable; a program stays a program. Set through
    // the copy's descriptor, never by its name again.
    uint16_t mode = 0;
    const bool program = YPlatform::GetFileMode(source, &mode) == 0 && (mode & 0111) != 0;
    const YPlatform::FsError error =
        YPlatform::CopyFileData(source, target, (program ? 0755 : 0644) & ~YPlatform::ProcessUmask());
    if (error) {
        const YString where = FromSystem(error.path);
        switch (error.op) {
        case YPlatform::FileOp::Open:
            if (error.path == source)
                Throw("File \"{0}\" could not be open. Make sure it exists.", where, YException::kCannotCreate);
            Throw(kCreateFileFailed, where, YException::kCannotCreate);
        case YPlatform::FileOp::Write:
            Throw("Error writing to file \"{0}\". Probably disk full.", where, YException::kDataFailure);
        default:
            Throw("Error reading from file \"{0}\".", where, YException::kDataFailure);
        }
    }
}

void YFile::CopyFileList(const YString& from, const YString& to, const YList<YString>& list) {
    if (!IsDirectory(from)) {
        CopyFile(from, to);
        return;
    }
    CreatePath(to);
    for (int32 i = 0; i < list.count; ++i) {
        const YString source = JoinPath(from, list[i]);
        const YString target = JoinPath(to, list[i]);
        if (IsLink(source))
            CopyLink(source, target);
        else if (IsDirectory(source))
            CreatePath(target);
        else
            CopyFile(source, target);
    }
}

void YFile::Copy(const YString& from, const YString& to, const YList<YString>& exclusions) {
    if (!IsDirectory(from)) {
        CopyFile(from, to);
        return;
    }
    YList<YString> list;
    GetFileList(true, true, from, from, true, list);
    for (int32 e = 0; e < exclusions.count; ++e)
        for (int32 i = list.count - 1; i >= 0; --i)
            if (YString::CompareNoCase(list[i], 0, exclusions[e], 0, 0x7FFFFFFF) == 0) list.Delete(i);
    CopyFileList(from, to, list);
}

void YFile::CopyDirectory(const YString& from, const YString& to) {
    if (IsLink(from)) {
        CopyLink(from, to);
        return;
    }
    if (!IsDirectory(from)) {
        CopyFile(from, to);
        return;
    }
    // A copy into the folder itself would copy its own copy without end.
    if (PlaceOf(to, from) >= 0) Throw(kCreatePathFailed, to, YException::kGeneral);
    CreatePath(to);
    YList<YString> names;
    GetFileList(true, true, from, from, false, names);
    for (int32 i = 0; i < names.count; ++i) CopyDirectory(JoinPath(from, names[i]), JoinPath(to, names[i]));
}

void YFile::CopyToDirectory(const YString& file, const YString& folder) {
    CopyFile(file, JoinPath(folder, YExtractFileName(file)));
}

void YFile::Move(const YString& from, const YString& to) {
    if (IsRealFolder(from)) {
        const int32 place = PlaceOf(to, from);
        if (place == 0) return;
        if (place > 0)
            throw YException("",
                             YFormat::Create(YTranslate("Could not rename file \"{0}\" to \"{1}\" (code {2})."))
                                 .Arg(from)
                                 .Arg(to)
                                 .ArgInt64(EINVAL)
                                 .GetResult(),
                             YException::kGeneral);
        CreatePath(to);
        YList<YString> names;
        GetFileList(true, true, from, from, false, names);
        for (int32 i = 0; i < names.count; ++i) Move(JoinPath(from, names[i]), JoinPath(to, names[i]));
        // An entry that could not be moved keeps the folder: that is a failure.
        RemoveDirectory(from);
        return;
    }
    try {
        Rename(from, to);
        return;
    } catch (YException&) {
    }
    // A move never replaces: an existing target, a link too, refuses it and
    // both stay.
    if (Exists(to) || IsLink(to)) Throw(kCreateFileFailed, to, YException::kCannotCreate);
    // The target lies on another file system: copy, then delete the source.
    // A source that cannot be deleted stays and is reported.
    if (IsLink(from)) {
        CopyLink(from, to);
    } else {
        CopyFile(from, to);
    }
    Delete(from);
}

int32 YFile::WriteGzipFile(YMemoryStream& stream, const YString& path) {
    // Through the file layer: a new file 0644 less the umask (gzopen would
    // use 0666), never written through a link that stood at the name. A
    // file of the writer's written over keeps its own mode: a private one
    // stays private.
    const std::string absolute = Absolute(path);
    const YPlatform::KeptMode mode(absolute);
    YPlatform::FileHandle target;
    if (target.Open(absolute, YPlatform::FileHandle::kWrite | YPlatform::FileHandle::kCreate) != 0)
        return Z_ERRNO;
    mode.GiveTo(target);
    const int fd = fcntl(target.Descriptor(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return Z_ERRNO;
    gzFile file = gzdopen(fd, "w");
    if (file == nullptr) {
        close(fd);
        return Z_ERRNO;
    }
    const int32 size = stream.GetLength();
    const int written = size > 0 ? gzwrite(file, stream.GetBuffer().Data(), static_cast<unsigned>(size)) : 0;
    const int closed = gzclose(file);
    // A short write lost data even when closing went well.
    if (written != size) return closed != Z_OK ? closed : Z_ERRNO;
    return closed;
}
