#pragma once

#include "core/YListSort.h"
#include "core/YRelocatable.h"
#include "core/YString.h"
#include "core/YTypes.h"

class YXmlItem;

// One indexed element and its id.
struct YXmlAttributeEntry {
    YString id;
    YXmlItem* item;
};
template <>
struct YIsRelocatable<YXmlAttributeEntry> : std::true_type {};

// An index of the elements of one document by their "id" (case ignored):
// 32 buckets by the id's hash, each sorted by id; an equal id goes before
// the ones indexed earlier.
class YXmlAttributeCache {
public:
    using Entry = YXmlAttributeEntry;
    // The number of indexed elements.
    int32 Count() const { return buckets.total; }

    void Reset();
    // The "resource..." children of the root's "resources" child (added
    // when missing) that have an id.
    void IndexResources(YXmlItem* newRoot);
    // The root and every element below it, depth first, that has an id.
    void IndexTree(YXmlItem* newRoot);
    // The position of the id in its bucket, or -1.
    int32 Find(const YString& id) const;
    // The bucket that holds the id.
    const YList<Entry>& BucketOf(const YString& id) const;

    YXmlItem* root = nullptr;
    YBucketedList<Entry, 32> buckets;

private:
    void IndexElement(YXmlItem* item);
    void IndexSubtree(YXmlItem* item);
};
