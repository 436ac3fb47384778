/*
 * Looks up translations by hashing the text and context to a bucket and searching that bucket's
 * sorted entries. Add and Lookup rely on the same hash and the same comparison, so a change to
 * either must serve both. One atomic pointer holds the installed table: YTranslate reads it, while
 * Install and Shutdown swap it and delete the table they displace.
 */
#include "core/YTranslation.h"

#include <atomic>

#include "core/YListSort.h"

namespace {

std::atomic<YTranslationTable*> g_table{nullptr};

int32 BucketOf(const YString& text, const YString& context) {
    // The mask works as a modulo because kBuckets is a power of two, and it gives a valid index
    // for a negative hash too: -1 becomes 255.
    return YStringPair::Hash(text, context) & (YTranslationTable::kBuckets - 1);
}

}  // namespace

int32 YTranslationKey::Compare(const YTranslationKey& entry, const YTranslationKey& key) {
    const int32 order = YString::CompareNoCase(entry.text, 0, key.text, 0, 0x7FFFFFFF);
    if (order != 0) return order;
    return YString::CompareNoCase(entry.context, 0, key.context, 0, 0x7FFFFFFF);
}

int32 YStringPair::Hash(const YString& first, const YString& second) {
    // Ignores case as Compare does; otherwise equal keys could land in different buckets. XOR is
    // symmetric, so a pair and its swapped form share a bucket and only Compare tells them apart.
    return YString::HashNoCase(first) ^ YString::HashNoCase(second);
}

void YTranslationTable::Add(YTranslationKey* entry) {
    buckets_[BucketOf(entry->text, entry->context)].AddSorted(
        entry, [](const YTranslationKey* a, const YTranslationKey* b) { return YTranslationKey::Compare(*a, *b); });
}

YString YTranslationTable::Lookup(const YString& text, const YString& context) const {
    const YTranslationKey key{text, context, YString()};
    const Bucket& bucket = buckets_[BucketOf(text, context)];
    int32 low = 0;
    int32 high = bucket.count - 1;
    while (low <= high) {
        const int32 n = high - low + 1;
        // The lower middle of the range: for 4 entries from 0 it is 1, for a single entry it is
        // low itself.
        const int32 probe = low + (n + 1) / 2 - 1;
        const YTranslationKey* entry = bucket.items[probe];
        const int32 order = YTranslationKey::Compare(*entry, key);
        if (order == 0) {
            // An empty translation falls back to the English text.
            return entry->translation.Length() > 0 ? entry->translation : text;
        }
        if (order > 0) {
            high = probe - 1;
        } else {
            low = probe + 1;
        }
    }
    return text;
}

void YTranslationTable::Clear() {
    for (int32 i = 0; i < kBuckets; ++i) buckets_[i].Clear();
}

YTranslationTable* YTranslationTable::Current() { return g_table.load(std::memory_order_acquire); }

void YTranslationTable::Install(YTranslationTable* table) {
    YTranslationTable* previous = g_table.exchange(table, std::memory_order_acq_rel);
    // Installing the current table again must not delete it. Pointers obtained earlier from
    // Current dangle after the delete.
    if (previous != nullptr && previous != table) delete previous;
}

void YTranslationTable::Shutdown() {
    YTranslationTable* table = g_table.exchange(nullptr, std::memory_order_acq_rel);
    if (table != nullptr) {
        table->Clear();
        delete table;
    }
}

YString YTranslate(const YString& text, const YString& context) {
    const YTranslationTable* table = YTranslationTable::Current();
    return table != nullptr ? table->Lookup(text, context) : text;
}
