#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/YEncoding.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YListSort.h"
#include "core/YSharedBuffer.h"
#include "core/YTranslation.h"
#include "io/YFile.h"
#include "io/YMemoryStream.h"
#include "io/YPath.h"
#include "io/YXmlFileAccess.h"
#include "io/YXmlItem.h"

namespace {

// The files being expanded, outermost first, to refuse an include that
// leads back to one of them.
typedef std::vector<YString> IncludeChain;

// Folds "." and ".." components so that two spellings of one file compare
// equal.
YString NormalisedPath(const YString& path) {
    const YString absolute = YFile::GetAbsolutePath(path);
    YList<YString> parts;
    const char16 slash = '/';
    absolute.Split(&slash, parts);
    std::vector<YString> kept;
    for (int32 i = 0; i < parts.count; ++i) {
        const YString& part = parts[i];
        if (part.Length() == 0 || YString::CompareBaseLetters(part, 0, YString("."), 0, 0x7FFFFFFF) == 0)
            continue;
        if (YString::CompareBaseLetters(part, 0, YString(".."), 0, 0x7FFFFFFF) == 0) {
            if (!kept.empty())
                kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    YString result;
    for (const YString& part : kept) {
        result.AppendText("/");
        result.Append(part);
    }
    return result.Length() > 0 ? result : YString("/");
}

YString ReadWholeFileAsUtf8(const YString& path) {
    std::unique_ptr<YStream> file = YLibraryInternals::OpenXmlFileForReading(path);
    YMemoryStream bytes;
    YStreamCopyAll(*file, bytes);
    YString text;
    text.AssignUtf8(bytes.GetBufferCopy());
    return text;
}

// Parameters whose values name other parameters multiply the text with each
// one; an expansion beyond this many characters is refused.
constexpr int32 kMaxExpandedLength = 16 * 1024 * 1024;

// The text while parameters are substituted: each UTF-16 unit as its own
// UTF-8 style sequence (surrogates too), so that a placeholder, which begins
// and ends with an ASCII brace, matches exactly where it matches among the
// units, and mostly ASCII text takes a byte a character. units counts the
// characters for the limit.
struct ExpansionText {
    std::string bytes;
    int64 units = 0;
};

void PutUnits(std::string& out, const YString& s) {
    const int32 n = s.Length();
    for (int32 i = 0; i < n; ++i) {
        const char16 c = s.CharAt(i);
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
}

ExpansionText UnitsOf(const YString& s) {
    ExpansionText t;
    t.bytes.reserve(size_t(s.Length()));
    PutUnits(t.bytes, s);
    t.units = s.Length();
    return t;
}

YString TextOfUnits(const ExpansionText& t) {
    std::vector<char16> chars;
    chars.reserve(size_t(t.units));
    const uint8* p = reinterpret_cast<const uint8*>(t.bytes.data());
    const uint8* end = p + t.bytes.size();
    while (p < end) {
        const uint8 b = *p;
        if (b < 0x80) {
            chars.push_back(b);
            p += 1;
        } else if (b < 0xE0) {
            chars.push_back(char16(((b & 0x1F) << 6) | (p[1] & 0x3F)));
            p += 2;
        } else {
            chars.push_back(char16(((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F)));
            p += 3;
        }
    }
    YString result;
    if (!chars.empty())
        result.AppendChars(chars.data(), int32(chars.size()));
    return result;
}

inline uint8 FoldByte(uint8 b) { return (b >= 'A' && b <= 'Z') ? uint8(b + 0x20) : b; }

// Calls found(at) for each occurrence of the folded pattern in text, from
// the start, the search going on after each occurrence; ASCII case ignored.
// found returns false to stop the search.
template <class Found>
void ForEachOccurrence(const std::string& text, const std::string& pattern, Found found) {
    const size_t k = pattern.size();
    const size_t n = text.size();
    if (k == 0 || k > n)
        return;
    const uint8* t = reinterpret_cast<const uint8*>(text.data());
    const uint8* f = reinterpret_cast<const uint8*>(pattern.data());
    const size_t last = n - k;
    size_t p = 0;
    while (p <= last) {
        if (FoldByte(t[p]) != f[0]) {
            ++p;
            continue;
        }
        size_t i = 1;
        while (i < k && FoldByte(t[p + i]) == f[i])
            ++i;
        if (i == k) {
            if (!found(p))
                return;
            p += k;
        } else {
            ++p;
        }
    }
}

// Counts the occurrences of a folded pattern in a text fed in pieces, as
// ForEachOccurrence finds them in the whole: the first match from where
// the last one ended. (The earliest start is the earliest end, the pattern
// having one length.)
class OccurrenceCounter {
public:
    explicit OccurrenceCounter(const std::string& pattern)
        : f_(reinterpret_cast<const uint8*>(pattern.data())), k_(pattern.size()), border_(pattern.size(), 0) {
        for (size_t i = 1, b = 0; i < k_; ++i) {
            while (b > 0 && f_[i] != f_[b])
                b = border_[b - 1];
            if (f_[i] == f_[b])
                ++b;
            border_[i] = b;
        }
    }

    // False once more than `most` occurrences were seen.
    bool Feed(const uint8* p, size_t n, int64 most) {
        for (size_t i = 0; i < n; ++i) {
            const uint8 c = FoldByte(p[i]);
            if (q_ == 0 && c != f_[0])
                continue;
            while (q_ > 0 && f_[q_] != c)
                q_ = border_[q_ - 1];
            if (f_[q_] == c)
                ++q_;
            if (q_ == k_) {
                q_ = 0;
                if (++count_ > most)
                    return false;
            }
        }
        return true;
    }
    int64 Count() const { return count_; }

private:
    const uint8* f_;
    size_t k_;
    std::vector<size_t> border_;
    size_t q_ = 0;
    int64 count_ = 0;
};

// Copies n bytes; the pieces here are short and many.
inline uint8* PutBytes(uint8* out, const uint8* from, size_t n) {
    for (size_t i = 0; i < n; ++i)
        out[i] = from[i];
    return out + n;
}

// One parameter's pass: every occurrence of the folded pattern replaced by
// the value, which is not searched again.
struct Pass {
    ExpansionText pattern;
    ExpansionText value;
    int64 count = 0;
};

// The pass applied to text, its count known.
void Apply(ExpansionText& text, const Pass& pass) {
    ExpansionText out;
    const size_t count = size_t(pass.count);
    out.bytes.resize(text.bytes.size() + count * pass.value.bytes.size() - count * pass.pattern.bytes.size());
    const uint8* source = reinterpret_cast<const uint8*>(text.bytes.data());
    const uint8* value = reinterpret_cast<const uint8*>(pass.value.bytes.data());
    uint8* put = reinterpret_cast<uint8*>(&out.bytes[0]);
    size_t from = 0;
    ForEachOccurrence(text.bytes, pass.pattern.bytes, [&](size_t at) {
        put = PutBytes(put, source + from, at - from);
        put = PutBytes(put, value, pass.value.bytes.size());
        from = at + pass.pattern.bytes.size();
        return true;
    });
    PutBytes(put, source + from, text.bytes.size() - from);
    out.units = text.units + pass.count * (pass.value.units - pass.pattern.units);
    text = std::move(out);
}

// Substitutes the parameters in turn. Parameters whose values name others
// multiply the text with each one, so a pass is counted before the text
// is made, and the last pass that changes something is made only when
// the next one is known to fit: the limit refuses an expansion without
// building it, nor the text that leads to it.
class Expansion {
public:
    Expansion(const YString& text, const YString& path) : text_(UnitsOf(text)), path_(path) {}

    void Replace(const YString& find, const YString& value) {
        if (find.Length() == 0)
            return;
        Pass pass;
        pass.pattern = UnitsOf(YString::ToLower(find));
        pass.value = UnitsOf(value);
        const int64 units = pending_ ? text_.units + pending_->count * (pending_->value.units - pending_->pattern.units)
                                     : text_.units;
        const int64 growth = pass.value.units - pass.pattern.units;
        // More occurrences than this would pass the limit.
        const int64 most = growth > 0 ? (units > kMaxExpandedLength ? -1 : (kMaxExpandedLength - units) / growth)
                                      : INT64_MAX;
        pass.count = Count(pass.pattern.bytes, most);
        if (units + pass.count * growth > kMaxExpandedLength)
            throw YException(YString(),
                             YFormat::Create(YTranslate("XML include parameters expand beyond 16 MB ({0})."))
                                 .Arg(path_)
                                 .GetResult(),
                             YException::kDataFailure);
        if (pass.count == 0)
            return;
        if (pending_)
            Apply(text_, *pending_);
        pending_.reset(new Pass(std::move(pass)));
    }

    YString Text() {
        if (pending_) {
            Apply(text_, *pending_);
            pending_.reset();
        }
        return TextOfUnits(text_);
    }

private:
    // Occurrences of the pattern in the text with the pending pass applied,
    // without making it; past `most` the count stops there.
    int64 Count(const std::string& pattern, int64 most) const {
        if (!pending_) {
            int64 count = 0;
            ForEachOccurrence(text_.bytes, pattern, [&](size_t) { return ++count <= most; });
            return count;
        }
        OccurrenceCounter counter(pattern);
        const uint8* source = reinterpret_cast<const uint8*>(text_.bytes.data());
        const std::string& value = pending_->value.bytes;
        const uint8* inserted = reinterpret_cast<const uint8*>(value.data());
        size_t from = 0;
        bool going = true;
        ForEachOccurrence(text_.bytes, pending_->pattern.bytes, [&](size_t at) {
            going = counter.Feed(source + from, at - from, most) && counter.Feed(inserted, value.size(), most);
            from = at + pending_->pattern.bytes.size();
            return going;
        });
        if (going)
            counter.Feed(source + from, text_.bytes.size() - from, most);
        return counter.Count();
    }

    ExpansionText text_;
    std::unique_ptr<Pass> pending_;
    YString path_;
};

void LoadWithIncludesInChain(YXmlItem& item, YStream& stream, const YString& base, IncludeChain& chain);

void ExpandInclude(YXmlItem& element, const YString& base, IncludeChain& chain) {
    const YString path = YFile::JoinPath(base, element.GetRequiredAttribute("src"));
    const YString identity = NormalisedPath(path);
    for (const YString& open : chain) {
        if (YString::CompareBaseLetters(open, 0, identity, 0, 0x7FFFFFFF) == 0)
            throw YException(YString(),
                             YFormat::Create(YTranslate("XML include leads back to a file being included ({0})."))
                                 .Arg(path)
                                 .GetResult(),
                             YException::kDataFailure);
    }

    YString text;
    {
        Expansion expanding(ReadWholeFileAsUtf8(path), path);
        YXmlItemIterator params(element, "INCLUDEXMLPARAM");
        while (YXmlItem* param = params.Next()) {
            const YString name = param->GetRequiredAttribute("name");
            const YString value = param->GetRequiredAttribute("value");
            expanding.Replace(YString::ConcatText("{{", name) + YString("}}"), value);
            expanding.Replace(YString::ConcatText("{{_", name) + YString("_}}"), YString::ToLower(value));
        }
        text = expanding.Text();
    }
    YMemoryStream source;
    {
        YTextWriter writer;
        writer.Open(source, "utf-8");
        writer.Write(text);
        writer.Flush();
    }
    source.Seek(0, YStream::kBegin);

    YXmlItem included;
    chain.push_back(identity);
    LoadWithIncludesInChain(included, source, YPath::GetParent(path), chain);
    chain.pop_back();

    element.SetName(included.Name());
    element.RemoveSubItems("INCLUDEXMLPARAM");
    for (int32 i = 0; i < included.AttributeCount(); ++i) {
        const YAttribute* a = included.Attribute(i);
        element.InsertAttributeSorted(new YAttribute(a->name, a->value));
    }
    element.SortAttributes();

    // The element's own children follow the included ones.
    std::vector<YXmlItem*> own;
    while (element.ChildCount() > 0) {
        YXmlItem* child = element.Child(0);
        element.DetachSubItem(0);
        own.push_back(child);
    }
    try {
        YXmlItem copies;
        copies.CopyChildren(included, nullptr, element.Depth());
        while (copies.ChildCount() > 0) {
            YXmlItem* child = copies.Child(0);
            copies.DetachSubItem(0);
            element.AppendSubItem(child);
        }
    } catch (...) {
        for (YXmlItem* child : own)
            element.AppendSubItem(child);
        throw;
    }
    for (YXmlItem* child : own)
        element.AppendSubItem(child);
    element.RelinkChildren();
}

void LoadWithIncludesInChain(YXmlItem& item, YStream& stream, const YString& base, IncludeChain& chain) {
    item.Load(stream);
    YXmlTreeIterator walk(item);
    for (YXmlItem* current = &item; current; current = walk.Next()) {
        if (YXmlItem::CompareNames(current->Name(), "INCLUDEXML") == 0)
            ExpandInclude(*current, base, chain);
    }
}

}  // namespace

void YXmlItem::LoadWithIncludes(YStream& stream, const YString& baseFolder) {
    IncludeChain chain;
    LoadWithIncludesInChain(*this, stream, baseFolder, chain);
}

void YXmlItem::LoadFileWithIncludes(const YString& path) {
    std::unique_ptr<YStream> file = YLibraryInternals::OpenXmlFileForLoading(path);
    IncludeChain chain{NormalisedPath(path)};
    LoadWithIncludesInChain(*this, *file, YPath::GetParent(path), chain);
}
