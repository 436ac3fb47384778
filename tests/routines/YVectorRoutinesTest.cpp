/*
 * Holds each asm_ routine it calls to results worked out by hand, to its plain loop in
 * YVectorPlain, or to both. The element-wise routines share one table of lambdas, which a single
 * test runs over many counts and start offsets; the conversions, reductions, resampling reads,
 * filters and curves have tests of their own. Where both forms compute in the same order the
 * results must agree bit for bit, while rounded sums get a tolerance and float-to-integer
 * conversions have separate expectations for each form. The pan wrappers are run under both values
 * of the global YCpuHasSSE, which is put back afterwards. Inputs come from fixed seeds or
 * formulas, so a failure repeats.
 */
#include "routines/YVectorRoutines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "app/YModule.h"

namespace {

// Deterministic values in [-2, 2] with fractional parts that exercise
// rounding.
std::vector<float> Noise(size_t n, uint32 seed) {
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i) {
        // The unsigned arithmetic wraps modulo 2^32, so the sequence depends on the seed alone and
        // is the same in each run.
        seed = seed * 1664525u + 1013904223u;
        // The shift leaves at most 24 bits, so the int32 is never negative and the remainder is 0
        // to 39999. That gives -2 to 1.9999 in steps of 0.0001; the low byte adds at most
        // 0.0000255, which keeps the sum below 2. The integer conversions in the table rely on
        // this bound.
        v[i] = float(int32(seed >> 8) % 40000) / 10000.0f - 2.0f + float(seed & 0xFF) * 1e-7f;
    }
    return v;
}

// Compares bytes rather than values: 0.0 and -0.0 count as different, and NaNs with the same bits
// count as equal. With == both would be the other way round.
bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Element-wise routines: arguments are two destinations, three sources
// (a, b, envelope) and the count; `vector` picks the asm_ form.
using ElementRoutine =
    std::function<void(bool vector, float* d1, float* d2, const float* a, const float* b, const float* e, int32 n)>;

// One row of the table. The name goes into failure messages; run calls either form with the same
// buffers, so a row must use its arguments alike whichever form is picked.
struct ElementCase {
    const char* name;
    ElementRoutine run;
};

// Pastes asm_ in front of the name, so both forms must exist under the same base name and have the
// same function type for the conditional to compile. The result is a function to be called with
// the arguments that follow.
#define PICK(vector, name) ((vector) ? asm_##name : YVectorPlain::name)

