/*
 * Checks multi-precision arithmetic on numbers held as arrays of 32-bit words, least significant
 * word first. Results are judged by identities between operations, such as q * v + r = u, by
 * native 64-bit and 128-bit integers, by fixed expected values, and by a slow modular power built
 * from Multiply and Modulo. That reference leans on the division routines, so a fault in division
 * can also show up in the ModExp tests. The random generators have fixed seeds, so a failing trial
 * comes back in the next run as long as the order and number of draws stay the same.
 */
#include "crypto/YMultiPrecision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <vector>

#include "core/YException.h"

namespace MP = YMultiPrecision;

namespace {

// The vector's size is the operand's width, leading zero words included. Comparing two of these
// with EXPECT_EQ therefore demands equal widths as well as equal values.
typedef std::vector<uint32> Words;

// Words above the second stay zero. With n = 1 the high half of v is dropped, and with n = 0 the
// result is empty.
Words FromU64(uint64 v, int32 n) {
    Words w(n, 0);
    if (n > 0) w[0] = uint32(v);
    if (n > 1) w[1] = uint32(v >> 32);
    return w;
}

// Needs at least one word, and ignores words above the second.
uint64 ToU64(const Words& w) { return uint64(w[0]) | (w.size() > 1 ? uint64(w[1]) << 32 : 0); }

// Random numbers of n words with the shapes that break carries and estimates:
// leading zero words, runs of all-ones words, a lone top bit.
Words RandomWords(std::mt19937& rng, int32 n) {
    Words w(n);
    // The shape is drawn once for the whole number, so that its special words can form runs across
    // which a carry or borrow has to travel.
    const int shape = int(rng() % 4);
    for (int32 i = 0; i < n; ++i) {
        switch (shape) {
        case 0: w[i] = rng(); break;
        case 1: w[i] = (rng() % 3 == 0) ? 0xFFFFFFFFu : rng(); break;
        case 2: w[i] = (rng() % 3 == 0) ? 0 : rng(); break;
        default: w[i] = (i == n - 1) ? 0x80000000u : (rng() % 2 ? 0 : 0xFFFFFFFFu); break;
        }
    }
    // Clears at most half of the words, from the most significant end: n = 5 gives 0 to 2 of them,
    // n = 1 always none. This can wipe out the lone top bit of the last shape, and the result may
    // be zero, so callers that need a nonzero number must check.
    const int32 zeros = int32(rng() % (n + 1)) / 2;
    for (int32 i = 0; i < zeros; ++i) w[n - 1 - i] = 0;
    return w;
}

// Needs a nonzero v that is no wider than u, because v is copied into a buffer of un words.
// Quotient and remainder are both given un words, the width of the dividend.
void ExpectDivisionIdentity(const Words& u, const Words& v) {
    const int32 un = int32(u.size());
    const int32 vn = int32(v.size());
    Words q(un), r(un);
    ASSERT_EQ(0, MP::Divide(q.data(), r.data(), u.data(), un, v.data(), vn));
    // r < v
    Words vWide(un, 0);
    std::copy(v.begin(), v.end(), vWide.begin());
    EXPECT_LT(MP::Compare(r.data(), vWide.data(), un), 0);
    // q * v + r = u, with nothing beyond un words
    Words product(2 * un);
    // Both factors are un words wide, so the product takes 2 * un. Only its low half is added to
    // r; without the checks that the carry and the high half are zero, the identity would be shown
    // only modulo 2^(32 * un).
    MP::Multiply(product.data(), q.data(), vWide.data(), un);
    Words sum(un);
    EXPECT_EQ(0u, MP::Add(sum.data(), product.data(), r.data(), un));
    EXPECT_EQ(1, MP::IsZero(product.data() + un, un));
    EXPECT_EQ(sum, u);
    // Modulo agrees with the remainder in vn words.
    Words m(vn);
    MP::Modulo(m.data(), u.data(), un, v.data(), vn);
    EXPECT_EQ(0, MP::Compare(m.data(), r.data(), vn));
    EXPECT_EQ(1, MP::IsZero(r.data() + vn, un - vn));
}

// Square-and-multiply over every bit of e, each product reduced by long
// division: the arithmetic exactly as written down, for comparison.
Words ReferenceModExp(const Words& x, const Words& e, const Words& N) {
    // N must be nonzero and have at least one word; x and e must be as wide as N. Since base and
    // acc stay below N, their product fits the 2n words that Modulo then reduces back to n.
    const int32 n = int32(N.size());
    Words base(n), acc(n, 0), product(2 * n);
    MP::Modulo(base.data(), x.data(), n, N.data(), n);
    acc[0] = 1;
    // Reducing the starting 1 matters only for the modulus 1, where the answer has to be 0 even if
    // the exponent is 0.
    MP::Modulo(acc.data(), acc.data(), n, N.data(), n);
    // Runs from the most significant bit down. Zero bits above the exponent's first set bit merely
    // square 1. For e = 5, binary 101, acc becomes x, then x^2, then x^4 * x = x^5, reduced at
    // every step.
    for (int32 bit = 32 * MP::SignificantWords(e.data(), n) - 1; bit >= 0; --bit) {
        MP::Multiply(product.data(), acc.data(), acc.data(), n);
        MP::Modulo(acc.data(), product.data(), 2 * n, N.data(), n);
        if (e[size_t(bit / 32)] >> (bit % 32) & 1) {
            MP::Multiply(product.data(), acc.data(), base.data(), n);
            MP::Modulo(acc.data(), product.data(), 2 * n, N.data(), n);
        }
    }
    return acc;
}

void ExpectModExpAsReference(const Words& x, const Words& e, const Words& N) {
    const int32 n = int32(N.size());
    // Filled with a pattern so that a result word ModExp fails to write shows up as a difference
    // instead of passing for a zero.
    Words y(n, 0xA5A5A5A5u);
    ASSERT_EQ(0, MP::ModExp(y.data(), x.data(), e.data(), N.data(), n));
    EXPECT_EQ(ReferenceModExp(x, e, N), y);
}

}  // namespace

