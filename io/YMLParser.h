#pragma once

#include <memory>

#include "core/YEncoding.h"
#include "core/YException.h"
#include "core/YList.h"
#include "core/YObject.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "io/YXmlEntities.h"

struct YTextReader;

// The short words (names and values) last seen while reading a document:
// a word met again gets the string body it had before, rather than a body
// of its own, so that an element's name or a common value is stored once.
// A fixed number of slots, each holding the last word that hashed to it, so
// that any document costs the same small table.
class YMLNameTable {
public:
    YMLNameTable() {}
    YMLNameTable(const YMLNameTable&) = delete;
    YMLNameTable& operator=(const YMLNameTable&) = delete;

    // Sets out to chars[0, n): the string made before when it is still in
    // its slot, otherwise a new one.
    void Intern(const char16* chars, int32 n, YString& out);

private:
    static constexpr int32 kMaxLength = 24;
    static constexpr int32 kSlots = 1024;
    YString slots_[kSlots];
};

// The markup tokenizer's input: lines of decoded text from a text reader,
// or one whole text given as the line with no reader.
struct YStreamReader {
    enum CharClass : uint8 { kOrdinary = 0, kSeparator = 1, kSpecial = 2 };

    YTextReader* reader = nullptr;
    // Where NextToken takes its words from, when set.
    YMLNameTable* names = nullptr;
    uint8 classes[256] = {};
    YString line;
    // Room in which the scanners gather a text before copying it out.
    YString scratch;
    int32 position = 0;
    bool end = false;
    // With a length, lines longer than it come in pieces of about that many
    // characters (see YEncoding::Codec::ReadLinePart), so that no more of a
    // long line is decoded than the scanners have come to. partial: the line
    // goes on in the next piece; the scanners join a word or a text that a
    // piece's end cut, so the end of a piece means nothing to them.
    int32 pieceLength = 0;
    bool partial = false;
    // A codec chosen while a line is only partly read; it takes over with
    // the next line, as it would had the line been read whole.
    YEncoding::Codec* nextCodec = nullptr;

    YStreamReader() {}
    explicit YStreamReader(YTextReader* r) : reader(r) {}
    // The whole input as one line.
    explicit YStreamReader(const YString& text) : line(text) {}

    // True while the line has characters at or after the position;
    // otherwise refills. A refilled line may be empty: its terminator (0)
    // then stands at the position, and the scanners take it as a separator.
    bool EnsureData() {
        if (position < line.Length())
            return true;
        return Refill();
    }
    // The next line from the reader, position 0; false (and end set) when
    // there is no reader or no further line.
    bool Refill();
    uint8 ClassOf(char16 c) const { return c > 255 ? uint8(kOrdinary) : classes[c]; }

    // The character at the position, 0 at the end of the input; an empty
    // line gives its terminator, 0, once.
    char16 PeekChar();
    // PeekChar, then the position moves on by one (not at the end).
    char16 GetChar();
};

// The scanning operations of the tokenizer. A line end always separates
// words, as the line terminator is not part of the line.
class YMLParserCore : public YObject {
public:
    // Codes 0..32 and the extra separators are separators, the specials are
    // special, everything else (and everything above 255) is ordinary.
    static void SetCharClasses(YStreamReader& in, const char* separators, const char* specials);
    // Skips separators; consumes and returns a special character; 0 without
    // consuming at an ordinary character or at the end.
    static char16 NextSpecial(YStreamReader& in);
    // Skips codes up to 32 and consumes the next character, whatever its
    // class; 0 at the end.
    static char16 NextNonBlank(YStreamReader& in);
    // Skips separators; a special character comes back as itself, not
    // consumed; an ordinary run is consumed with a separator that ends it.
    static YString NextToken(YStreamReader& in);
    // NextToken into token, which it replaces.
    static void NextTokenInto(YStreamReader& in, YString& token);
    // The text up to d with blank runs made one blank; consumes d. The end
    // of the input first gives what was collected. With a table, its
    // references are decoded.
    static YString ReadUntil(YStreamReader& in, char16 d, const YXmlEntityTable* entities = nullptr);
    // Every character up to d, lines joined with nothing between them
    // (normalise false), or as ReadUntil (normalise true). The end of the
    // input before d is an error, unless the input was already exhausted.
    static YString ReadToDelimiter(YStreamReader& in, char16 d, bool normalise);
    // ReadToDelimiter into result, which it replaces; with a table, its
    // references are decoded.
    static void ReadToDelimiterInto(YStreamReader& in, char16 d, bool normalise, YString& result,
                                    const YXmlEntityTable* entities = nullptr);
    // The words up to the terminator (searched within each word, ASCII case
    // ignored) joined by single blanks; the position moves past it.
    static YString ReadToTerminator(YStreamReader& in, const YString& terminator);

    // Throws "Invalid file contents. " followed by the message (code 256).
    [[noreturn]] static void ThrowContents(const char* message);

protected:
    // A processing instruction's "encoding" switches the reader's codec for
    // the lines that follow; without a reader nothing happens.
    static void SwitchEncoding(YStreamReader& in, const YString& encoding);
};

// The markup tokenizer: elements with attributes, comments, CDATA sections,
// processing instructions and text. A derived class receives elements and
// text; a true answer from either stops the parse. A = attribute record
// with `name` and `value`, L = owning list of A.
template <class A, class L>
class YMLParser : public YMLParserCore {
public:
    YMLParser() {}
    virtual ~YMLParser() {}

