#pragma once

#include "core/YString.h"
#include "core/YTypes.h"

class YStream;

// An unsigned integer of a variable number of 32-bit words, least significant
// first. Operations on several numbers first widen the narrower operands with
// zero words to a common count (their values stay), then size the result.
class YBigInteger {
public:
    YBigInteger() {}
    ~YBigInteger();
    YBigInteger(const YBigInteger&) = delete;
    YBigInteger& operator=(const YBigInteger&) = delete;

    uint32* Words() { return words_; }
    const uint32* Words() const { return words_; }
    int32 Count() const { return count_; }
    int32 Capacity() const { return capacity_; }

    // count = capacity = n, contents undefined.
    void Allocate(int32 n);
    // New words are zero; shrinking keeps the capacity.
    void Resize(int32 n);
    // Resize, only when n exceeds the count.
    void GrowTo(int32 n);
    // count at least 1, word 0 = d, the other words 0.
    void SetWord(uint32 d);
    void Assign(const YBigInteger& other);
    void Clear();
    bool IsZero() const;

    // count words, 4 bytes each, least significant byte first.
    void WriteWords(YStream& stream) const;
    // Reads count words; a short read throws "Could not read required data
    // from stream." and keeps the words read before.
    void ReadWords(YStream& stream);

    // r = a + b in n + 1 words (the top word is the carry).
    static void Add(YBigInteger& r, YBigInteger& a, YBigInteger& b);
    // r = a - b modulo 2^(32n); returns the borrow.
    static uint32 Subtract(YBigInteger& r, YBigInteger& a, YBigInteger& b);
    // r = a * b in 2n words.
    static void Multiply(YBigInteger& r, YBigInteger& a, YBigInteger& b);
    // q = u div v, r = u mod v in n = max(u, v) words; v keeps its count.
    // Returns -1 with q = r = 0 for a zero v.
    static int32 Divide(YBigInteger& q, YBigInteger& u, YBigInteger& v, YBigInteger& r);
    static int32 ModMultiply(YBigInteger& r, YBigInteger& a, YBigInteger& b, YBigInteger& N);
    static int32 ModExp(YBigInteger& r, YBigInteger& x, YBigInteger& e, YBigInteger& N);
    static void ModInverse(YBigInteger& r, YBigInteger& a, YBigInteger& N);
    static void Gcd(YBigInteger& r, YBigInteger& a, YBigInteger& b);
    // r = a + d in a's count, one word more when a carry comes out.
    static void AddWord(YBigInteger& r, YBigInteger& a, uint32 d);
    static uint32 SubtractWord(YBigInteger& r, YBigInteger& a, uint32 d);
    // Returns the carry word, which is not stored.
    static uint32 MultiplyWord(YBigInteger& r, YBigInteger& a, uint32 d);
    // Returns a mod d.
    static uint32 DivideWord(YBigInteger& r, YBigInteger& a, uint32 d);
    // r = a mod N in N's count.
    static int32 Modulo(YBigInteger& r, YBigInteger& a, YBigInteger& N);
    // r = a mod d in one word, also returned.
    static uint32 ModuloWord(YBigInteger& r, YBigInteger& a, uint32 d);
    static int32 Compare(const YBigInteger& a, const YBigInteger& b);
    static int32 CompareWord(const YBigInteger& a, uint32 d);

    static int32 IsProbablePrime(const YBigInteger& a, int32 rounds);
    // A random prime of the current count with its top two bits set; throws
    // "Big integer object has not been initialized." for a count of 0. Both
    // draw from the system's random source (YFillKeyRandom) and throw its
    // error when it fails.
    static void GeneratePrime(YBigInteger& a, int32 rounds);
    // A random prime of the current count, top bits as drawn.
    static void DrawPrime(YBigInteger& a, int32 rounds);

    // The words from the most significant down, eight upper-case hex digits each.
    static YString ToHex(const YBigInteger& a);
    // The same without leading zeros; "0" for a zero or empty number.
    static YString ToHexCompact(const YBigInteger& a);

private:
    uint32* words_ = nullptr;
    int32 count_ = 0;
    int32 capacity_ = 0;
};

// Fills the count words from one clock-seeded sequence, the first value into
// the most significant word.
void YFillRandomFromTime(YBigInteger& a);
