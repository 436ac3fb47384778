/*
 * Wraps the word-array routines of YMultiPrecision in a number that owns its malloc buffer. Those
 * routines take bare pointers and a length, so the methods here first bring the operands to a
 * suitable count, which is why operands are not const even where their value stays. Where the
 * result could overlap an input, it is computed in a temporary and copied. Widening can move the
 * buffer, so a pointer from Words() does not outlive an operation on its number.
 */
#include "crypto/YBigInteger.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/YException.h"
#include "core/YMemory.h"
#include "core/YTranslation.h"
#include "crypto/YCryptoStream.h"
#include "crypto/YMultiPrecision.h"
#include "io/YStream.h"

namespace MP = YMultiPrecision;

namespace {

int32 Larger(int32 a, int32 b) { return a > b ? a : b; }

// The count words from the system's random source, least significant first;
// a failed draw leaves them as they were.
void DrawWords(YBigInteger& a) {
    std::vector<uint32> drawn(size_t(a.Count()));
    YFillKeyRandom(drawn.data(), 4 * a.Count());
    std::copy(drawn.begin(), drawn.end(), a.Words());
}

[[noreturn]] void ThrowNotInitialized() {
    throw YException("", YTranslate("Big integer object has not been initialized."), YException::kGeneral);
}

}  // namespace

YBigInteger::~YBigInteger() { std::free(words_); }

void YBigInteger::Allocate(int32 n) {
    if (n < 0) n = 0;
    // At least one word is requested, since malloc may return null for a size of 0 and that would
    // look like a failure. The old buffer is freed only once the new one exists.
    uint32* fresh = static_cast<uint32*>(std::malloc(sizeof(uint32) * (n > 0 ? n : 1)));
    if (fresh == nullptr) YThrowOutOfMemory();
    std::free(words_);
    words_ = fresh;
    count_ = capacity_ = n;
}

void YBigInteger::Resize(int32 n) {
    if (n < 0) n = 0;
    if (n == count_) return;
    if (n > capacity_) {
        // The result goes to a separate pointer because a failed realloc leaves the old block
        // allocated and still owned by words_.
        uint32* grown = static_cast<uint32*>(std::realloc(words_, sizeof(uint32) * n));
        if (grown == nullptr) YThrowOutOfMemory();
        words_ = grown;
        capacity_ = n;
    }
    // Clears reused capacity as well: after shrinking from 3 words to 1, the two upper words still
    // hold old values when the number grows again.
    for (int32 i = count_; i < n; ++i) words_[i] = 0;
    count_ = n;
}

void YBigInteger::GrowTo(int32 n) {
    if (n > count_) Resize(n);
}

void YBigInteger::SetWord(uint32 d) {
    GrowTo(1);
    MP::SetWord(words_, d, count_);
}

void YBigInteger::Assign(const YBigInteger& other) {
    if (&other == this) return;
    Resize(other.count_);
    MP::Copy(words_, other.words_, count_);
}

void YBigInteger::Clear() {
    std::free(words_);
    words_ = nullptr;
    count_ = capacity_ = 0;
}

// The count is tested first because an empty number may have no buffer.
bool YBigInteger::IsZero() const { return count_ == 0 || MP::IsZero(words_, count_) != 0; }

void YBigInteger::WriteWords(YStream& stream) const {
    // The count itself is not written, so the number must be resized to the same count before
    // ReadWords. The shifts fix the byte order whatever the host's is.
    for (int32 i = 0; i < count_; ++i) {
        const uint32 w = words_[i];
        const uint8 bytes[4] = {uint8(w), uint8(w >> 8), uint8(w >> 16), uint8(w >> 24)};
        stream.Write(bytes, 4);
    }
}

void YBigInteger::ReadWords(YStream& stream) {
    for (int32 i = 0; i < count_; ++i) {
        uint8 bytes[4];
        if (stream.Read(bytes, 4) < 4) YStream::ThrowReadError();
        words_[i] = uint32(bytes[0]) | uint32(bytes[1]) << 8 | uint32(bytes[2]) << 16 | uint32(bytes[3]) << 24;
    }
}

void YBigInteger::Add(YBigInteger& r, YBigInteger& a, YBigInteger& b) {
    const int32 n = Larger(a.count_, b.count_);
    a.GrowTo(n);
    b.GrowTo(n);
    // Computed aside so that r may be a or b. The result gets n + 1 words even without a carry, so
    // adding repeatedly into the same number widens it by a word each time.
    YBigInteger sum;
    sum.Resize(n + 1);
    sum.words_[n] = MP::Add(sum.words_, a.words_, b.words_, n);
    r.Resize(n + 1);
    MP::Copy(r.words_, sum.words_, n + 1);
}

