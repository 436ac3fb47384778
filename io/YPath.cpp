/*
 * Works on paths as text and answers questions about what they lead to on disk. The text functions
 * split and join without asking the system; JoinPath is the base for siblings, relative paths and
 * folder searches. Exists and IsDirectory both go through LookAt, which makes the path absolute,
 * asks the platform and leaves a reason in a thread-local text when it cannot tell. That reason
 * lasts only until the same thread's next look, so GetLookFailure has to be called right after the
 * answer it explains.
 */
#include "io/YPath.h"

#include <cerrno>
#include <cstring>

#include "core/YException.h"
#include "io/YFile.h"
#include "io/YFileSupport.h"
#include "io/YXmlItem.h"
#include "platform/YFileRights.h"
#include "platform/YFileSystem.h"
#include "platform/YSystemFolders.h"

using YFileSupport::FromSystem;
using YFileSupport::ToSystem;

namespace {

const char16 kSlash = '/';

// The last '\' when the path holds one, else the last '/', else -1.
int32 LastSeparator(const YString& path) {
    // A '\' wins even when a '/' stands further right: in "a\b/c" the separator found is at 1.
    const int32 backslash = path.ReverseFind('\\', path.Length() - 1);
    return backslash >= 0 ? backslash : path.ReverseFind('/', path.Length() - 1);
}

// Expects a base ending in '/'. "../" and "a/../" match; "a../" does not, since the dots must be a
// whole component.
bool EndsWithDotDotComponent(const YString& base) {
    const int32 n = base.Length();
    if (n == 3) return base.CharAt(0) == '.' && base.CharAt(1) == '.' && base.CharAt(2) == '/';
    return n > 3 && base.CharAt(n - 4) == '/' && base.CharAt(n - 3) == '.' && base.CharAt(n - 2) == '.' &&
           base.CharAt(n - 1) == '/';
}

// The dots must be a whole component here too: ".." and "../x" match, "..x" does not.
bool StartsWithDotDot(const YString& name) {
    return name.Length() >= 2 && name.CharAt(0) == '.' && name.CharAt(1) == '.' &&
           (name.Length() == 2 || name.CharAt(2) == '/');
}

}  // namespace

// --- Text arithmetic -------------------------------------------------------

YString YPath::GetParent(const YString& path) {
    const int32 s = LastSeparator(path);
    // Covers a path without a separator as well as one directly under the root: "a" and "/a" both
    // give "/".
    if (s <= 0) return YString("/");
    return path.Mid(0, s);
}

YString YPath::GetSibling(const YString& path, const YString& name) {
    return YFile::JoinPath(GetParent(path), name);
}

YString YPath::GetExtension(const YString& path) {
    const YString name = YExtractFileName(path);
    const int32 dot = name.ReverseFind('.', name.Length() - 1);
    if (dot < 0) return YString();
    return name.Mid(dot + 1, name.Length() - dot - 1);
}

YString YPath::RemoveExtension(const YString& path) {
    const YString name = YExtractFileName(path);
    const int32 dot = name.ReverseFind('.', name.Length() - 1);
    if (dot < 0) return name;
    return name.Mid(0, dot);
}

YString YPath::StripExtension(const YString& path) {
    const YString extension = GetExtension(path);
    // Also taken for a name ending in a dot, whose extension is empty: "a." comes back with its
    // dot.
    if (extension.Length() == 0) return path;
    return path.Mid(0, path.Length() - extension.Length() - 1);
}

YString YSetFileExtension(const YString& path, const YString& extension) {
    int32 s = LastSeparator(path);
    if (s < 0) s = 0;
    const int32 d = path.ReverseFind('.', path.Length() - 1);
    YString result = path;
    // A dot left of the last separator belongs to a folder: "a.b/c" has s = 3 and d = 1, so ".txt"
    // is appended. Without any dot d is -1, below s even when s was raised to 0. Otherwise the
    // text after the dot is replaced, the dot itself kept.
    if (d < s) {
        result.AppendText(".");
    } else {
        result = path.Mid(0, d + 1);
    }
    result.Append(extension);
    return result;
}

YString YFile::JoinPath(const YString& baseIn, const YString& nameIn) {
    if (baseIn.Length() == 0) return nameIn;
    if (nameIn.Length() == 0) return baseIn;
    // The usual join is built in one piece: paths of deep trees are long.
    if (nameIn.CharAt(0) != '/' && !StartsWithDotDot(nameIn)) {
        const bool slash = baseIn.CharAt(baseIn.Length() - 1) == '/';
        YString joined;
        joined.Reserve(baseIn.Length() + nameIn.Length() + 2);
        joined.Append(baseIn);
        if (!slash) joined.AppendText("/");
        joined.Append(nameIn);
        return joined;
    }
    YString base = baseIn;
    YString name = nameIn;
    if (base.CharAt(base.Length() - 1) != '/') base.AppendText("/");
    // A name starting with '/' is still placed below the base: "a" and "/c" give "a/c".
    if (name.CharAt(0) == '/') name = name.Mid(1, name.Length() - 1);
    // Each leading ".." of the name takes one folder off the base: "/a/b" with "../c" goes from
    // base "/a/b/" to "/a/" and gives "/a/c".
    while (base.Length() > 1 && StartsWithDotDot(name)) {
        // A ".." in the base cannot be cancelled by another one, so they add up: ".." with "../x"
        // gives "../../x". GetRelativePath relies on this to climb several levels.
        if (EndsWithDotDotComponent(base)) break;
        name = name.Length() <= 3 ? YString() : name.Mid(3, name.Length() - 3);
        const int32 cut = base.ReverseFind('/', base.Length() - 2);
        // The base was a single relative folder and is used up: "a" with "../x" gives "x". Any
        // further ".." stays in the name.
        if (cut < 0) {
            base = YString();
            break;
        }
        base = base.Mid(0, cut + 1);
    }
    return base + name;
}

