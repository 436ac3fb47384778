/*
 * Keeps a string in one of two forms and moves between them when it is changed. A borrowed string
 * points at 8-bit text owned elsewhere; an owned one points at 16-bit characters in a heap block
 * that starts with its size and an atomic reference count. Copies share the block or the pointer.
 * Methods that edit in place call Reserve first, which leaves the string owned and unshared, and
 * then write characters, terminator and length_. Release drops a reference without resetting the
 * fields, so a caller that goes on using the string must assign new ones.
 */
#include "core/YString.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>

#include "core/YException.h"
#include "core/YMemory.h"
#include "core/YSharedBuffer.h"

namespace {

// Largest block a body may have: its size must stay a positive int32.
const int64 kMaxBlockBytes = 0x40000000;

[[noreturn]] void ThrowIndexOutOfRange() {
    throw YException(YString(), YString("Index out of range."), YException::kGeneral);
}

[[noreturn]] void ThrowInvalidCount() {
    throw YException(YString(), YString("Invalid character count."), YException::kInvalidArgument);
}

[[noreturn]] void ThrowInvalidPointer() {
    throw YException(YString(), YString("Invalid character pointer."), YException::kInvalidArgument);
}

// Block bytes for a capacity of n characters, terminator included.
int32 BlockBytesFor(int64 n) {
    // Two bytes per character plus the 8-byte block header: 100 characters need 208 bytes and get
    // 256.
    int64 v = 2 * n + 8;
    if (v > kMaxBlockBytes)
        YThrowOutOfMemory();
    return YRoundUpToPowerOfTwo(static_cast<int32>(v));
}

// Capacity needed for a length plus the terminator, refusing overflow.
int32 CapacityFor(int64 length) {
    if (length < 0)
        ThrowInvalidCount();
    if (2 * (length + 1) + 8 > kMaxBlockBytes)
        YThrowOutOfMemory();
    return static_cast<int32>(length + 1);
}

}  // namespace

int32 YRoundUpToPowerOfTwo(int32 v) {
    if (v <= 2)
        return v;
    if (v > kMaxBlockBytes)
        YThrowOutOfMemory();
    // Subtracting 1 keeps an exact power of two as it is. For 208, 207 (0xCF) is smeared to 0xFF
    // and the result is 256.
    uint32 x = static_cast<uint32>(v) - 1;
    x |= x >> 1;
    x |= x >> 2;
    x |= x >> 4;
    x |= x >> 8;
    x |= x >> 16;
    return static_cast<int32>(x + 1);
}

// ---------------------------------------------------------------------------
// Body management

YString::Body* YString::body() const {
    // Valid for owned strings alone: their data_ points just past the header, while borrowed text
    // has none before it.
    return reinterpret_cast<Body*>(static_cast<char*>(data_) - sizeof(Body));
}

YString::Body* YString::NewBody(int32 capacity) {
    return NewBlock(BlockBytesFor(capacity));
}

YString::Body* YString::NewBlock(int32 bytes) {
    void* block = std::malloc(static_cast<size_t>(bytes));
    if (!block)
        YThrowOutOfMemory();
    Body* b = static_cast<Body*>(block);
    b->blockBytes = bytes;
    new (&b->references) std::atomic<int32>(1);
    return b;
}

static char16* CharsOf(void* body) {
    return reinterpret_cast<char16*>(static_cast<char*>(body) + 8);
}

void YString::Release() {
    if (IsBorrowed())
        return;
    Body* b = body();
    // The holder that takes the count from 1 to 0 frees the block; acquire-release ordering makes
    // the other holders' earlier accesses visible to it.
    if (b->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        b->references.~atomic<int32>();
        std::free(b);
    }
}

