/*
 * Does schoolbook arithmetic on arrays of 32-bit words, with 64-bit intermediates carrying from
 * word to word. Division is the centre: Divide estimates quotient words from normalised operands,
 * Modulo keeps only its remainder, and ModMultiply, Gcd, ModInverse and the even-modulus path of
 * ModExp build on the two. For an odd modulus ModExp hands over to YMontgomeryModExp.
 * IsProbablePrime puts trial division by ModuloWord before Rabin-Miller rounds made of ModExp and
 * ModMultiply. Apart from the C library's generator behind RandomWord, no state outlives a call.
 */
#include "crypto/YMultiPrecision.h"

#include <cstdlib>
#include <mutex>

#include "core/YException.h"
#include "core/YTranslation.h"
#include "crypto/YMontgomery.h"
#include "platform/YClock.h"

namespace YMultiPrecision {

namespace {

[[noreturn]] void ThrowInvalid(const char* message) {
    throw YException("", YTranslate(message), YException::kInvalidArgument);
}

// The work arrays below are sized for these limits; refusing wider operands
// keeps them from overrunning the stack.
void CheckWidth(int32 n, int32 limit) {
    // A negative width is refused too; the loops would otherwise pass over it without doing
    // anything.
    if (n < 0 || n > limit) ThrowInvalid("Big integer operand is too wide.");
}

// x must be nonzero or the loop never ends; Divide passes the highest significant word of its
// divisor, which is. For 0x00010000 the result is 15.
int32 LeadingZeros(uint32 x) {
    int32 s = 0;
    while ((x & 0x80000000u) == 0) {
        x <<= 1;
        ++s;
    }
    return s;
}

}  // namespace

uint32 Add(uint32* w, const uint32* u, const uint32* v, int32 n) {
    uint64 carry = 0;
    for (int32 i = 0; i < n; ++i) {
        const uint64 sum = uint64(u[i]) + v[i] + carry;
        w[i] = uint32(sum);
        carry = sum >> 32;
    }
    return uint32(carry);
}

uint32 Subtract(uint32* w, const uint32* u, const uint32* v, int32 n) {
    uint32 borrow = 0;
    for (int32 i = 0; i < n; ++i) {
        // A negative difference wraps and fills the high half: 0 - 1 gives the word 0xFFFFFFFF and
        // a borrow of 1.
        const uint64 diff = uint64(u[i]) - v[i] - borrow;
        w[i] = uint32(diff);
        borrow = (diff >> 32) != 0 ? 1 : 0;
    }
    return borrow;
}

void Multiply(uint32* w, const uint32* u, const uint32* v, int32 n) {
    SetZero(w, 2 * n);
    for (int32 j = 0; j < n; ++j) {
        // A zero word adds nothing, and w[j + n] already holds the zero that would be stored.
        if (v[j] == 0) continue;
        uint64 carry = 0;
        for (int32 i = 0; i < n; ++i) {
            // This cannot overflow: (2^32 - 1)² plus two addends of 2^32 - 1 is exactly 2^64 - 1.
            const uint64 t = uint64(u[i]) * v[j] + w[i + j] + carry;
            w[i + j] = uint32(t);
            carry = t >> 32;
        }
        w[j + n] = uint32(carry);
    }
}

// Long division, one 32-bit quotient word at a time, after Knuth's Algorithm D. A one-word divisor
// goes to DivideWord, because the estimate below needs two divisor words; a dividend smaller than
// the divisor is its own remainder.
int32 Divide(uint32* q, uint32* r, const uint32* u, int32 un, const uint32* v, int32 vn) {
    CheckWidth(un, kMaxDividendWords);
    CheckWidth(vn, kMaxWords);
    // Work copies first, so that outputs aliasing the inputs cannot spoil them.
    uint32 uu[kMaxDividendWords + 1];
    uint32 vv[kMaxWords];
    Copy(uu, u, un);
    uu[un] = 0;
    Copy(vv, v, vn);
    SetZero(q, un);
    SetZero(r, un);

    const int32 m = SignificantWords(vv, vn);
    if (m == 0) return -1;
    if (m == 1) {
        r[0] = DivideWord(q, uu, vv[0], un);
        return 0;
    }
    const int32 ul = SignificantWords(uu, un);
    if (ul < m || (ul == m && Compare(uu, vv, m) < 0)) {
        Copy(r, uu, ul);
        return 0;
    }

    // Normalise so that the divisor's top bit is set.
    const int32 s = LeadingZeros(vv[m - 1]);
    // Shifting both operands by s leaves the quotient as it is and scales the remainder by 2^s,
    // which the right shift at the end takes back. Bits pushed out of the dividend land in the
    // extra word uu[ul]; the divisor loses none, since s counts its leading zeros.
    if (s > 0) {
        ShiftLeft(vv, vv, s, m);
        uu[ul] = ShiftLeft(uu, uu, s, ul);
    } else {
        uu[ul] = 0;
    }
    const uint64 base = uint64(1) << 32;
    const uint64 top = vv[m - 1];
    const uint64 second = vv[m - 2];
    for (int32 j = ul - m; j >= 0; --j) {
        const uint64 numerator = (uint64(uu[j + m]) << 32) | uu[j + m - 1];
        uint64 qhat = numerator / top;
        uint64 rhat = numerator % top;
        // Dividing by the top divisor word alone can overestimate. The test with the second word
        // leaves qhat at most one too large. Once rhat reaches 2^32 the inequality can no longer
        // hold and the shift would overflow, hence the break.
        while (qhat >= base || qhat * second > ((rhat << 32) | uu[j + m - 2])) {
            --qhat;
            rhat += top;
            if (rhat >= base) break;
        }
        // Multiply back and subtract.
        uint64 carry = 0;
        uint32 borrow = 0;
        for (int32 i = 0; i < m; ++i) {
            const uint64 product = qhat * vv[i] + carry;
            carry = product >> 32;
            const uint64 diff = uint64(uu[i + j]) - uint32(product) - borrow;
            uu[i + j] = uint32(diff);
            borrow = (diff >> 32) != 0 ? 1 : 0;
        }
        // A wrap here means that qhat times the divisor exceeded this part of the dividend.
        const uint64 diff = uint64(uu[j + m]) - carry - borrow;
        uu[j + m] = uint32(diff);
        if ((diff >> 32) != 0) {
            // The estimate was one too large: add the divisor back.
            --qhat;
            uint64 c = 0;
            for (int32 i = 0; i < m; ++i) {
                const uint64 sum = uint64(uu[i + j]) + vv[i] + c;
                uu[i + j] = uint32(sum);
                c = sum >> 32;
            }
            // The carry out of this word cancels the borrow of the subtraction and is dropped.
            uu[j + m] = uint32(uu[j + m] + c);
        }
        q[j] = uint32(qhat);
    }
    if (s > 0) ShiftRight(uu, uu, s, m);
    Copy(r, uu, m);
    return 0;
}

int32 Modulo(uint32* r, const uint32* u, int32 un, const uint32* v, int32 vn) {
    CheckWidth(un, kMaxDividendWords);
    CheckWidth(vn, kMaxWords);
    uint32 q[kMaxDividendWords];
    uint32 rest[kMaxDividendWords];
    // Divide fills un words of both outputs, so they go to local arrays first; r is written only
    // afterwards and may be u or v.
    const int32 result = Divide(q, rest, u, un, v, vn);
    // The remainder is below v, so vn words hold it.
    SetZero(r, vn);
    Copy(r, rest, vn < un ? vn : un);
    return result;
}

int32 ModMultiply(uint32* a, const uint32* x, const uint32* y, const uint32* N, int32 n) {
    CheckWidth(n, kMaxWords);
    // The product is formed locally, so a may be x or y, as in the squarings of ModExp. At the
    // limit of 201 words it has 402, just what Modulo accepts.
    uint32 product[2 * kMaxWords];
    Multiply(product, x, y, n);
    return Modulo(a, product, 2 * n, N, n);
}

int32 ModExp(uint32* y, const uint32* x, const uint32* e, const uint32* N, int32 n) {
    if (n == 0) return -1;
    CheckWidth(n, kMaxWords);
    if (IsZero(N, n)) {
        SetZero(y, n);
        return -1;
    }
    // With zero and too wide moduli already excluded, this fails only for an even N. It then
    // leaves y untouched, so x is still intact below when y is x.
    if (YMontgomeryModExp(y, x, e, N, n)) return 0;
    // An even modulus: products reduced by long division.
    uint32 base[kMaxWords];
    Modulo(base, x, n, N, n);
    const int32 ew = SignificantWords(e, n);
    if (ew == 0) {
        uint32 one[kMaxWords];
        SetWord(one, 1, n);
        return Modulo(y, one, n, N, n);
    }
    uint32 mask = 0x80000000u;
    while ((e[ew - 1] & mask) == 0) mask >>= 1;
    uint32 acc[kMaxWords];
    // Starting from the base accounts for the top set bit of e. Each lower bit squares, and a set
    // one also multiplies: e = 5 (binary 101) gives x, then x², then x⁴·x.
    Copy(acc, base, n);
    int32 i = ew - 1;
    mask >>= 1;
    for (;;) {
        if (mask == 0) {
            // The exponent is used up below bit 0 of word 0. For e = 1 that is so at once, and acc
            // is the reduced base.
            if (i == 0) break;
            --i;
            mask = 0x80000000u;
        }
        ModMultiply(acc, acc, acc, N, n);
        if (e[i] & mask) ModMultiply(acc, acc, base, N, n);
        mask >>= 1;
    }
    Copy(y, acc, n);
    return 0;
}

void Gcd(uint32* g, const uint32* x, const uint32* y, int32 n) {
    CheckWidth(n, kMaxWords);
    uint32 a[kMaxWords];
    uint32 b[kMaxWords];
    uint32 t[kMaxWords];
    Copy(a, x, n);
    Copy(b, y, n);
    // Euclid's step turns (a, b) into (b, a mod b). 12 and 18 pass through (18, 12), (12, 6) and
    // (6, 0), so a smaller first operand only costs one extra pass.
    while (!IsZero(b, n)) {
        Modulo(t, a, n, b, n);
        Copy(a, b, n);
        Copy(b, t, n);
    }
    Copy(g, a, n);
}

void ModInverse(uint32* inv, const uint32* u, const uint32* v, int32 n) {
    CheckWidth(n, kMaxWords);
    if (IsZero(v, n)) ThrowInvalid("No inverse exists modulo zero.");
    // Extended Euclid; the sign of the Bezout coefficient alternates and is
    // tracked by `positive`.
    uint32 u1[kMaxWords], v1[kMaxWords], u3[kMaxWords], v3[kMaxWords];
    uint32 q[kMaxWords], t1[kMaxWords], t3[kMaxWords];
    uint32 w[2 * kMaxWords];
    SetWord(u1, 1, n);
    SetZero(v1, n);
    Copy(u3, u, n);
    Copy(v3, v, n);
    bool positive = true;
    // Modulo v, u1·u equals u3 while `positive` holds and -u3 otherwise; v1 and v3 are tied with
    // the opposite sign. For u = 3, v = 7 the loop ends with u3 = 1, u1 = 2 and a negative sign,
    // so the inverse is 7 - 2 = 5, and 3·5 = 15 is 1 modulo 7.
    while (!IsZero(v3, n)) {
        uint32 rest[kMaxWords];
        Divide(q, rest, u3, n, v3, n);
        Copy(t3, rest, n);
        Multiply(w, q, v1, n);
        // The low n words of the product suffice, because the coefficients never exceed v.
        Add(t1, u1, w, n);
        Copy(u1, v1, n);
        Copy(v1, t1, n);
        Copy(u3, v3, n);
        Copy(v3, t3, n);
        positive = !positive;
    }
    if (CompareWord(u3, 1, n) != 0) ThrowInvalid("The values are not coprime: no modular inverse exists.");
    // Modulo 1 the loop ends with u1 = 0 and a negative sign, and v - u1 would give 1, which is
    // not below the modulus.
    if (CompareWord(v, 1, n) == 0) {
        SetZero(inv, n);
    } else if (positive) {
        Copy(inv, u1, n);
    } else {
        Subtract(inv, v, u1, n);
    }
}

uint32 AddWord(uint32* w, const uint32* u, uint32 d, int32 n) {
    uint64 carry = d;
    for (int32 i = 0; i < n; ++i) {
        const uint64 sum = uint64(u[i]) + carry;
        w[i] = uint32(sum);
        carry = sum >> 32;
    }
    return uint32(carry);
}

uint32 SubtractWord(uint32* w, const uint32* u, uint32 d, int32 n) {
    // d is taken from the lowest word only; after that the borrow is 0 or 1.
    uint32 borrow = d;
    for (int32 i = 0; i < n; ++i) {
        const uint64 diff = uint64(u[i]) - borrow;
        w[i] = uint32(diff);
        borrow = (diff >> 32) != 0 ? 1 : 0;
    }
    return n > 0 ? borrow : (d != 0 ? 1 : 0);
}

uint32 MultiplyWord(uint32* w, const uint32* u, uint32 d, int32 n) {
    uint64 carry = 0;
    for (int32 i = 0; i < n; ++i) {
        const uint64 t = uint64(u[i]) * d + carry;
        w[i] = uint32(t);
        carry = t >> 32;
    }
    return uint32(carry);
}

uint32 DivideWord(uint32* q, const uint32* u, uint32 d, int32 n) {
    if (d == 0) ThrowInvalid("Division by zero.");
    uint64 rest = 0;
    for (int32 i = n - 1; i >= 0; --i) {
        // rest is below d, so t / d fits into 32 bits. Each u[i] is read before q[i] is written,
        // so q may be u.
        const uint64 t = (rest << 32) | u[i];
        q[i] = uint32(t / d);
        rest = t % d;
    }
    return uint32(rest);
}

uint32 ModuloWord(const uint32* u, uint32 d, int32 n) {
    if (d == 0) ThrowInvalid("Division by zero.");
    uint64 rest = 0;
    for (int32 i = n - 1; i >= 0; --i) rest = ((rest << 32) | u[i]) % d;
    return uint32(rest);
}

uint32 DivideHalfWord(uint32* q, const uint32* u, uint32 d, int32 n) {
    if (d == 0 || d > 0xFFFF) ThrowInvalid("The divisor must lie between 1 and 65535.");
    return DivideWord(q, u, d, n);
}

uint32 ModuloHalfWord(const uint32* u, uint32 d, int32 n) {
    if (d == 0 || d > 0xFFFF) ThrowInvalid("The divisor must lie between 1 and 65535.");
    return ModuloWord(u, d, n);
}

uint32 ShiftLeft(uint32* w, const uint32* u, int32 s, int32 n) {
    if (s < 0 || s >= 32) return 0;
    // Handled apart because the loop would shift by 32 - 0 = 32, which is undefined for a 32-bit
    // word.
    if (s == 0) {
        Copy(w, u, n);
        return 0;
    }
    uint32 carry = 0;
    // Going upwards with the next carry saved first lets w be u. 0xF0000001 shifted by 4 leaves
    // 0x10 and returns 0xF.
    for (int32 i = 0; i < n; ++i) {
        const uint32 next = u[i] >> (32 - s);
        w[i] = (u[i] << s) | carry;
        carry = next;
    }
    return carry;
}

uint32 ShiftRight(uint32* w, const uint32* u, int32 s, int32 n) {
    if (s < 0 || s >= 32) return 0;
    if (s == 0) {
        Copy(w, u, n);
        return 0;
    }
    uint32 carry = 0;
    // The carry runs downwards here, again with w allowed to be u. The single word 5 shifted by 1
    // leaves 2 and returns 0x80000000.
    for (int32 i = n - 1; i >= 0; --i) {
        const uint32 next = u[i] << (32 - s);
        w[i] = (u[i] >> s) | carry;
        carry = next;
    }
    return carry;
}

int32 Compare(const uint32* u, const uint32* v, int32 n) {
    for (int32 i = n - 1; i >= 0; --i) {
        if (u[i] != v[i]) return u[i] > v[i] ? 1 : -1;
    }
    return 0;
}

int32 CompareWord(const uint32* u, uint32 d, int32 n) {
    if (n == 0) return 0;
    // Any nonzero word above the lowest makes u larger than every possible d.
    for (int32 i = n - 1; i >= 1; --i) {
        if (u[i] != 0) return 1;
    }
    if (u[0] == d) return 0;
    return u[0] > d ? 1 : -1;
}

int32 Equal(const uint32* u, const uint32* v, int32 n) { return Compare(u, v, n) == 0 ? 1 : 0; }

int32 IsZero(const uint32* u, int32 n) {
    for (int32 i = 0; i < n; ++i) {
        if (u[i] != 0) return 0;
    }
    return 1;
}

int32 SignificantWords(const uint32* u, int32 n) {
    while (n > 0 && u[n - 1] == 0) --n;
    return n;
}

void SetZero(uint32* u, int32 n) {
    for (int32 i = 0; i < n; ++i) u[i] = 0;
}

void Copy(uint32* w, const uint32* u, int32 n) {
    if (w == u) return;
    for (int32 i = 0; i < n; ++i) w[i] = u[i];
}

void SetWord(uint32* u, uint32 d, int32 n) {
    if (n <= 0) return;
    SetZero(u, n);
    u[0] = d;
}

void MultiplyWords(uint32 p[2], uint32 x, uint32 y) {
    const uint64 t = uint64(x) * y;
    p[0] = uint32(t);
    p[1] = uint32(t >> 32);
}

uint32 RandomWord(uint32 lower, uint32 upper) {
    static std::once_flag seeded;
    // Concurrent first callers wait here until the seeding is done, so none draws before it.
    std::call_once(seeded, [] {
        const int64 milliseconds = int64(YPlatform::AbsoluteTime() * 1000.0);
        std::srand(static_cast<unsigned>(milliseconds));
        const int v = std::rand();
        for (int i = 0; i < (v & 0xFF); ++i) std::rand();
    });
    double scaled = double(std::rand()) / 2147483647.0 * double(upper);
    if (scaled < 0) scaled = 0;
    // Converting a double outside the range of uint32 is undefined, hence the clamps.
    if (scaled > 4294967295.0) scaled = 4294967295.0;
    return lower + uint32(scaled);
}

int32 IsProbablePrime(const uint32* w, int32 n, int32 rounds) {
    CheckWidth(n, kMaxWords);
    if (n == 0) return 0;
    // A number that a divisor divides is prime only when it is that divisor.
    if ((w[0] & 1) == 0) return CompareWord(w, 2, n) == 0 ? 1 : 0;
    // 1 is no prime, and w - 1 = 0 would never come out odd below.
    if (CompareWord(w, 1, n) == 0) return 0;
    static const uint32 kSmallPrimes[] = {3,  5,  7,  11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47,
                                          53, 59, 61, 67, 71, 73, 79, 83, 89, 97, 101, 103, 107};
    for (uint32 p : kSmallPrimes) {
        if (ModuloWord(w, p, n) == 0) return CompareWord(w, p, n) == 0 ? 1 : 0;
    }
    uint32 wMinus1[kMaxWords];
    uint32 h[kMaxWords];
    SubtractWord(wMinus1, w, 1, n);
    Copy(h, wMinus1, n);
    int32 a = 0;
    // Splits w - 1 into h·2^a with h odd; for w = 109, 108 becomes h = 27 and a = 2. It ends
    // because w - 1 is not zero.
    while ((h[0] & 1) == 0) {
        ShiftRight(h, h, 1, n);
        ++a;
    }
    if (rounds == 0) return 1;

    // A witness drawn from the whole word range would almost never fall below
    // a one-word w; such a w gets its witness drawn below it directly.
    const bool singleWord = SignificantWords(w, n) == 1;
    for (int32 round = 0; round < rounds; ++round) {
        uint32 b[kMaxWords];
        do {
            // A one-word w that passed trial division is above 107, so w[0] - 4 does not wrap. The
            // range 2 to w - 2 leaves out 1 and w - 1, which pass for every odd w.
            SetWord(b, singleWord ? RandomWord(2, w[0] - 4) : RandomWord(2, 0xFFFFFFFFu), n);
        } while (Compare(b, w, n) >= 0);
        uint32 z[kMaxWords];
        ModExp(z, b, h, w, n);
        int32 j = 0;
        for (;;) {
            // The round is passed if b^h is 1 or if w - 1 turns up among the squarings. With w =
            // 109 and b = 2, z is first 33, and its square 1089 is 108 modulo 109.
            if ((j == 0 && CompareWord(z, 1, n) == 0) || Compare(z, wMinus1, n) == 0) break;
            // A 1 reached by squaring something other than 1 or w - 1 is a square root of 1 that
            // no prime modulus allows.
            if (j > 0 && CompareWord(z, 1, n) == 0) return 0;
            ++j;
            if (j >= a) return 0;
            ModMultiply(z, z, z, w, n);
        }
    }
    return 1;
}

}  // namespace YMultiPrecision
