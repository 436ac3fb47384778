#include <emmintrin.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "core/YCodecRegistry.h"
#include "core/YEncoding.h"
#include "core/YException.h"
#include "core/YTranslation.h"
#include "io/YMLParser.h"
#include "io/YStream.h"
#include "io/YXmlBlockCarver.h"
#include "io/YXmlEntities.h"
#include "io/YXmlItem.h"

// --- Input -------------------------------------------------------------------

bool YStreamReader::Refill() {
    // Once the input has ended the reader is not asked again.
    if (end)
        return false;
    if (reader) {
        if (nextCodec && !partial) {
            reader->codec = nextCodec;
            nextCodec = nullptr;
        }
        bool whole = true;
        const bool read = pieceLength > 0 ? reader->ReadLinePart(line, pieceLength, whole) : reader->ReadLine(line);
        partial = read && !whole;
        if (read) {
            position = 0;
            return true;
        }
    }
    if (!reader) {
        // The whole text has been the line; nothing is left of it.
        position = line.Length();
    }
    end = true;
    return false;
}

namespace {

// Appends line[from, to) to out. What begins a text gets a body of its
// size, since most texts are read whole and then kept.
void AppendRange(YString& out, const YString& line, int32 from, int32 to) {
    if (to <= from)
        return;
    if (const char16* wide = line.OwnedChars()) {
        if (out.Length() == 0)
            out = YString::FromCharsExact(wide + from, to - from);
        else
            out.AppendChars(wide + from, to - from);
    }
    else
        out.AppendBytes(line.BorrowedText() + from, to - from);
}

// How CompareNoCase sees a character: its base letter, ASCII case folded.
inline char16 FoldForNames(char16 c) {
    if (c >= 0xC0)
        c = YBaseLetter(c);
    return (c >= 'A' && c <= 'Z') ? char16(c + 0x20) : c;
}

// Decodes the references in p[0, n), the first '&' standing at `at`; the
// new length. Decoding never lengthens a text, so it is written over itself:
// a reference is matched against input not yet overwritten, never against
// what was decoded before it.
int32 UnescapeChars(const YXmlEntityTable& table, char16* p, int32 at, int32 n) {
    int32 used = at;
    while (at < n) {
        const char16 c = p[at];
        if (c != '&') {
            p[used++] = c;
            ++at;
            continue;
        }
        int32 span = 1;
        char16 decoded = c;
        for (int32 i = 0; i < table.Count(); ++i) {
            const YXmlEntity& entry = table.Entry(i);
            const char* name = entry.name;
            int32 k = 0;
            while (name[k] && at + 1 + k < n && FoldForNames(p[at + 1 + k]) == FoldForNames(uint8(name[k])))
                ++k;
            if (name[k])
                continue;
            // The '&', the name and the one character after it (the ';').
            span = 1 + k + 1;
            if (at + span > n)
                span = n - at;
            decoded = char16(uint8(entry.character));
            break;
        }
        p[used++] = decoded;
        at += span;
    }
    return used;
}

const char16 kBlank = ' ';

}  // namespace

// --- Names -------------------------------------------------------------------

namespace {

uint32 HashChars(const char16* chars, int32 n) {
    uint32 h = uint32(n);
    for (int32 i = 0; i < n; ++i)
        h = h * 31u + chars[i];
    return h ^ (h >> 10);
}

}  // namespace

void YMLNameTable::Intern(const char16* chars, int32 n, YString& out) {
    YString* slot = nullptr;
    if (n > 0 && n <= kMaxLength) {
        slot = &slots_[HashChars(chars, n) & (kSlots - 1)];
        if (slot->Length() == n) {
            const char16* held = slot->OwnedChars();
            int32 i = 0;
            while (i < n && held[i] == chars[i])
                ++i;
            if (i == n) {
                out = *slot;
                return;
            }
        }
    }
    out = YString::FromCharsExact(chars, n);
    if (slot)
        *slot = out;
}

