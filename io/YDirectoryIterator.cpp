/*
 * Reads a whole folder when an iterator is built and then hands out the entries that pass, so
 * later changes on disk do not show. Next and NextWithInfo both draw from NextPassing, which moves
 * one shared cursor, so mixed calls continue a single sequence. File names go through
 * YFilterAccepts, whose records look the extension up in a list that must stay sorted.
 */
#include "io/YDirectoryIterator.h"

#include "core/YException.h"
#include "core/YListSort.h"
#include "io/YFile.h"
#include "io/YFileSupport.h"
#include "platform/YFileSystem.h"

using YFileSupport::FromSystem;
using YFileSupport::FromUnixSeconds;
using YFileSupport::ToSystem;

// --- Filters ---------------------------------------------------------------

YFileTypeFilter::YFileTypeFilter(const YString& filterName, const YString& list) : name(filterName) {
    static const char16 kSemicolon = ';';
    YList<YString> pieces;
    list.Split(&kSemicolon, pieces);
    // An empty piece is no extension: "png;;jpg" must not let files without
    // one pass.
    for (int32 i = 0; i < pieces.count; ++i)
        if (pieces[i].Length() > 0) AddExtension(pieces[i]);
}

// AddSorted keeps the order that the binary search in Contains relies on; an extension put into
// the list another way must land at its sorted place too.
void YFileTypeFilter::AddExtension(const YString& extension) { extensions.AddSorted(extension); }

bool YFileTypeFilter::Contains(const YString& extension) const {
    int32 low = 0, high = extensions.count - 1;
    while (low <= high) {
        const int32 middle = (low + high) / 2;
        // A negative result means the middle extension comes before the one sought, so the search
        // goes on above it. In otf, png, ttf a look for "TTF" meets png first, sets low to 2 and
        // finds ttf there.
        const int32 c = YString::CompareNoCase(extensions[middle], 0, extension, 0, 0x7FFFFFFF);
        if (c == 0) return true;
        if (c < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return false;
}

bool YFilterAccepts(const YFileTypeFilterList* filter, const YString& fileName) {
    if (filter == nullptr) return true;
    const YString extension = YPath::GetExtension(fileName);
    for (int32 i = 0; i < filter->count; ++i) {
        const YFileTypeFilter* record = (*filter)[i];
        // A null record counts as absent: a list holding nothing else ends at false, as an empty
        // list does.
        if (record == nullptr) continue;
        if (record->extensions.count == 0 || record->Contains(extension)) return true;
    }
    return false;
}

// --- Iterator --------------------------------------------------------------

struct YDirectoryIterator::Item {
    YString name;
    YPlatform::FileInfo info;
};

YDirectoryIterator::YDirectoryIterator(const YString& path, bool folders, bool files,
                                       const YFileTypeFilterList* filter)
    : path_(path), folders_(folders), files_(files), filter_(filter), items_(nullptr) {
    std::vector<YPlatform::DirEntry> entries;
    // The folder is read before items_ is allocated: the destructor does not run when a
    // constructor throws, so this throw must leave nothing to free.
    if (YPlatform::ListFolder(ToSystem(YFile::GetAbsolutePath(path)), &entries) != 0)
        YFileSupport::Throw("Could not access path \"{0}\" to get file list.", path, YException::kGeneral);
    items_ = new std::vector<Item>();
    items_->reserve(entries.size());
    for (const YPlatform::DirEntry& entry : entries) items_->push_back(Item{FromSystem(entry.name), entry.info});
}

YDirectoryIterator::~YDirectoryIterator() { delete items_; }

const YDirectoryIterator::Item* YDirectoryIterator::NextPassing() {
    while (next_ < items_->size()) {
        // The cursor moves before the tests, so a rejected entry is not met again. The returned
        // pointer stays valid as long as the iterator, because items_ does not change after
        // construction.
        const Item& item = (*items_)[next_++];
        // Links and special files are listed as files and never entered.
        if (item.info.IsFolder()) {
            if (folders_) return &item;
        } else if (files_ && YFilterAccepts(filter_, item.name)) {
            return &item;
        }
    }
    return nullptr;
}

bool YDirectoryIterator::Next(YDirectoryEntry& entry) {
    const Item* item = NextPassing();
    if (item == nullptr) return false;
    entry.name = item->name;
    entry.folder = item->info.IsFolder();
    return true;
}

bool YDirectoryIterator::NextWithInfo(YDirectoryEntryInfo& info) {
    const Item* item = NextPassing();
    if (item == nullptr) return false;
    info.name = item->name;
    info.folder = item->info.IsFolder();
    info.size = info.folder ? 0 : item->info.size;  // a folder has no data of its own
    info.created = FromUnixSeconds(item->info.created);
    info.modified = FromUnixSeconds(item->info.modified);
    info.accessed = FromUnixSeconds(item->info.accessed);
    return true;
}
