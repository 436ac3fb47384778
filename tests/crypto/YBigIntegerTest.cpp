/*
 * Exercises a multi-word unsigned integer class through its public operations, from sizing and
 * carries to division, modular powers, stream transfer and the making of primes. Values enter
 * through Set and come back through Get as lists of 32-bit words, least significant first, so that
 * an expectation fixes the word count as well as the value. The prime tests replace the random
 * source, or hold the clock, through local objects that must exist before the prime is made. The
 * last test depends on a global stepping clock, which its fixture installs and takes away again.
 */
#include "crypto/YBigInteger.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/YException.h"
#include "core/YSharedBuffer.h"
#include "crypto/YMultiPrecision.h"
#include "platform/YClock.h"
#include "tests/crypto/YKeySources.h"
#include "tests/io/YTestStreams.h"

namespace {

typedef std::vector<uint32> Words;

// Leaves a with exactly as many words as the list, high zero words included, so a test can choose
// the count apart from the value: {5, 0, 0} is the value 5 held in three words.
void Set(YBigInteger& a, const Words& words) {
    a.Resize(0);
    a.Resize(int32(words.size()));
    for (size_t i = 0; i < words.size(); ++i) a.Words()[i] = words[i];
}

// Copies Count() words, not Capacity(), so stale words kept after a shrink do not show up in a
// comparison.
Words Get(const YBigInteger& a) { return Words(a.Words(), a.Words() + a.Count()); }

// The string is built from pointer and size, so the buffer needs no terminating zero.
std::string Utf8(const YString& s) {
    const YSharedBuffer b = s.ToUtf8(false);
    return std::string(reinterpret_cast<const char*>(b.Data()), b.Size());
}

// A clock that moves one second forward at every reading, so that each draw
// from the clock-seeded sequence starts somewhere new, reproducibly.
double gClock = 0;
// The step comes before the return: with gClock at 900000000.0 the next reading is 900000001.0.
double SteppingClock() { return gClock += 1.0; }

// gClock is global and keeps running from test to test, so SetUp resets it before installing the
// clock. TearDown must pass nullptr, or later tests in the same process would go on reading
// stepped time.
class YBigIntegerClockTest : public testing::Test {
protected:
    void SetUp() override {
        gClock = 800000000.0;
        YPlatform::SetAbsoluteTimeSource(SteppingClock);
    }
    void TearDown() override { YPlatform::SetAbsoluteTimeSource(nullptr); }
};

}  // namespace

TEST(YBigInteger, SizingKeepsValuesAndCapacity) {
    YBigInteger a;
    EXPECT_EQ(0, a.Count());
    EXPECT_EQ(0, a.Capacity());
    EXPECT_TRUE(a.IsZero());
    Set(a, {1, 2, 3, 4});
    a.Resize(2);  // shrinking keeps the capacity and the words beyond
    EXPECT_EQ(2, a.Count());
    EXPECT_EQ(4, a.Capacity());
    // Index 2 lies past the count of 2 but inside the capacity of 4, and the old 3 is still stored
    // there. The next step needs that stale word to prove that growing clears it.
    EXPECT_EQ(3u, a.Words()[2]);
    a.Resize(3);  // growing within the capacity clears the new words
    EXPECT_EQ(Words({1, 2, 0}), Get(a));
    // GrowTo sets a minimum: asking for 2 when the count is 3 changes nothing, where Resize(2)
    // would have cut a word off.
    a.GrowTo(2);
    EXPECT_EQ(3, a.Count());
    a.GrowTo(6);
    EXPECT_EQ(Words({1, 2, 0, 0, 0, 0}), Get(a));
    // SetWord replaces the whole value but not the count, so the 1 and 2 from before must not
    // survive in any of the six words.
    a.SetWord(9);
    EXPECT_EQ(Words({9, 0, 0, 0, 0, 0}), Get(a));
    YBigInteger b;
    b.Assign(a);
    EXPECT_EQ(Get(a), Get(b));
    b.Clear();
    EXPECT_EQ(0, b.Count());
    EXPECT_EQ(0, b.Capacity());
    YBigInteger c;
    // An empty object gets one word here, so the value zero can have count 1 as well as count 0.
    // IsZero accepts both.
    c.SetWord(0);
    EXPECT_EQ(1, c.Count());
    EXPECT_TRUE(c.IsZero());
}