// --- Scanning ----------------------------------------------------------------

void YMLParserCore::ThrowContents(const char* message) {
    YString text = YTranslate("Invalid file contents. ");
    text.Append(YTranslate(message));
    throw YException(YString(), text, YException::kDataFailure);
}

void YMLParserCore::SetCharClasses(YStreamReader& in, const char* separators, const char* specials) {
    for (int32 c = 0; c < 256; ++c)
        in.classes[c] = c <= 32 ? YStreamReader::kSeparator : YStreamReader::kOrdinary;
    for (const char* p = separators; p && *p; ++p)
        in.classes[uint8(*p)] = YStreamReader::kSeparator;
    for (const char* p = specials; p && *p; ++p)
        in.classes[uint8(*p)] = YStreamReader::kSpecial;
}

namespace {

// Skips separators; the character then at the position and its class, or
// false at the end of the input.
bool SkipSeparators(YStreamReader& in, char16& c, uint8& k) {
    while (in.EnsureData()) {
        c = in.line.CharAt(in.position);
        k = in.ClassOf(c);
        if (k != YStreamReader::kSeparator)
            return true;
        ++in.position;
    }
    return false;
}

}  // namespace

char16 YMLParserCore::NextSpecial(YStreamReader& in) {
    char16 c;
    uint8 k;
    if (!SkipSeparators(in, c, k) || k != YStreamReader::kSpecial)
        return 0;
    ++in.position;
    return c;
}

char16 YMLParserCore::NextNonBlank(YStreamReader& in) {
    while (in.EnsureData()) {
        const char16 c = in.line.CharAt(in.position++);
        if (c > 32)
            return c;
    }
    return 0;
}

YString YMLParserCore::NextToken(YStreamReader& in) {
    YString token;
    NextTokenInto(in, token);
    return token;
}

namespace {

// Gathers a text in the reader's scratch string, whose body is kept from
// text to text, and hands out an exact copy: one block per text, no growth.
class TextBuilder {
public:
    explicit TextBuilder(YString& scratch) : scratch_(scratch) {
        if (scratch_.OwnedChars() && scratch_.ReferenceCount() == 1) {
            chars_ = scratch_.WritableChars();
            room_ = scratch_.BlockBytes() / 2 - 4 - 1;
        }
    }
    TextBuilder(const TextBuilder&) = delete;
    TextBuilder& operator=(const TextBuilder&) = delete;

    bool Empty() const { return used_ == 0; }
    void Put(char16 c) {
        if (used_ == room_)
            Grow(1);
        chars_[used_++] = c;
    }
    void PutRange(const YString& line, int32 from, int32 to) {
        const int32 n = to - from;
        // An empty range may come before anything is gathered, when there
        // is no buffer yet to copy into.
        if (n <= 0)
            return;
        if (n > room_ - used_)
            Grow(n);
        if (const char16* wide = line.OwnedChars()) {
            std::memcpy(chars_ + used_, wide + from, size_t(n) * sizeof(char16));
        } else {
            for (int32 i = 0; i < n; ++i)
                chars_[used_ + i] = line.CharAt(from + i);
        }
        used_ += n;
    }
    // Decodes the table's references in what was gathered, so that the
    // copy handed out is sized for the decoded text.
    void Decode(const YXmlEntityTable& table) {
        int32 at = 0;
        while (at < used_ && chars_[at] != '&')
            ++at;
        if (at < used_)
            used_ = UnescapeChars(table, chars_, at, used_);
    }
    YString Take() const { return YString::FromCharsExact(chars_, used_); }
    // Take, through the name table when there is one.
    void TakeInto(YMLNameTable* names, YString& out) const {
        if (names)
            names->Intern(chars_, used_, out);
        else
            out = Take();
    }

private:
    void Grow(int32 n) {
        scratch_.SetLength(chars_ ? used_ : 0);
        int64 want = 2 * (int64(used_) + n + 1);
        if (want < 256)
            want = 256;
        // Reserve refuses what no body may hold.
        if (want > 0x1FFFFFFF)
            want = int64(used_) + n + 1;
        scratch_.Reserve(want > 0x7FFFFFFF ? 0x7FFFFFFF : int32(want));
        chars_ = scratch_.WritableChars();
        room_ = scratch_.BlockBytes() / 2 - 4 - 1;
    }

