/*
 * Turns help markup into HTML and HTML into plain text, replaces patterns in strings, lower-cases
 * XML names and keeps a hash table of named HTML sections. The text functions change the caller's
 * string in place and share no state. In the table, lookup and insertion both pick a bucket by
 * hash and search it by halving, so each bucket has to stay sorted by the same case-blind
 * comparison.
 */
#include "gui/markup/YHelpText.h"

#include "core/YException.h"
#include "io/YXmlEntities.h"
#include "io/YXmlItem.h"

namespace {

struct Pair {
    const char* stml;
    const char* html;
};

// Opening and closing tags are separate rows matched as literal text, so an element written with
// attributes is left alone. No replacement contains a tag of the left column, so later rows do not
// rewrite what earlier ones put in.
const Pair kHelpElements[] = {
    {"<name>", "<span class=\"name\">"},
    {"</name>", "</span>"},
    {"<shortcut>", "<span class=\"shortcut\">"},
    {"</shortcut>", "</span>"},
    {"<shortcutnop>", "<span class=\"shortcutnop\">"},
    {"</shortcutnop>", "</span>"},
    {"<control>", "<span class=\"control\">"},
    {"</control>", "</span>"},
    {"<value>", "<span class=\"value\">"},
    {"</value>", "</span>"},
    {"<range>", "<span class=\"range\">"},
    {"</range>", "</span>"},
    {"<reference>", "<span class=\"reference\">"},
    {"</reference>", "</span>"},
    {"<symbol>", "<span class=\"symbol\">"},
    {"</symbol>", "</span>"},
    {"<example>", "<span class=\"example\">"},
    {"</example>", "</span>"},
    {"<cred>", "<span class=\"cred\">"},
    {"</cred>", "</span>"},
    {"<cblue>", "<span class=\"cblue\">"},
    {"</cblue>", "</span>"},
    {"<cgreen>", "<span class=\"cgreen\">"},
    {"</cgreen>", "</span>"},
    {"<p>", "<br />"},
    {"</p>", ""},
    {"<l1>", "<h2>"},
    {"</l1>", "</h2>"},
    {"<l2>", "<h1>"},
    {"</l2>", "</h1>"},
    {"<l3>", "<h1>"},
    {"</l3>", "</h1>"},
};

[[noreturn]] void Refuse(const char* message) { throw YException(YString(), YString(message), 0); }

}  // namespace

void YHelpToHtml(YString& text) {
    for (const Pair& p : kHelpElements)
        text.ReplaceAll(YString(p.stml), YString(p.html));
}

int32 YReplacePairs(YString& text, const YList<YString>& patterns, const YList<YString>& replacements) {
    if (patterns.count != replacements.count)
        Refuse("Every pattern needs exactly one replacement.");
    // The whole list is checked before the first replacement, because a throw from the loop below
    // would leave the text half changed.
    for (int32 i = 0; i < patterns.count; ++i)
        if (patterns[i].Length() == 0)
            Refuse("An empty pattern cannot be replaced.");
    // One pass per pair: a replacement that brings a pattern back is left
    // as it is, so every list finishes.
    int32 total = 0;
    for (int32 i = 0; i < patterns.count; ++i) {
        int32 at = 0;
        while ((at = text.FindString(patterns[i], at)) >= 0) {
            text.Replace(at, patterns[i].Length(), replacements[i]);
            // The search resumes behind the inserted text: replacing "a" by "aa" in "aa" gives
            // "aaaa" after two replacements and then stops.
            at += replacements[i].Length();
            ++total;
        }
    }
    return total;
}

bool YReplaceFirst(YString& text, const YString& pattern, const YString& replacement) {
    const int32 at = text.FindNoCase(pattern, 0);
    if (at < 0)
        return false;
    text.Replace(at, pattern.Length(), replacement);
    return true;
}

void YHtmlToText(YString& text) {
    const YString lineFeed = YString::FromChar('\n');
    // Line breaks are converted before the loop, which would otherwise drop them with the other
    // tags.
    text.ReplaceAll(YString("<br />"), lineFeed);
    text.ReplaceAll(YString("<br/>"), lineFeed);
    text.ReplaceAll(YString("<br>"), lineFeed);
    YString out;
    int32 i = 0;
    while (i < text.Length()) {
        const int32 open = text.Find('<', i);
        if (open < 0)
            break;
        const int32 close = text.Find('>', open);
        if (close < 0)
            break;  // an unfinished tag is kept as text
        out.Append(text.Mid(i, open - i));
        i = close + 1;
    }
    out.Append(text.Mid(i, text.Length() - i));
    // Entities are decoded only after the tags are gone, so an escaped angle bracket survives as
    // visible text instead of opening a tag.
    text = YXmlUnescape(YXmlEntityTable::Standard(), out);
    text.ReplaceAll(YString("&nbsp;"), YString::FromChar(' '));
}

void YLowerCaseNames(YXmlItem& item) {
    item.SetName(YString::ToLower(item.Name()));
    for (int32 i = 0; i < item.AttributeCount(); ++i)
        item.Attribute(i)->name = YString::ToLower(item.Attribute(i)->name);
    for (int32 i = 0; i < item.ChildCount(); ++i)
        YLowerCaseNames(*item.Child(i));
}

// --- Control type table --------------------------------------------------------

int32 YHelpTypeTable::BucketOf(const YString& name) { return YString::HashNoCase(name) & (kBuckets - 1); }

int32 YHelpTypeTable::Search(const YList<Entry, YItemType::Owned>& bucket, const YString& name) {
    int32 lo = 0, hi = bucket.count - 1;
    while (lo <= hi) {
        const int32 mid = (lo + hi) / 2;
        const int32 c = YString::CompareNoCase(bucket[mid]->name, 0, name, 0, 0x7FFFFFFF);
        if (c == 0)
            return mid;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    // On a miss lo is the insertion index. Subtracting one more keeps index 0 apart from a hit: it
    // is returned as -1, which Insert turns back into 0.
    return -lo - 1;
}

const YHelpTypeTable::Entry* YHelpTypeTable::Find(const YString& name) const {
    const YList<Entry, YItemType::Owned>& bucket = buckets[BucketOf(name)];
    const int32 at = Search(bucket, name);
    return at >= 0 ? bucket[at] : nullptr;
}

bool YHelpTypeTable::Insert(const YString& name, const YString& html) {
    YList<Entry, YItemType::Owned>& bucket = buckets[BucketOf(name)];
    const int32 at = Search(bucket, name);
    if (at >= 0)
        return false;
    Entry* entry = new Entry{name, html};
    // The bucket owns the entry only once its Insert has succeeded; until then a throw has to free
    // it here.
    try {
        bucket.Insert(-at - 1, entry);
    } catch (...) {
        delete entry;
        throw;
    }
    ++count;
    return true;
}

// Appends to out without clearing it. The buckets keep owning the entries, and since names are
// sorted only within a bucket, the list as a whole is not alphabetical.
void YHelpTypeTable::Ordered(YList<const Entry*>& out) const {
    for (int32 b = 0; b < kBuckets; ++b)
        for (int32 i = 0; i < buckets[b].count; ++i)
            out.Add(buckets[b][i]);
}
