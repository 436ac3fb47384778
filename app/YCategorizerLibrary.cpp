/*
 * Keeps a folder of tagged item files as a list sorted by name, and narrows that list by category.
 * Tags take three forms: attributes in an item's XML document, pairs of 32-bit words, and one
 * 64-bit mask per category for the list, the cache and the filter. LoadCache takes masks from the
 * cache where a file's creation time still agrees and from the documents otherwise, while SaveItem
 * writes the document before it lists a new item and rewrites the cache. Bits follow the order in
 * which categories and values were added, so categories come before any load, save or filter.
 */
#include "app/YCategorizerLibrary.h"

#include <memory>

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YListSort.h"
#include "crypto/YEncryptedXml.h"
#include "io/YFile.h"
#include "io/YXmlItem.h"

namespace {

const char* const kCacheName = "cache.dat";

int32 CompareNames(const YString& a, const YString& b) { return YString::CompareNoCase(a, 0, b, 0, 0x7FFFFFFF); }

YString Text(const char* text) { return YString::FromText(text); }

YString CategoryAttribute(int32 k) {
    YString name = Text("C");
    name.Append(YString::FromInt64(k, 10, 0, u' '));
    return name;
}

// The index of name in the sorted list, or -1.
int32 FindSorted(const YList<YString>& list, const YString& name) {
    // Each step halves the range, so the list must already be sorted. With five names the first
    // probe is index 2, and if that one sorts before name, the next is 3. An empty list starts
    // with high at -1 and skips the loop.
    int32 low = 0;
    int32 high = list.count - 1;
    while (low <= high) {
        const int32 middle = low + (high - low) / 2;
        const int32 order = CompareNames(list[middle], name);
        if (order == 0)
            return middle;
        if (order < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return -1;
}

YDateTime CreationTime(const YString& path) {
    YDateTime created;
    YFile::GetFileTimes(path, &created, nullptr, nullptr);
    return created;
}

void LogSystemException(const char* context) {
    (void)YFormat::Create("SYSTEM EXCEPTION! {0}").ArgText(context).GetResult();
}

}  // namespace

// Zeroed masks mean no value is selected in any category. Neither the document nor the cache
// stores value, so an item built by LoadCache holds 0.5 until SaveItem sets it.
YCategorizerItem::YCategorizerItem() : masks(), value(0.5) {}

void YCategorizerItemInfo::Save(YXmlItem& item) const {
    item.SetAttribute(Text("Author"), author);
    item.SetAttribute(Text("WWW"), website);
    item.SetAttribute(Text("EMail"), email);
    item.SetAttribute(Text("Info"), description);
}

// The present field is passed as the default, so an attribute that is missing leaves it untouched;
// a reused record therefore keeps texts of the item read before.
void YCategorizerItemInfo::Load(const YXmlItem& item) {
    author = item.GetAttribute(Text("Author"), author);
    website = item.GetAttribute(Text("WWW"), website);
    email = item.GetAttribute(Text("EMail"), email);
    description = item.GetAttribute(Text("Info"), description);
}

YCategorizerLibrary::YCategorizerLibrary(const YString& folder, const YString& extensions, const YString& key,
                                         const YString& version)
    : extensions_(extensions), folder_(folder), key_(key), version_(version) {}

YCategorizerLibrary::~YCategorizerLibrary() {
    for (int32 i = 0; i < filters_.count; ++i)
        delete filters_[i];
}

YString YCategorizerLibrary::CachePath() const { return YFile::JoinPath(folder_, Text(kCacheName)); }

void YCategorizerLibrary::AddCategory(const YString& name, const YList<YString>& values, uint8 multipleChoice,
                                      int32 matchMode) {
    if (categories_.count >= kMaxCategories)
        throw YException(YString(), YString("A library holds at most 16 categories."), YException::kInvalidArgument);
    if (values.count > kMaxValues)
        throw YException(YString(), YString("A category holds at most 64 values."), YException::kInvalidArgument);
    YCategory* category = new YCategory;
    category->name = name;
    category->values = values;
    category->multipleChoice = multipleChoice;
    category->matchMode = matchMode;
    categories_.Add(category);
}

// Every flag starts at 1 and a category can only clear it, so an item has to pass all categories
// to stay.
void YCategorizerLibrary::FilterItems(const YCategorizerItemState& state) {
    for (int32 i = 0; i < items_.count; ++i)
        items_[i]->match = 1;
    for (int32 k = 0; k < categories_.count; ++k) {
        const uint64 selected = uint64(state.masks[k]);
        const int32 mode = categories_[k]->matchMode;
        // Mode 0 is compared even when nothing is selected, and then keeps just the items without
        // a value in this category. The other modes step aside on an empty selection.
        if (mode != 0 && (selected == 0 || (mode != 1 && mode != 2)))
            continue;
        for (int32 i = 0; i < items_.count; ++i) {
            YCategorizerItem& item = *items_[i];
            const uint64 held = uint64(item.masks[k]);
            // With selected 101 and held 111 in binary, mode 2 passes because both wanted bits are
            // held, while modes 0 and 1 fail because the masks differ.
            const bool passes = mode == 2 ? (held & selected) == selected : held == selected;
            if (!passes)
                item.match = 0;
        }
    }
}

// --- Tags in documents --------------------------------------------------------------

int32 YCategorizerLibrary::ReadCategoryMasks(uint32* masks, YXmlItem& document) const {
    YXmlItem* state = document.GetOrAddSubItem(Text("CategoryState"));
    for (int32 k = 0; k < categories_.count; ++k) {
        const YCategory& category = *categories_[k];
        YXmlItem* child = state->GetOrAddSubItem(category.name);
        masks[2 * k] = 0;
        masks[2 * k + 1] = 0;
        for (int32 j = 0; j < category.values.count; ++j) {
            // The attribute's presence counts, not its text. Value 40 of category 2 lands in word
            // 2 * 2 + 40 / 32 = 5, at bit 40 % 32 = 8.
            if (child->HasAttribute(category.values[j]))
                masks[2 * k + j / 32] |= 1u << (j % 32);
        }
    }
    return categories_.count;
}

void YCategorizerLibrary::WriteCategoryState(const uint32* masks, YXmlItem& document) const {
    YXmlItem* state = document.GetOrAddSubItem(Text("CategoryState"));
    state->Clear();
    for (int32 k = 0; k < categories_.count; ++k) {
        const YCategory& category = *categories_[k];
        YXmlItem* child = state->GetOrAddSubItem(category.name);
        for (int32 j = 0; j < category.values.count; ++j) {
            if ((masks[2 * k + j / 32] >> (j % 32)) & 1u)
                child->SetAttribute(category.values[j], Text("1"));
        }
    }
}

void YCategorizerLibrary::WriteItemInfo(const YCategorizerItemInfo& info, YXmlItem& document) {
    info.Save(*document.GetOrAddSubItem(Text("CategoryItemInfo")));
}

void YCategorizerLibrary::ReadItemInfo(YCategorizerItemInfo& info, YXmlItem& document) {
    info.Load(*document.GetOrAddSubItem(Text("CategoryItemInfo")));
}

void YCategorizerLibrary::MasksOfDocument(YXmlItem& document, int64* masks) const {
    // Starts at zero because ReadCategoryMasks fills only the categories in use; the unused ones
    // then give mask 0.
    uint32 words[2 * kMaxCategories] = {};
    ReadCategoryMasks(words, document);
    for (int32 k = 0; k < kMaxCategories; ++k)
        masks[k] = int64(uint64(words[2 * k]) | uint64(words[2 * k + 1]) << 32);
}

void YCategorizerLibrary::DocumentOfMasks(const int64* masks, YXmlItem& document) const {
    uint32 words[2 * kMaxCategories];
    for (int32 k = 0; k < kMaxCategories; ++k) {
        words[2 * k] = uint32(uint64(masks[k]));
        words[2 * k + 1] = uint32(uint64(masks[k]) >> 32);
    }
    WriteCategoryState(words, document);
}

// --- The cache ------------------------------------------------------------------------

void YCategorizerLibrary::LoadCache() {
    // The list is emptied before the folder is read, so a failed listing leaves it empty, and item
    // pointers taken from Items() earlier are no longer valid.
    items_.Clear();

    // One filter record, replaced on every load.
    for (int32 i = 0; i < filters_.count; ++i)
        delete filters_[i];
    filters_.Clear();
    filters_.Add(new YFileTypeFilter(YString(), extensions_));

    YList<YString> files;
    YFile::GetFileList(false, true, folder_, folder_, true, files, &filters_);
    // The cache is no item of the library.
    for (int32 i = files.count - 1; i >= 0; --i) {
        if (CompareNames(files[i], Text(kCacheName)) == 0)
            files.Delete(i);
    }
    // FindSorted halves this list, so it has to be in order before the cache entries are looked
    // up.
    if (files.count > 1)
        files.Sort(0, files.count - 1, YSortRule<YString>());

    bool changed = false;
    bool keepOldCache = false;
    // An exception midway keeps the entries already taken: each one's file left the list as it was
    // added, so the loop after this block reads just the rest and no item appears twice.
    try {
        YXmlItem cache;
        cache.LoadCompressedFile(CachePath());
        if (CompareNames(cache.GetAttribute(Text("Version"), YString()), version_) != 0) {
            // A cache of another version is not used, nor overwritten by this
            // load: the items are read from their files.
            keepOldCache = true;
        } else {
            YXmlItem::ItemPointers cached;
            cache.CollectSubItems(Text("Item"), cached);
            for (YXmlItem* element : cached) {
                const YString name = element->GetAttribute(Text("Name"), YString());
                const int32 index = FindSorted(files, name);
                if (index < 0)
                    continue;
                const YDateTime time = YDateTime::Parse(element->GetAttribute(Text("Time"), YString()));
                const YDateTime fileTime = CreationTime(YFile::JoinPath(folder_, files[index]));
                if (time.ToMicroseconds() != fileTime.ToMicroseconds()) {
                    changed = true;
                    continue;
                }
                std::unique_ptr<YCategorizerItem> item(new YCategorizerItem);
                item->name = name;
                item->time = time;
                for (int32 k = 0; k < categories_.count; ++k)
                    item->masks[k] = YString::ToInt64(element->GetAttribute(CategoryAttribute(k), Text("0")), 10);
                items_.Add(item.release());
                // What stays in files is what the cache could not serve: of a, b and c with a and
                // b unchanged, only c is read.
                files.Delete(index);
            }
        }
    } catch (const YException&) {
        // A missing or broken cache: the remaining files are read.
    } catch (...) {
        LogSystemException("LoadCache");
    }

    for (int32 i = 0; i < files.count; ++i) {
        std::unique_ptr<YCategorizerItem> item(new YCategorizerItem);
        try {
            item->name = YString::Copy(files[i]);
            const YString path = YFile::JoinPath(folder_, files[i]);
            item->time = CreationTime(path);
            YXmlItem document;
            YLoadEncryptedXml(path, key_, document);
            MasksOfDocument(document, item->masks);
            items_.Add(item.release());
        } catch (const YException&) {
            // Left out; tried again on the next load.
        }
    }

    // Items from the cache come before those read from files, so the mix is sorted for the binary
    // search in SaveItem.
    if (items_.count > 1)
        items_.Sort(0, items_.count - 1, [](const YCategorizerItem* a, const YCategorizerItem* b) {
            return CompareNames(a->name, b->name);
        });

    if ((changed || files.count > 0) && !keepOldCache)
        SaveCache();
}

void YCategorizerLibrary::SaveCache() {
    try {
        YXmlItem cache;
        cache.SetName(Text("Cache"));
        cache.SetAttribute(Text("Version"), version_);
        for (int32 i = 0; i < items_.count; ++i) {
            const YCategorizerItem& item = *items_[i];
            YXmlItem* element = cache.AddSubItem(Text("Item"));
            element->SetAttribute(Text("Name"), item.name);
            element->SetAttribute(Text("Time"), item.time.ToText());
            // Masks go out as decimal text under CategoryAttribute's names: mask 5 of category 0
            // becomes C0 with the text 5, which LoadCache parses in base 10.
            for (int32 k = 0; k < categories_.count; ++k)
                element->SetAttribute(CategoryAttribute(k), YString::FromInt64(item.masks[k], 10, 0, u' '));
        }
        cache.SaveCompressedFile(CachePath(), Text("utf-8"));
    } catch (const YException&) {
        // A cache that cannot be written is only a slower next load.
    } catch (...) {
        LogSystemException("SaveCache");
    }
}

bool YCategorizerLibrary::SaveItem(const YString& name, const YCategorizerItemState& state,
                                   const YCategorizerItemInfo& info, YXmlItem& document) {
    YCategorizerItem* item = nullptr;
    int32 low = 0;
    int32 high = items_.count - 1;
    while (low <= high) {
        const int32 middle = low + (high - low) / 2;
        const int32 order = CompareNames(items_[middle]->name, name);
        if (order == 0) {
            item = items_[middle];
            break;
        }
        if (order < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    // Owns a new item until it is listed, and being non-null also marks the item as new. When the
    // file cannot be written, it frees the item by itself.
    std::unique_ptr<YCategorizerItem> fresh;
    if (item == nullptr) {
        fresh.reset(new YCategorizerItem);
        fresh->name = YString::Copy(name);
        item = fresh.get();
    }
    // The old state is kept because item is changed before the file is written, and the catch
    // below puts it back.
    int64 oldMasks[kMaxCategories];
    const double oldValue = item->value;
    for (int32 k = 0; k < kMaxCategories; ++k)
        oldMasks[k] = item->masks[k];
    for (int32 k = 0; k < kMaxCategories; ++k)
        item->masks[k] = state.masks[k];
    item->value = state.value;

    try {
        // The tags and information go into the caller's document itself, so it carries them even
        // when the file cannot be written.
        DocumentOfMasks(item->masks, document);
        WriteItemInfo(info, document);
        YSaveEncryptedXml(YFile::JoinPath(folder_, name), key_, document);
        if (fresh) {
            int32 at = 0;
            // Finds the first listed name not below the new one, which keeps items_ sorted: b goes
            // to index 1 between a and c.
            while (at < items_.count && CompareNames(items_[at]->name, fresh->name) < 0)
                ++at;
            items_.Insert(at, fresh.release());
        }
        // SaveCache swallows its own failures, so a cache that cannot be written does not turn the
        // answer to false.
        SaveCache();
        return true;
    } catch (const YException&) {
        // A new item stays out of the list; a listed one keeps the masks its
        // file still holds.
        for (int32 k = 0; k < kMaxCategories; ++k)
            item->masks[k] = oldMasks[k];
        item->value = oldValue;
        return false;
    }
}
