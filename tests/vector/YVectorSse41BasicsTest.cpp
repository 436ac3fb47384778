// The SSE4.1 build is the SSSE3 sources under the p8_ prefix; their headers
// declare it so.
#define YSSSE3_AS_SSE41

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "tests/vector/YVectorFloatBits.h"
#include "vector/YVectorBasics.h"
#include "vector/YVectorProcessor.h"
#include "vector/YVectorProcessorState.h"
#include "vector/ssse3/YSsse3Kernels.h"
#include "vector/ssse3/YSsse3Memory.h"
#include "vector/ssse3/YSsse3Arithmetic.h"

namespace {

// Values that catch sign, payload and denormal handling.
std::vector<float> Values(size_t count, uint32_t seed) {
  // Among the bit patterns are a quiet NaN with a payload, a negative signalling NaN, the smallest
  // positive denormal and the largest negative one. Arithmetic may alter them, so plain copies and
  // sign changes have to treat them as bits.
  static const float kSpecial[] = {0.0f,
                                   -0.0f,
                                   std::numeric_limits<float>::infinity(),
                                   -std::numeric_limits<float>::infinity(),
                                   FromBits(0x7FC01234u),
                                   FromBits(0xFFA00001u),
                                   FromBits(0x00000001u),
                                   FromBits(0x807FFFFFu),
                                   1.0f,
                                   -3.5f,
                                   std::numeric_limits<float>::max()};
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(-1000.0f, 1000.0f);
  std::vector<float> v(count);
  // About one value in five is special. The modulus 11 is the number of entries in kSpecial and
  // must follow any change to that table.
  for (size_t i = 0; i < count; ++i) v[i] = (rng() % 5 == 0) ? kSpecial[rng() % 11] : dist(rng);
  return v;
}

// A guarded buffer: the region under test sits at a chosen float offset inside
// a 16-byte aligned block, with sentinels around it.
struct Guarded {
  // Owns the memory that base points into. A copied Guarded would get its own bytes but keep a
  // base into the original's storage, so objects are used where they are built.
  std::vector<uint8_t> bytes;
  uint8_t* base;
  // In bytes, although the tests choose it in floats and multiply by 4.
  size_t offset;
  size_t size;
  Guarded(size_t sizeBytes, size_t offsetBytes) : bytes(sizeBytes + 128, 0xA5), offset(offsetBytes), size(sizeBytes) {
    uintptr_t p = reinterpret_cast<uintptr_t>(bytes.data());
    // Moves up to the next 16-byte boundary and then 32 bytes further. If the address ends in 8,
    // (32 - 8) & 15 is 8 and base is 40 bytes in. The lead is 32 to 47 bytes, so with offsets up
    // to 12 at least 69 sentinel bytes remain behind the region.
    base = bytes.data() + ((32 - (p & 15)) & 15) + 32;
  }
  uint8_t* at() { return base + offset; }
  // Scans both sides to the ends of the allocation, including the bytes skipped for alignment and
  // those between base and the region.
  bool SentinelsIntact() const {
    for (const uint8_t* p = bytes.data(); p < base + offset; ++p)
      if (*p != 0xA5) return false;
    for (const uint8_t* p = base + offset + size; p < bytes.data() + bytes.size(); ++p)
      if (*p != 0xA5) return false;
    return true;
  }
};

// Bit-identical floats; with anyNan, two NaNs count as equal whatever their payloads.
bool SameFloats(const uint8_t* a, const uint8_t* b, size_t count, bool anyNan) {
  for (size_t i = 0; i < count; ++i) {
    uint32_t x, y;
    // Copied out as integers, since comparing float values would treat -0 and +0 as equal and a
    // NaN as different from itself.
    std::memcpy(&x, a + 4 * i, 4);
    std::memcpy(&y, b + 4 * i, 4);
    if (x == y) continue;
    if (anyNan && std::isnan(FromBits(x)) && std::isnan(FromBits(y))) continue;
    return false;
  }
  return true;
}

// Most lengths are a multiple of a power-of-two block or one to either side, so loops end with no
// remainder, a remainder of one or a nearly full one.
const int32_t kLengths[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 257, 1000};

TEST(YVectorSse41Basics, StatusesComeInTheGenericOrder) {
  float f[4] = {};
  double d[4] = {};
  uint8_t b[4] = {};
  int16_t s[4] = {};
  int32_t w[4] = {};
  YVecComplex32f c[2] = {};
  float dp = 7.0f;
  const uint8_t px[4] = {1, 2, 3, 4};
  // The calls run while the table is being initialised, so got already holds a status when the
  // loop starts. Several rows pass a null pointer with a bad length and expect -8, which fixes the
  // order of the checks. A factor of 0 in "mulc out len" must not bypass the length check.
  struct Case {
    const char* what;
    YVecStatus got;
    YVecStatus want;
  } cases[] = {
      {"copy null src", p8_ippsCopy_32f(nullptr, f, 0), -8},
      {"copy null dst", p8_ippsCopy_32f(f, nullptr, 4), -8},
      {"copy len 0", p8_ippsCopy_32f(f, f + 2, 0), -6},
      {"copy64 len -1", p8_ippsCopy_64f(d, d + 2, -1), -6},
      {"copy8u null", p8_ippsCopy_8u(b, nullptr, 1), -8},
      {"move null", p8_ippsMove_32f(nullptr, f, -1), -8},
      {"move len", p8_ippsMove_32f(f, f, 0), -6},
      {"set null", p8_ippsSet_32f(1.0f, nullptr, 0), -8},
      {"set len", p8_ippsSet_32f(1.0f, f, 0), -6},
      {"set64 len", p8_ippsSet_64f(1.0, d, -3), -6},
      {"zero null", p8_ippsZero_32f(nullptr, 3), -8},
      {"zero64 len", p8_ippsZero_64f(d, 0), -6},
      {"zero8u len", p8_ippsZero_8u(b, 0), -6},
      {"abs null", p8_ippsAbs_32f(f, nullptr, 0), -8},
      {"abs len", p8_ippsAbs_32f(f, f, 0), -6},
      {"absI len", p8_ippsAbs_32f_I(f, -1), -6},
      {"cvt16 null", p8_ippsConvert_16s32f(nullptr, f, 0), -8},
      {"cvt16 len", p8_ippsConvert_16s32f(s, f, 0), -6},
      {"cvt32 len", p8_ippsConvert_32s32f(w, f, 0), -6},
      {"flip len", p8_ippsFlip_32f_I(f, 0), -6},
      {"mulc null", p8_ippsMulC_32f_I(2.0f, nullptr, 0), -8},
      {"mulc len", p8_ippsMulC_32f_I(2.0f, f, 0), -6},
      {"mulc out null", p8_ippsMulC_32f(nullptr, 1.0f, f, 0), -8},
      {"mulc out len", p8_ippsMulC_32f(f, 0.0f, f + 2, 0), -6},
      {"mul null", p8_ippsMul_32fc(c, nullptr, c, 1), -8},
      {"mul len", p8_ippsMul_32fc(c, c, c, 0), -6},
      {"dot null result", p8_ippsDotProd_32f(f, f, 0, nullptr), -8},
      {"dot len", p8_ippsDotProd_32f(f, f, 0, &dp), -6},
      {"icopy null", p8_ippiCopy_8u_C4R(nullptr, 4, b, 4, {1, 1}), -8},
      {"icopy height", p8_ippiCopy_8u_C4R(b, 4, b, 4, {1, 0}), -6},
      {"iset null value", p8_ippiSet_8u_C4R(nullptr, b, 4, {1, 1}), -8},
      {"iset width", p8_ippiSet_8u_C4R(px, b, 4, {0, 1}), -6},
  };
  for (const Case& k : cases) EXPECT_EQ(k.got, k.want) << k.what;
  EXPECT_EQ(dp, 7.0f);  // nothing written on failure
  // The rows that name f as destination are all rejected, so it must still hold +0. The bit
  // comparison would also notice a -0.
  for (float v : f) EXPECT_EQ(Bits(v), 0u);
}

// Every element-wise function against the generic build, over lengths and
// source/destination offsets, with sentinels around the destination.
TEST(YVectorSse41Basics, ElementwiseFunctionsMatchTheGenericBuild) {
  for (int32_t len : kLengths) {
    for (size_t so = 0; so < 4; ++so) {
      for (size_t dO = 0; dO < 4; ++dO) {
        const size_t bytes = static_cast<size_t>(len) * 4;
        // Twice len, because the complex product reads len pairs of floats from the same source.
        // The seed differs for each length and offset combination, so a failing one can be
        // reproduced by itself.
        const std::vector<float> values = Values(static_cast<size_t>(len) * 2, static_cast<uint32_t>(len * 16 + so * 4 + dO));
        Guarded src(bytes * 2, so * 4);
        std::memcpy(src.at(), values.data(), bytes * 2);
        auto* in = reinterpret_cast<float*>(src.at());
        // Hides the differing signatures behind a function of the output pointer alone. The
        // lambdas capture in and len by reference, so an Op is valid only within the loop pass
        // that created it.
        struct Op {
          const char* name;
          std::function<YVecStatus(float*)> p8;
          std::function<YVecStatus(float*)> px;
          bool preload;  // destination starts as a copy of the source
          // Floats written per element: 1 for real results, 2 for complex ones. It sizes the
          // buffers and the comparison.
          size_t outFloats;
          bool anyNan = false;  // a NaN result may carry either operand's payload
        };
        // Out-of-place multiplication by 0 is compared with a zero fill and by 1 with a copy. So
        // NaN and infinity times 0 must give +0, and a signalling NaN times 1 must keep its bits.
        // The in-place calls with -0 and 1 are held to the generic in-place multiplication
        // instead.
        const Op ops[] = {
            {"copy", [&](float* o) { return p8_ippsCopy_32f(in, o, len); },
             [&](float* o) { return px_ippsCopy_32f(in, o, len); }, false, 1},
            {"move", [&](float* o) { return p8_ippsMove_32f(in, o, len); },
             [&](float* o) { return px_ippsMove_32f(in, o, len); }, false, 1},
            {"abs", [&](float* o) { return p8_ippsAbs_32f(in, o, len); },
             [&](float* o) { return px_ippsAbs_32f(in, o, len); }, false, 1},
            {"absI", [&](float* o) { return p8_ippsAbs_32f_I(o, len); },
             [&](float* o) { return px_ippsAbs_32f_I(o, len); }, true, 1},
            {"flip", [&](float* o) { return p8_ippsFlip_32f_I(o, len); },
             [&](float* o) { return px_ippsFlip_32f_I(o, len); }, true, 1},
            {"mulc", [&](float* o) { return p8_ippsMulC_32f_I(-1.75f, o, len); },
             [&](float* o) { return px_ippsMulC_32f_I(-1.75f, o, len); }, true, 1},
            {"mulc0", [&](float* o) { return p8_ippsMulC_32f_I(-0.0f, o, len); },
             [&](float* o) { return px_ippsMulC_32f_I(-0.0f, o, len); }, true, 1},
            {"mulc1", [&](float* o) { return p8_ippsMulC_32f_I(1.0f, o, len); },
             [&](float* o) { return px_ippsMulC_32f_I(1.0f, o, len); }, true, 1},
            {"mulcOut", [&](float* o) { return p8_ippsMulC_32f(in, 3.25f, o, len); },
             [&](float* o) {
               // The reference is built from a copy followed by the generic in-place product,
               // which should equal the out-of-place result bit for bit.
               std::memcpy(o, in, static_cast<size_t>(len) * 4);
               return px_ippsMulC_32f_I(3.25f, o, len);
             }, false, 1},
            {"mulcOut0", [&](float* o) { return p8_ippsMulC_32f(in, 0.0f, o, len); },
             [&](float* o) { return px_ippsZero_32f(o, len); }, false, 1},
            {"mulcOut1", [&](float* o) { return p8_ippsMulC_32f(in, 1.0f, o, len); },
             [&](float* o) { return px_ippsCopy_32f(in, o, len); }, false, 1},
            {"set", [&](float* o) { return p8_ippsSet_32f(FromBits(0xFFC00005u), o, len); },
             [&](float* o) { return px_ippsSet_32f(FromBits(0xFFC00005u), o, len); }, false, 1},
            {"zero", [&](float* o) { return p8_ippsZero_32f(o, len); },
             [&](float* o) { return px_ippsZero_32f(o, len); }, false, 1},
            {"mul32fc", [&](float* o) {
               // Passes the same array as both operands, so each element is squared. Special
               // values then meet in sums of products, where two NaNs can compete and either
               // payload may survive.
               auto* c = reinterpret_cast<const YVecComplex32f*>(in);
               return p8_ippsMul_32fc(c, c, reinterpret_cast<YVecComplex32f*>(o), len);
             },
             [&](float* o) {
               auto* c = reinterpret_cast<const YVecComplex32f*>(in);
               return px_ippsMul_32fc(c, c, reinterpret_cast<YVecComplex32f*>(o), len);
             }, false, 2, true},
        };
        for (const Op& op : ops) {
          const size_t outBytes = bytes * op.outFloats;
          // Both outputs get the same offset, but only the p8_ buffer is checked for stray writes;
          // the generic one serves as the expected result.
          Guarded a(outBytes, dO * 4);
          Guarded b(outBytes, dO * 4);
          if (op.preload) {
            // In-place operations start from the source values in both buffers. For them the
            // source offset changes just the data, and the destination offset sets the alignment.
            std::memcpy(a.at(), in, outBytes);
            std::memcpy(b.at(), in, outBytes);
          }
          ASSERT_EQ(op.p8(reinterpret_cast<float*>(a.at())), 0) << op.name;
          ASSERT_EQ(op.px(reinterpret_cast<float*>(b.at())), 0) << op.name;
          EXPECT_TRUE(SameFloats(a.at(), b.at(), outBytes / 4, op.anyNan))
              << op.name << " len " << len << " so " << so << " do " << dO;
          EXPECT_TRUE(a.SentinelsIntact()) << op.name << " len " << len;
        }
      }
    }
  }
}

TEST(YVectorSse41Basics, SmallFillFlipAndProductKernels) {
  for (int32_t count : {1, 2, 7, 8, 9, 33}) {
    std::vector<uint16_t> w(static_cast<size_t>(count) + 2, 1);
    // The fill returns its destination pointer. Starting one element in leaves a neighbour on each
    // side that must keep the value 1.
    EXPECT_EQ(p8_ownsSet_16u(0xBEEF, w.data() + 1, count), w.data() + 1);
    EXPECT_EQ(w.front(), 1);
    EXPECT_EQ(w.back(), 1);
    for (int32_t i = 1; i <= count; ++i) EXPECT_EQ(w[static_cast<size_t>(i)], 0xBEEF);
    std::vector<uint64_t> q(2 * static_cast<size_t>(count) + 2, 5);
    // Here count is the number of pairs, so 2 * count words are written, the first value at even
    // positions from the start and the second at odd ones.
    p8_ownsSet_64sc(0x1111222233334444ull, 0x5555666677778888ull, q.data() + 1, count);
    EXPECT_EQ(q.front(), 5u);
    EXPECT_EQ(q.back(), 5u);
    for (int32_t i = 0; i < count; ++i) {
      EXPECT_EQ(q[1 + 2 * static_cast<size_t>(i)], 0x1111222233334444ull);
      EXPECT_EQ(q[2 + 2 * static_cast<size_t>(i)], 0x5555666677778888ull);
    }
  }
  for (int32_t len : {1, 2, 3, 15, 16, 17, 31, 32, 33, 64, 65, 100}) {
    std::vector<uint8_t> b(static_cast<size_t>(len));
    std::vector<uint16_t> h(static_cast<size_t>(len));
    for (int32_t i = 0; i < len; ++i) {
      // Multiplying by an odd number keeps the elements distinct even after wrapping, up to the
      // longest length of 100, so a misplaced element cannot hide behind an equal one.
      b[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 3 + 1);
      h[static_cast<size_t>(i)] = static_cast<uint16_t>(i * 1001 + 7);
    }
    // The reversed copies are taken before the flips, which overwrite their input.
    std::vector<uint8_t> rb(b.rbegin(), b.rend());
    std::vector<uint16_t> rh(h.rbegin(), h.rend());
    p8_ownsFlip_8u_I_W7(b.data(), len);
    p8_ownsFlip_16u_I_W7(h.data(), len);
    EXPECT_EQ(b, rb) << len;
    EXPECT_EQ(h, rh) << len;
  }
  YVecComplex32f a[5] = {{1, 2}, {3, -4}, {0.5f, 0.25f}, {-1, 0}, {2, 2}};
  YVecComplex32f v[5] = {{2, 1}, {1, 1}, {4, -8}, {0, -1}, {-2, 2}};
  YVecComplex32f want[5];
  ASSERT_EQ(px_ippsMul_32fc(a, v, want, 5), 0);
  // The second operand is also the destination, so the generic product had to be computed first.
  // For the first pair, (1 + 2i)(2 + i) gives 0 + 5i.
  p8_ownsMul_32fc_I(a, v, 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(v[i].re, want[i].re) << i;
    EXPECT_EQ(v[i].im, want[i].im) << i;
  }
}

TEST(YVectorSse41Basics, ImageCopyAndSetMatchTheGenericBuild) {
  const YVecSize sizes[] = {{1, 1}, {3, 2}, {4, 3}, {17, 5}, {64, 2}};
  for (const YVecSize& roi : sizes) {
    for (int32_t pad : {0, 1, 3}) {
      // A pad of 1 or 3 makes the step no multiple of 4, so rows start at changing alignments:
      // width 3 with pad 1 gives a step of 13 bytes.
      const int32_t step = roi.width * 4 + pad;
      // The 8 spare bytes make room for the start offsets 1, 2 and 3 used below.
      std::vector<uint8_t> src(static_cast<size_t>(step * roi.height) + 8);
      for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 13);
      std::vector<uint8_t> a(src.size(), 0xEE), b(src.size(), 0xEE);
      ASSERT_EQ(p8_ippiCopy_8u_C4R(src.data() + 1, step, a.data() + 2, step, roi), 0);
      ASSERT_EQ(px_ippiCopy_8u_C4R(src.data() + 1, step, b.data() + 2, step, roi), 0);
      // Compares the whole buffers, so a write into the row padding or the margins shows up as a
      // difference from the generic result.
      EXPECT_EQ(a, b);
      const uint8_t value[4] = {1, 0x80, 0xFF, 7};
      // Fills over the copied image at another offset. The four distinct bytes would reveal a
      // pixel pattern that is rotated or reversed.
      ASSERT_EQ(p8_ippiSet_8u_C4R(value, a.data() + 3, step, roi), 0);
      ASSERT_EQ(px_ippiSet_8u_C4R(value, b.data() + 3, step, roi), 0);
      EXPECT_EQ(a, b);
    }
  }
}