    // An element opens (closing false) or closes. The attributes are given
    // away: the receiver may take them out of the list.
    virtual bool OnElement(const YString& name, L& attributes, bool closing) = 0;
    // Text between tags, entities already decoded (not in CDATA).
    virtual bool OnText(const YString& text) { return false; }
    // OnText for a text nobody else needs: the receiver may take it.
    virtual bool OnOwnText(YString& text) { return OnText(text); }

    // Runs the tokenizer over the input; true when it stopped at a true
    // answer, or when at least one markup construct was read.
    bool Parse(YStreamReader& in);

protected:
    static void InsertSorted(L& list, A* attribute);
    // Empties the list, keeping its block for the next element; the
    // attributes left in it go to spare, emptied, for the next ones.
    static void Empty(L& list, L& spare) {
        for (int32 i = 0; i < list.count; ++i) {
            if (A* a = list.items[i]) {
                list.items[i] = nullptr;
                a->name.Clear();
                a->value.Clear();
                spare.Add(a);
            }
        }
        list.count = 0;
    }
    // A spare attribute, or a new one.
    static A* NewAttribute(L& spare) {
        if (spare.count == 0)
            return new A;
        A* a = spare.items[--spare.count];
        spare.items[spare.count] = nullptr;
        return a;
    }
};

template <class A, class L>
void YMLParser<A, L>::InsertSorted(L& list, A* attribute) {
    int32 at = 0;
    while (at < list.count &&
           YString::CompareNoCase(list.items[at]->name, 0, attribute->name, 0, 0x7FFFFFFF) < 0)
        ++at;
    try {
        list.Insert(at, attribute);
    } catch (...) {
        delete attribute;
        throw;
    }
}

template <class A, class L>
bool YMLParser<A, L>::Parse(YStreamReader& in) {
    SetCharClasses(in, "", "<>\"/!=");
    L attributes;
    L spare;
    int32 count = 0;
    for (;;) {
        YString text = ReadUntil(in, '<', &YXmlEntityTable::Standard());
        if (text.Length() > 0 && OnOwnText(text))
            return count > 0;
        if (in.end)
            return count > 0;
        const char16 c = NextSpecial(in);
        if (c == 0) {
            const YString name = NextToken(in);
            if (name.Length() == 0)
                ThrowContents("No element name found.");
            bool closing = false;
            for (;;) {
                const char16 c2 = NextSpecial(in);
                if (c2 == '/') {
                    if (NextSpecial(in) != '>')
                        ThrowContents("Invalid element finishing sequence.");
                    if (OnElement(name, attributes, false))
                        return true;
                    Empty(attributes, spare);
                    closing = true;
                    break;
                }
                if (c2 == '>')
                    break;
                if (c2 != 0)
                    ThrowContents("Special character found where attribute expected.");
                // Read straight into the attribute, so that no word is
                // copied on its way.
                std::unique_ptr<A> attribute(NewAttribute(spare));
                NextTokenInto(in, attribute->name);
                const YString& key = attribute->name;
                if (key.Length() == 1 && key.CharAt(0) == '?') {
                    if (NextSpecial(in) != '>')
                        ThrowContents("Invalid special element sequence.");
                    closing = true;
                    break;
                }
                if (NextSpecial(in) != '=')
                    ThrowContents("Invalid character found where attribute expected.");
                const char16 c3 = NextSpecial(in);
                YString& value = attribute->value;
                if (c3 == '"') {
                    ReadToDelimiterInto(in, '"', false, value, &YXmlEntityTable::Standard());
                } else {
                    NextTokenInto(in, value);
                    if (value.Find('&', 0) >= 0)
                        YXmlUnescapeInPlace(YXmlEntityTable::Standard(), value);
                }
                InsertSorted(attributes, attribute.release());
            }
            if (name.CharAt(0) != '?') {
                if (OnElement(name, attributes, closing))
                    return true;
            } else {
                for (int32 i = 0; i < attributes.count; ++i) {
                    if (YString::CompareNoCase(attributes.items[i]->name, 0, YString("encoding"), 0,
                                               0x7FFFFFFF) == 0) {
                        SwitchEncoding(in, attributes.items[i]->value);
                        break;
                    }
                }
            }
            Empty(attributes, spare);
        } else if (c == '/') {
            const YString name = NextToken(in);
            if (NextSpecial(in) != '>')
                ThrowContents("Invalid closing element syntax.");
            if (OnElement(name, attributes, true))
                return true;
            Empty(attributes, spare);
        } else if (c == '!') {
            const char16 d = NextNonBlank(in);
            if (d == '-') {
                ReadToTerminator(in, "-->");
            } else if (d == '[') {
                const YString keyword = ReadUntil(in, '[');
                YString content = ReadToTerminator(in, "]]>");
                if (YString::CompareBaseLetters(keyword, 0, YString("CDATA"), 0, 0x7FFFFFFF) == 0) {
                    content.Trim();
                    if (content.Length() > 0)
                        OnText(content);
                }
            } else {
                ReadToDelimiter(in, '>', true);
            }
        }
        // Any other special character has been consumed and is dropped.
        ++count;
    }
}
