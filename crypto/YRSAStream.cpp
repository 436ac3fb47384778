/*
 * Turns half-width plain blocks into full-width coded blocks by modular exponentiation and back,
 * and makes, writes and reads the keys for it. SetKeyLength has to come first, since it fixes the
 * block sizes and the width of each number. GenerateKeys then fills n_, e_ and d_ together, while
 * SetKey fills n_ and one exponent, which is enough for one direction. EncryptBlock and
 * DecryptBlock share x_ and y_ as working numbers, so two threads cannot use one object at once.
 */
#include "crypto/YRSAStream.h"

#include "core/YException.h"
#include "core/YTranslation.h"
#include "crypto/YMultiPrecision.h"

namespace MP = YMultiPrecision;

namespace {

const uint32 kPublicExponent = 65537;

// Never returns, so code after a failed check can rely on what was checked.
[[noreturn]] void Throw(const char* message, int32 code) { throw YException("", YTranslate(message), code); }

// Builds each word byte by byte, which makes the result independent of the host's byte order and
// of alignment: 01 00 01 00 gives 65537. The caller must supply 4 * words bytes.
void ReadWords(YBigInteger& a, const uint8* bytes, int32 words) {
    a.Resize(0);
    a.Resize(words);
    uint32* w = a.Words();
    for (int32 i = 0; i < words; ++i) {
        const uint8* b = bytes + 4 * i;
        w[i] = uint32(b[0]) | uint32(b[1]) << 8 | uint32(b[2]) << 16 | uint32(b[3]) << 24;
    }
}

// The number must already hold that many words, so both callers resize it first.
void WriteWords(const YBigInteger& a, uint8* bytes, int32 words) {
    const uint32* w = a.Words();
    for (int32 i = 0; i < words; ++i) {
        uint8* b = bytes + 4 * i;
        b[0] = uint8(w[i]);
        b[1] = uint8(w[i] >> 8);
        b[2] = uint8(w[i] >> 16);
        b[3] = uint8(w[i] >> 24);
    }
}

// Full words below the top one count 32 bits each, then the top word is shifted out: words {0, 5}
// give 32 + 3 = 35. Zero returns early because it has no top word to read.
int32 SignificantBits(const YBigInteger& a) {
    const int32 words = MP::SignificantWords(a.Words(), a.Count());
    if (words == 0) return 0;
    int32 bits = 32 * (words - 1);
    for (uint32 top = a.Words()[words - 1]; top != 0; top >>= 1) ++bits;
    return bits;
}

}  // namespace

// Zero is skipped here because SetKeyLength would refuse it.
YRSAStream::YRSAStream(YStream* inner, bool direction, int32 keyBits) : YCryptoStream(inner, direction) {
    if (keyBits != 0) SetKeyLength(keyBits);
}

// The flush has to happen here, while this class's block methods and numbers still exist; in the
// base destructor they would be gone.
YRSAStream::~YRSAStream() {
    if (keyLength_ > 0 && !n_.IsZero()) FlushPending();
}

void YRSAStream::CheckKeyLength() const {
    if (keyLength_ == 0) Throw("RSA key length has not been set.", YException::kNotInitialized);
}

void YRSAStream::SetKeyLength(int32 bits) {
    // The arithmetic's work arrays hold moduli of at most 200 words.
    if (bits < 1 || bits > kMaxKeyBits) Throw("RSA key length must lie between 1 and 6400 bits.", YException::kInvalidArgument);
    // Rounds up to whole 64-bit units, in bytes: 1000 and 1024 bits both give 128, 1025 gives 136.
    // A multiple of 8 keeps the divisions by 2, 4 and 8 elsewhere exact.
    keyLength_ = 8 * ((bits + 63) / 64);
    SetBlockSizes(keyLength_ / 2, keyLength_);
    e_.Resize(keyLength_ / 4);
    d_.Resize(keyLength_ / 4);
    n_.Resize(keyLength_ / 4);
}