    YString& scratch_;
    char16* chars_ = nullptr;
    int32 used_ = 0;
    int32 room_ = 0;
};

}  // namespace

namespace {

// The rest of a word that begins at `start` and runs to the end of a piece,
// read on through the pieces that follow, into token.
void TakeCutWord(YStreamReader& in, int32 start, YString& token) {
    TextBuilder collect(in.scratch);
    collect.PutRange(in.line, start, in.line.Length());
    in.position = in.line.Length();
    while (in.partial && in.Refill()) {
        const YString& line = in.line;
        const int32 n = line.Length();
        int32 p = 0;
        while (p < n && in.ClassOf(line.CharAt(p)) == YStreamReader::kOrdinary)
            ++p;
        collect.PutRange(line, 0, p);
        in.position = p;
        if (p < n) {
            if (in.ClassOf(line.CharAt(p)) == YStreamReader::kSeparator)
                ++in.position;
            break;
        }
    }
    collect.TakeInto(in.names, token);
}

}  // namespace

void YMLParserCore::NextTokenInto(YStreamReader& in, YString& token) {
    token.Clear();
    char16 c;
    uint8 k;
    if (!SkipSeparators(in, c, k))
        return;
    if (k == YStreamReader::kSpecial) {
        token = YString::FromChar(c);
        return;
    }
    const int32 start = in.position;
    const int32 n = in.line.Length();
    int32 p = start;
    while (p < n && in.ClassOf(in.line.CharAt(p)) == YStreamReader::kOrdinary)
        ++p;
    if (p == n && in.partial) {
        TakeCutWord(in, start, token);
        return;
    }
    const char16* wide = in.line.OwnedChars();
    if (in.names && wide)
        in.names->Intern(wide + start, p - start, token);
    else
        AppendRange(token, in.line, start, p);
    in.position = p;
    if (p < n && in.ClassOf(in.line.CharAt(p)) == YStreamReader::kSeparator)
        ++in.position;
}

namespace {

// The end of the run from `from` (a character above 32 that is not d) of
// words joined by single blanks: the run stops before d, before a character
// below 32 and before a blank that is not followed by a further word on the
// line, so that it ends with a word. Notes an '&' (perhaps one just beyond
// the run, which only costs a search for it). Eight characters a step.
int32 WordRunEnd(const char16* p, int32 from, int32 n, char16 d, bool& ampersand) {
    int32 i = from;
    const __m128i delimiter = _mm_set1_epi16(short(d));
    const __m128i blank = _mm_set1_epi16(' ');
    const __m128i amp = _mm_set1_epi16('&');
    const __m128i zero = _mm_setzero_si128();
    const __m128i thirtyOne = _mm_set1_epi16(31);
    __m128i seen = zero;
    while (n - i >= 9) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
        // Unsigned: a saturated difference of 0 means at or below the bound.
        const __m128i control = _mm_cmpeq_epi16(_mm_subs_epu16(v, thirtyOne), zero);
        const __m128i nextEnds = _mm_or_si128(_mm_cmpeq_epi16(_mm_subs_epu16(next, blank), zero),
                                              _mm_cmpeq_epi16(next, delimiter));
        const __m128i stop =
            _mm_or_si128(_mm_or_si128(control, _mm_cmpeq_epi16(v, delimiter)),
                         _mm_and_si128(_mm_cmpeq_epi16(v, blank), nextEnds));
        seen = _mm_or_si128(seen, _mm_cmpeq_epi16(v, amp));
        const int mask = _mm_movemask_epi8(stop);
        if (mask != 0) {
            i += __builtin_ctz(unsigned(mask)) / 2;
            ampersand |= _mm_movemask_epi8(seen) != 0;
            return i;
        }
        i += 8;
    }
    ampersand |= _mm_movemask_epi8(seen) != 0;
    for (; i < n; ++i) {
        const char16 c = p[i];
        if (c < 32 || c == d)
            break;
        if (c == ' ' && (i + 1 == n || p[i + 1] <= 32 || p[i + 1] == d))
            break;
        ampersand |= c == '&';
    }
    return i;
}

}  // namespace

