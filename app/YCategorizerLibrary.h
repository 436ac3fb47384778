#pragma once

#include "core/YDateTime.h"
#include "core/YList.h"
#include "core/YObject.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "io/YDirectoryIterator.h"

class YXmlItem;

// A category of a categorised item library: its name and its value names.
// Value j of category k is bit j of an item's mask k.
struct YCategory {
    YString name;
    YList<YString> values;
    // Non-zero lets several values be selected at once.
    uint8 multipleChoice = 0;
    // How FilterItems compares an item's mask with the selected one.
    int32 matchMode = 0;
};

// What the caller of SaveItem hands over: one mask per category and a
// value of its own.
struct YCategorizerItemState {
    int64 masks[16];
    double value;
};

// One item of the library: its file name relative to the library's folder,
// its masks, the caller's value, the file's creation time and whether the
// last FilterItems kept it. Lists show it as their rows' data.
struct YCategorizerItem : YObject {
    YCategorizerItem();

    YString name;
    int64 masks[16];
    double value;
    YDateTime time;
    uint8 match = 0;
};

// The author's information of an item, kept in the item's document as the
// attributes "Author", "WWW", "EMail" and "Info" of "CategoryItemInfo".
struct YCategorizerItemInfo {
    YString author;
    YString website;
    YString email;
    YString description;

    void Save(YXmlItem& item) const;
    // Reads the attributes that are present.
    void Load(const YXmlItem& item);
};

// A folder of item files, usually enciphered XML documents tagged with
// category values, and its cache "cache.dat", which keeps each item's masks
// so that unchanged files are not read again.
class YCategorizerLibrary {
public:
    static constexpr int32 kMaxCategories = 16;
    static constexpr int32 kMaxValues = 64;

    // extensions: the item files' extensions separated by ';' (empty: every
    // file). key: the text key of the enciphered files (empty: plain XML).
    // version: what a cache file must carry to be used.
    YCategorizerLibrary(const YString& folder, const YString& extensions, const YString& key,
                        const YString& version);
    ~YCategorizerLibrary();
    YCategorizerLibrary(const YCategorizerLibrary&) = delete;
    YCategorizerLibrary& operator=(const YCategorizerLibrary&) = delete;

    // Adds a category. More than 16 categories, or more than 64 values in
    // one, throw: the masks have no room for them. matchMode: 0 an item's
    // mask must equal the selected one; 1 the same, but only when something
    // is selected; 2 it must hold every selected value, only when something
    // is selected; any other never narrows.
    void AddCategory(const YString& name, const YList<YString>& values, uint8 multipleChoice = 0,
                     int32 matchMode = 0);

    // Sets the match flag of the items that pass every category of state.
    void FilterItems(const YCategorizerItemState& state);

    // Rebuilds the item list from the folder, reusing the cached masks of
    // files whose time is unchanged, and saves the cache when anything
    // changed. Only a failure to list the folder is thrown.
    void LoadCache();
    // Writes "cache.dat"; never throws.
    void SaveCache();
    // Stores one item under the file name name (relative to the folder):
    // its masks and value, its document with the tags and the information
    // inside, and the cache. False when the item file could not be written:
    // the item list is then as it was.
    bool SaveItem(const YString& name, const YCategorizerItemState& state, const YCategorizerItemInfo& info,
                  YXmlItem& document);

    // The tags of a document as masks: masks[2k] the low and masks[2k + 1]
    // the high word of category k. Adds "CategoryState" and the category
    // children when missing. Answers the category count.
    int32 ReadCategoryMasks(uint32* masks, YXmlItem& document) const;
    // Replaces the document's "CategoryState" with the tags of the masks.
    void WriteCategoryState(const uint32* masks, YXmlItem& document) const;
    // Saves the information into "CategoryItemInfo" (found or added).
    static void WriteItemInfo(const YCategorizerItemInfo& info, YXmlItem& document);
    // Reads the attributes "CategoryItemInfo" (found or added) has into info.
    static void ReadItemInfo(YCategorizerItemInfo& info, YXmlItem& document);

    const YList<YCategory, YItemType::Owned>& Categories() const { return categories_; }
    const YList<YCategorizerItem, YItemType::Owned>& Items() const { return items_; }
    const YFileTypeFilterList& Filters() const { return filters_; }
    const YString& Folder() const { return folder_; }
    const YString& Version() const { return version_; }
    YString CachePath() const;

private:
    void MasksOfDocument(YXmlItem& document, int64* masks) const;
    void DocumentOfMasks(const int64* masks, YXmlItem& document) const;

    YList<YCategory, YItemType::Owned> categories_;
    YList<YCategorizerItem, YItemType::Owned> items_;
    YString extensions_;
    YFileTypeFilterList filters_;
    YString folder_;
    YString key_;
    YString version_;
};
