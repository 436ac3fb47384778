#include "crypto/YMontgomery.h"

#include <x86intrin.h>

#include "crypto/YMultiPrecision.h"

namespace MP = YMultiPrecision;

namespace {

typedef unsigned __int128 uint128;

// A column sum of three limbs: the products of a column of m limbs never
// overflow it.
struct Column {
    uint64 c0 = 0, c1 = 0, c2 = 0;

    void MultiplyAdd(uint64 x, uint64 y) {
        const uint128 p = uint128(x) * y;
        AddTwo(uint64(p), uint64(p >> 64));
    }
    void Add(const Column& o) {
        AddTwo(o.c0, o.c1);
        c2 += o.c2;
    }
    // The carry chain in registers; the compiler's form of it keeps the
    // column in memory.
    void AddTwo(uint64 low, uint64 high) {
#if defined(__x86_64__)
        __asm__("addq %3, %0\n\tadcq %4, %1\n\tadcq $0, %2"
                : "+r"(c0), "+r"(c1), "+r"(c2)
                : "r"(low), "r"(high)
                : "cc");
#else
        const uint128 sum = uint128(c0) + low;
        c0 = uint64(sum);
        const uint128 upper = uint128(c1) + high + uint64(sum >> 64);
        c1 = uint64(upper);
        c2 += uint64(upper >> 64);
#endif
    }
    void Double() {
        c2 = (c2 << 1) | (c1 >> 63);
        c1 = (c1 << 1) | (c0 >> 63);
        c0 <<= 1;
    }
    // The low limb leaves; the rest moves down.
    uint64 Shift() {
        const uint64 low = c0;
        c0 = c1;
        c1 = c2;
        c2 = 0;
        return low;
    }
};

void WordsToLimbs(uint64* out, const uint32* w, int32 words, int32 limbs) {
    for (int32 i = 0; i < limbs; ++i) {
        const uint64 lo = 2 * i < words ? w[2 * i] : 0;
        const uint64 hi = 2 * i + 1 < words ? w[2 * i + 1] : 0;
        out[i] = lo | hi << 32;
    }
}

}  // namespace

bool YMontgomery::Init(const uint32* N, int32 n) {
    words_ = MP::SignificantWords(N, n);
    if (words_ == 0 || words_ > MP::kMaxWords || (N[0] & 1) == 0) return false;
    m_ = (words_ + 1) / 2;
    WordsToLimbs(n_, N, words_, m_);
    // Newton's iteration doubles the correct low bits of N^-1 each step:
    // from 3 (an odd N is its own inverse modulo 8) to 64 in five steps.
    uint64 inv = n_[0];
    for (int i = 0; i < 5; ++i) inv *= 2 - n_[0] * inv;
    inverse_ = 0 - inv;

    // R mod N from the highest power of 2 below N, doubled up to R; then
    // R² mod N, the form of R, as the form of 2^m squared six times. No
    // long division is needed.
    for (int32 i = 0; i < m_; ++i) one_[i] = rr_[i] = 0;
    if (words_ == 1 && N[0] == 1) return true;  // everything is 0 modulo 1
    int32 bits = 32 * words_;
    while ((N[(bits - 1) / 32] >> ((bits - 1) % 32) & 1) == 0) --bits;
    one_[(bits - 1) / 64] = uint64(1) << ((bits - 1) % 64);
    for (int32 i = bits - 1; i < 64 * m_; ++i) Double(one_);
    for (int32 i = 0; i < m_; ++i) rr_[i] = one_[i];
    for (int32 i = 0; i < m_; ++i) Double(rr_);
    for (int32 i = 0; i < 6; ++i) Square(rr_, rr_);
    return true;
}

void YMontgomery::Double(uint64* a) const {
    uint64 r[kMaxLimbs + 1];
    uint64 carry = 0;
    for (int32 i = 0; i < m_; ++i) {
        r[i] = a[i] << 1 | carry;
        carry = a[i] >> 63;
    }
    r[m_] = carry;
    Finish(a, r);
}

void YMontgomery::ToForm(uint64* out, const uint32* a, int32 n) const {
    // Any value below R goes into form by one multiplication with R² mod N;
    // a wider one is first reduced by long division.
    uint64 limbs[kMaxLimbs];
    if (MP::SignificantWords(a, n) > 2 * m_) {
        uint32 N[MP::kMaxWords];
        for (int32 i = 0; i < words_; ++i) N[i] = uint32(n_[i / 2] >> (32 * (i & 1)));
        uint32 reduced[MP::kMaxWords];
        MP::Modulo(reduced, a, n, N, words_);
        WordsToLimbs(limbs, reduced, words_, m_);
    } else {
        WordsToLimbs(limbs, a, n < 2 * m_ ? n : 2 * m_, m_);
    }
    Multiply(out, limbs, rr_);
}

void YMontgomery::FromForm(uint32* out, int32 n, const uint64* a) const {
    uint64 unit[kMaxLimbs] = {1};
    uint64 plain[kMaxLimbs];
    Multiply(plain, a, unit);
    for (int32 i = 0; i < n; ++i) out[i] = i < 2 * m_ ? uint32(plain[i / 2] >> (32 * (i & 1))) : 0;
}

void YMontgomery::One(uint64* out) const {
    for (int32 i = 0; i < m_; ++i) out[i] = one_[i];
}