TEST(YBigInteger, ResultCountsAndCarries) {
    YBigInteger a, b, r;
    // 0xFFFFFFFF + 1 in one-word objects: two words, 0 and 1.
    Set(a, {0xFFFFFFFFu});
    Set(b, {1});
    YBigInteger::Add(r, a, b);
    EXPECT_EQ(Words({0, 1}), Get(r));
    YBigInteger::AddWord(r, a, 1);
    EXPECT_EQ(Words({0, 1}), Get(r));
    YBigInteger::AddWord(a, a, 1);  // in place, the count grows from 1 to 2
    EXPECT_EQ(Words({0, 1}), Get(a));
    YBigInteger::AddWord(a, a, 5);
    EXPECT_EQ(Words({5, 1}), Get(a));

    // Operands of different counts are widened; the narrower one keeps its value.
    Set(a, {0xFFFFFFFFu, 0xFFFFFFFFu, 7});
    Set(b, {2});
    // Traced by words: 0xFFFFFFFF * 2 is 0xFFFFFFFE carry 1, the next word is 0xFFFFFFFE + 1 =
    // 0xFFFFFFFF carry 1, and the top is 7 * 2 + 1 = 15. The product has twice the common count, 3
    // + 3 words. The call also widens b itself, and the subtractions below rely on that.
    YBigInteger::Multiply(r, a, b);
    EXPECT_EQ(3, b.Count());
    EXPECT_EQ(Words({0xFFFFFFFEu, 0xFFFFFFFFu, 15, 0, 0, 0}), Get(r));
    EXPECT_EQ(0u, YBigInteger::Subtract(r, a, b));
    EXPECT_EQ(Words({0xFFFFFFFDu, 0xFFFFFFFFu, 7}), Get(r));
    // The return value is the borrow out of the top word, 1 here because b is the smaller number.
    EXPECT_EQ(1u, YBigInteger::Subtract(r, b, a));
    // b is 2 in three words by now, so 2 - 3 wraps to 2^96 - 1, which is three words of ones.
    EXPECT_EQ(1u, YBigInteger::SubtractWord(r, b, 3));
    EXPECT_EQ(Words({0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}), Get(r));

    // The product may be one of its factors.
    Set(a, {0x10000, 1});
    // a is 2^32 + 2^16, and its square is 2^64 + 2^49 + 2^32. The last two terms meet in word 1 as
    // 0x20000 + 1. Both factors and the result are one object here, so its words must not be
    // overwritten while they are still being read.
    YBigInteger::Multiply(a, a, a);
    EXPECT_EQ(Words({0, 0x20001, 1, 0}), Get(a));

    // Word operations keep a's count.
    Set(a, {0xFFFFFFFFu, 0xFFFFFFFFu});
    // (2^64 - 1) * 16 is 2^68 - 16. The part that does not fit in two words, 15, is returned
    // instead of making r longer.
    EXPECT_EQ(0xFu, YBigInteger::MultiplyWord(r, a, 16));
    EXPECT_EQ(Words({0xFFFFFFF0u, 0xFFFFFFFFu}), Get(r));
    Set(a, {100, 0, 0});
    EXPECT_EQ(2u, YBigInteger::DivideWord(r, a, 7));
    EXPECT_EQ(Words({14, 0, 0}), Get(r));
    // The remainder of 100 = 14 * 7 + 2 comes back twice, as the return value and as a one-word
    // object, whereas DivideWord keeps the three words of a for its quotient.
    EXPECT_EQ(2u, YBigInteger::ModuloWord(r, a, 7));
    EXPECT_EQ(Words({2}), Get(r));
}