// A new routine needs just a row here to be run over all counts and offsets. Parameters a routine
// does not take stay unnamed. Routines that work on pairs of floats get n / 2, so that they stay
// within n floats: n = 5 means 2 pairs, or 4 floats.
const ElementCase kElementCases[] = {
    {"Add", [](bool v, float* d, float*, const float*, const float*, const float*, int32 n) { PICK(v, Add)(d, n, 0.37f); }},
    {"AddDst", [](bool v, float* d, float*, const float* a, const float*, const float*, int32 n) { PICK(v, AddDst)(d, a, n); }},
    {"Subtract", [](bool v, float* d, float*, const float* a, const float*, const float*, int32 n) { PICK(v, Subtract)(d, a, n); }},
    {"Limit", [](bool v, float* d, float*, const float*, const float*, const float*, int32 n) { PICK(v, Limit)(d, n, -0.5f, 0.75f); }},
    {"MultiplySrc", [](bool v, float* d, float*, const float*, const float*, const float*, int32 n) { PICK(v, MultiplySrc)(d, n, 1.3f); }},
    {"MultiplySrcDst", [](bool v, float* d, float*, const float* a, const float*, const float*, int32 n) { PICK(v, MultiplySrcDst)(d, a, n, -0.7f); }},
    {"MultiplySrcDst2", [](bool v, float* d, float* d2, const float* a, const float*, const float*, int32 n) { PICK(v, MultiplySrcDst2)(d, d2, a, n, 0.3f); }},
    {"MultiplyAddSrcDst", [](bool v, float* d, float*, const float* a, const float*, const float*, int32 n) { PICK(v, MultiplyAddSrcDst)(d, a, n, 0.1f); }},
    {"MultiplyAddSrcDst2", [](bool v, float* d, float* d2, const float* a, const float*, const float*, int32 n) { PICK(v, MultiplyAddSrcDst2)(d, d2, a, n, 0.9f); }},
    {"MultiplyArraysSrc2Dst", [](bool v, float* d, float*, const float* a, const float* b, const float*, int32 n) { PICK(v, MultiplyArraysSrc2Dst)(d, a, b, n); }},
    {"MultiplyArraysSrc2DstValue", [](bool v, float* d, float*, const float* a, const float* b, const float*, int32 n) { PICK(v, MultiplyArraysSrc2DstValue)(d, a, b, n, 0.11f); }},
    {"MultiplyArraysSrc2Dst2Value", [](bool v, float* d, float* d2, const float* a, const float* b, const float*, int32 n) { PICK(v, MultiplyArraysSrc2Dst2Value)(d, d2, a, b, n, 1.7f); }},
    {"MultiplyAndAddArrays", [](bool v, float* d, float*, const float* a, const float* b, const float*, int32 n) { PICK(v, MultiplyAndAddArrays)(d, a, 0.3f, b, -1.1f, n); }},
    {"MultiplyArraysAddSrc2Dst", [](bool v, float* d, float*, const float* a, const float* b, const float*, int32 n) { PICK(v, MultiplyArraysAddSrc2Dst)(d, a, b, n); }},
    {"MultiplyArraysAddSrc2DstValue", [](bool v, float* d, float*, const float* a, const float* b, const float*, int32 n) { PICK(v, MultiplyArraysAddSrc2DstValue)(d, a, b, n, 0.6f); }},
    {"MultiplyArraysAddSrc2Dst2Value", [](bool v, float* d, float* d2, const float* a, const float* b, const float*, int32 n) { PICK(v, MultiplyArraysAddSrc2Dst2Value)(d, d2, a, b, n, -0.2f); }},
    {"MultiplyArraysComplexSrc2Dst", [](bool v, float* d, float*, const float* a, const float* b, const float*, int32 n) { PICK(v, MultiplyArraysComplexSrc2Dst)(d, a, b, n / 2); }},
    {"MultiplyArraysComplexAddSrc2Dst", [](bool v, float* d, float*, const float* a, const float* b, const float*, int32 n) { PICK(v, MultiplyArraysComplexAddSrc2Dst)(d, a, b, n / 2); }},
    {"MultiplyArraysComplexAddSrc2DstSSE3", [](bool v, float* d, float*, const float* a, const float* b, const float*, int32 n) {
         // Written out instead of using PICK, because the SSE3 form is held to the plain loop
         // whose name lacks that suffix.
         if (v) asm_MultiplyArraysComplexAddSrc2DstSSE3(d, a, b, n / 2);
         else YVectorPlain::MultiplyArraysComplexAddSrc2Dst(d, a, b, n / 2); }},
    {"MultiplyAndMaximize", [](bool v, float* d, float*, const float* a, const float*, const float*, int32 n) { PICK(v, MultiplyAndMaximize)(d, a, n, 0.8f, -0.1f); }},
    {"ComputeMagnitudes", [](bool v, float* d, float*, const float* a, const float*, const float*, int32 n) { PICK(v, ComputeMagnitudes)(d, a, n / 2); }},
    {"ConvertInt16toFloat", [](bool v, float* d, float*, const float* a, const float*, const float*, int32 n) {
         // The extra element gives data() a real element to point to when n is 0.
         std::vector<int16> s(size_t(n) + 1);
         // The noise lies within -2 to 2, so the products stay within -32000 to 32000 and fit an
         // int16.
         for (int32 i = 0; i < n; ++i) s[size_t(i)] = int16(a[i] * 16000.0f);
         PICK(v, ConvertInt16toFloat)(d, s.data(), n, 1.0f / 32768.0f); }},
    {"ConvertInt32toFloat", [](bool v, float* d, float*, const float* a, const float*, const float*, int32 n) {
         std::vector<int32> s(size_t(n) + 1);
         // The products stay within about 2.0e9 and so fit an int32. Setting low bits yields
         // integers too long for a float's 24-bit significand, so that rounding is tested too: a
         // product of 2^30 becomes 2^30 + 85, and the nearest float is 2^30 + 128.
         for (int32 i = 0; i < n; ++i) s[size_t(i)] = int32(a[i] * 1.0e9f) | 0x55;
         PICK(v, ConvertInt32toFloat)(d, s.data(), n, 1.0f / 2147483648.0f); }},
    {"TransferBufferPan", [](bool v, float* d, float* d2, const float* a, const float* b, const float*, int32 n) { PICK(v, TransferBufferPan)(d, d2, a, b, n, 0.9f, 0.2f, 0.3f, 0.7f); }},
    {"TransferBufferPanEnvelope", [](bool v, float* d, float* d2, const float* a, const float* b, const float* e, int32 n) { PICK(v, TransferBufferPanEnvelope)(d, d2, a, b, e, n, 0.9f, 0.2f, 0.3f, 0.7f); }},
    {"TransferBufferPanAdd", [](bool v, float* d, float* d2, const float* a, const float* b, const float*, int32 n) { PICK(v, TransferBufferPanAdd)(d, d2, a, b, n, 0.9f, 0.2f, 0.3f, 0.7f); }},
    {"TransferBufferPanAddEnvelope", [](bool v, float* d, float* d2, const float* a, const float* b, const float* e, int32 n) { PICK(v, TransferBufferPanAddEnvelope)(d, d2, a, b, e, n, 0.9f, 0.2f, 0.3f, 0.7f); }},
};

