/*
 * Helpers for text in paths, URLs and XML. The path functions inspect or extend strings by their
 * separators. The two URL encoders share PercentEncode and differ only in which characters they
 * pick. XML escaping comes in two forms: one replaces entity after entity over the whole text, the
 * other makes a single pass with a table indexed by character.
 */
#include "core/YPathText.h"

#include <mutex>

#include "core/YCoreStatics.h"

YString YPathSeparator() { return YString("/"); }

void YSplitPath(const YString& path, YList<YString>& out) {
    const char16 slash = '/';
    path.Split(&slash, out);
}

// A slash is looked for only when the text has no backslash. In "a/b.txt" it is at 1, so the five
// characters from 2 are returned. A path ending in its separator gives an empty name.
YString YExtractFileName(const YString& path) {
    int32 at = path.ReverseFind('\\', path.Length());
    if (at < 0)
        at = path.ReverseFind('/', path.Length());
    if (at < 0)
        return path;
    return path.Mid(at + 1, path.Length() - at - 1);
}

bool YIsUrl(const YString& text) { return text.FindNoCase(YString("://"), 0) >= 0; }

namespace YPath {

// The caller's name is changed as well as returned.
YString AddExtension(YString& name, const YString& extension) {
    name.AppendText(".");
    name.Append(extension);
    return name;
}

bool IsAbsolute(const YString& path) { return path.Length() > 0 && path.CharAt(0) == '/'; }

bool IsRoot(const YString& path) { return path.Length() == 1 && path.CharAt(0) == '/'; }

}  // namespace YPath

namespace {

template <class ShouldEncode>
YString PercentEncode(YString& text, ShouldEncode shouldEncode) {
    static const char kDigits[] = "0123456789ABCDEF";
    int32 i = 0;
    while (i < text.Length()) {
        const char16 c = text.CharAt(i);
        if (!shouldEncode(c)) {
            ++i;
            continue;
        }
        const char escape[4] = {'%', kDigits[(c >> 4) & 0xF], kDigits[c & 0xF], 0};
        text.Replace(i, 1, YString::FromText(escape));
        // Steps over the whole escape, so its own '%' is not encoded again.
        i += 3;
    }
    return text;
}

}  // namespace

// Everything but ASCII letters and digits is encoded, punctuation included: "a-b" becomes "a%2Db".
YString YUrlEncode(YString& text) {
    return PercentEncode(text, [](char16 c) {
        return !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
    });
}

YString YUrlEncodeControls(YString& text) {
    // As int8, bytes from 128 up are negative, so they are encoded along with 0 to 32: 0xE9 is -23
    // and becomes "%E9". Printable ASCII above the blank stays.
    return PercentEncode(text, [](char16 c) { return int8(uint8(c & 0xFF)) <= 32; });
}

namespace {

struct EntityReplacement {
    char16 character;
    YString text;
};

// Built once, on first use, from the core's entity table.
const EntityReplacement* EntityReplacements() {
    static EntityReplacement table[6];
    static std::once_flag once;
    std::call_once(once, [] {
        for (int32 i = 0; i < 6; ++i) {
            table[i].character = char16(uint8(YXmlEntityPairs[i].character));
            YString text("&");
            text.AppendText(YXmlEntityPairs[i].name);
            text.AppendText(";");
            table[i].text = text;
        }
    });
    return table;
}

}  // namespace

YString YXmlEscapeText(const YString& text) {
    YString result(text);
    // '&' comes first, so the ampersands of later entities are not escaped again.
    const EntityReplacement* table = EntityReplacements();
    for (int32 i = 0; i < 6; ++i)
        result.ReplaceChar(&table[i].character, table[i].text);
    return result;
}

YString YXmlEscapeLookup::Escape(const YString& text) const {
    // Most texts have nothing to escape and are given back as they are.
    int32 first = 0;
    while (first < text.Length()) {
        const char16 c = text.CharAt(first);
        // The range test comes first because present is indexed by character value and is
        // consulted only up to 255.
        if (c <= 255 && present[c])
            break;
        ++first;
    }
    if (first == text.Length())
        return text;
    constexpr int32 kChunk = 1024;
    char16 buffer[kChunk];
    int32 used = 0;
    YString result;
    // Collects characters in the buffer and flushes it only when another one arrives at a full
    // buffer, so the remainder has to be appended after the loop.
    auto put = [&](char16 c) {
        if (used == kChunk) {
            result.AppendChars(buffer, used);
            used = 0;
        }
        buffer[used++] = c;
    };
    // Starts again from 0, since the search above copied nothing. Replacement text goes straight
    // to the output and is not examined again, so the order of entities does not matter here.
    for (int32 i = 0; i < text.Length(); ++i) {
        const char16 c = text.CharAt(i);
        if (c <= 255 && present[c]) {
            const YString& replacement = replacements[c];
            for (int32 j = 0; j < replacement.Length(); ++j)
                put(replacement.CharAt(j));
        } else {
            put(c);
        }
    }
    result.AppendChars(buffer, used);
    return result;
}