TEST(YBigInteger, DivisionAndModularOperations) {
    YBigInteger u, v, q, r, N;
    Set(u, {5, 6, 7, 0});
    Set(v, {3, 1});
    EXPECT_EQ(0, YBigInteger::Divide(q, u, v, r));
    EXPECT_EQ(4, q.Count());
    EXPECT_EQ(4, r.Count());
    EXPECT_EQ(2, v.Count());  // the divisor keeps its count
    // q * v + r = u
    YBigInteger product, sum;
    // Multiply widens v to the four words of q, so the count of v has to be checked before this
    // line. The sum ends up longer than u, which does not matter because Compare takes missing
    // words as zero.
    YBigInteger::Multiply(product, q, v);
    YBigInteger::Add(sum, product, r);
    EXPECT_EQ(0, YBigInteger::Compare(sum, u));
    EXPECT_LT(YBigInteger::Compare(r, v), 0);

    // Division by zero: -1, quotient and remainder 0, no exception.
    YBigInteger zero;
    zero.SetWord(0);
    EXPECT_EQ(-1, YBigInteger::Divide(q, u, zero, r));
    EXPECT_TRUE(q.IsZero());
    EXPECT_TRUE(r.IsZero());

    // a mod N comes out in N's count.
    Set(N, {97});
    EXPECT_EQ(0, YBigInteger::Modulo(r, u, N));
    EXPECT_EQ(1, r.Count());
    // The expected value comes from the raw word routine, so two separate paths to u mod 97 have
    // to agree.
    EXPECT_EQ(YMultiPrecision::ModuloWord(u.Words(), 97, u.Count()), r.Words()[0]);

    // 3^(2^61-2) mod (2^61-1) = 1 (Fermat), with exponent and result widths differing.
    YBigInteger x, e, m, y;
    x.SetWord(3);
    // The exponent is 2^61 - 2 in two words, and the modulus is 2^61 - 1 with a zero word on top.
    // The base has one word, so three different counts meet, and the result takes the modulus's
    // three.
    Set(e, {0xFFFFFFFEu, 0x1FFFFFFFu});
    Set(m, {0xFFFFFFFFu, 0x1FFFFFFFu, 0});
    EXPECT_EQ(0, YBigInteger::ModExp(y, x, e, m));
    EXPECT_EQ(3, y.Count());
    EXPECT_EQ(0, YBigInteger::CompareWord(y, 1));
    // The result may be the exponent.
    YBigInteger::ModExp(e, x, e, m);
    EXPECT_EQ(0, YBigInteger::CompareWord(e, 1));

    YBigInteger a, inv, g;
    a.SetWord(10);
    N.SetWord(7);
    // 10 * 5 = 50 = 7 * 7 + 1, so 5 is the inverse. The number to invert may be larger than the
    // modulus.
    YBigInteger::ModInverse(inv, a, N);
    EXPECT_EQ(0, YBigInteger::CompareWord(inv, 5));
    a.SetWord(6);
    N.SetWord(9);
    // 6 and 9 share the factor 3, so no inverse exists and the call has to throw. The Gcd below
    // confirms the shared factor.
    EXPECT_THROW(YBigInteger::ModInverse(inv, a, N), YException);
    YBigInteger::Gcd(g, a, N);
    EXPECT_EQ(0, YBigInteger::CompareWord(g, 3));
    Set(a, {6, 0, 0});
    // 6 * 6 = 36 = 4 * 9, so the remainder is zero, delivered in the three words of a and not cut
    // down to one.
    YBigInteger::ModMultiply(r, a, a, N);
    EXPECT_EQ(3, r.Count());
    EXPECT_EQ(0, YBigInteger::CompareWord(r, 0));
}

TEST(YBigInteger, CompareTreatsMissingWordsAsZero) {
    YBigInteger a, b, empty;
    Set(a, {5, 0, 0});
    Set(b, {5});
    EXPECT_EQ(0, YBigInteger::Compare(a, b));
    Set(a, {5, 0, 1});
    EXPECT_EQ(1, YBigInteger::Compare(a, b));
    EXPECT_EQ(-1, YBigInteger::Compare(b, a));
    // An object without words compares as the value 0, so it is below 5, equal to 0 and below 1 in
    // the checks that follow.
    EXPECT_EQ(-1, YBigInteger::Compare(empty, b));
    EXPECT_EQ(0, YBigInteger::CompareWord(empty, 0));
    EXPECT_EQ(-1, YBigInteger::CompareWord(empty, 1));
    EXPECT_EQ(1, YBigInteger::CompareWord(a, 5));
    EXPECT_EQ(0, YBigInteger::CompareWord(b, 5));
}

