/*
 * Indexes XML items by their id, ignoring case, in a hashed bucket table, so that an item can be
 * found without walking the tree. IndexResources and IndexTree each drop the previous index before
 * filling a new one, which Find and BucketOf then read.
 */
#include "gui/window/YXmlAttributeCache.h"

#include "io/YXmlItem.h"

namespace {

// The limit is the largest int32, so ids are compared to their ends. Ignoring case here must match
// HashNoCase, or equal ids could land in different buckets.
int32 CompareIds(const YString& a, const YString& b) { return YString::CompareNoCase(a, 0, b, 0, 0x7FFFFFFF); }

}  // namespace

void YXmlAttributeCache::Reset() {
    buckets.Clear();
    root = nullptr;
}

void YXmlAttributeCache::IndexElement(YXmlItem* item) {
    if (!item->HasAttribute(YString("id")))
        return;
    // Relies on the HasAttribute call just made, so no other attribute lookup on item may come
    // between.
    Entry entry = {item->GetCachedAttribute(), item};
    buckets.Add(YString::HashNoCase(entry.id), entry,
                [](const Entry& existing, const Entry& added) { return CompareIds(existing.id, added.id); });
}

void YXmlAttributeCache::IndexSubtree(YXmlItem* item) {
    IndexElement(item);
    for (int32 i = 0; i < item->ChildCount(); ++i)
        IndexSubtree(item->Child(i));
}

void YXmlAttributeCache::IndexResources(YXmlItem* newRoot) {
    Reset();
    root = newRoot;
    if (root == nullptr)
        return;
    // This adds the element when it is missing, so indexing can change the tree.
    YXmlItem* resources = root->GetOrAddSubItem(YString("resources"));
    for (int32 i = 0; i < resources->ChildCount(); ++i) {
        YXmlItem* child = resources->Child(i);
        if (YXmlItem::HasPrefix(child->Name(), YString("resource")))
            IndexElement(child);
    }
}

void YXmlAttributeCache::IndexTree(YXmlItem* newRoot) {
    Reset();
    root = newRoot;
    if (root != nullptr)
        IndexSubtree(root);
}

const YList<YXmlAttributeCache::Entry>& YXmlAttributeCache::BucketOf(const YString& id) const {
    return buckets.buckets[YBucketedList<Entry, 32>::BucketOf(YString::HashNoCase(id))];
}

int32 YXmlAttributeCache::Find(const YString& id) const {
    const Entry* found = buckets.Find(YString::HashNoCase(id), id,
                                      [](const Entry& entry, const YString& key) { return CompareIds(entry.id, key); });
    // The result is a position within the id's own bucket, not in the whole cache: the third entry
    // there gives 2. Callers need BucketOf with the same id to use it.
    return found != nullptr ? static_cast<int32>(found - BucketOf(id).items) : -1;
}