YString YMLParserCore::ReadUntil(YStreamReader& in, char16 d, const YXmlEntityTable* entities) {
    TextBuilder collect(in.scratch);
    bool blanks = false;
    bool sawAmpersand = false;
    // The last piece ended inside a word, which goes on without a blank.
    bool glue = false;
    while (in.EnsureData()) {
        const YString& line = in.line;
        const int32 n = line.Length();
        int32 p = in.position;
        while (p < n) {
            const char16 c = line.CharAt(p);
            if (c == d) {
                in.position = p + 1;
                // Blanks alone, as between most tags, borrow their text.
                if (collect.Empty())
                    return blanks ? YString(" ") : YString();
                if (blanks)
                    collect.Put(kBlank);
                if (entities && sawAmpersand)
                    collect.Decode(*entities);
                return collect.Take();
            }
            if (c <= 32) {
                blanks = true;
                glue = false;
                ++p;
                continue;
            }
            int32 q = p + 1;
            if (const char16* wide = line.OwnedChars()) {
                q = WordRunEnd(wide, p, n, d, sawAmpersand);
            } else {
                while (q < n) {
                    const char16 e = line.CharAt(q);
                    if (e <= 32 || e == d)
                        break;
                    sawAmpersand |= e == '&';
                    ++q;
                }
            }
            sawAmpersand |= c == '&';
            if (!glue && (blanks || !collect.Empty()))
                collect.Put(kBlank);
            collect.PutRange(line, p, q);
            blanks = false;
            glue = false;
            p = q;
        }
        in.position = n;
        glue = in.partial && n > 0 && line.CharAt(n - 1) > 32;
    }
    if (entities && sawAmpersand)
        collect.Decode(*entities);
    return collect.Take();
}

YString YMLParserCore::ReadToDelimiter(YStreamReader& in, char16 d, bool normalise) {
    YString result;
    ReadToDelimiterInto(in, d, normalise, result);
    return result;
}

namespace {

// The first d in line from `from` on, or -1; notes an '&' before it.
int32 FindDelimiter(const YString& line, int32 from, char16 d, bool& ampersand) {
    const int32 n = line.Length();
    if (const char16* wide = line.OwnedChars()) {
        for (int32 i = from; i < n; ++i) {
            if (wide[i] == d)
                return i;
            ampersand |= wide[i] == '&';
        }
        return -1;
    }
    for (int32 i = from; i < n; ++i) {
        const char16 c = line.CharAt(i);
        if (c == d)
            return i;
        ampersand |= c == '&';
    }
    return -1;
}

}  // namespace

void YMLParserCore::ReadToDelimiterInto(YStreamReader& in, char16 d, bool normalise, YString& result,
                                        const YXmlEntityTable* entities) {
    result.Clear();
    if (!in.EnsureData())
        return;
    if (normalise) {
        result = ReadUntil(in, d, entities);
        if (in.end)
            ThrowContents("No ending delimiter found.");
        return;
    }
    bool ampersand = false;
    const int32 start = in.position;
    const int32 at = FindDelimiter(in.line, start, d, ampersand);
    const char16* wide = in.line.OwnedChars();
    // Most values stand on one line and hold no reference: they go from
    // the line straight into their string.
    if (at >= 0 && !(ampersand && entities) && wide) {
        in.position = at + 1;
        if (in.names)
            in.names->Intern(wide + start, at - start, result);
        else
            result = YString::FromCharsExact(wide + start, at - start);
        return;
    }
    TextBuilder collect(in.scratch);
    int32 end = at;
    for (;;) {
        const YString& line = in.line;
        if (end >= 0) {
            collect.PutRange(line, in.position, end);
            in.position = end + 1;
            if (entities && ampersand)
                collect.Decode(*entities);
            collect.TakeInto(in.names, result);
            return;
        }
        collect.PutRange(line, in.position, line.Length());
        in.position = line.Length();
        if (!in.EnsureData())
            break;
        end = FindDelimiter(in.line, in.position, d, ampersand);
    }
    ThrowContents("No ending delimiter found.");
}