// Every element-wise routine gives the plain loop's bits for every start
// alignment of the destinations and sources, and every tail length; nothing
// outside the n elements is touched.
TEST(YVectorRoutines, ElementWiseFormsMatchThePlainLoops) {
    // The counts lie below, at and just above multiples of 4 and 16, so that block loops run with
    // and without a remainder.
    const int32 counts[] = {0, 1, 3, 4, 5, 8, 15, 16, 17, 31, 33, 70};
    // With 70 elements and offsets up to 3, the highest index used is 72 of 156. The rest is room
    // in which a write past the end shows up in the comparison instead of leaving the buffer.
    const size_t size = 2 * 70 + 16;
    const std::vector<float> d1Init = Noise(size, 1), d2Init = Noise(size, 2), a = Noise(size, 3),
                             b = Noise(size, 4), e = Noise(size, 5);
    for (const ElementCase& c : kElementCases) {
        for (int32 n : counts) {
            for (int32 dOff = 0; dOff < 4; ++dOff) {
                // The offsets differ modulo 4: for dOff 0, 1, 2, 3 the source a starts at 1, 2, 3,
                // 0 and the second destination at 3, 0, 1, 2. The first destination is thus never
                // aligned like a or the second destination, while b shares its offset.
                const int32 sOff = (dOff + 1) % 4, d2Off = (dOff + 3) % 4;
                // Both forms start from fresh copies of the same contents, since many routines
                // read their destination as well as write it.
                std::vector<float> p1 = d1Init, p2 = d2Init, v1 = d1Init, v2 = d2Init;
                c.run(false, p1.data() + dOff, p2.data() + d2Off, a.data() + sOff, b.data() + dOff, e.data() + 2, n);
                c.run(true, v1.data() + dOff, v2.data() + d2Off, a.data() + sOff, b.data() + dOff, e.data() + 2, n);
                // The whole buffers are compared, including what lies before the offset and after
                // the n elements, so a stray write by one form shows as a difference.
                EXPECT_TRUE(SameBits(p1, v1)) << c.name << " n=" << n << " offset=" << dOff;
                // For routines with one destination this checks that the second buffer was left
                // alone.
                EXPECT_TRUE(SameBits(p2, v2)) << c.name << " n=" << n << " offset=" << dOff;
                if (n == 0) {
                    // With n = 0 agreement alone could also come from both forms writing the same
                    // thing, so the result is held to the initial contents too.
                    EXPECT_TRUE(SameBits(p1, d1Init)) << c.name;
                }
            }
        }
    }
}

// Small inputs with results worked by hand, which pin down what the routines compute and not just
// that two forms agree. The first call adds half of 2 to each element, so 1 to 5 become 2 to 6.
// These values are exact in a float, hence the exact comparisons.
TEST(YVectorRoutines, ElementWiseFormulas) {
    float d[5] = {1, 2, 3, 4, 5};
    const float s[5] = {2, 2, 2, 2, 2};
    asm_MultiplyAddSrcDst(d, s, 5, 0.5f);
    EXPECT_EQ(std::vector<float>(d, d + 5), (std::vector<float>{2, 3, 4, 5, 6}));
    float lim[6] = {-3, -1, 0, 0.5f, 1, 7};
    asm_Limit(lim, 6, -1.0f, 1.0f);
    EXPECT_EQ(std::vector<float>(lim, lim + 6), (std::vector<float>{-1, -1, 0, 0.5f, 1, 1}));
    // (1 + 2i)(3 + 4i) = -5 + 10i, four times and one more in the head.
    std::vector<float> a, b, out(10, 0.0f);
    for (int k = 0; k < 5; ++k) {
        a.insert(a.end(), {1, 2});
        b.insert(b.end(), {3, 4});
    }
    asm_MultiplyArraysComplexSrc2Dst(out.data(), a.data(), b.data(), 5);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(out[size_t(2 * k)], -5.0f);
        EXPECT_EQ(out[size_t(2 * k + 1)], 10.0f);
    }
    // Magnitudes only in whole groups of four pairs.
    const float pairs[12] = {3, 4, 0, 1, 6, 8, 5, 12, 1, 1, 1, 1};
    // No magnitude is negative, so -1 marks an element that was not written. Of the 6 pairs the
    // first four give 5, 1, 10 and 13, and the last two must leave their -1.
    float mags[6] = {-1, -1, -1, -1, -1, -1};
    for (bool vector : {false, true}) {
        PICK(vector, ComputeMagnitudes)(mags, pairs, 6);
        EXPECT_EQ(std::vector<float>(mags, mags + 6), (std::vector<float>{5, 1, 10, 13, -1, -1}));
    }
}