TEST(YBigInteger, WordsThroughStreams) {
    YBigInteger a;
    Set(a, {0x01020304u, 0xA0B0C0D0u});
    YTestMemoryStream out;
    // Each word goes out as a write of its own, four bytes with the least significant first, and
    // the low word leads. ToHex prints the other way round, most significant digit first.
    a.WriteWords(out);
    EXPECT_EQ(std::vector<uint8>({4, 3, 2, 1, 0xD0, 0xC0, 0xB0, 0xA0}), out.Bytes());
    EXPECT_EQ(std::vector<int32>({4, 4}), out.writes);
    EXPECT_EQ("A0B0C0D001020304", Utf8(YBigInteger::ToHex(a)));

    YBigInteger b;
    // ReadWords takes the number of words to read from the count, so the object must be sized
    // before the call.
    b.Resize(2);
    YTestMemoryStream in(out.Bytes());
    b.ReadWords(in);
    EXPECT_EQ(Get(a), Get(b));

    // A short source: the error, and the words read before stay.
    YBigInteger c;
    Set(c, {9, 9, 9});
    // Six bytes hold one whole word and half of the next. Word 0 is therefore replaced and word 2
    // must still be 9; word 1, where the data ran out, is left unchecked.
    YTestMemoryStream shortIn(std::vector<uint8>({1, 0, 0, 0, 2, 0}));
    try {
        c.ReadWords(shortIn);
        ADD_FAILURE() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(256, e.Code());
        EXPECT_EQ("Could not read required data from stream.", Utf8(e.Message()));
    }
    EXPECT_EQ(1u, c.Words()[0]);
    EXPECT_EQ(9u, c.Words()[2]);
}

TEST(YBigInteger, PrimalityOfObjects) {
    YBigInteger a;
    EXPECT_EQ(0, YBigInteger::IsProbablePrime(a, 5));
    // This is 2^127 - 1, a known Mersenne prime.
    Set(a, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x7FFFFFFFu});
    EXPECT_EQ(1, YBigInteger::IsProbablePrime(a, 10));
    // A strong pseudoprime whose liars are a quarter of the witnesses: 64
    // rounds, so that no draw of them takes it for prime (below 2^-128).
    Set(a, {3215031751u});
    EXPECT_EQ(0, YBigInteger::IsProbablePrime(a, 64));
}

TEST(YBigInteger, GeneratedPrimesHaveTheirWidthAndTopBits) {
    // The count of the object decides the width of the prime, so an object without words is
    // refused.
    YBigInteger empty;
    try {
        YBigInteger::GeneratePrime(empty, 10);
        ADD_FAILURE() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(0, e.Code());
        EXPECT_EQ("Big integer object has not been initialized.", Utf8(e.Message()));
    }
    EXPECT_THROW(YBigInteger::DrawPrime(empty, 10), YException);

    for (int32 k : {1, 2, 5}) {
        YBigInteger p;
        p.Resize(k);
        YBigInteger::GeneratePrime(p, 20);
        EXPECT_EQ(k, p.Count());
        // Both top bits are set, which puts the prime at three quarters of its range or above. The
        // product of two such primes of k words then fills 2k words, since 0.75 * 0.75 is more
        // than one half.
        EXPECT_GE(p.Words()[k - 1], 0xC0000000u);
        EXPECT_EQ(1, YBigInteger::IsProbablePrime(p, 20));
        // Fermat: 2^(p-1) mod p = 1
        YBigInteger two, pm1, y;
        two.SetWord(2);
        YBigInteger::SubtractWord(pm1, p, 1);
        YBigInteger::ModExp(y, two, pm1, p);
        EXPECT_EQ(0, YBigInteger::CompareWord(y, 1));

        YBigInteger d;
        d.Resize(k);
        YBigInteger::DrawPrime(d, 20);
        EXPECT_EQ(k, d.Count());
        EXPECT_EQ(1, YBigInteger::IsProbablePrime(d, 20));
    }
}

typedef void (*PrimeMaker)(YBigInteger&, int32);

struct PrimeCase {
    const char* what;
    PrimeMaker make;
};