namespace {

inline char16 FoldAscii(char16 c) { return (c >= 'A' && c <= 'Z') ? char16(c + 0x20) : c; }

// The first place at or after `from` where the terminator (`lower`, ASCII
// case ignored) stands whole within the piece and within the word that begins at
// `from`; otherwise -(1 + the word's end), which is the piece's length when
// the word may go on in the next piece.
int32 TerminatorInWord(const YString& line, int32 from, const YString& lower) {
    const int32 n = line.Length();
    const int32 k = lower.Length();
    int32 q = from;
    for (; q < n && line.CharAt(q) > 32; ++q) {
        int32 i = 0;
        while (i < k && q + i < n && line.CharAt(q + i) > 32 && lower.CharAt(i) == FoldAscii(line.CharAt(q + i)))
            ++i;
        if (k > 0 && i == k)
            return q;
    }
    return -(q + 1);
}

}  // namespace

YString YMLParserCore::ReadToTerminator(YStreamReader& in, const YString& terminator) {
    if (!in.EnsureData())
        return YString();
    const YString lower = YString::ToLower(terminator);
    YString result;
    while (in.EnsureData()) {
        const YString& line = in.line;
        const int32 n = line.Length();
        int32 p = in.position;
        while (p < n && line.CharAt(p) <= 32)
            ++p;
        if (p == n) {
            in.position = n;
            continue;
        }
        // Most words end, or hold the terminator, within the piece: they are
        // searched where they stand. Copied out first, a word on a line
        // without blanks ran to the piece's end, and every comment on such a
        // line copied the rest of the piece.
        const int32 inPiece = TerminatorInWord(line, p, lower);
        const int32 end = inPiece >= 0 ? inPiece : -inPiece - 1;
        if (inPiece >= 0 || end < n || !in.partial) {
            if (end > p) {
                if (result.Length() > 0)
                    result.AppendChars(&kBlank, 1);
                AppendRange(result, line, p, end);
            }
            if (inPiece >= 0) {
                in.position = inPiece + terminator.Length();
                return result;
            }
            in.position = end;
            continue;
        }
        int32 q = p + 1;
        while (q < n && line.CharAt(q) > 32)
            ++q;
        YString word = line.Mid(p, q - p);
        // A word the piece's end cut goes on in the next piece. The words
        // before in it held no terminator, so one found now ends in this piece.
        int32 before = 0;
        int32 from = 0;
        for (;;) {
            const int32 at = word.FindNoCase(terminator, from);
            if (at >= 0) {
                if (at > 0) {
                    if (result.Length() > 0)
                        result.AppendChars(&kBlank, 1);
                    result.Append(word.Mid(0, at));
                }
                in.position = p + at + terminator.Length() - before;
                return result;
            }
            in.position = q;
            if (q < in.line.Length() || !in.partial || !in.Refill())
                break;
            const YString& next = in.line;
            before = word.Length();
            // What was searched held no terminator: only one that reaches
            // into the new piece can be found now.
            from = before - terminator.Length() + 1;
            if (from < 0)
                from = 0;
            p = 0;
            q = 0;
            while (q < next.Length() && next.CharAt(q) > 32)
                ++q;
            word.Append(next.Mid(0, q));
        }
        if (result.Length() > 0)
            result.AppendChars(&kBlank, 1);
        result.Append(word);
    }
    ThrowContents("No ending delimiter found.");
}

