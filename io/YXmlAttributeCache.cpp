#include "io/YXmlAttributeCache.h"

#include "io/YXmlItem.h"

namespace {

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
    document_ = nullptr;
    owner_ = false;
    if (held && owned)
        delete held;
    index_.Clear();
}

void YXmlAttributeCache::Hold(YXmlItem* document, bool owned) {
    Reset();
    document_ = document;
    owner_ = owned;
}

void YXmlAttributeCache::Add(const YString& name, YXmlItem* element) {
    Entry* entry = new Entry{name, element};
    try {
        index_.Add(YString::HashNoCase(name), entry, EntryOrder());
    } catch (...) {
        delete entry;
        throw;
    }
}

YXmlItem* YXmlAttributeCache::Find(const YString& name) const {
    Entry* const* found = index_.Find(YString::HashNoCase(name), name, EntryOrder());
    return found ? (*found)->element : nullptr;
}