const PrimeCase kPrimeMakers[] = {
    {"GeneratePrime", YBigInteger::GeneratePrime},
    {"DrawPrime", YBigInteger::DrawPrime},
};

TEST(YBigInteger, PrimesMadeInOneHeldSecondDiffer) {
    ytest_keys::HeldClock held;
    for (const PrimeCase& c : kPrimeMakers) {
        SCOPED_TRACE(c.what);
        YBigInteger a, b;
        a.Resize(2);
        b.Resize(2);
        c.make(a, 20);
        c.make(b, 20);
        EXPECT_EQ(1, YBigInteger::IsProbablePrime(a, 20));
        EXPECT_EQ(1, YBigInteger::IsProbablePrime(b, 20));
        EXPECT_NE(Get(a), Get(b));
    }
}

TEST(YBigInteger, PrimesStartFromTheRandomBytes) {
    // The drawn bytes fill the words in little-endian order: FA FF FF FF is 0xFFFFFFFA, and
    // setting bit 0 gives 0xFFFFFFFB, which is 2^32 - 5. The two-word row ends at 2^64 - 59 in the
    // same way.
    struct Case {
        const char* what;
        PrimeMaker make;
        std::vector<uint8> drawn;
        Words prime;
    };
    const Case cases[] = {
        // 1 + 2 with the top bits set is 0xC0000003; two steps of 2 on is
        // the first prime.
        {"GeneratePrime from zero", YBigInteger::GeneratePrime, {0, 0, 0, 0}, {0xC0000007u}},
        // The words as drawn, least significant first, with bit 0 set: the
        // largest primes below 2^32 and 2^64.
        {"DrawPrime of one word", YBigInteger::DrawPrime, {0xFA, 0xFF, 0xFF, 0xFF}, {0xFFFFFFFBu}},
        {"DrawPrime of two words", YBigInteger::DrawPrime, {0xC4, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         {0xFFFFFFC5u, 0xFFFFFFFFu}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ytest_keys::SetFixedBytes(c.drawn);
        ytest_keys::RandomSource fixed(ytest_keys::FixedRandom);
        YBigInteger a;
        // The length of the expected prime sets the count, and each row supplies four bytes for
        // each of its words.
        a.Resize(int32(c.prime.size()));
        c.make(a, 20);
        EXPECT_EQ(c.prime, Get(a));
    }
}

TEST(YBigInteger, PrimesThatCannotBeDrawnAreRefused) {
    ytest_keys::RandomSource failing(ytest_keys::FailingRandom);
    for (const PrimeCase& c : kPrimeMakers) {
        SCOPED_TRACE(c.what);
        YBigInteger a;
        Set(a, {5, 7});
        try {
            c.make(a, 20);
            ADD_FAILURE() << "no exception";
        } catch (const YException& e) {
            EXPECT_EQ(YException::kDataFailure, e.Code());
            EXPECT_EQ("The keys could not be made: the system's random source failed.", Utf8(e.Message()));
        }
        // A failed draw must leave the former words in place, so a caller that catches the
        // exception does not hold a half-filled number.
        EXPECT_EQ(Words({5, 7}), Get(a));
    }
}

TEST_F(YBigIntegerClockTest, RandomFillFollowsTheClock) {
    // The same clock reading gives the same words; the first value goes into
    // the most significant word.
    YBigInteger a, b, c;
    a.Resize(4);
    b.Resize(4);
    c.Resize(2);
    // Every reading moves gClock on, so it is put back before each fill that has to repeat the
    // sequence.
    gClock = 900000000.0;
    YFillRandomFromTime(a);
    gClock = 900000000.0;
    YFillRandomFromTime(b);
    gClock = 900000000.0;
    YFillRandomFromTime(c);
    EXPECT_EQ(Get(a), Get(b));
    // The two-word object takes the first two values of the sequence, which in the four-word
    // object are words 3 and 2.
    EXPECT_EQ(a.Words()[3], c.Words()[1]);
    EXPECT_EQ(a.Words()[2], c.Words()[0]);
    // gClock is not put back this time, so the fill starts from a later reading and must differ.
    YFillRandomFromTime(b);
    EXPECT_NE(Get(a), Get(b));
}