// One input with its expected integer for each form and width. The 16-bit values follow from the
// 32-bit ones by dropping the upper half: 49150 - 65536 = -16386.
struct ConversionCase {
    float in;
    float scale;
    int32 vector32;  // nearest, ties to even
    int32 plain32;   // toward zero
    int16 vector16;
    int16 plain16;
};

// The vector forms round to nearest (ties to even), the plain loops
// truncate; the 16-bit forms keep the low 16 bits.
TEST(YVectorRoutines, FloatToIntegerConversions) {
    // The first row gives about 32766.67, which is 32767 to nearest and 32766 truncated. The ties
    // 0.5, 1.5 and 2.5 go to 0, 2 and 2 in the vector form. The last row exceeds an int32, for
    // which both forms give INT32_MIN, whose low 16 bits are 0.
    const ConversionCase cases[] = {
        {0.99999f, 32767.0f, 32767, 32766, 32767, 32766},
        {1.5f, 32767.0f, 49150, 49150, -16386, -16386},
        {0.5f, 1.0f, 0, 0, 0, 0},
        {1.5f, 1.0f, 2, 1, 2, 1},
        {2.5f, 1.0f, 2, 2, 2, 2},
        {-2.5f, 1.0f, -2, -2, -2, -2},
        {-0.75f, 4.0f, -3, -3, -3, -3},
        {-0.7f, 1.0f, -1, 0, -1, 0},
        {3.0e9f, 1.0f, INT32_MIN, INT32_MIN, 0, 0},
    };
    for (int32 offset = 0; offset < 4; ++offset) {
        for (const ConversionCase& c : cases) {
            // The value sits at every position of a run long enough for the
            // block loop, behind every start alignment.
            std::vector<float> src(32, 0.0f);
            // Relative to the start of the run these are elements 0, 9 and 20 of 24. At offset 3
            // the run covers indices 3 to 26, inside the 32 allocated.
            for (int32 at : {offset, offset + 9, offset + 20}) src[size_t(at)] = c.in;
            std::vector<int32> v32(32), p32(32);
            std::vector<int16> v16(32), p16(32);
            asm_ConvertFloattoInt32(v32.data() + offset, src.data() + offset, 24, c.scale);
            YVectorPlain::ConvertFloattoInt32(p32.data() + offset, src.data() + offset, 24, c.scale);
            asm_ConvertFloattoInt16(v16.data() + offset, src.data() + offset, 24, c.scale);
            YVectorPlain::ConvertFloattoInt16(p16.data() + offset, src.data() + offset, 24, c.scale);
            for (int32 at : {offset, offset + 9, offset + 20}) {
                EXPECT_EQ(v32[size_t(at)], c.vector32) << c.in << " at " << at;
                EXPECT_EQ(p32[size_t(at)], c.plain32) << c.in << " at " << at;
                EXPECT_EQ(v16[size_t(at)], c.vector16) << c.in << " at " << at;
                EXPECT_EQ(p16[size_t(at)], c.plain16) << c.in << " at " << at;
            }
        }
    }
}

