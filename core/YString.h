#pragma once

#include <atomic>

#include "core/YList.h"
#include "core/YTypes.h"

class YSharedBuffer;
class YByteStream;
namespace YCharFilter { class Interface; }

// Rounds v up to a power of two; values of 2 or less come back unchanged.
int32 YRoundUpToPowerOfTwo(int32 v);

// The base letter of c: the first code point of its canonical decomposition
// for composed characters from U+00C0 up, otherwise c itself.
char16 YBaseLetter(char16 c);

// The one text type. A string either borrows a NUL-terminated 8-bit text it
// does not own (a literal: never written, never freed), or owns 16-bit code
// units in a heap body that copies share by reference count and that is
// copied before a shared string changes.
//
// Borrowed bytes read as unsigned: the byte 0xE9 is the character U+00E9.
class YString {
public:
    // --- Construction and release ---
    YString();
    YString(const char* text);  // borrows the text; allocates nothing
    YString(const YString& other);
    // A moved-from string is empty; moving touches no reference count.
    YString(YString&& other) noexcept
        : data_(other.data_), length_(other.length_), flags_(other.flags_ & kBorrowedFlag) {
        other.BorrowEmpty();
    }
    ~YString();

    static YString FromText(const char* text);
    static YString FromWide(const char16* text);
    static YString FromWcharText(const wchar_t* text);
    static YString FromChar(char16 c);
    static YString Copy(const YString& other);
    void InitWide(const char16* text);

    // --- Assignment ---
    YString& operator=(const YString& other);
    YString& operator=(YString&& other) noexcept;
    void AssignText(const char* text);
    void AssignLiteral(const char* text);
    void Clear();
    // Replace the text by the buffer's 16-bit units (size / 2 of them) or
    // its bytes, up to the first 0; a unique body is reused, not released.
    void AssignUTF16(const YSharedBuffer& buffer);
    void AssignAscii(const YSharedBuffer& buffer);

    // --- Appending, inserting, deleting ---
    YString& Append(const YString& other);
    YString& operator+=(const YString& other) { return Append(other); }
    YString& AppendText(const char* text);
    YString& AppendBytes(const char* bytes, int32 count);
    YString& AppendChars(const char16* chars, int32 count);
    YString& AppendRepeated(const char16* c, int32 count);
    YString& AppendNewline();
    void InsertChar(int32 index, const char16* c);
    void Insert(int32 index, const YString& other);
    void Delete(int32 index, int32 count);
    // Makes the string owned and unique with room for n characters,
    // terminator included.
    void Reserve(int32 n);

    // --- Results by value ---
    static YString Concat(const YString& a, const YString& b);
    YString operator+(const YString& b) const { return Concat(*this, b); }
    static YString ConcatText(const char* a, const YString& b);

    // --- Reading ---
    int32 Length() const { return length_; }
    bool IsBorrowed() const { return (flags_ & kBorrowedFlag) != 0; }
    char16 CharAt(int32 i) const {
        return IsBorrowed() ? char16(static_cast<const uint8*>(data_)[i])
                            : static_cast<const char16*>(data_)[i];
    }
    char16 operator[](int32 i) const { return CharAt(i); }
    // The borrowed 8-bit text, or null when the string is owned.
    const char* BorrowedText() const {
        return IsBorrowed() ? static_cast<const char*>(data_) : nullptr;
    }
    // The owned characters (terminated), or null when the string borrows.
    const char16* OwnedChars() const {
        return IsBorrowed() ? nullptr : static_cast<const char16*>(data_);
    }
    // Writable characters of an owned string; call Reserve first so that
    // the body is unique. Throws for a borrowed string.
    char16* WritableChars();
    // Sets the length of an owned string within its reserved room and
    // writes the terminator there.
    void SetLength(int32 n);
    // Writes the characters (and a 0 unit when asked); returns bytes written.
    int32 CopyTo(char16* out, bool terminate) const;
    // Size of the owned body's block and its reference count; 0 when borrowed.
    int32 BlockBytes() const;
    int32 ReferenceCount() const;

