#pragma once

#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"

// One translation: the English text, the context that shows it (a window,
// page or component name) and the translated text. With an empty translation
// the same record is the search key.
struct YTranslationKey {
    YString text;
    YString context;
    YString translation;

    // Text first, then context, both without regard to case.
    static int32 Compare(const YTranslationKey& entry, const YTranslationKey& key);
};

struct YStringPair {
    // The case-insensitive hash of the first text XOR that of the second.
    static int32 Hash(const YString& first, const YString& second);
};

// 256 buckets chosen by YStringPair::Hash of (text, context); each bucket
// owns its entries and is kept sorted by YTranslationKey::Compare.
class YTranslationTable {
public:
    static constexpr int32 kBuckets = 256;
    typedef YList<YTranslationKey, YItemType::Owned> Bucket;

    YTranslationTable() = default;
    YTranslationTable(const YTranslationTable&) = delete;
    YTranslationTable& operator=(const YTranslationTable&) = delete;

    // Takes ownership of the entry and inserts it before the entries that
    // compare equal to it.
    void Add(YTranslationKey* entry);

    // The translation of the pair; the text itself when the pair is missing
    // or its translation is empty.
    YString Lookup(const YString& text, const YString& context) const;

    // Deletes every entry.
    void Clear();

    const Bucket& GetBucket(int32 index) const { return buckets_[index]; }

    // The process-wide table: null until one is installed. Installing takes
    // ownership and deletes a table installed before; Shutdown clears and
    // deletes the installed table. Both run while no lookup runs.
    static YTranslationTable* Current();
    static void Install(YTranslationTable* table);
    static void Shutdown();

private:
    Bucket buckets_[kBuckets];
};

// The translation of the text in the given context from the installed table,
// or the text itself.
YString YTranslate(const YString& text, const YString& context = YString());