void YMontgomery::Finish(uint64* out, const uint64* r) const {
    // r < 2N: one subtraction at most.
    bool subtract = r[m_] != 0;
    if (!subtract) {
        subtract = true;
        for (int32 i = m_ - 1; i >= 0; --i) {
            if (r[i] != n_[i]) {
                subtract = r[i] > n_[i];
                break;
            }
        }
    }
    if (subtract) {
        unsigned char borrow = 0;
        for (int32 i = 0; i < m_; ++i) {
            unsigned long long d;
            borrow = _subborrow_u64(borrow, r[i], n_[i], &d);
            out[i] = d;
        }
    } else {
        for (int32 i = 0; i < m_; ++i) out[i] = r[i];
    }
}

// Product scanning: column k of a·b and of q·N are summed together, so that
// q[k] (chosen to clear the low limb) is known when column k is complete.
void YMontgomery::Multiply(uint64* out, const uint64* a, const uint64* b) const {
    const int32 m = m_;
    const uint64* n = n_;
    uint64 q[kMaxLimbs];
    uint64 r[kMaxLimbs + 1];
    Column acc;
    for (int32 k = 0; k < m; ++k) {
        for (int32 j = 0; j < k; ++j) {
            acc.MultiplyAdd(a[j], b[k - j]);
            acc.MultiplyAdd(q[j], n[k - j]);
        }
        acc.MultiplyAdd(a[k], b[0]);
        q[k] = acc.c0 * inverse_;
        acc.MultiplyAdd(q[k], n[0]);
        acc.Shift();
    }
    for (int32 k = m; k < 2 * m - 1; ++k) {
        for (int32 j = k - m + 1; j < m; ++j) {
            acc.MultiplyAdd(a[j], b[k - j]);
            acc.MultiplyAdd(q[j], n[k - j]);
        }
        r[k - m] = acc.Shift();
    }
    r[m - 1] = acc.Shift();
    r[m] = acc.c0;
    Finish(out, r);
}

// The same, with each product a[i]·a[j] (i ≠ j) formed once and doubled.
void YMontgomery::Square(uint64* out, const uint64* a) const {
    const int32 m = m_;
    const uint64* n = n_;
    uint64 q[kMaxLimbs];
    uint64 r[kMaxLimbs + 1];
    Column acc;
    for (int32 k = 0; k < 2 * m - 1; ++k) {
        const int32 low = k < m ? 0 : k - m + 1;
        Column cross;
        for (int32 i = low, j = k - low; i < j; ++i, --j) cross.MultiplyAdd(a[i], a[j]);
        cross.Double();
        if ((k & 1) == 0) cross.MultiplyAdd(a[k / 2], a[k / 2]);
        acc.Add(cross);
        if (k < m) {
            for (int32 j = 0; j < k; ++j) acc.MultiplyAdd(q[j], n[k - j]);
            q[k] = acc.c0 * inverse_;
            acc.MultiplyAdd(q[k], n[0]);
            acc.Shift();
        } else {
            for (int32 j = k - m + 1; j < m; ++j) acc.MultiplyAdd(q[j], n[k - j]);
            r[k - m] = acc.Shift();
        }
    }
    r[m - 1] = acc.Shift();
    r[m] = acc.c0;
    Finish(out, r);
}

namespace {

bool Bit(const uint32* e, int32 i) { return (e[i >> 5] >> (i & 31) & 1) != 0; }

// Bits per window: the table of 2^(k-1) odd powers pays for itself from
// these exponent lengths on.
int32 WindowBits(int32 bits) {
    if (bits < 24) return 1;
    if (bits < 80) return 3;
    if (bits < 240) return 4;
    if (bits < 672) return 5;
    return 6;
}

}  // namespace

bool YMontgomeryModExp(uint32* y, const uint32* x, const uint32* e, const uint32* N, int32 n) {
    YMontgomery mont;
    if (!mont.Init(N, n)) return false;
    const int32 m = mont.Limbs();
    const int32 ew = MP::SignificantWords(e, n);
    uint64 acc[YMontgomery::kMaxLimbs];
    if (ew == 0) {
        mont.One(acc);
        mont.FromForm(y, n, acc);
        return true;
    }
    int32 top = 32 * ew - 1;
    while (!Bit(e, top)) --top;

    // Left to right with sliding windows: still one squaring per exponent
    // bit, but one multiplication per window of up to k bits (by an odd
    // power of x from the table) instead of one per set bit.
    const int32 k = WindowBits(top + 1);
    static constexpr int32 kMaxTable = 32;
    uint64 table[kMaxTable][YMontgomery::kMaxLimbs];
    mont.ToForm(table[0], x, n);
    if (k > 1) {
        uint64 square[YMontgomery::kMaxLimbs];
        mont.Square(square, table[0]);
        for (int32 i = 1; i < (1 << (k - 1)); ++i) mont.Multiply(table[i], table[i - 1], square);
    }
    bool first = true;
    for (int32 i = top; i >= 0;) {
        if (!Bit(e, i)) {
            mont.Square(acc, acc);
            --i;
            continue;
        }
        // The longest window of at most k bits from i down that ends in a set bit.
        int32 low = i - k + 1 > 0 ? i - k + 1 : 0;
        while (!Bit(e, low)) ++low;
        uint32 value = 0;
        for (int32 b = i; b >= low; --b) value = value << 1 | (Bit(e, b) ? 1 : 0);
        if (first) {
            for (int32 l = 0; l < m; ++l) acc[l] = table[value >> 1][l];
            first = false;
        } else {
            for (int32 b = i; b >= low; --b) mont.Square(acc, acc);
            mont.Multiply(acc, acc, table[value >> 1]);
        }
        i = low - 1;
    }
    mont.FromForm(y, n, acc);
    return true;
}