// The limits apply to the unscaled input: 1.5 becomes 1.0 and then 32767. Without the clamp 1.5 *
// 32767 would wrap to -16386, as in the conversion test above.
TEST(YVectorRoutines, LimitedConversionsClampBeforeScaling) {
    const float src[7] = {1.5f, -1.5f, 0.25f, 2.0f, -3.0f, 0.5f, 1.0f};
    int16 v16[7], p16[7];
    int32 v32[7], p32[7];
    asm_ConvertFloattoInt16Limit(v16, src, 7, 32767.0f, -1.0f, 1.0f);
    YVectorPlain::ConvertFloattoInt16Limit(p16, src, 7, 32767.0f, -1.0f, 1.0f);
    // The scale is 2^31 - 128, the largest float below 2^31, so a clamped 1.0 still fits an int32.
    // A quarter and a half of it are whole numbers, so rounding and truncation agree here.
    asm_ConvertFloattoInt32Limit(v32, src, 7, 2147483520.0f, -1.0f, 1.0f);
    YVectorPlain::ConvertFloattoInt32Limit(p32, src, 7, 2147483520.0f, -1.0f, 1.0f);
    // The forms part where the product has a fraction: 0.25 * 32767 = 8191.75 gives 8192 or 8191,
    // and 0.5 * 32767 = 16383.5 is a tie that goes to the even 16384 or is cut to 16383.
    const int16 e16v[7] = {32767, -32767, 8192, 32767, -32767, 16384, 32767};
    const int16 e16p[7] = {32767, -32767, 8191, 32767, -32767, 16383, 32767};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(v16[i], e16v[i]) << i;
        EXPECT_EQ(p16[i], e16p[i]) << i;
        EXPECT_EQ(v32[i], p32[i]) << i;  // every product is a whole number
    }
    EXPECT_EQ(v32[0], 2147483520);
    EXPECT_EQ(v32[1], -2147483520);
}

TEST(YVectorRoutines, Reductions) {
    const float five[5] = {-3, 1, 2, 0.5f, -0.25f};
    float out = 0;
    asm_GetMaxAbs(five, 5, &out);
    EXPECT_EQ(out, 3.0f);
    YVectorPlain::GetMaxAbs(five, 5, &out);
    EXPECT_EQ(out, 3.0f);
    // The 7 shows that a sum over no elements still stores its result, 0, instead of leaving the
    // output as it was.
    out = 7;
    asm_GetSum(five, 0, &out);
    EXPECT_EQ(out, 0.0f);

    // Whole numbers sum exactly in any order, so both forms agree exactly;
    // random values agree within rounding. Every start alignment and tail.
    for (int32 offset = 0; offset < 4; ++offset) {
        for (int32 n : {4, 5, 7, 16, 19, 37, 64}) {
            std::vector<float> whole(80), frac = Noise(80, uint32(n + offset));
            // The values run from -11 to 11. Even 64 squares add up to at most 64 * 121 = 7744,
            // far inside the range in which a float holds whole numbers exactly, so partial sums
            // do not round either.
            for (size_t i = 0; i < whole.size(); ++i) whole[i] = float(int32(i * 7 % 23) - 11);
            const float* w = whole.data() + offset;
            const float* f = frac.data() + offset;
            float vs, ps, lo, hi, plo, phi;
            asm_GetSum(w, n, &vs);
            YVectorPlain::GetSum(w, n, &ps);
            EXPECT_EQ(vs, ps);
            asm_GetSumAbs(w, n, &vs);
            YVectorPlain::GetSumAbs(w, n, &ps);
            EXPECT_EQ(vs, ps);
            asm_GetSumSqr(w, n, &vs);
            YVectorPlain::GetSumSqr(w, n, &ps);
            EXPECT_EQ(vs, ps);
            // Here the fractions make the products and partial sums round, so the order of
            // addition matters and a tolerance replaces equality.
            asm_GetSumOfMultiplies(w, f, n, &vs);
            YVectorPlain::GetSumOfMultiplies(w, f, n, &ps);
            EXPECT_NEAR(vs, ps, 1e-4);
            asm_GetSum(f, n, &vs);
            YVectorPlain::GetSum(f, n, &ps);
            EXPECT_NEAR(vs, ps, 1e-4);
            // Extremes pick an element and do no rounding, so equality holds for random values
            // too. The plain range found here also serves as the reference for the GetMax and
            // GetMin calls below, so it has to be computed first.
            asm_GetRange(f, n, &lo, &hi);
            YVectorPlain::GetRange(f, n, &plo, &phi);
            EXPECT_EQ(lo, plo);
            EXPECT_EQ(hi, phi);
            asm_GetMax(f, n, &vs);
            EXPECT_EQ(vs, phi);
            asm_GetMin(f, n, &vs);
            EXPECT_EQ(vs, plo);
            asm_GetMaxAbs(f, n, &vs);
            YVectorPlain::GetMaxAbs(f, n, &ps);
            EXPECT_EQ(vs, ps);
        }
    }
}

// The extremes need four elements; shorter arrays are read only as far as
// they go.
TEST(YVectorRoutines, ExtremesOfShortArrays) {
    std::vector<float> two = {-5.0f, 2.0f};
    float lo = 0, hi = 0, m = 0;
    asm_GetRange(two.data(), 2, &lo, &hi);
    asm_GetMaxAbs(two.data(), 2, &m);
    EXPECT_EQ(lo, -5.0f);
    EXPECT_EQ(hi, 2.0f);
    EXPECT_EQ(m, 5.0f);
    // m still holds 5 from the call above, so the expected 0 has to be written by this call on an
    // empty range.
    asm_GetMax(two.data(), 0, &m);
    EXPECT_EQ(m, 0.0f);
}

