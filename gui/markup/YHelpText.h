#pragma once

#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"

class YXmlItem;

// Text helpers of the help system: help markup to HTML and back to plain
// text, and pattern replacement.

// Replaces the help elements of a help text by their HTML, ASCII case
// ignored, in place.
void YHelpToHtml(YString& text);

// Replaces every occurrence of each pattern by its replacement, pair after
// pair in list order, in one pass each; returns the number of replacements.
// Throws when the lists differ in length or a pattern is empty; the text is
// then unchanged.
int32 YReplacePairs(YString& text, const YList<YString>& patterns, const YList<YString>& replacements);

// Replaces the first occurrence of the pattern (ASCII case ignored); true
// when there was one.
bool YReplaceFirst(YString& text, const YString& pattern, const YString& replacement);

// Line breaks become line feeds, other tags are dropped, entities decoded.
void YHtmlToText(YString& text);

// Lower-cases the names of the item, its attributes and all its children.
void YLowerCaseNames(YXmlItem& item);

// The control types met while exporting help, each with its HTML section:
// 32 buckets by YString::HashNoCase AND 31, each sorted by name without
// regard to case and searched by halving.
class YHelpTypeTable {
public:
    struct Entry {
        YString name;
        YString html;
    };
    static constexpr int32 kBuckets = 32;

    YList<Entry, YItemType::Owned> buckets[kBuckets];
    int32 count = 0;

    // The entry of that name, null when absent.
    const Entry* Find(const YString& name) const;
    // Adds the entry in sorted position unless the name is present (the
    // first one met stays); true when it was added.
    bool Insert(const YString& name, const YString& html);
    // Every entry, bucket 0 to 31 and sorted within each bucket.
    void Ordered(YList<const Entry*>& out) const;

private:
    static int32 BucketOf(const YString& name);
    // The index of the name in its bucket, or -(insertion index) - 1.
    static int32 Search(const YList<Entry, YItemType::Owned>& bucket, const YString& name);
};