YString YFile::GetRelativePath(const YString& path, const YString& base) {
    YList<YString> pathParts, baseParts;
    path.Split(&kSlash, pathParts);
    base.Split(&kSlash, baseParts);
    const int32 n = pathParts.count < baseParts.count ? pathParts.count : baseParts.count;
    if (n == 0) return path;
    int32 i = 0;
    while (i < n && YString::CompareNoCase(pathParts[i], 0, baseParts[i], 0, 0x7FFFFFFF) == 0) ++i;
    // Without a common first part there is nothing to be relative to, so the path comes back
    // unchanged.
    if (i == 0) return path;
    YString result;
    // One ".." for each base part beyond the common ones, then the rest of the path: "a/b/c"
    // relative to "a/d" gives "../b/c". Equal paths give an empty text.
    for (int32 k = i; k < baseParts.count; ++k) result = JoinPath(result, YString(".."));
    for (int32 k = i; k < pathParts.count; ++k) result = JoinPath(result, pathParts[k]);
    return result;
}

// --- Reaching the disk ----------------------------------------------------

YString YFile::GetAbsolutePath(const YString& pathIn) {
    if (pathIn.Length() == 0) return YString("/");
    YString path = pathIn;
    static const char16 kBackslash = '\\';
    path.ReplaceChar(&kBackslash, YString("/"));
    // The length check keeps the root "/" whole.
    if (path.Length() > 1 && path.CharAt(path.Length() - 1) == '/') path.Truncate(path.Length() - 1);
    if (path.CharAt(0) == '/') return path;
    if (path.CharAt(0) == '~')
        return FromSystem(YPlatform::HomeFolder()) + path.Mid(1, path.Length() - 1);
    // GetCurrentDirectory calls back into this function, but only with a path starting with '/',
    // which returned above, so the calls cannot go round. Components such as ".." stay in the
    // result unresolved.
    YString current = GetCurrentDirectory();
    // The root folder already ends in '/'.
    if (current.CharAt(current.Length() - 1) != '/') current.AppendText("/");
    return current + path;
}

namespace {

// Why the thread's last look answered "not there" without knowing.
thread_local std::string tLookFailure;

// The system's answers that the path leads to nothing.
bool NothingThere(int error) { return error == ENOENT || error == ENOTDIR || error == ELOOP || error == ENAMETOOLONG; }

// The item the path leads to; false when nothing is there, and also when
// the look cannot tell, which is kept as the thread's look failure.
bool LookAt(const YString& path, YPlatform::FileInfo* info) {
    // Cleared at the start, so that a reason from an earlier look is not taken for this one's.
    tLookFailure.clear();
    std::string absolute;
    // Making the path absolute can throw, for instance when the current directory cannot be read;
    // the look then answers false and keeps the message.
    try {
        absolute = ToSystem(YFile::GetAbsolutePath(path));
    } catch (YException& failure) {
        tLookFailure = ToSystem(failure.Message());
        return false;
    }
    const int error = YPlatform::GetFileInfo(absolute, info);
    // Both are certain answers and leave the failure text empty; only other errors go on to get a
    // reason.
    if (error == 0 || NothingThere(error)) return error == 0;
    const std::string refusing = error == EACCES ? YPlatform::LookRefusedBy(absolute) : std::string();
    tLookFailure = ToSystem(
        refusing.empty()
            ? YFileSupport::Message("Could not look at \"{0}\": {1}.", path, FromSystem(std::strerror(error)))
            : YFileSupport::Message("Could not look at \"{0}\": others than the administrator may write to the "
                                    "folder \"{1}\", so a program with administrator rights follows no link there.",
                                    path, FromSystem(refusing)));
    return false;
}

}  // namespace

// False means either that nothing is there or that the look could not tell; only in the second
// case is GetLookFailure not empty.
bool YFile::Exists(const YString& path) {
    YPlatform::FileInfo info;
    return LookAt(path, &info);
}

bool YFile::IsDirectory(const YString& path) {
    YPlatform::FileInfo info;
    return LookAt(path, &info) && info.IsFolder();
}

YString YFile::GetLookFailure() { return FromSystem(tLookFailure); }

YString YFile::GetCurrentDirectory() {
    std::string current;
    if (YPlatform::GetCurrentFolder(&current) != 0 || current.empty() || current[0] != '/')
        YFileSupport::Throw("Could not get the current directory.", YException::kGeneral);
    return GetAbsolutePath(FromSystem(current));
}

void YFile::SetCurrentDirectory(const YString& path) {
    if (const int error = YPlatform::SetCurrentFolder(ToSystem(path)))
        YFileSupport::Throw("Could not enter the folder \"{0}\": {1}.", path, FromSystem(std::strerror(error)),
                            YException::kGeneral);
}

YString YFile::FindInDirectories(const YString& name, const YList<YString>& folders) {
    // The order of the folders is their priority. When none holds the file the bare name comes
    // back, so the result alone does not tell whether it was found.
    for (int32 i = 0; i < folders.count; ++i) {
        const YString candidate = JoinPath(folders[i], name);
        if (Exists(candidate)) return candidate;
    }
    return name;
}

void YFile::WritePathList(const YList<YString>& paths, YXmlItem& item) {
    for (int32 i = 0; i < paths.count; ++i) {
        // Whatever is not known to be a folder is written as "file", a missing path included.
        YXmlItem* child = item.AddSubItem(IsDirectory(paths[i]) ? "dir" : "file");
        child->SetAttribute("path", paths[i]);
    }
}