TEST(YMultiPrecision, CarryBorrowAndShiftIdentitiesOverRandomSizes) {
    std::mt19937 rng(16);
    for (int trial = 0; trial < 400; ++trial) {
        const int32 n = 1 + int32(rng() % 24);
        const Words u = RandomWords(rng, n), v = RandomWords(rng, n);
        Words sum(n), back(n);
        // With one word, u = 0xFFFFFFFF and v = 2 give sum 1 and carry 1; taking 2 away again
        // gives 0xFFFFFFFF and borrow 1. The wrapped sum 1 is below u, which is what the
        // comparison further down relies on.
        const uint32 carry = MP::Add(sum.data(), u.data(), v.data(), n);
        // (u + v) - v = u, and the borrow out equals the carry in.
        EXPECT_EQ(carry, MP::Subtract(back.data(), sum.data(), v.data(), n));
        EXPECT_EQ(back, u);
        // Carry set exactly when the sum wrapped below an operand.
        EXPECT_EQ(carry == 1, MP::Compare(sum.data(), u.data(), n) < 0);

        // u * (v + 1) = u * v + u, over 2n words.
        Words v1(n), uv(2 * n), uv1(2 * n), uWide(2 * n, 0), expect(2 * n);
        // A carry means v was all ones and v + 1 wrapped to 0, so the identity would no longer
        // hold in n words and the trial skips it. Otherwise u * (v + 1) stays below 2^(64n), which
        // is why the addition over 2n words must not carry.
        const uint32 vCarry = MP::AddWord(v1.data(), v.data(), 1, n);
        if (vCarry == 0) {
            MP::Multiply(uv.data(), u.data(), v.data(), n);
            MP::Multiply(uv1.data(), u.data(), v1.data(), n);
            std::copy(u.begin(), u.end(), uWide.begin());
            EXPECT_EQ(0u, MP::Add(expect.data(), uv.data(), uWide.data(), 2 * n));
            EXPECT_EQ(expect, uv1);
        }

        // Shifting left by s equals multiplying by 2^s, with the same bits out;
        // shifting back recovers u when nothing was lost.
        const int32 s = 1 + int32(rng() % 31);
        Words shifted(n), scaled(n), restored(n);
        // With one word, u = 0x80000001 and s = 1 give shifted = 2 and out = 1, just as u * 2 =
        // 0x100000002 splits into low word and carry. Shifting back yields 1, which is u without
        // its top s bits, the value built in top.
        const uint32 out = MP::ShiftLeft(shifted.data(), u.data(), s, n);
        EXPECT_EQ(out, MP::MultiplyWord(scaled.data(), u.data(), uint32(1) << s, n));
        EXPECT_EQ(shifted, scaled);
        const uint32 low = MP::ShiftRight(restored.data(), shifted.data(), s, n);
        EXPECT_EQ(0u, low);
        Words top(u);
        top[n - 1] &= 0xFFFFFFFFu >> s;
        EXPECT_EQ(restored, top);

        // In place (outputs aliasing inputs) gives the same results.
        Words inPlace(u);
        MP::Add(inPlace.data(), inPlace.data(), v.data(), n);
        EXPECT_EQ(inPlace, sum);
    }
}

