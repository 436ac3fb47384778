/*
 * Finds a word's position in a fixed table by hashing a case-folded prefix and following a chain
 * of slots. Build tries prefix lengths, then fills slotWord_ and next_; Find runs it once under
 * once_ and afterwards only reads those arrays. Stored words and sought text both go through
 * Bucket, so equal words start at the same slot.
 */
#include "core/YEnumNameTable.h"

#include <vector>

uint32 YEnumNameTable::HashWith(const YString& text, int32 prefixLength) const {
    int32 n = prefixLength < text.Length() ? prefixLength : text.Length();
    uint32 h = 1;
    for (int32 i = 0; i < n; ++i) {
        char16 c = text.CharAt(i);
        if (c >= 'A' && c <= 'Z')
            c = char16(c + 32);
        // The low byte is taken as signed, so 128 and above turn negative and wrap in the uint32
        // cast.
        const int32 low = int8(uint8(c));
        h ^= uint32((i + 5) * low);
    }
    return h;
}

uint32 YEnumNameTable::Hash(const YString& text) const { return HashWith(text, prefixLength_); }

int32 YEnumNameTable::Bucket(const YString& text, int32 prefixLength) const {
    return int32(HashWith(text, prefixLength) % uint32(count_));
}

void YEnumNameTable::Build() {
    const int32 n = count_;
    std::vector<YString> words(words_, words_ + n);
    std::vector<int32> bucket(n), perBucket(n);

    int32 maxLength = 0;
    for (const YString& w : words)
        if (w.Length() > maxLength)
            maxLength = w.Length();

    // The shortest prefix whose fullest bucket holds at most two words wins at
    // once; otherwise the cheapest one seen, counting collisions.
    int32 chosen = 1;
    bool stoppedEarly = false;
    if (maxLength > 0) {
        int32 bestLength = 1;
        int64 bestCost = 2147483647;
        for (int32 length = 1; length <= maxLength; ++length) {
            std::fill(perBucket.begin(), perBucket.end(), 0);
            for (int32 j = 0; j < n; ++j) {
                bucket[j] = Bucket(words[j], length);
                ++perBucket[bucket[j]];
            }
            int64 largest = 0, collisions = 0;
            for (int32 c : perBucket) {
                if (c > largest)
                    largest = c;
                if (c > 1)
                    collisions += c - 1;
            }
            // A trial is charged its full length but stored with a quarter of it: 3 * 4 at length
            // 1 is stored as 12, so length 2 needs a product below 10.
            const int64 cost = largest * collisions + length;
            if (cost < bestCost) {
                bestCost = largest * collisions + length / 4;
                if (largest <= 2) {
                    chosen = length;
                    stoppedEarly = true;
                    break;
                }
                bestLength = length;
            }
        }
        if (!stoppedEarly)
            chosen = bestLength;
    }
    // After an early stop, bucket already holds the slots for the chosen length.
    if (!stoppedEarly)
        for (int32 j = 0; j < n; ++j)
            bucket[j] = Bucket(words[j], chosen);

    // Words take their home slot where it is free; the rest go to the free
    // slots in order, each linked into its home slot's chain.
    std::vector<bool> taken(n, false), placed(n, false);
    for (int32 s = 0; s < n; ++s)
        next_[s] = n;
    for (int32 j = 0; j < n; ++j) {
        if (!taken[bucket[j]]) {
            taken[bucket[j]] = true;
            slotWord_[bucket[j]] = j;
            placed[j] = true;
        }
    }
    int32 cursor = 0;
    // With prefix 1, "off", "on" and "grayed" hash to slots 2, 2 and 1, so "on" lands in slot 0
    // and next_[2] becomes 0.
    for (int32 j = 0; j < n; ++j) {
        if (placed[j])
            continue;
        while (taken[cursor])
            ++cursor;
        const int32 home = bucket[j];
        next_[cursor] = next_[home];
        next_[home] = cursor;
        slotWord_[cursor] = j;
        ++cursor;
    }
    prefixLength_ = chosen;
    built_ = true;
}

int32 YEnumNameTable::Find(const YString& text) {
    std::call_once(once_, [this] { Build(); });
    // A slot may hold a word from another chain, so only the full comparison decides a match.
    for (int32 s = Bucket(text, prefixLength_); s != count_; s = next_[s]) {
        const int32 position = slotWord_[s];
        if (YString::CompareNoCase(text, 0, YString(words_[position]), 0, 0x7FFFFFFF) == 0)
            return position;
    }
    return -1;
}