uint32 YBigInteger::Subtract(YBigInteger& r, YBigInteger& a, YBigInteger& b) {
    const int32 n = Larger(a.count_, b.count_);
    a.GrowTo(n);
    b.GrowTo(n);
    r.GrowTo(n);
    // A nonzero borrow means b was larger and the result wrapped: 1 - 2 in one word leaves
    // 0xFFFFFFFF.
    const uint32 borrow = MP::Subtract(r.words_, a.words_, b.words_, n);
    r.Resize(n);
    return borrow;
}

void YBigInteger::Multiply(YBigInteger& r, YBigInteger& a, YBigInteger& b) {
    const int32 n = Larger(a.count_, b.count_);
    a.GrowTo(n);
    b.GrowTo(n);
    // The product may not overlap its factors.
    YBigInteger product;
    product.Resize(2 * n);
    MP::Multiply(product.words_, a.words_, b.words_, n);
    r.Resize(2 * n);
    MP::Copy(r.words_, product.words_, 2 * n);
}

int32 YBigInteger::Divide(YBigInteger& q, YBigInteger& u, YBigInteger& v, YBigInteger& r) {
    const int32 n = Larger(u.count_, v.count_);
    u.GrowTo(n);
    // The temporaries let q and r be the same objects as u or v. The remainder is copied last, so
    // one object passed as both q and r ends up with the remainder.
    YBigInteger quotient, rest;
    quotient.Resize(n);
    rest.Resize(n);
    const int32 result = MP::Divide(quotient.words_, rest.words_, u.words_, n, v.words_, v.count_);
    q.Resize(n);
    MP::Copy(q.words_, quotient.words_, n);
    r.Resize(n);
    MP::Copy(r.words_, rest.words_, n);
    return result;
}

int32 YBigInteger::ModMultiply(YBigInteger& r, YBigInteger& a, YBigInteger& b, YBigInteger& N) {
    // The count of r takes part because r is not shrunk afterwards: words above n would keep their
    // old values and falsify the result.
    const int32 n = Larger(Larger(a.count_, b.count_), Larger(N.count_, r.count_));
    a.GrowTo(n);
    b.GrowTo(n);
    N.GrowTo(n);
    r.GrowTo(n);
    return MP::ModMultiply(r.words_, a.words_, b.words_, N.words_, n);
}

int32 YBigInteger::ModExp(YBigInteger& r, YBigInteger& x, YBigInteger& e, YBigInteger& N) {
    const int32 n = Larger(Larger(x.count_, e.count_), Larger(N.count_, r.count_));
    x.GrowTo(n);
    e.GrowTo(n);
    N.GrowTo(n);
    r.GrowTo(n);
    // The result may not share words with the exponent or the modulus.
    if (&r == &e || &r == &N) {
        // By now r has n words, so the copy fits. A result that is the base x takes the direct
        // call below.
        YBigInteger result;
        result.Resize(n);
        const int32 status = MP::ModExp(result.words_, x.words_, e.words_, N.words_, n);
        MP::Copy(r.words_, result.words_, n);
        return status;
    }
    return MP::ModExp(r.words_, x.words_, e.words_, N.words_, n);
}

// An inverse exists only when a and N have no common factor. No status is returned, so the caller
// has to establish that beforehand, for instance with Gcd.
void YBigInteger::ModInverse(YBigInteger& r, YBigInteger& a, YBigInteger& N) {
    const int32 n = Larger(Larger(a.count_, N.count_), r.count_);
    a.GrowTo(n);
    N.GrowTo(n);
    r.GrowTo(n);
    MP::ModInverse(r.words_, a.words_, N.words_, n);
}

void YBigInteger::Gcd(YBigInteger& r, YBigInteger& a, YBigInteger& b) {
    const int32 n = Larger(Larger(a.count_, b.count_), r.count_);
    a.GrowTo(n);
    b.GrowTo(n);
    r.GrowTo(n);
    MP::Gcd(r.words_, a.words_, b.words_, n);
}

void YBigInteger::AddWord(YBigInteger& r, YBigInteger& a, uint32 d) {
    const int32 n = a.count_;
    r.GrowTo(n);
    const uint32 carry = MP::AddWord(r.words_, a.words_, d, n);
    r.Resize(n);
    // For one word, 0xFFFFFFFF + 2 leaves 1 with a carry of 1, and the number becomes the two
    // words 1, 1.
    if (carry != 0) {
        r.Resize(n + 1);
        r.words_[n] = carry;
    }
}

uint32 YBigInteger::SubtractWord(YBigInteger& r, YBigInteger& a, uint32 d) {
    const int32 n = a.count_;
    r.GrowTo(n);
    const uint32 borrow = MP::SubtractWord(r.words_, a.words_, d, n);
    r.Resize(n);
    return borrow;
}