TEST(YMultiPrecision, DivisionIdentityOverRandomSizes) {
    std::mt19937 rng(1603);
    for (int trial = 0; trial < 600; ++trial) {
        const int32 un = 1 + int32(rng() % 40);
        // From 1 to un words, since the identity check needs a divisor no wider than the dividend.
        const int32 vn = 1 + int32(rng() % un);
        const Words u = RandomWords(rng, un);
        Words v = RandomWords(rng, vn);
        // The helper expects Divide to succeed, so an all-zero divisor is replaced by a small
        // value from 1 to 7.
        if (MP::IsZero(v.data(), vn)) v[0] = 1 + rng() % 7;
        SCOPED_TRACE(testing::Message() << "trial " << trial << " un " << un << " vn " << vn);
        ExpectDivisionIdentity(u, v);
    }
}

TEST(YMultiPrecision, DivisionCasesNeedingEstimateCorrection) {
    // Dividends and divisors whose first quotient estimate is too large, so
    // that the multiply-and-subtract borrows and the divisor is added back,
    // and a divisor that is one word but not the first.
    struct Case {
        Words u, v, q, r;
    };
    // In the first row u = 2^95 + 3 and v = 2^93 + 1. The top words alone suggest a quotient of 4,
    // but 4v = 2^95 + 4 is one more than u, so q is 3 and r is 2^93. The row with a zero divisor
    // expects the result -1 with quotient and remainder both cleared; the last two rows cover a
    // dividend equal to the divisor and one just below it.
    const Case cases[] = {
        {{3, 0, 0x80000000u}, {1, 0, 0x20000000u}, {3, 0, 0}, {0, 0, 0x20000000u}},
        {{3, 0, 0x00008000u}, {1, 0, 0x00002000u}, {3, 0, 0}, {0, 0, 0x00002000u}},
        {{0, 0x0000FFFEu, 0x00008000u}, {0x0000FFFFu, 0x00008000u}, {0xFFFFFFFFu, 0, 0}, {0x0000FFFFu, 0x00007FFFu, 0}},
        {{0, 0, 0x80000000u, 0x7FFFFFFFu}, {0xFFFFFFFFu, 0x80000000u}, {7, 0xFFFFFFFDu, 0, 0}, {7, 0x7FFFFFF6u, 0, 0}},
        {{7, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {{5, 9, 0}, {5, 9, 0}, {1, 0, 0}, {0, 0, 0}},
        {{5, 9, 0}, {6, 9, 0}, {0, 0, 0}, {5, 9, 0}},
    };
    for (const Case& c : cases) {
        const int32 un = int32(c.u.size()), vn = int32(c.v.size());
        // The pattern exposes words that Divide leaves unwritten, leading zeros of the quotient
        // and remainder included.
        Words q(un, 0xAAAAAAAAu), r(un, 0xAAAAAAAAu);
        Words v(c.v);
        const int32 result = MP::Divide(q.data(), r.data(), c.u.data(), un, v.data(), vn);
        EXPECT_EQ(MP::IsZero(c.v.data(), vn) ? -1 : 0, result);
        EXPECT_EQ(c.q, Words(q.begin(), q.begin() + int32(c.q.size())));
        EXPECT_EQ(c.r, Words(r.begin(), r.begin() + int32(c.r.size())));
        EXPECT_EQ(c.v, v);  // the divisor is left as it was
        if (result == 0) ExpectDivisionIdentity(c.u, c.v);
    }
}

TEST(YMultiPrecision, WordOperationEdgeCases) {
    // 0 - 1 over two words: all ones, borrow 1.
    Words w(2);
    Words zero(2, 0);
    EXPECT_EQ(1u, MP::SubtractWord(w.data(), zero.data(), 1, 2));
    EXPECT_EQ(Words({0xFFFFFFFFu, 0xFFFFFFFFu}), w);
    // all ones * 16: ...FFF0, carry 0xF.
    const Words ones{0xFFFFFFFFu, 0xFFFFFFFFu};
    EXPECT_EQ(0xFu, MP::MultiplyWord(w.data(), ones.data(), 16, 2));
    EXPECT_EQ(Words({0xFFFFFFF0u, 0xFFFFFFFFu}), w);
    // 11 >> 2 = 2, bits out 11 in the high bits; a shift of 32 writes nothing.
    const Words eleven{11};
    Words out{0x12345678u};
    EXPECT_EQ(0xC0000000u, MP::ShiftRight(out.data(), eleven.data(), 2, 1));
    EXPECT_EQ(2u, out[0]);
    // The marker is put back first, so the check after both 32-bit shifts can tell an untouched
    // output from one that was cleared.
    out[0] = 0x12345678u;
    EXPECT_EQ(0u, MP::ShiftRight(out.data(), eleven.data(), 32, 1));
    EXPECT_EQ(0u, MP::ShiftLeft(out.data(), eleven.data(), 32, 1));
    EXPECT_EQ(0x12345678u, out[0]);
    // Add and AddWord carries.
    const Words max1{0xFFFFFFFFu}, one1{1};
    Words s1(1);
    EXPECT_EQ(1u, MP::Add(s1.data(), max1.data(), one1.data(), 1));
    EXPECT_EQ(0u, s1[0]);
    EXPECT_EQ(1u, MP::AddWord(s1.data(), max1.data(), 1, 1));
    // Division by a word, against 64-bit arithmetic.
    const uint64 big = 0xFEDCBA9876543210ull;
    Words q(2);
    const Words b = FromU64(big, 2);
    // The remainder is the return value and the quotient goes to q. The half-word forms used below
    // take a divisor that fits 16 bits, and 65521 does.
    EXPECT_EQ(uint32(big % 1000003u), MP::DivideWord(q.data(), b.data(), 1000003u, 2));
    EXPECT_EQ(big / 1000003u, ToU64(q));
    EXPECT_EQ(uint32(big % 65521u), MP::ModuloHalfWord(b.data(), 65521u, 2));
    EXPECT_EQ(uint32(big % 65521u), MP::DivideHalfWord(q.data(), b.data(), 65521u, 2));
    EXPECT_EQ(big / 65521u, ToU64(q));
    uint32 p[2];
    // (2^32 - 1)^2 = 2^64 - 2^33 + 1, hence a low word of 1 and a high word of 0xFFFFFFFE.
    MP::MultiplyWords(p, 0xFFFFFFFFu, 0xFFFFFFFFu);
    EXPECT_EQ(0x00000001u, p[0]);
    EXPECT_EQ(0xFFFFFFFEu, p[1]);
    // Comparisons and counts.
    EXPECT_EQ(0, MP::CompareWord(nullptr, 5, 0));
    EXPECT_EQ(1, MP::IsZero(nullptr, 0));
    EXPECT_EQ(1, MP::Equal(nullptr, nullptr, 0));
    const Words lead{7, 0, 0};
    EXPECT_EQ(1, MP::SignificantWords(lead.data(), 3));
    EXPECT_EQ(0, MP::CompareWord(lead.data(), 7, 3));
    EXPECT_EQ(1, MP::CompareWord(ones.data(), 7, 2));
    EXPECT_EQ(-1, MP::CompareWord(lead.data(), 8, 3));
}

TEST(YMultiPrecision, DivisionByZeroAndBadDivisors) {
    const Words u{5, 6};
    Words q{9, 9}, r{9, 9};
    const Words zero{0, 0};
    // Divide reports a zero divisor through its return value and clears both outputs, which start
    // at 9 to make that visible. The word-sized routines below have their return value taken up by
    // the remainder, and they throw instead.
    EXPECT_EQ(-1, MP::Divide(q.data(), r.data(), u.data(), 2, zero.data(), 2));
    EXPECT_EQ(Words({0, 0}), q);
    EXPECT_EQ(Words({0, 0}), r);
    struct Bad {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; their operands
        // are local to each of them.
        void (*call)();
    };
    const Bad bad[] = {
        {"DivideWord by 0", [] { Words a{1}, b(1); MP::DivideWord(b.data(), a.data(), 0, 1); }},
        {"ModuloWord by 0", [] { Words a{1}; MP::ModuloWord(a.data(), 0, 1); }},
        {"ModuloHalfWord by 65536", [] { Words a{1}; MP::ModuloHalfWord(a.data(), 65536, 1); }},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        try {
            b.call();
            ADD_FAILURE() << "no exception";
        } catch (const YException& e) {
            EXPECT_EQ(YException::kInvalidArgument, e.Code());
        }
    }
}

TEST(YMultiPrecision, OperandsBeyondTheWordLimitsAreRefused) {
    // Filled with ones so that divisors and moduli are nonzero, which leaves the width as the
    // reason for a refusal.
    Words big(MP::kMaxDividendWords + 1, 1), out(MP::kMaxDividendWords + 1, 0x5A5A5A5Au);
    const Words untouched(out);
    const int32 wide = MP::kMaxWords + 1;
    struct Case {
        const char* what;
        // These lambdas capture the shared buffers by reference, which a plain function pointer
        // could not hold.
        std::function<void()> call;
    };
    const Case cases[] = {
        {"Divide dividend", [&] { MP::Divide(out.data(), out.data(), big.data(), MP::kMaxDividendWords + 1, big.data(), 1); }},
        {"Divide divisor", [&] { MP::Divide(out.data(), out.data(), big.data(), wide, big.data(), wide); }},
        {"Modulo", [&] { MP::Modulo(out.data(), big.data(), MP::kMaxDividendWords + 1, big.data(), 2); }},
        {"ModMultiply", [&] { MP::ModMultiply(out.data(), big.data(), big.data(), big.data(), wide); }},
        {"ModExp", [&] { MP::ModExp(out.data(), big.data(), big.data(), big.data(), wide); }},
        {"Gcd", [&] { MP::Gcd(out.data(), big.data(), big.data(), wide); }},
        {"ModInverse", [&] { MP::ModInverse(out.data(), big.data(), big.data(), wide); }},
        {"IsProbablePrime", [&] { MP::IsProbablePrime(big.data(), wide, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.call();
            ADD_FAILURE() << "no exception";
        } catch (const YException& e) {
            EXPECT_EQ(YException::kInvalidArgument, e.Code());
        }
        // A refused call must not have written anything, so the width has to be checked before the
        // first output word. The buffer is shared by all rows: one stray write would fail the
        // later rows too.
        EXPECT_EQ(untouched, out);
    }
    // At the limits the work arrays suffice.
    Words u(MP::kMaxDividendWords), v(MP::kMaxWords), q(MP::kMaxDividendWords), r(MP::kMaxDividendWords);
    std::mt19937 rng(7);
    for (uint32& w : u) w = rng();
    for (uint32& w : v) w = rng();
    // Both limits are inclusive: dividend and divisor are at their widest here, and an exception
    // would fail the test.
    ExpectDivisionIdentity(u, v);
}

TEST(YMultiPrecision, ModularArithmeticAgainstWideIntegers) {
    std::mt19937_64 rng(42);
    for (int trial = 0; trial < 200; ++trial) {
        // Odd, and anywhere from 1 to 64 bits wide. The modulus 1 is possible. x and y are not
        // reduced first, so operands above the modulus are covered as well.
        const uint64 N = (rng() >> (rng() % 60)) | 1;
        const uint64 x = rng(), y = rng();
        // The first 20 trials walk through the exponents 0 to 19; later ones have random widths.
        const uint64 e = trial < 20 ? uint64(trial) : rng() >> (rng() % 64);
        const Words xw = FromU64(x, 2), yw = FromU64(y, 2), Nw = FromU64(N, 2), ew = FromU64(e, 2);
        Words a(2);
        MP::ModMultiply(a.data(), xw.data(), yw.data(), Nw.data(), 2);
        // The cast applies to the first factor before the multiplication, so the product of two
        // values below 2^64 is formed in 128 bits without loss.
        EXPECT_EQ(uint64((unsigned __int128)(x % N) * (y % N) % N), ToU64(a));

        // Works from the lowest exponent bit upwards, the opposite direction to ReferenceModExp.
        // For e = 5, expect takes in x, skips x^2 and takes in x^4.
        uint64 expect = 1 % N, base = x % N, k = e;
        while (k) {
            if (k & 1) expect = uint64((unsigned __int128)expect * base % N);
            base = uint64((unsigned __int128)base * base % N);
            k >>= 1;
        }
        Words yOut(2);
        EXPECT_EQ(0, MP::ModExp(yOut.data(), xw.data(), ew.data(), Nw.data(), 2));
        EXPECT_EQ(expect, ToU64(yOut)) << x << "^" << e << " mod " << N;
        // y may be x
        Words inPlace(xw);
        MP::ModExp(inPlace.data(), inPlace.data(), ew.data(), Nw.data(), 2);
        EXPECT_EQ(yOut, inPlace);

        Words g(2);
        MP::Gcd(g.data(), xw.data(), Nw.data(), 2);
        EXPECT_EQ(std::gcd(x, N), ToU64(g));
        // The modulus 1 is left out because every product is 0 modulo 1, never the 1 expected
        // below.
        if (std::gcd(x, N) == 1 && N > 1) {
            Words inv(2);
            MP::ModInverse(inv.data(), xw.data(), Nw.data(), 2);
            EXPECT_LT(ToU64(inv), N);
            EXPECT_EQ(1u, uint64((unsigned __int128)(x % N) * ToU64(inv) % N));
        }
    }
    // Exponent 0 gives 1 (0 modulo 1); n = 0 and a zero modulus give -1.
    const Words seven{7}, zero{0}, eleven{11}, one{1};
    Words y(1);
    EXPECT_EQ(0, MP::ModExp(y.data(), seven.data(), zero.data(), eleven.data(), 1));
    EXPECT_EQ(1u, y[0]);
    EXPECT_EQ(0, MP::ModExp(y.data(), seven.data(), zero.data(), one.data(), 1));
    EXPECT_EQ(0u, y[0]);
    EXPECT_EQ(-1, MP::ModExp(y.data(), seven.data(), seven.data(), eleven.data(), 0));
    EXPECT_EQ(-1, MP::ModExp(y.data(), seven.data(), seven.data(), zero.data(), 1));
    // gcd(0, x) = x
    Words g(1);
    MP::Gcd(g.data(), zero.data(), eleven.data(), 1);
    EXPECT_EQ(11u, g[0]);
}

TEST(YMultiPrecision, ModInverseRefusesValuesThatAreNotCoprime) {
    struct Case {
        uint32 u, v;
    };
    // The greatest common divisors are 3, 9, 10 and 2. A zero value or a zero modulus is thus
    // refused like any other pair that is not coprime.
    const Case cases[] = {{6, 9}, {0, 9}, {10, 0}, {4, 2}};
    for (const Case& c : cases) {
        const Words u{c.u}, v{c.v};
        Words inv{0x77u};
        SCOPED_TRACE(testing::Message() << c.u << " mod " << c.v);
        try {
            MP::ModInverse(inv.data(), u.data(), v.data(), 1);
            ADD_FAILURE() << "no exception, got " << inv[0];
        } catch (const YException& e) {
            EXPECT_EQ(YException::kInvalidArgument, e.Code());
        }
    }
    // Coprime pairs, including u above v and the modulus 1.
    const Case good[] = {{10, 7}, {3, 1}, {1, 2}, {0xFFFFFFFFu, 0xFFFFFFFEu}};
    for (const Case& c : good) {
        const Words u{c.u}, v{c.v};
        Words inv(1);
        MP::ModInverse(inv.data(), u.data(), v.data(), 1);
        EXPECT_LT(inv[0], c.v);
        EXPECT_EQ((uint64(c.u) * inv[0]) % c.v, 1 % c.v);
    }
}

TEST(YMultiPrecision, PrimalityOfKnownPrimesAndComposites) {
    const Words m127{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x7FFFFFFFu};   // 2^127 - 1
    const Words m89{0xFFFFFFFFu, 0xFFFFFFFFu, 0x01FFFFFFu};                // 2^89 - 1
    const Words m61{0xFFFFFFFFu, 0x1FFFFFFFu};                             // 2^61 - 1
    // (2^61 - 1)(2^89 - 1): no small factor, composite.
    Words m61w(3, 0), m89w(m89), product(6);
    std::copy(m61.begin(), m61.end(), m61w.begin());
    MP::Multiply(product.data(), m61w.data(), m89w.data(), 3);
    struct Case {
        const char* what;
        Words w;
        int32 rounds;
        int32 expect;
    };
    // 109 * 113 = 12317 is expected to pass with no rounds and to fail with 8: neither factor is
    // found by trial division, so only the witness rounds can reject it. Adding either number to
    // the trial divisors would break the first of these rows.
    const Case cases[] = {
        {"4294967291", {4294967291u}, 20, 1},
        {"2^61-1", m61, 20, 1},
        {"2^89-1", m89, 20, 1},
        {"2^127-1", m127, 20, 1},
        {"2^127-1, wide", {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x7FFFFFFFu, 0, 0}, 20, 1},
        // A quarter of the witnesses below it are liars (797,343,750 of
        // 3,215,031,750): 8 rounds would take it for prime in one run of
        // 70,000, 64 rounds in less than one of 2^128.
        {"strong pseudoprime 3215031751", {3215031751u}, 64, 0},
        {"(2^61-1)(2^89-1)", product, 8, 0},
        {"109 * 113 with no rounds", {109u * 113u}, 0, 1},
        {"109 * 113", {109u * 113u}, 8, 0},
        {"109", {109}, 8, 1},
        {"113", {113}, 8, 1},
        {"1", {1}, 8, 0},
        {"0", {0}, 8, 0},
        {"2", {2}, 8, 1},
        {"even 2^64", {0, 0, 1}, 8, 0},
        {"2^32 + 3, a multiple of 7 above the divisors", {3, 1}, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expect, MP::IsProbablePrime(c.w.data(), int32(c.w.size()), c.rounds));
    }
}

// Every number up to 200 against a sieve: the trial divisors and 2 are primes
// themselves, 0 and 1 are not; with or without rounds, in one word or with
// leading zero words.
TEST(YMultiPrecision, SmallNumbersAgreeWithASieve) {
    // Zero rounds must already be exact in this range: a composite up to 200 has a prime factor of
    // at most 13, since 17 * 17 = 289.
    const uint32 kLast = 200;
    std::vector<bool> prime(kLast + 1, true);
    prime[0] = prime[1] = false;
    // Crossing out starts at i * i because smaller multiples of i have a smaller prime factor and
    // are already gone.
    for (uint32 i = 2; i * i <= kLast; ++i)
        if (prime[i])
            for (uint32 j = i * i; j <= kLast; j += i) prime[j] = false;
    for (uint32 v = 0; v <= kLast; ++v) {
        for (const int32 rounds : {0, 8}) {
            for (const int32 n : {1, 3}) {
                Words w(size_t(n), 0);
                w[0] = v;
                EXPECT_EQ(prime[v] ? 1 : 0, MP::IsProbablePrime(w.data(), n, rounds))
                    << v << " rounds " << rounds << " words " << n;
            }
        }
    }
}

TEST(YMultiPrecision, ModExpAgreesWithTheReferenceOnRandomOperands) {
    // Moduli of 64 to 4096 bits, odd and even, with leading zero words and
    // runs of all-ones words; bases above the modulus; exponents from one
    // bit to a few hundred, so that every window width is taken.
    std::mt19937 rng(55);
    for (int trial = 0; trial < 2000; ++trial) {
        const int32 n = 2 + int32(rng() % 127);
        Words N = RandomWords(rng, n);
        // About one modulus in eight keeps whatever low bit it was drawn with, which is how even
        // moduli get in.
        if (rng() % 8 != 0) N[0] |= 1;
        // ModExp returns -1 for a zero modulus, and the reference could not divide by it.
        if (MP::IsZero(N.data(), n)) N[0] = 3;
        const Words x = RandomWords(rng, n);
        // The reference's work grows with n² times the exponent's bits.
        const int32 maxBits = std::max(1, std::min(32 * n, (1 << 16) / (n * n)));
        const int32 bits = 1 + int32(rng() % uint32(maxBits));
        Words e(n, 0);
        for (int32 i = 0; i < bits; ++i) {
            // The top bit is always set, so the exponent has exactly the drawn length and is never
            // zero.
            if (i == bits - 1 || rng() % 2) e[size_t(i / 32)] |= uint32(1) << (i % 32);
        }
        SCOPED_TRACE(testing::Message() << "trial " << trial << ", " << n << " words, exponent of " << bits << " bits");
        ExpectModExpAsReference(x, e, N);
        // A failed ASSERT in the helper leaves only the helper, so the loop is stopped here, with
        // the trace naming the first bad trial.
        if (HasFailure()) break;
    }
}

TEST(YMultiPrecision, ModExpAgreesWithTheReferenceOnEdgeOperands) {
    std::mt19937 rng(5);
    const Words fullExponent = RandomWords(rng, 32);
    Words wide = RandomWords(rng, 32);
    wide[31] |= 0x80000000u;
    wide[0] |= 1;
    Words narrowInWide(32, 0);  // three significant words in a width of 32
    narrowInWide[0] = 0x12345677u;
    narrowInWide[1] = 0xFFFFFFFFu;
    narrowInWide[2] = 0x00000001u;
    Words ones(5, 0xFFFFFFFFu);
    Words powerPlusOne(5, 0);  // 2^128 + 1
    powerPlusOne[0] = 1;
    powerPlusOne[4] = 1;
    Words wideMinusOne(wide);
    // No borrow can leave the lowest word, because wide was made odd above. Squaring N - 1 must
    // give 1 modulo N.
    wideMinusOne[0] -= 1;
    Words aboveWide(33, 0);  // 2^1024 + 5: wider than every 32-word modulus
    aboveWide[0] = 5;
    aboveWide[32] = 1;
    struct Case {
        const char* what;
        Words x, e, N;
    };
    // The braces evaluate their elements in order, so the random operands depend on the order of
    // the rows: inserting a row that draws numbers changes those after it.
    const Case cases[] = {
        {"modulus 1", {7, 0}, {5, 0}, {1, 0}},
        {"modulus 3", {7, 0}, {5, 0}, {3, 0}},
        {"exponent 0", {7, 0}, {0, 0}, {11, 0}},
        {"exponent 1, base above the modulus", {1000, 1}, {1, 0}, {11, 0}},
        {"base 0", {0, 0}, {12345, 0}, {0xFFFFFFFBu, 0xFFFFFFFFu}},
        {"base a multiple of the modulus", {22, 0}, {3, 0}, {11, 0}},
        {"1024-bit modulus, full exponent", RandomWords(rng, 32), fullExponent, wide},
        {"1024-bit modulus, base N - 1", wideMinusOne, {2, 0}, wide},
        {"1024-bit modulus, exponent 65537", RandomWords(rng, 32), {65537}, wide},
        {"three-word modulus in 32 words", RandomWords(rng, 32), fullExponent, narrowInWide},
        {"all-ones modulus", RandomWords(rng, 5), RandomWords(rng, 5), ones},
        {"2^128 + 1", RandomWords(rng, 5), RandomWords(rng, 5), powerPlusOne},
        {"even modulus", RandomWords(rng, 5), RandomWords(rng, 5), {0, 0, 0, 0, 0x80000000u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Words x = c.x, e = c.e;
        // ModExp takes a single width for all its operands. Zero words added at the most
        // significant end leave the values as they were, which lets rows such as the exponent
        // 65537 be written short.
        x.resize(c.N.size(), 0);
        e.resize(c.N.size(), 0);
        ExpectModExpAsReference(x, e, c.N);
    }
    // A base wider than the modulus, in the modulus' width plus one word.
    Words N33(wide), e33(fullExponent);
    // Modulus and exponent get a zero word on top to match the 33 words of the base, so the base
    // has more significant words than the modulus.
    N33.push_back(0);
    e33.push_back(0);
    ExpectModExpAsReference(aboveWide, e33, N33);
}