void YMLParserCore::SwitchEncoding(YStreamReader& in, const YString& encoding) {
    if (!in.reader)
        return;
    YEncoding::Codec* codec = YEncoding::FindCodec(encoding);
    if (in.partial) {
        in.nextCodec = codec;
    } else {
        in.reader->codec = codec;
        in.nextCodec = nullptr;
    }
}

// --- Entities ----------------------------------------------------------------

const YXmlEntityTable& YXmlEntityTable::Standard() {
    static const YXmlEntityTable table(YXmlEntityPairs, 6);
    return table;
}

void YXmlEntityTable::BuildLookup() {
    FreeLookup();
    std::unique_ptr<YXmlEscapeLookup> lookup(new YXmlEscapeLookup);
    for (int32 i = 0; i < count_; ++i) {
        YString reference("&");
        reference.AppendText(entries_[i].name);
        reference.AppendText(";");
        lookup->Set(entries_[i].character, reference);
    }
    lookup_ = lookup.release();
}

void YXmlEntityTable::FreeLookup() {
    delete lookup_;
    lookup_ = nullptr;
}

void YXmlUnescapeInPlace(const YXmlEntityTable& table, YString& text) {
    const int32 at = text.Find('&', 0);
    if (at < 0)
        return;
    const int32 n = text.Length();
    text.SetLength(UnescapeChars(table, text.WritableChars(), at, n));
}

YString YXmlUnescape(const YXmlEntityTable& table, const YString& text) {
    YString result(text);
    YXmlUnescapeInPlace(table, result);
    return result;
}

YString YXmlEscape(const YXmlEntityTable& table, const YString& text) {
    if (const YXmlEscapeLookup* lookup = table.Lookup())
        return lookup->Escape(text);
    YString result(text);
    for (int32 i = 0; i < table.Count(); ++i) {
        const YXmlEntity& entry = table.Entry(i);
        const char16 c = char16(uint8(entry.character));
        YString reference("&");
        reference.AppendText(entry.name);
        reference.AppendText(";");
        result.ReplaceChar(&c, reference);
    }
    return result;
}

// --- The tree builder ----------------------------------------------------------

namespace YLibraryInternals {

// Builds an item tree from the tokenizer's elements and texts. The parse
// stops at the close of the root element.
class YXMLParser : public YMLParser<YAttribute, YList<YAttribute, YItemType::Owned>> {
public:
    explicit YXMLParser(YXmlItem* r) : root(r) {}
    YXMLParser(const YXMLParser&) = delete;
    YXMLParser& operator=(const YXMLParser&) = delete;
    // A parse that stopped early leaves every element read in the tree.
    ~YXMLParser() override {
        for (int32 level = depth - 1; level >= 0; --level) {
            try {
                Adopt(open[size_t(level)]);
            } catch (...) {
                for (YXmlItem* child : open[size_t(level)].children)
                    delete child;
                open[size_t(level)].children.clear();
            }
        }
    }

    bool OnElement(const YString& name, YList<YAttribute, YItemType::Owned>& attributes,
                   bool closing) override {
        if (!closing) {
            // Bounded here, so that no later walk over the tree meets a
            // depth it cannot handle.
            if (depth == kMaxDepth)
                ThrowContents("The elements are nested too deeply.");
            if (current) {
                std::vector<YXmlItem*>& siblings = open[size_t(depth - 1)].children;
                std::unique_ptr<YXmlItem> child(YXmlItem::NewWithAttributes(attributes, carver));
                child->name_ = name;
                child->parent_ = current;
                child->depth_ = current->depth_ + 1;
                siblings.push_back(child.get());
                YXmlItem* added = child.release();
                if (siblings.size() > 1) {
                    added->previous_ = siblings[siblings.size() - 2];
                    added->previous_->next_ = added;
                }
                current = added;
            } else {
                current = root;
                root->name_ = name;
                root->TakeAttributes(attributes, carver);
            }
            if (size_t(depth) == open.size())
                open.emplace_back();
            open[size_t(depth)].item = current;
            ++depth;
            return false;
        }
        if (!current || YXmlItem::CompareNames(current->name_, name) != 0)
            ThrowContents("Invalid closing element name.");
        Adopt(open[size_t(depth - 1)]);
        --depth;
        if (current == root) {
            current = nullptr;
            return true;
        }
        current = current->parent_;
        return false;
    }