// At pan -0.5 half of the right source moves to the left output: 0.5 * (1 + 0.5 * 2) = 1.0, and
// 0.5 * 0.5 * 2 = 0.5 stays on the right. At the ends one side gets 0.5 * (1 + 2) = 1.5 and the
// other 0.
struct PanCase {
    float pan;
    float l, r;  // expected outputs for srcL = 1, srcR = 2, volume 0.5
};

TEST(YVectorRoutines, PanWrappers) {
    const PanCase cases[] = {{-1.0f, 1.5f, 0.0f}, {1.0f, 0.0f, 1.5f}, {0.0f, 0.5f, 1.0f}, {-0.5f, 1.0f, 0.5f}};
    // The flag is global to the program, so it must be restored for the tests that run later. The
    // checks in between are EXPECT, which carry on after a failure; an ASSERT would return before
    // the restoring line.
    const uint8 saved = YCpuHasSSE;
    for (uint8 flag : {uint8(0), uint8(1)}) {
        YCpuHasSSE = flag;
        for (const PanCase& c : cases) {
            // The destinations start at 9, which must vanish in the first call since that one
            // overwrites. The four calls then build on each other and their order matters. At pan
            // 0 the left output goes 0.5, then 1.0 by adding, 1.0 again when overwritten with the
            // envelope of 2, and 2.0 by adding that once more.
            std::vector<float> srcL(9, 1.0f), srcR(9, 2.0f), env(9, 2.0f), dl(9, 9.0f), dr(9, 9.0f);
            YTransferBufferPan(dl.data(), dr.data(), srcL.data(), srcR.data(), 9, 0.5f, c.pan);
            EXPECT_EQ(dl, std::vector<float>(9, c.l)) << c.pan;
            EXPECT_EQ(dr, std::vector<float>(9, c.r)) << c.pan;
            YTransferBufferPanAdd(dl.data(), dr.data(), srcL.data(), srcR.data(), 9, 0.5f, c.pan);
            EXPECT_EQ(dl, std::vector<float>(9, 2 * c.l)) << c.pan;
            YTransferBufferPanEnvelope(dl.data(), dr.data(), srcL.data(), srcR.data(), env.data(), 9, 0.5f, c.pan);
            EXPECT_EQ(dr, std::vector<float>(9, 2 * c.r)) << c.pan;
            YTransferBufferPanAddEnvelope(dl.data(), dr.data(), srcL.data(), srcR.data(), env.data(), 9, 0.5f,
                                          c.pan);
            EXPECT_EQ(dl, std::vector<float>(9, 4 * c.l)) << c.pan;
        }
    }
    YCpuHasSSE = saved;
}

TEST(YVectorRoutines, BiquadLoops) {
    // A pass-through section adds the guard constant and keeps the last two
    // inputs and outputs as its state.
    const float unit[5] = {1, 0, 0, 0, 0};
    const float x[3] = {0.5f, -0.25f, 1.0f};
    for (bool vector : {false, true}) {
        float state[4] = {0, 0, 0, 0}, y[3];
        PICK(vector, AudioFilterProcessSamples)(unit, state, x, y, 3);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(y[i], x[i] + 1e-15f);
        // The state holds the older input and output first, then the newer input and output, ready
        // for the next block.
        EXPECT_EQ(state[0], x[1]);
        EXPECT_EQ(state[1], y[1]);
        EXPECT_EQ(state[2], x[2]);
        EXPECT_EQ(state[3], y[2]);
    }
    // A resonant section over noise: both forms agree bit for bit, in all
    // three data forms.
    const float cf[5] = {0.2f, 0.15f, -0.8f, 0.3f, 1.4f};
    const double cd[5] = {0.2, 0.15, -0.8, 0.3, 1.4};
    const std::vector<float> in = Noise(50, 9);
    std::vector<double> ind(in.begin(), in.end());
    // The nonzero first entry makes the filters start from history, so reading the old state is
    // tested as well.
    float sp[4] = {0.1f, 0, 0, 0}, sv[4] = {0.1f, 0, 0, 0};
    double dp[4] = {0.1, 0, 0, 0}, dv[4] = {0.1, 0, 0, 0}, ep[4] = {}, ev[4] = {};
    std::vector<float> yp(50), yv(50), zp(50), zv(50);
    std::vector<double> wp(50), wv(50);
    YVectorPlain::AudioFilterProcessSamples(cf, sp, in.data(), yp.data(), 50);
    asm_AudioFilterProcessSamples(cf, sv, in.data(), yv.data(), 50);
    YVectorPlain::AudioFilterProcessSamplesDouble(cd, dp, in.data(), zp.data(), 50);
    asm_AudioFilterProcessSamplesDouble(cd, dv, in.data(), zv.data(), 50);
    YVectorPlain::AudioFilterProcessSamplesDoubleDoubleData(cd, ep, ind.data(), wp.data(), 50);
    asm_AudioFilterProcessSamplesDoubleDoubleData(cd, ev, ind.data(), wv.data(), 50);
    EXPECT_TRUE(SameBits(yp, yv));
    EXPECT_TRUE(SameBits(zp, zv));
    EXPECT_EQ(0, std::memcmp(wp.data(), wv.data(), 50 * sizeof(double)));
    // The states must match as well as the samples: a difference left here would show up only in a
    // following block.
    EXPECT_EQ(0, std::memcmp(sp, sv, sizeof sp));
    EXPECT_EQ(0, std::memcmp(dp, dv, sizeof dp));
    EXPECT_EQ(0, std::memcmp(ep, ev, sizeof ep));
}