    // --- Comparison, case, hashing and search ---
    static int32 CompareNoCase(const YString& a, int32 ia, const YString& b, int32 ib, int32 n);
    static int32 CompareBaseLetters(const YString& a, int32 ia, const YString& b, int32 ib, int32 n);
    static void ToBaseLetters(YString& s);
    static YString ToLower(const YString& s);
    static YString ToUpper(const YString& s);
    static int32 HashNoCase(const YString& s);
    static int32 HashNoCaseOf(const YString& s);
    int32 Find(char16 c, int32 from) const;
    int32 ReverseFind(char16 c, int32 from) const;
    int32 FindString(const YString& needle, int32 from) const;
    int32 FindNoCase(YString needle, int32 from) const;

    // Operations of further families are declared below, each in its own
    // block, by the files that define them.

    // --- 8-bit text and byte buffers ---
    // The 8-bit form: a borrowed text's own bytes are lent without a copy;
    // otherwise EncodeAscii. With the terminator the size counts a 0 byte.
    YSharedBuffer ToAscii(bool withTerminator) const;
    // Each character becomes the low 8 bits of its base letter.
    YSharedBuffer EncodeAscii(bool withTerminator) const;
    // Writes the 8-bit form into out, which must hold Length() bytes plus
    // one for the terminator; returns the bytes written.
    int32 CopyToAscii(char* out, bool withTerminator) const;

    // --- Substrings, trimming, replacing and splitting ---
    // Whitespace is every character at or below 32. The changing operations
    // leave the string owned and unique.
    // Up to count characters from index; the whole string shares its body.
    YString Mid(int32 index, int32 count) const;
    // Keeps the first index characters (clamped to 0 to the length).
    void Truncate(int32 index);
    void Reverse();
    void TrimLeft();
    void TrimRight();
    void Trim();
    // Trim whitespace together with digits, or with ASCII letters.
    void TrimDigits();
    void TrimLetters();
    // Cuts the ends up to the first and after the last accepted character.
    void TrimRejected(const YCharFilter::Interface& filter);
    void RemoveWhitespace();
    void RemoveNewlines();
    // Removes 1 to 31 except tab and line feed.
    void RemoveControlChars();
    YString& KeepAccepted(const YCharFilter::Interface& filter);
    // Only 'A' to 'Z', 'a' to 'z' and '0' to '9' remain.
    void KeepLettersAndDigits();
    void WhitespaceToSpace();
    bool AllAccepted(const YCharFilter::Interface& filter) const;
    // Delete(index, count), then Insert(index, text).
    void Replace(int32 index, int32 count, const YString& text);
    // These return the number of replacements; replacement text is never
    // searched again.
    int32 ReplaceChar(const char16* c, const YString& text);
    // Occurrences found with FindNoCase (ASCII case ignored).
    int32 ReplaceAll(const YString& find, const YString& text);
    // Replaces each c together with the whitespace around it.
    int32 ReplaceCharSpan(const char16* c, const YString& text);
    int32 ReplaceNewlineSpans(const YString& text);
    // Removes each span from '<' to the next '>'; an unclosed '<' cuts the rest.
    void RemoveTags();
    // Appends the pieces between separators: leading separators and one
    // trailing separator give no piece, separators in a row give empty ones.
    void Split(const char16* separator, YList<YString>& out) const;
    // Pieces between occurrences found with FindNoCase; a separator at the
    // start gives an empty first piece, one at the end no last piece.
    void SplitByString(const YString& separator, YList<YString>& out) const;

    // --- Data texts ---
    // The count with its unit: up to 2047 in " B", then " kB", " MB" and
    // " GB", each step dividing by 1024 (truncating): 2048 gives "2 kB".
    static YString FromByteSize(int64 count);

