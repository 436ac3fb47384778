#pragma once

#include "core/YListSort.h"
#include "core/YString.h"
#include "core/YTypes.h"

class YXmlItem;

// An index of the elements of one document by a name (their "id"): 32
// buckets chosen by the name's case-insensitive hash, each sorted by name
// without regard to case, over a document the cache holds and, when told
// so, owns.
class YXmlAttributeCache {
public:
    struct Entry {
        YString name;
        YXmlItem* element;
    };
    typedef YBucketedList<Entry, 32, YItemType::Owned> Index;

    YXmlAttributeCache() {}
    ~YXmlAttributeCache() { Reset(); }
    YXmlAttributeCache(const YXmlAttributeCache&) = delete;
    YXmlAttributeCache& operator=(const YXmlAttributeCache&) = delete;

    // Hands the held document back (deleting it when the cache owns it),
    // empties every bucket and sets the count to 0.
    void Reset();
    // Holds the document the entries point into; owned: deleted by Reset.
    void Hold(YXmlItem* document, bool owned);
    YXmlItem* Document() const { return document_; }
    // Enters an element in front of the first entry of its bucket whose
    // name is not less than its own.
    void Add(const YString& name, YXmlItem* element);
    // The element entered under the name, or null.
    YXmlItem* Find(const YString& name) const;
    int32 Count() const { return index_.total; }

    // Holds the root (not owned) and enters the "resource..." children of
    // its "resources" child (added when missing) that have an "id".
    void IndexResources(YXmlItem* root);
    // Holds the root (not owned) and enters it and every element below it,
    // depth first, that has an "id".
    void IndexTree(YXmlItem* root);
    // The position of the name in its bucket, or -1.
    int32 FindIndex(const YString& name) const;
    // The entries of the name's bucket, in order.
    const Index::List& BucketOf(const YString& name) const;

private:
    bool owner_ = false;
    YXmlItem* document_ = nullptr;
    Index index_;
};
