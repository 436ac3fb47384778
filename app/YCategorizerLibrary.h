#pragma once

#include "core/YDateTime.h"
#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "io/YDirectoryIterator.h"

class YXmlItem;

// A category of a categorised item library: its name and its value names.
// Value j of category k is bit j of an item's mask k.
struct YCategory {
    YString name;
    YList<YString> values;
};

// What the caller of SaveItem hands over: one mask per category and a
// value of its own.
struct YCategorizerItemState {
    int64 masks[16];
    double value;
};

// One item of the library: its file name relative to the library's folder,
// its masks, the caller's value and the file's creation time.
struct YCategorizerItem {
    YCategorizerItem();

    YString name;
    int64 masks[16];
    double value;
    YDateTime time;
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
    // one, throw: the masks have no room for them.
    void AddCategory(const YString& name, const YList<YString>& values);

    // Rebuilds the item list from the folder, reusing the cached masks of
    // files whose time is unchanged, and saves the cache when anything
    // changed. Only a failure to list the folder is thrown.
    void LoadCache();
    // Writes "cache.dat"; never throws.
    void SaveCache();
    // Stores one item under the file name name (relative to the folder):
    // its masks and value, its document with the tags and the information
    // inside, and the cache. Failures of the file are silent.
    void SaveItem(const YString& name, const YCategorizerItemState& state, const YCategorizerItemInfo& info,
                  YXmlItem& document);

    // The tags of a document as masks: masks[2k] the low and masks[2k + 1]
    // the high word of category k. Adds "CategoryState" and the category
    // children when missing. Answers the category count.
    int32 ReadCategoryMasks(uint32* masks, YXmlItem& document) const;
    // Replaces the document's "CategoryState" with the tags of the masks.
    void WriteCategoryState(const uint32* masks, YXmlItem& document) const;
    // Saves the information into "CategoryItemInfo" (found or added).
    static void WriteItemInfo(const YCategorizerItemInfo& info, YXmlItem& document);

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

// The storing part of the save dialog of a categorised item library. The
// dialog supplies the two texts it reads from its controls: the path of
// the current node of its folder tree and the file name typed (with the
// chosen type's extension when it has one).
class YCategorizerSaveDialog {
public:
    YCategorizerSaveDialog(YCategorizerLibrary* library, YCategorizerItemState* state, YCategorizerItemInfo* info)
        : library_(library), state_(state), info_(info) {}
    virtual ~YCategorizerSaveDialog() {}

    virtual YString CurrentNodePath() const = 0;
    virtual YString TypedFileName() const = 0;

    // Stores the document under the node path joined with the typed name.
    void SaveItem(YXmlItem& document);

private:
    YCategorizerLibrary* library_;
    YCategorizerItemState* state_;
    YCategorizerItemInfo* info_;
};