    // --- Text match score and capitalisation ---
    // Sum over the ASCII-letter words of `words` of the longest prefix of
    // each that occurs in `searched`, ASCII case ignored.
    static int32 MatchScore(const YString& words, const YString& searched);
    // A copy without leading whitespace whose first 'a' to 'z' is upper case.
    static YString CapitalizeFirst(const YString& text);

    // --- Numbers and formatting ---
    // Text to number: an optional "-", then digits of the radix (2 to 16;
    // 'A' to 'F' and 'a' to 'f' above 9) up to the first other character.
    // count receives the characters consumed, the sign included. A value
    // beyond the result type throws.
    static int64 ToInt64(const YString& text, int32 radix, int32* count = nullptr);
    static int64 ParseDecimal(const YString& text, int32* count = nullptr);
    static uint64 ToUInt64(const YString& text, int32 radix, int32* count = nullptr);
    // Number to text in upper-case digits, pad characters in front of the
    // digits up to width (at most 63), a "-" in front of everything.
    static YString FromInt64(int64 value, int8 radix, int8 width, char16 pad);
    static YString FromUInt64(uint64 value, int8 radix, int8 width, char16 pad);
    // Fixed-point text with exactly `decimals` (0 to 99) decimals.
    static YString FromDouble(double value, int8 decimals);
    static YString FromDouble2(double value);
    // printf into a text, cut after 8190 characters.
    static YString Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // The longest leading decimal number (blanks skipped), 0.0 when there
    // is none; count receives the characters consumed.
    static double ToDouble(const YString& text, int32* count = nullptr);
    // The decimal digits '0' to '9' at the start of the text (no sign, no
    // blanks) as an unsigned number, wrapping beyond 64 bits; digits
    // receives how many were read. No digits give 0.
    uint64 ParseUInt64Prefix(int32* digits = nullptr) const;

    // --- Text codecs and character filters ---
    // UTF-8 form; a borrowed literal's bytes are lent as they are.
    YSharedBuffer ToUtf8(bool withTerminator) const;
    YSharedBuffer EncodeUtf8(bool withTerminator) const;
    // UTF-16 little-endian form. For an owned string ToUtf16 lends the
    // string's own characters: valid only while the string lives unchanged.
    YSharedBuffer ToUtf16(bool withTerminator) const;
    YSharedBuffer EncodeUtf16(bool withTerminator) const;
    // Replaces the text by the UTF-8 decoding of the bytes.
    void AssignUtf8(const YSharedBuffer& bytes);
    // Writes the text and a newline to the standard output.
    void Print() const;
    // [uint16 n, little-endian][n bytes] of the 8-bit or the UTF-16 form;
    // a text of more than 65535 bytes is refused.
    void WriteCountedAscii(YByteStream& stream) const;
    void WriteCountedUtf16(YByteStream& stream) const;
    // Copies the UTF-8 form (with a 0 byte when asked) to target, which must
    // have room for it; returns the bytes copied.
    static int32 CopyUtf8(const YString& text, void* target, bool withTerminator);


private:
    enum : uint32 { kBorrowedFlag = 1u };

    struct Body {
        int32 blockBytes;
        std::atomic<int32> references;
        // The characters follow at offset 8.
    };
    static_assert(sizeof(Body) == 8, "body header is 8 bytes");

    Body* body() const;
    char16* chars() const { return static_cast<char16*>(data_); }
    void Release();
    // The one empty text that every empty string without a body borrows.
    static constexpr char kEmptyText[1] = "";
    void BorrowEmpty() {
        data_ = const_cast<char*>(kEmptyText);
        length_ = 0;
        flags_ = kBorrowedFlag;
    }
    static Body* NewBody(int32 capacity);
    void AppendWide(const char16* chars, int32 count);
    void AppendNarrow(const char* bytes, int32 count);

    void* data_;
    int32 length_;
    uint32 flags_;
};
