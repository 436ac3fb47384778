/*
 * Lists folders, flat or with their subfolders, and walks them for a callback, a tree of nodes or
 * the first matching file. The two listings carry two paths side by side: an absolute one to read
 * the disk with and a prefix for the names in the result. Each level builds its own
 * YDirectoryIterator, and a folder that cannot be read ends the whole walk with its exception.
 * Links below the starting folder come as files and are not entered.
 */
#include <functional>

#include "core/YException.h"
#include "core/YListSort.h"
#include "io/YFile.h"
#include "io/YFileStream.h"
#include "io/YFileSupport.h"
#include "platform/YFileSystem.h"

using YFileSupport::ToSystem;

namespace {

struct NameRule {
    int32 operator()(const YDirectoryEntryInfo& a, const YDirectoryEntryInfo& b) const {
        return YString::CompareNoCase(a.name, 0, b.name, 0, 0x7FFFFFFF);
    }
};

// The folder itself, not a link to one.
bool IsRealFolder(const YString& absolutePath) {
    YPlatform::FileInfo info;
    return YPlatform::GetFileInfo(ToSystem(absolutePath), &info, false) == 0 && info.IsFolder();
}

// path and base prepared as every listing prepares them: path absolute, base
// the prefix of the results (the absolute path, or relative to the base).
void PrepareBase(YString& path, YString& base) {
    // path comes first, since base is derived from it. With path /data/img, the base /data gives
    // the prefix img and results like img/a.png; an empty base gives /data/img/a.png.
    path = YFile::GetAbsolutePath(path);
    if (base.Length() > 0)
        base = YFile::GetRelativePath(path, YFile::GetAbsolutePath(base));
    else
        base = path;
}

}  // namespace

void YFile::GetFileList(bool folders, bool files, const YString& baseIn, const YString& pathIn, bool recursive,
                        YList<YString>& list, const YFileTypeFilterList* filter, YFolderCallback* callback) {
    YString path = pathIn, base = baseIn;
    PrepareBase(path, base);
    if (IsDirectory(path)) {
        std::function<void(const YString&, const YString&)> walk;
        walk = [&](const YString& folder, const YString& prefix) {
            // The starting folder is asked about too. Refusing a subfolder leaves out its
            // contents, but not its own entry if folders are listed: the level above has already
            // added that.
            if (callback != nullptr && !callback->ReadFolder(folder)) return;
            // A recursive walk needs the folders in order to enter them even when the caller does
            // not want them listed; the test of folders below keeps them out of the list.
            YDirectoryIterator iterator(folder, recursive || folders, files, filter);
            YDirectoryEntry entry;
            while (iterator.Next(entry)) {
                const YString entryPath = JoinPath(prefix, entry.name);
                if (entry.folder) {
                    if (folders) list.Add(entryPath);
                    // Only real folders are entered: links come as files.
                    if (recursive) walk(JoinPath(folder, entry.name), entryPath);
                } else {
                    list.Add(entryPath);
                }
            }
        };
        walk(path, base);
        // A recursive list stays in walk order, each folder ahead of its contents. The sort takes
        // in the whole list, including what the caller already had in it.
        if (!recursive && list.count > 1) list.Sort(0, list.count - 1);
    } else if (Exists(path) && files && YFilterAccepts(filter, path)) {
        list.Add(base);
    }
}

