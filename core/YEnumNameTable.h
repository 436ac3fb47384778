#pragma once
#include <mutex>

#include "core/YString.h"
#include "core/YTypes.h"

// The lookup record of one enumeration's word table. Enumerations are written
// to files as words; the value of an enumerator is the position of its word.
// Parsing hashes a prefix of the text into a slot and walks that slot's chain,
// comparing whole words without regard to case. The record is built once, on
// the first lookup, and is read-only afterwards.
class YEnumNameTable {
public:
    // slotWord and next are arrays of count entries that the record fills.
    constexpr YEnumNameTable(const char* const* words, int32 count, int32* slotWord, int32* next)
        : words_(words), count_(count), slotWord_(slotWord), next_(next) {}
    YEnumNameTable(const YEnumNameTable&) = delete;
    YEnumNameTable& operator=(const YEnumNameTable&) = delete;

    // The hash of the text under the current prefix length.
    uint32 Hash(const YString& text) const;
    // Chooses the prefix length and places every word in a slot.
    void Build();

    // The position of the word that equals the text without regard to case,
    // or -1 when no word does. Builds the record on first use.
    int32 Find(const YString& text);

    int32 Count() const { return count_; }
    const char* Word(int32 position) const { return words_[position]; }
    int32 PrefixLength() const { return prefixLength_; }

private:
    uint32 HashWith(const YString& text, int32 prefixLength) const;
    int32 Bucket(const YString& text, int32 prefixLength) const;

    const char* const* words_;
    int32 count_;
    int32* slotWord_;
    int32* next_;
    int32 prefixLength_ = 1;
    bool built_ = false;
    std::once_flag once_;
};

// A lookup record with its own slot arrays, for a word table of N words.
template <int32 N>
class YEnumWords : public YEnumNameTable {
public:
    explicit constexpr YEnumWords(const char* const (&words)[N])
        : YEnumNameTable(words, N, slots_, links_), slots_(), links_() {}

private:
    int32 slots_[N];
    int32 links_[N];
};
