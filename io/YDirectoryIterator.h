#pragma once

#include <vector>

#include "core/YDateTime.h"
#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"

// One entry of a folder as the iterator returns it.
struct YDirectoryEntry {
    YString name;  // within its folder
    bool folder = false;
};

// An entry with its size and times (UTC, whole seconds). In result lists the
// name is the entry's joined path.
struct YDirectoryEntryInfo {
    YString name;
    bool folder = false;
    int64 size = 0;
    YDateTime created;
    YDateTime modified;
    YDateTime accessed;
};
template <>
struct YIsRelocatable<YDirectoryEntryInfo> : std::true_type {};
typedef YDirectoryEntryInfo YFileInfo;

// A named set of file extensions (without '.'), held sorted without regard to
// case. A file passes a filter list when its extension is in the set of at
// least one record; a record with no extensions lets every file pass, a list
// without records lets none pass. Folders are never filtered.
struct YFileTypeFilter {
    YString name;
    YList<YString> extensions;

    YFileTypeFilter() = default;
    // extensions as "ttf;otf": split at ';', empty pieces dropped, sorted.
    YFileTypeFilter(const YString& name, const YString& extensions);

    // Adds one extension at its sorted place.
    void AddExtension(const YString& extension);
    bool Contains(const YString& extension) const;
};
typedef YList<YFileTypeFilter*> YFileTypeFilterList;

// True when the file name's extension passes the filter list; a null list
// lets everything pass.
bool YFilterAccepts(const YFileTypeFilterList* filter, const YString& fileName);

// Asked before a walk reads a folder; false skips the folder.
class YFolderCallback {
public:
    virtual ~YFolderCallback() {}
    virtual bool ReadFolder(const YString& absolutePath) = 0;
};

// The entries of one folder, in name order (letters without case first),
// links and other non-folders reported as files, never followed.
class YDirectoryIterator {
public:
    // Throws "Could not access path \"{0}\" to get file list." when the
    // folder cannot be read. The filter is borrowed.
    YDirectoryIterator(const YString& path, bool folders, bool files,
                       const YFileTypeFilterList* filter = nullptr);
    ~YDirectoryIterator();
    YDirectoryIterator(const YDirectoryIterator&) = delete;
    YDirectoryIterator& operator=(const YDirectoryIterator&) = delete;

    // The next entry that passes; false at the end of the folder.
    bool Next(YDirectoryEntry& entry);
    bool NextWithInfo(YDirectoryEntryInfo& info);

    const YString& Path() const { return path_; }

private:
    struct Item;
    const Item* NextPassing();

    YString path_;
    bool folders_;
    bool files_;
    const YFileTypeFilterList* filter_;
    std::vector<Item>* items_;
    size_t next_ = 0;
};