void YFile::GetFileInfoList(bool folders, bool files, const YString& baseIn, const YString& pathIn,
                            bool recursive, YList<YDirectoryEntryInfo>& list, const YFileTypeFilterList* filter,
                            YFolderCallback* callback) {
    YString path = pathIn, base = baseIn;
    PrepareBase(path, base);
    if (IsDirectory(path)) {
        std::function<void(const YString&, const YString&)> walk;
        walk = [&](const YString& folder, const YString& prefix) {
            if (callback != nullptr && !callback->ReadFolder(folder)) return;
            YDirectoryIterator iterator(folder, recursive || folders, files, filter);
            YDirectoryEntryInfo info;
            while (iterator.NextWithInfo(info)) {
                const YString name = info.name;
                const YString entryPath = JoinPath(prefix, name);
                if (info.folder) {
                    if (folders) {
                        list.Add(info);
                        list[list.count - 1].name = entryPath;
                    }
                    if (recursive) walk(JoinPath(folder, name), entryPath);
                } else {
                    list.Add(info);
                    list[list.count - 1].name = entryPath;
                }
            }
        };
        walk(path, base);
        if (!recursive && list.count > 1) list.Sort(0, list.count - 1, NameRule());
    } else if (Exists(path) && files && YFilterAccepts(filter, path)) {
        YDirectoryEntryInfo info;
        // No iterator has read this file, so its times and size are fetched separately; a size of
        // -1 means it could not be opened.
        GetFileTimes(path, &info.created, &info.modified, &info.accessed);
        info.name = base;
        info.folder = false;
        info.size = YGetFileSize(path);
        list.Add(info);
    }
}

int64 YGetFileSize(const YString& path) {
    try {
        YFileStream stream(path, YFileStream::kRead);
        const int64 size = stream.GetSize();
        stream.Close();
        return size;
    } catch (YException&) {
        return -1;
    }
}

void YFile::ForEachFile(const YString& path, YForEachFileFunction function, void* user, bool skipTop) {
    if (!IsDirectory(path)) {
        // Whatever is not a folder, a missing path included, is reported as a file, and skipTop
        // does not matter.
        function(path, user, false);
        return;
    }
    YDirectoryIterator iterator(path, true, true, nullptr);
    YDirectoryEntry entry;
    // The entries were read before the first call, so the function may delete what it is given.
    // For a folder t with a.txt and s/b.txt the calls are t/a.txt, t/s/b.txt, t/s and t, the last
    // two with true.
    while (iterator.Next(entry)) {
        const YString entryPath = JoinPath(path, entry.name);
        if (entry.folder)
            ForEachFile(entryPath, function, user, false);
        else
            function(entryPath, user, false);
    }
    if (!skipTop) function(path, user, true);
}

void YFile::BuildFileTree(bool files, const YString& folder, YTreeNode& node, const YFileTypeFilterList* filter) {
    YList<YString> names;
    GetFileList(true, files, folder, folder, false, names, filter, nullptr);
    if (names.count > 1) names.Sort(0, names.count - 1);
    for (int32 i = 0; i < names.count; ++i) {
        const YString path = JoinPath(folder, names[i]);
        // A link is shown as a file and never entered, so a link to a
        // folder above cannot make the tree endless.
        const bool isFolder = IsRealFolder(GetAbsolutePath(path));
        // This look is newer than the listing: with files false, a folder that has gone in the
        // meantime would otherwise enter the tree as a file.
        if (!isFolder && !(files && YFilterAccepts(filter, names[i]))) continue;
        YTreeNode* child = new YTreeNode();
        child->name = names[i];
        child->kind = isFolder ? 0 : 1;
        child->parent = &node;
        child->depth = node.depth + 1;
        // The sibling links are set before Add; afterwards the last child would be the new node
        // itself.
        if (node.children.count > 0) {
            YTreeNode* last = node.children[node.children.count - 1];
            last->next = child;
            child->previous = last;
        }
        node.children.Add(child);
        if (isFolder) BuildFileTree(files, path, *child, nullptr);
    }
}

YString YFile::FindFirstFile(const YString& folder, const YFileTypeFilterList* filter) {
    const YString absolute = GetAbsolutePath(folder);
    std::function<YString(const YString&)> search = [&](const YString& where) -> YString {
        {
            // Files are tried before subfolders, so y.ttf here wins over a/x.ttf. The block frees
            // this listing before the search goes deeper.
            YDirectoryIterator files(where, false, true, filter);
            YDirectoryEntry entry;
            if (files.Next(entry)) return JoinPath(where, entry.name);
        }
        YDirectoryIterator folders(where, true, false, nullptr);
        YDirectoryEntry entry;
        while (folders.Next(entry)) {
            const YString found = search(JoinPath(where, entry.name));
            // A match is a path below the absolute folder and so not empty, which lets an empty
            // text stand for no match.
            if (found.Length() > 0) return found;
        }
        return YString();
    };
    return search(absolute);
}