// Makes the string owned and unshared with room for n characters, terminator included. Borrowed or
// shared text longer than n - 1 is cut to fit; a sole owner's text is left whole, and its block
// never shrinks here.
void YString::Reserve(int32 n) {
    if (n < 1)
        n = 1;
    const int32 keep = n - 1;
    if (IsBorrowed()) {
        Body* b = NewBody(n);
        char16* dst = CharsOf(b);
        // Reading through uint8 widens byte 0xE9 to U+00E9 without sign extension.
        const uint8* src = static_cast<const uint8*>(data_);
        const int32 count = length_ < keep ? length_ : keep;
        for (int32 i = 0; i < count; ++i)
            dst[i] = src[i];
        dst[count] = 0;
        data_ = dst;
        length_ = count;
        flags_ &= ~uint32(kBorrowedFlag);
        return;
    }
    Body* old = body();
    if (old->references.load(std::memory_order_acquire) > 1) {
        Body* b = NewBody(n);
        char16* dst = CharsOf(b);
        const int32 count = length_ < keep ? length_ : keep;
        std::memcpy(dst, data_, static_cast<size_t>(count) * sizeof(char16));
        dst[count] = 0;
        // Released after the copy, because other holders may let go meanwhile and this call could
        // then free the old block.
        Release();
        data_ = dst;
        length_ = count;
        return;
    }
    // A body sized exactly may already hold more than the power of two
    // below it.
    if (2 * int64(n) + 8 > old->blockBytes) {
        const int32 bytes = BlockBytesFor(n);
        // The count is 1 and this string is its only holder, so the block
        // may move.
        void* grown = std::realloc(old, static_cast<size_t>(bytes));
        if (!grown)
            YThrowOutOfMemory();
        Body* b = static_cast<Body*>(grown);
        b->blockBytes = bytes;
        data_ = CharsOf(b);
    }
}

// ---------------------------------------------------------------------------
// Construction and release

YString::YString() {
    BorrowEmpty();
}

YString::YString(const char* text) {
    if (!text) {
        BorrowEmpty();
        return;
    }
    // The pointer is kept, not copied, so the text must outlive this string and its copies until
    // they take a body of their own.
    data_ = const_cast<char*>(text);
    length_ = static_cast<int32>(std::strlen(text));
    flags_ = kBorrowedFlag;
}

YString::YString(const YString& other)
    : data_(other.data_), length_(other.length_), flags_(other.flags_ & kBorrowedFlag) {
    if (!IsBorrowed())
        body()->references.fetch_add(1, std::memory_order_relaxed);
}

YString::~YString() {
    Release();
}

YString YString::FromText(const char* text) {
    YString s;
    if (text)
        s.AppendNarrow(text, static_cast<int32>(std::strlen(text)));
    return s;
}

YString YString::FromWide(const char16* text) {
    YString s;
    s.InitWide(text);
    return s;
}

void YString::InitWide(const char16* text) {
    Clear();
    if (!text)
        return;
    int32 count = 0;
    while (text[count])
        ++count;
    AppendWide(text, count);
}

YString YString::FromWcharText(const wchar_t* text) {
    YString s;
    if (!text)
        return s;
    const size_t count = std::wcslen(text);
    s.Reserve(CapacityFor(static_cast<int64>(count)));
    char16* dst = s.chars();
    // Each unit keeps its low 16 bits; where wchar_t has 32, U+1F600 becomes 0xF600.
    for (size_t i = 0; i < count; ++i)
        dst[i] = static_cast<char16>(static_cast<uint32>(text[i]) & 0xFFFF);
    dst[count] = 0;
    s.length_ = static_cast<int32>(count);
    return s;
}

YString YString::FromChar(char16 c) {
    YString s;
    s.Reserve(2);
    if (c != 0) {
        s.chars()[0] = c;
        s.chars()[1] = 0;
        s.length_ = 1;
    }
    return s;
}

YString YString::FromCharsExact(const char16* chars, int32 count) {
    const int32 capacity = CapacityFor(count);
    if (!chars && count > 0)
        ThrowInvalidPointer();
    YString s;
    if (count == 0)
        return s;
    // The allocator hands out blocks of 16n + 8 usable bytes, so a body of
    // that size wastes nothing.
    char16* dst = CharsOf(NewBlock(((2 * capacity + 8 + 7) | 15) - 7));
    // Five characters need 2 * 6 + 8 = 20 bytes, and the rounding above gives 24.
    std::memcpy(dst, chars, static_cast<size_t>(count) * sizeof(char16));
    dst[count] = 0;
    s.data_ = dst;
    s.length_ = count;
    s.flags_ = 0;
    return s;
}

YString YString::Copy(const YString& other) {
    return YString(other);
}

// ---------------------------------------------------------------------------
// Assignment

YString& YString::operator=(const YString& other) {
    if (this == &other)
        return *this;
    if (!other.IsBorrowed())
        other.body()->references.fetch_add(1, std::memory_order_relaxed);
    Release();
    data_ = other.data_;
    length_ = other.length_;
    flags_ = other.flags_ & kBorrowedFlag;
    return *this;
}