// Resampling reads over a block with one readable guard element in front
// and two behind the last index.
TEST(YVectorRoutines, ResamplingReads) {
    std::vector<float> block(24);
    std::vector<int16> block16(24);
    for (size_t i = 0; i < block.size(); ++i) {
        block[i] = float(i * i % 17) * 0.125f - 1.0f;
        block16[i] = int16(int32(i * 2731 % 30011) - 15000);
    }
    // Index 0 of src is element 1 of the block, so src[-1] is readable, and after src[20] there
    // remain src[21] and src[22], the last of the 24 elements.
    const float* src = block.data() + 1;
    const int16* src16 = block16.data() + 1;
    const int32 last = 20;

    // Step 1 from 5 reproduces the samples.
    double pos = 5.0, step = 1.0;
    std::vector<float> out(7);
    asm_AudioInterpolate(&pos, &step, 7, src, out.data(), last);
    for (int k = 0; k < 7; ++k) EXPECT_EQ(out[size_t(k)], src[5 + k]);
    // The position goes in by pointer but is not advanced; the caller has to move it on between
    // blocks.
    EXPECT_EQ(pos, 5.0);

    // A straight line: half-way reads give the midpoints.
    std::vector<float> line(24);
    for (size_t i = 0; i < line.size(); ++i) line[i] = 0.25f * float(i);
    pos = 5.5;
    asm_AudioInterpolate(&pos, &step, 3, line.data() + 1, out.data(), last);
    // Line indices are one higher than source indices because of the guard element. Position 5.5
    // lies between line[6] = 1.5 and line[7] = 1.75, so the first result is about 1.625.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[size_t(k)], 0.5f * (line[size_t(6 + k)] + line[size_t(7 + k)]), 1e-6);

    // Both forms agree bit for bit, including reads past the last index
    // (held there) and before the start (held at 0).
    struct Read {
        double position, step;
        int32 n;
    };
    // The third row passes index 20 at its fifth read, 17 + 4 * 0.9 = 20.6, and the fourth stays
    // below 0 throughout, from -3 to -1. The last has a step of 0 with a single read.
    const Read reads[] = {{0.0, 0.37, 9}, {3.25, 1.5, 12}, {17.0, 0.9, 11}, {-3.0, 0.5, 5}, {1.0, 0.0, 1}};
    for (const Read& r : reads) {
        std::vector<float> p(size_t(r.n)), v(size_t(r.n));
        YVectorPlain::AudioInterpolate(&r.position, &r.step, r.n, src, p.data(), last);
        asm_AudioInterpolate(&r.position, &r.step, r.n, src, v.data(), last);
        EXPECT_TRUE(SameBits(p, v)) << r.position;
        YVectorPlain::AudioInterpolate16(&r.position, &r.step, r.n, src16, p.data(), last);
        asm_AudioInterpolate16(&r.position, &r.step, r.n, src16, v.data(), last);
        EXPECT_TRUE(SameBits(p, v)) << r.position;
        YVectorPlain::AudioInterpolate16Linear(&r.position, &r.step, r.n, src16, p.data(), last);
        asm_AudioInterpolate16Linear(&r.position, &r.step, r.n, src16, v.data(), last);
        EXPECT_TRUE(SameBits(p, v)) << r.position;
    }
    // 16-bit reads scale by 2^-15.
    pos = 2.0;
    asm_AudioInterpolate16(&pos, &step, 1, src16, out.data(), last);
    EXPECT_EQ(out[0], float(src16[2]) / 32768.0f);
    pos = 2.5;
    asm_AudioInterpolate16Linear(&pos, &step, 1, src16, out.data(), last);
    // The samples are -6807 and -4076, so the mean is -5441.5. Dividing by 2^15 is exact in a
    // float, which is why equality can be asked for.
    EXPECT_EQ(out[0], float((0.5 * src16[2] + 0.5 * src16[3]) / 32768.0));
}