uint32 YBigInteger::MultiplyWord(YBigInteger& r, YBigInteger& a, uint32 d) {
    const int32 n = a.count_;
    r.GrowTo(n);
    // 0x80000000 times 2 in one word leaves 0 and returns 1; a caller who needs the full product
    // must append that word.
    const uint32 carry = MP::MultiplyWord(r.words_, a.words_, d, n);
    r.Resize(n);
    return carry;
}

uint32 YBigInteger::DivideWord(YBigInteger& r, YBigInteger& a, uint32 d) {
    const int32 n = a.count_;
    r.GrowTo(n);
    // With r and a the same number, repeated calls peel off digits: 123 divided by 10 leaves 12
    // and returns 3.
    const uint32 rest = MP::DivideWord(r.words_, a.words_, d, n);
    r.Resize(n);
    return rest;
}

int32 YBigInteger::Modulo(YBigInteger& r, YBigInteger& a, YBigInteger& N) {
    const int32 vn = N.count_;
    YBigInteger rest;
    rest.Resize(vn);
    const int32 status = MP::Modulo(rest.words_, a.words_, a.count_, N.words_, vn);
    r.Resize(vn);
    MP::Copy(r.words_, rest.words_, vn);
    return status;
}

uint32 YBigInteger::ModuloWord(YBigInteger& r, YBigInteger& a, uint32 d) {
    // Taken before r is resized, because r may be a and would lose its upper words.
    const uint32 rest = MP::ModuloWord(a.words_, d, a.count_);
    r.Resize(1);
    r.words_[0] = rest;
    return rest;
}

int32 YBigInteger::Compare(const YBigInteger& a, const YBigInteger& b) {
    // Words beyond the shorter count compare as zero.
    for (int32 i = Larger(a.count_, b.count_) - 1; i >= 0; --i) {
        const uint32 x = i < a.count_ ? a.words_[i] : 0;
        const uint32 y = i < b.count_ ? b.words_[i] : 0;
        if (x != y) return x > y ? 1 : -1;
    }
    return 0;
}

int32 YBigInteger::CompareWord(const YBigInteger& a, uint32 d) {
    if (a.count_ == 0) return d == 0 ? 0 : -1;
    return MP::CompareWord(a.words_, d, a.count_);
}

int32 YBigInteger::IsProbablePrime(const YBigInteger& a, int32 rounds) {
    if (a.count_ == 0) return 0;
    return MP::IsProbablePrime(a.words_, a.count_, rounds);
}

void YBigInteger::GeneratePrime(YBigInteger& a, int32 rounds) {
    if (a.count_ == 0) ThrowNotInitialized();
    DrawWords(a);
    a.words_[0] |= 1;
    do {
        AddWord(a, a, 2);
        // Set again for each candidate, since the addition can carry into the top. Two factors of
        // this size give a product of full double length: 0xC0000000 squared is
        // 0x9000000000000000. Adding 2 keeps the candidate odd.
        a.words_[a.count_ - 1] |= 0xC0000000u;
    } while (IsProbablePrime(a, rounds) != 1);
}

void YBigInteger::DrawPrime(YBigInteger& a, int32 rounds) {
    if (a.count_ == 0) ThrowNotInitialized();
    do {
        // Each candidate is a fresh draw rather than a step from the last one, so primes that
        // follow a long gap are not favoured.
        DrawWords(a);
        a.words_[0] |= 1;
    } while (IsProbablePrime(a, rounds) != 1);
}

YString YBigInteger::ToHex(const YBigInteger& a) {
    YString text;
    // The padding keeps zeros inside the number: the words 1, 10 give "0000000A00000001".
    for (int32 i = a.count_ - 1; i >= 0; --i) text.Append(YString::FromUInt64(a.words_[i], 16, 8, u'0'));
    return text;
}

YString YBigInteger::ToHexCompact(const YBigInteger& a) {
    int32 top = a.count_ - 1;
    while (top >= 0 && a.words_[top] == 0) --top;
    if (top < 0) return YString("0");
    // Only the top word goes unpadded, so the words 1, 10 give "A00000001".
    YString text = YString::FromUInt64(a.words_[top], 16, 0, u'0');
    for (int32 i = top - 1; i >= 0; --i) text.Append(YString::FromUInt64(a.words_[i], 16, 8, u'0'));
    return text;
}

void YFillRandomFromTime(YBigInteger& a) {
    YTimeSeededRandom sequence;
    // All words come from one generator, so they are successive values and not repeats of a single
    // clock reading.
    for (int32 i = a.Count() - 1; i >= 0; --i) a.Words()[i] = sequence.Next();
}