YString& YString::operator=(YString&& other) noexcept {
    if (this == &other)
        return *this;
    Release();
    // The reference passes over with the pointer, so the count stays as it is; resetting other
    // keeps it from releasing the same body.
    data_ = other.data_;
    length_ = other.length_;
    flags_ = other.flags_ & kBorrowedFlag;
    other.BorrowEmpty();
    return *this;
}

void YString::AssignText(const char* text) {
    *this = FromText(text);
}

void YString::AssignLiteral(const char* text) {
    Release();
    if (!text) {
        BorrowEmpty();
        return;
    }
    data_ = const_cast<char*>(text);
    length_ = static_cast<int32>(std::strlen(text));
    flags_ = kBorrowedFlag;
}

void YString::Clear() {
    Release();
    BorrowEmpty();
}

void YString::AssignUTF16(const YSharedBuffer& buffer) {
    const uint8* bytes = buffer.Data();
    // An odd last byte is ignored: 5 bytes hold 2 units.
    const int32 units = bytes ? buffer.Size() / 2 : 0;
    int32 count = 0;
    // A unit ends the text only when both its bytes are zero, so 0x0100 does not.
    while (count < units && (bytes[2 * count] | bytes[2 * count + 1]) != 0)
        ++count;
    // A buffer lending this string's own characters stays valid: a unique
    // body does not grow for at most its own length, a shared one survives.
    Reserve(CapacityFor(count));
    char16* dst = chars();
    if (count > 0)
        std::memmove(dst, bytes, static_cast<size_t>(count) * sizeof(char16));
    dst[count] = 0;
    length_ = count;
}

void YString::AssignAscii(const YSharedBuffer& buffer) {
    const uint8* bytes = buffer.Data();
    const int32 size = bytes ? buffer.Size() : 0;
    int32 count = 0;
    while (count < size && bytes[count] != 0)
        ++count;
    Reserve(CapacityFor(count));
    char16* dst = chars();
    for (int32 i = 0; i < count; ++i)
        dst[i] = bytes[i];
    dst[count] = 0;
    length_ = count;
}

// ---------------------------------------------------------------------------
// Appending, inserting, deleting

void YString::AppendWide(const char16* src, int32 count) {
    if (count < 0)
        ThrowInvalidCount();
    if (!src && count > 0)
        ThrowInvalidPointer();
    // Characters taken from this string's own body must outlive the growth.
    YString hold;
    // Holding a copy raises the count to at least 2, so Reserve copies to a new block instead of
    // moving this one, and src stays readable.
    if (!IsBorrowed() && src >= chars() && src <= chars() + length_)
        hold = *this;
    const int32 start = length_;
    Reserve(CapacityFor(int64(start) + count));
    if (count > 0)
        std::memcpy(chars() + start, src, static_cast<size_t>(count) * sizeof(char16));
    chars()[start + count] = 0;
    length_ = start + count;
}

void YString::AppendNarrow(const char* src, int32 count) {
    if (count < 0)
        ThrowInvalidCount();
    if (!src && count > 0)
        ThrowInvalidPointer();
    const int32 start = length_;
    Reserve(CapacityFor(int64(start) + count));
    char16* dst = chars() + start;
    const uint8* bytes = reinterpret_cast<const uint8*>(src);
    for (int32 i = 0; i < count; ++i)
        dst[i] = bytes[i];
    dst[count] = 0;
    length_ = start + count;
}

YString& YString::Append(const YString& other) {
    // A copy keeps the other text as it was, even when it is this string.
    const YString source(other);
    if (source.IsBorrowed())
        AppendNarrow(source.BorrowedText(), source.length_);
    else
        AppendWide(source.OwnedChars(), source.length_);
    return *this;
}

YString& YString::AppendText(const char* text) {
    AppendNarrow(text, text ? static_cast<int32>(std::strlen(text)) : 0);
    return *this;
}

YString& YString::AppendBytes(const char* bytes, int32 count) {
    AppendNarrow(bytes, count);
    return *this;
}

YString& YString::AppendChars(const char16* src, int32 count) {
    AppendWide(src, count);
    return *this;
}