TEST(YVectorSse41Basics, DispatchersReachTheBuildWhenItIsChosen) {
  const int32_t saved = ippJumpIndexForMergedLibs;
  // Slot 4 of each table belongs to this build. These entries can be checked before the index is
  // changed, since reading a table does not depend on it.
  EXPECT_EQ(ippsCopy_32f_arraddr[4], p8_ippsCopy_32f);
  EXPECT_EQ(ippsAbs_32f_arraddr[4], p8_ippsAbs_32f);
  EXPECT_EQ(ippsDotProd_32f_arraddr[4], p8_ippsDotProd_32f);
  EXPECT_EQ(ippiSet_8u_C4R_arraddr[4], p8_ippiSet_8u_C4R);
  EXPECT_EQ(ippsConvert_16s32f_arraddr[4], p8_ippsConvert_16s32f);
  // Sets the global index from the processor code, so the unprefixed call below is routed without
  // naming a build.
  ippStaticInitCpu(0x23);
  ASSERT_EQ(ippJumpIndexForMergedLibs, 4);
  // A 16-element aligned dot product shows the build's own grouping.
  alignas(16) float a[16];
  alignas(16) float b[16];
  for (int i = 0; i < 16; ++i) {
    // Terms of very different size alternate: 30000 at i = 0, 0.001 at i = 1. Float sums of such
    // terms depend on the order of addition, so equal bits below show the same grouping and not
    // just a close result.
    a[i] = (i % 2) ? 1e-3f * static_cast<float>(i) : 3.0e4f * static_cast<float>(i + 1);
    b[i] = 1.0f + static_cast<float>(i) * 0.25f;
  }
  float viaDispatch = 0.0f;
  float direct = 0.0f;
  ASSERT_EQ(ippsDotProd_32f(a, b, 16, &viaDispatch), 0);
  p8_DotProd_32f(a, b, 16, &direct);
  EXPECT_EQ(Bits(viaDispatch), Bits(direct));
  // The index is shared by the whole process; leaving it changed would redirect the calls of tests
  // that run later.
  ippJumpIndexForMergedLibs = saved;
}

}  // namespace