TEST(YVectorRoutines, CurveRoutines) {
    // Coefficients start with the highest power, so this is x cubed at 2, 3 and 4.
    const double c4[4] = {1, 0, 0, 0};
    const double x0 = 2.0, dx = 1.0;
    double y[3];
    asm_InterpolationCubic(c4, y, &x0, &dx, 3);
    EXPECT_EQ(std::vector<double>(y, y + 3), (std::vector<double>{8, 27, 64}));

    const double cubic[4] = {0.3, -1.2, 0.7, 0.05};
    const double quad[3] = {-0.4, 1.1, 0.2};
    const double fourth[5] = {0.01, -0.3, 0.2, 1.3, -0.6};
    const double sol[4] = {0.1, -0.2, 0.9, 1.7};  // radicand negative near the start
    const double start = 0.013, delta = 0.0371;
    for (int32 n : {0, 1, 2, 7, 16}) {
        // One element more than the largest count, filled with -9, so that element n exists for
        // each count and can show a write past the end.
        std::vector<double> p(17, -9), v(17, -9);
        std::vector<float> pf(17, -9), vf(17, -9);
        YVectorPlain::InterpolationCubic(cubic, p.data(), &start, &delta, n);
        asm_InterpolationCubic(cubic, v.data(), &start, &delta, n);
        YVectorPlain::InterpolationCubicFloat(cubic, pf.data(), &start, &delta, n);
        asm_InterpolationCubicFloat(cubic, vf.data(), &start, &delta, n);
        EXPECT_TRUE(p == v && SameBits(pf, vf)) << "cubic " << n;
        YVectorPlain::InterpolationQuadratic(quad, p.data(), &start, &delta, n);
        asm_InterpolationQuadratic(quad, v.data(), &start, &delta, n);
        YVectorPlain::InterpolationQuadraticFloat(quad, pf.data(), &start, &delta, n);
        asm_InterpolationQuadraticFloat(quad, vf.data(), &start, &delta, n);
        EXPECT_TRUE(p == v && SameBits(pf, vf)) << "quadratic " << n;
        YVectorPlain::InterpolationFourthOrder(fourth, p.data(), &start, &delta, n);
        asm_InterpolationFourthOrder(fourth, v.data(), &start, &delta, n);
        YVectorPlain::InterpolationFourthOrderFloat(fourth, pf.data(), &start, &delta, n);
        asm_InterpolationFourthOrderFloat(fourth, vf.data(), &start, &delta, n);
        EXPECT_TRUE(p == v && SameBits(pf, vf)) << "fourth " << n;
        YVectorPlain::InterpolationBezierQuadratic(quad, sol, p.data(), &start, &delta, n);
        asm_InterpolationBezierQuadratic(quad, sol, v.data(), &start, &delta, n);
        YVectorPlain::InterpolationBezierQuadraticFloat(quad, sol, pf.data(), &start, &delta, n);
        asm_InterpolationBezierQuadraticFloat(quad, sol, vf.data(), &start, &delta, n);
        // The double results are compared by value, and NaN equals nothing, so a NaN in either
        // form would fail here even where the radicand is negative.
        EXPECT_TRUE(p == v && SameBits(pf, vf)) << "bezier " << n;
        EXPECT_EQ(v[size_t(n)], -9.0);
    }
    // x advances by repeated addition of dx, not x0 + k dx.
    const double lin[3] = {0, 1, 0};
    const double s0 = 0.0, d = 0.1;
    double xs[10];
    asm_InterpolationQuadratic(lin, xs, &s0, &d, 10);
    double x = 0.0;
    // The loop repeats the same additions and so the same rounding: after eight steps the sum is
    // 0.7999999999999999, while 8 * 0.1 gives 0.8. A routine that multiplied instead would fail
    // the exact comparison.
    for (int k = 0; k < 10; ++k, x += 0.1) EXPECT_EQ(xs[k], x);
}

}  // namespace