YString& YString::AppendRepeated(const char16* c, int32 count) {
    if (count < 0)
        ThrowInvalidCount();
    if (!c && count > 0)
        ThrowInvalidPointer();
    // Read before Reserve, which may move the block c points into.
    const char16 value = count > 0 ? *c : 0;
    const int32 start = length_;
    Reserve(CapacityFor(int64(start) + count));
    char16* dst = chars() + start;
    for (int32 i = 0; i < count; ++i)
        dst[i] = value;
    dst[count] = 0;
    length_ = start + count;
    return *this;
}

YString& YString::AppendNewline() {
    const char16 lf = 10;
    AppendWide(&lf, 1);
    return *this;
}

void YString::InsertChar(int32 index, const char16* c) {
    if (index < 0)
        ThrowIndexOutOfRange();
    if (!c)
        ThrowInvalidPointer();
    const char16 value = *c;
    if (index > length_)
        index = length_;
    Reserve(CapacityFor(int64(length_) + 1));
    char16* p = chars();
    // The + 1 carries the terminator along: inserting at 1 in "abc" moves 'b', 'c' and the 0.
    std::memmove(p + index + 1, p + index, static_cast<size_t>(length_ - index + 1) * sizeof(char16));
    p[index] = value;
    ++length_;
}

void YString::Insert(int32 index, const YString& other) {
    if (index < 0)
        ThrowIndexOutOfRange();
    const YString source(other);
    if (index > length_)
        index = length_;
    const int32 k = source.length_;
    Reserve(CapacityFor(int64(length_) + k));
    char16* p = chars();
    p[length_ + k] = 0;
    // Inserting "XY" at 1 in "abcd" first moves "bcd" to index 3, then fills 1 and 2: "aXYbcd".
    std::memmove(p + index + k, p + index, static_cast<size_t>(length_ - index) * sizeof(char16));
    for (int32 i = 0; i < k; ++i)
        p[index + i] = source.CharAt(i);
    length_ += k;
}

void YString::Delete(int32 index, int32 count) {
    if (index < 0)
        return;
    // The count is clipped to what follows index: deleting 10 at 4 from "abcdef" removes 2. An
    // index past the end gives a negative n and nothing happens.
    int32 n = length_ - index;
    if (count < n)
        n = count;
    if (n <= 0)
        return;
    // Nothing grows here; the call detaches the string from a shared body or borrowed text before
    // the move.
    Reserve(length_ + 1);
    char16* p = chars();
    std::memmove(p + index, p + index + n, static_cast<size_t>(length_ - index - n + 1) * sizeof(char16));
    length_ -= n;
}

// ---------------------------------------------------------------------------
// Results by value

YString YString::Concat(const YString& a, const YString& b) {
    // r shares a's text until Append's Reserve separates them, so a is unchanged.
    YString r(a);
    r.Append(b);
    return r;
}

YString YString::ConcatText(const char* a, const YString& b) {
    // r only borrows a at first; Append copies it, so the result does not depend on a's lifetime.
    YString r(a);
    r.Append(b);
    return r;
}

// ---------------------------------------------------------------------------
// Reading

char16* YString::WritableChars() {
    // Reserve runs only when needed to separate the text. The pointer goes stale once a later call
    // moves the block, and a copy made afterwards would share what is written through it.
    if (IsBorrowed() || body()->references.load(std::memory_order_acquire) > 1)
        Reserve(length_ + 1);
    return chars();
}

void YString::SetLength(int32 n) {
    // Separating a shared or borrowed string sizes the new block for the present length, so room
    // to grow has to come from an earlier Reserve.
    char16* p = WritableChars();
    // A 64-byte block holds 28 units, one for the terminator, so n may be up to 27. Characters
    // beyond the old length are not filled in.
    const int32 room = (body()->blockBytes - 8) / 2 - 1;
    if (n < 0 || n > room)
        ThrowIndexOutOfRange();
    p[n] = 0;
    length_ = n;
}

int32 YString::CopyTo(char16* out, bool terminate) const {
    if (!out)
        ThrowInvalidPointer();
    for (int32 i = 0; i < length_; ++i)
        out[i] = CharAt(i);
    if (terminate)
        out[length_] = 0;
    return 2 * length_ + (terminate ? 2 : 0);
}

int32 YString::BlockBytes() const {
    // A borrowed string has no header to read, so it reports 0.
    return IsBorrowed() ? 0 : body()->blockBytes;
}

int32 YString::ReferenceCount() const {
    return IsBorrowed() ? 0 : body()->references.load(std::memory_order_acquire);
}