// Draws candidates into local numbers and starts again whenever one fails a condition; the members
// change only once a whole pair has passed.
void YRSAStream::GenerateKeys(int32 flag) {
    const int32 words = keyLength_ / 4;
    // Words in each prime, half the words of the modulus.
    const int32 k = keyLength_ / 8;
    for (;;) {
        YBigInteger p, q, n, p1, q1, phi, e, d, g;
        p.Resize(k);
        YBigInteger::GeneratePrime(p, 50);
        // Equal primes would make n a square.
        do {
            q.Resize(0);
            q.Resize(k);
            YBigInteger::GeneratePrime(q, 50);
        } while (YBigInteger::Compare(q, p) == 0);
        // A carry out of the top word would widen a prime past its half.
        if (p.Count() != k || q.Count() != k) continue;
        YBigInteger::Multiply(n, p, q);
        YBigInteger::SubtractWord(p1, p, 1);
        YBigInteger::SubtractWord(q1, q, 1);
        YBigInteger::Multiply(phi, p1, q1);
        if (flag != 0) {
            e.Resize(words);
            YBigInteger::GeneratePrime(e, words + 50);
            // A drawn exponent must fill exactly the width that a key file gives it.
            if (e.Count() != words) continue;
        } else {
            e.Resize(words);
            e.SetWord(kPublicExponent);
        }
        // An exponent that shares a factor with phi has no inverse.
        YBigInteger::Gcd(g, e, phi);
        if (YBigInteger::CompareWord(g, 1) != 0) continue;
        YBigInteger::ModInverse(d, e, phi);
        // e * d = 1 modulo phi
        YBigInteger ed, t, quotient, rest;
        // Checks the inverse by multiplying back. With p = 5 and q = 11, phi is 40; e = 3 gives d
        // = 27, and 3 * 27 - 1 = 80 leaves no rest.
        YBigInteger::Multiply(ed, e, d);
        YBigInteger::SubtractWord(t, ed, 1);
        YBigInteger::Divide(quotient, t, phi, rest);
        if (!rest.IsZero()) continue;
        // A private exponent of half the modulus width or less would be
        // refused by SetKey; such a pair is drawn again.
        if (SignificantBits(d) <= 4 * keyLength_) continue;

        // Brings both to the full key width, since d can come out with fewer words.
        n.Resize(words);
        d.Resize(words);
        n_.Assign(n);
        e_.Assign(e);
        d_.Assign(d);
        return;
    }
}

void YRSAStream::RetrieveKey(YStream& target, bool privateKey) {
    CheckKeyLength();
    const YBigInteger& exponent = privateKey ? d_ : e_;
    // After SetKey alone only one exponent may be present, so the one asked for is tested.
    if (n_.IsZero() || exponent.IsZero()) Throw("RSA key has not been set.", YException::kNotInitialized);
    // SetKey reads in this same order, modulus first.
    n_.WriteWords(target);
    exponent.WriteWords(target);
}

void YRSAStream::SetKey(YStream& source, bool privateKey) {
    CheckKeyLength();
    const int32 words = keyLength_ / 4;
    // Read into locals so that a refused key leaves the members untouched.
    YBigInteger n, x;
    n.Resize(words);
    x.Resize(words);
    n.ReadWords(source);
    x.ReadWords(source);

    // A modulus made by GenerateKeys is odd and uses every bit of its width.
    const uint32* nw = n.Words();
    if ((nw[0] & 1) == 0 || (nw[words - 1] & 0x80000000u) == 0) {
        Throw("The RSA key does not have the expected length.", YException::kDataFailure);
    }
    if (privateKey) {
        // Below the modulus, odd, and wider than half of it.
        if ((x.Words()[0] & 1) == 0 || YBigInteger::Compare(x, n) >= 0 || SignificantBits(x) <= 4 * keyLength_) {
            Throw("The data is not a private RSA key.", YException::kDataFailure);
        }
    } else {
        // 65537, or a prime with the two top bits of the full width set.
        const bool fixed = YBigInteger::CompareWord(x, kPublicExponent) == 0;
        // The bit test runs first, so the costly prime test is spent only on numbers of the right
        // form.
        const bool drawn = (x.Words()[words - 1] & 0xC0000000u) == 0xC0000000u &&
                           YBigInteger::IsProbablePrime(x, 5) == 1;
        if (!fixed && !drawn) Throw("The data is not a public RSA key.", YException::kDataFailure);
    }
    n_.Assign(n);
    (privateKey ? d_ : e_).Assign(x);
}

void YRSAStream::EncryptBlock(const uint8* plain, uint8* coded) {
    CheckKeyLength();
    if (n_.IsZero() || e_.IsZero()) Throw("RSA key has not been set.", YException::kNotInitialized);
    const int32 words = keyLength_ / 4;
    // Half the width keeps the value below a modulus whose top bit is set; a larger value would
    // come back reduced.
    ReadWords(x_, plain, words / 2);
    YBigInteger::ModExp(y_, x_, e_, n_);
    // Restores leading zero words, so the coded block is filled to its end.
    y_.Resize(words);
    WriteWords(y_, coded, words);
}

void YRSAStream::DecryptBlock(const uint8* coded, uint8* plain) {
    CheckKeyLength();
    if (n_.IsZero() || d_.IsZero()) Throw("RSA key has not been set.", YException::kNotInitialized);
    const int32 words = keyLength_ / 4;
    ReadWords(x_, coded, words);
    YBigInteger::ModExp(y_, x_, d_, n_);
    y_.Resize(words);
    // The upper half must be zero: with a 128-byte key, words 16 to 31 of the result. Testing
    // before the resize matters, since that cuts these words off.
    if (MP::IsZero(y_.Words() + words / 2, words - words / 2) == 0) {
        Throw("The data does not match the RSA key.", YException::kDataFailure);
    }
    y_.Resize(words / 2);
    WriteWords(y_, plain, words / 2);
}
