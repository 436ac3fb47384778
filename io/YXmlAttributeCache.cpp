/*
 * Maps the id attributes of XML elements to the elements, ignoring case. IndexResources and
 * IndexTree first drop the earlier content through Hold, then add an entry for each visited
 * element with an id; lookups go by hash bucket and then by name. Entries hold plain element
 * pointers, so the indexed tree has to stay alive while lookups go on.
 */
#include "io/YXmlAttributeCache.h"

#include "io/YXmlItem.h"

namespace {

// One overload compares two entries, the other an entry with a name. Both have to order alike, and
// names equal here need equal HashNoCase values, or a lookup misses its entry.
struct EntryOrder {
    int32 operator()(const YXmlAttributeCache::Entry* a, const YXmlAttributeCache::Entry* b) const {
        return YString::CompareNoCase(a->name, 0, b->name, 0, 0x7FFFFFFF);
    }
    int32 operator()(const YXmlAttributeCache::Entry* a, const YString& key) const {
        return YString::CompareNoCase(a->name, 0, key, 0, 0x7FFFFFFF);
    }
};

}  // namespace

void YXmlAttributeCache::Reset() {
    YXmlItem* held = document_;
    const bool owned = owner_;
    // Cleared before the delete, so code that runs during it finds no document to delete a second
    // time.
    document_ = nullptr;
    owner_ = false;
    if (held && owned)
        delete held;
    index_.Clear();
}

void YXmlAttributeCache::Hold(YXmlItem* document, bool owned) {
    // The new document must not be the one already held as owned, since Reset deletes that one.
    Reset();
    document_ = document;
    owner_ = owned;
}

void YXmlAttributeCache::Add(const YString& name, YXmlItem* element) {
    Entry* entry = new Entry{name, element};
    try {
        index_.Add(YString::HashNoCase(name), entry, EntryOrder());
    } catch (...) {
        // The index did not take the entry, so it is still this method's to free.
        delete entry;
        throw;
    }
}

YXmlItem* YXmlAttributeCache::Find(const YString& name) const {
    Entry* const* found = index_.Find(YString::HashNoCase(name), name, EntryOrder());
    return found ? (*found)->element : nullptr;
}

namespace {

void EnterWithId(YXmlAttributeCache& cache, YXmlItem* element) {
    // GetCachedAttribute takes no name and relies on this HasAttribute call coming just before it.
    if (element->HasAttribute(YString("id")))
        cache.Add(element->GetCachedAttribute(), element);
}

void EnterSubtree(YXmlAttributeCache& cache, YXmlItem* element) {
    YVisitInOrder(*element, [&cache](YXmlItem& each) { EnterWithId(cache, &each); });
}

}  // namespace

void YXmlAttributeCache::IndexResources(YXmlItem* root) {
    Hold(root, false);
    if (root == nullptr)
        return;
    // Adds the child when it is missing, so indexing can change the document. Only its direct
    // children are looked at.
    YXmlItem* resources = root->GetOrAddSubItem(YString("resources"));
    for (int32 i = 0; i < resources->ChildCount(); ++i) {
        YXmlItem* child = resources->Child(i);
        if (YXmlItem::HasPrefix(child->Name(), YString("resource")))
            EnterWithId(*this, child);
    }
}

void YXmlAttributeCache::IndexTree(YXmlItem* root) {
    Hold(root, false);
    if (root != nullptr)
        EnterSubtree(*this, root);
}

const YXmlAttributeCache::Index::List& YXmlAttributeCache::BucketOf(const YString& name) const {
    return index_.buckets[Index::BucketOf(YString::HashNoCase(name))];
}

int32 YXmlAttributeCache::FindIndex(const YString& name) const {
    Entry* const* found = index_.Find(YString::HashNoCase(name), name, EntryOrder());
    // found points into the items of the bucket that the same hash selects, so the difference is
    // the place within that bucket, not within the whole index.
    return found != nullptr ? static_cast<int32>(found - BucketOf(name).items) : -1;
}