    bool OnText(const YString& text) override {
        YString copy(text);
        return OnOwnText(copy);
    }

    bool OnOwnText(YString& text) override {
        int32 first = 0;
        int32 end = text.Length();
        while (first < end && text.CharAt(first) <= 32)
            ++first;
        while (end > first && text.CharAt(end - 1) <= 32)
            --end;
        if (first == end)
            return false;
        if (!current)
            throw YException(YString(), YTranslate("Text outside of any element."), YException::kGeneral);
        YString& target = current->text_;
        if (target.Length() == 0) {
            // The text's own body becomes the item's, trimmed in place.
            text.Truncate(end);
            text.Delete(0, first);
            target = std::move(text);
            return false;
        }
        target.AppendChars(&kBlank, 1);
        AppendRange(target, text, first, end);
        return false;
    }

    // The most levels of elements a document may nest, its root included.
    static constexpr int32 kMaxDepth = 10000;

    YXmlItem* root;
    YXmlItem* current = nullptr;
    int32 depth = 0;
    YXmlBlockCarver carver;

private:
    // An open element and the children read so far: they go into its list
    // when it closes, in one block of the size growth would have reached,
    // rather than through every step of that growth.
    struct Level {
        YXmlItem* item = nullptr;
        std::vector<YXmlItem*> children;
    };

    static void Adopt(Level& level) {
        const int32 n = int32(level.children.size());
        if (n == 0)
            return;
        YXmlItem::ItemList& list = level.item->children_;
        list.Reserve(YListDetail::CapacityFor(list.count + n));
        if (list.count > 0) {
            level.children.front()->previous_ = list.items[list.count - 1];
            list.items[list.count - 1]->next_ = level.children.front();
        }
        std::memcpy(static_cast<void*>(list.items + list.count), level.children.data(), size_t(n) * sizeof(YXmlItem*));
        list.count += n;
        level.children.clear();
    }

    // Entries beyond the depth keep their blocks for the next elements.
    std::vector<Level> open;
};

}  // namespace YLibraryInternals

namespace {

// Characters in a piece of a long line.
constexpr int32 kLinePiece = 64 * 1024;

}  // namespace

bool YXmlItem::Load(YStream& stream) {
    Clear();
    YLibraryInternals::YXMLParser parser(this);
    YTextReader reader;
    reader.Open(stream, "utf-8", 1024);
    // A document this framework saved in UTF-16 begins with FF FE: read it
    // with that codec, so that what Save writes Load can read.
    reader.filled = stream.Read(reader.buffer.Data(), 2);
    reader.position = 0;
    if (reader.filled == 2 && reader.buffer.Data()[0] == 0xFF && reader.buffer.Data()[1] == 0xFE) {
        reader.SetEncoding("utf-16");
        reader.position = 2;
    }
    YStreamReader input(&reader);
    YMLNameTable names;
    input.names = &names;
    // A long line is read in pieces, so that a document broken or beyond a
    // limit early on is refused before the rest of its line is decoded.
    input.pieceLength = kLinePiece;
    const bool result = parser.Parse(input);
    if (parser.current)
        YMLParserCore::ThrowContents("The document ends before its elements are closed.");
    if (result && name_.Length() == 0)
        throw YException(YString(), YTranslate("The XML does not contain any elements."), YException::kGeneral);
    return result;
}
