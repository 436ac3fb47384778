// Hostile arguments on every dispatched primitive, in every build: null
// pointers, counts of zero, negative and extreme sizes, transform orders and
// flags out of range, section counts no allocation can hold, and records of
// another kind or with a damaged identifier. Each refusal gives the status
// its function's rules name, the same in every build, and writes nothing.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <vector>

#include "vector/YFftReal.h"
#include "vector/YVectorBasics.h"
#include "vector/YVectorIir.h"
#include "vector/YVectorMath.h"
#include "vector/YVectorStatistics.h"
#include "vector/YVectorWindows.h"

namespace {

// Each case indexes the _arraddr tables with 0 to kBuilds - 1 itself, so the build chosen for the
// process plays no part and a failure message can name the build that disagrees.
constexpr int kBuilds = YVec::kBuildCount;
// Four guard bytes read as a float give about 3.25e35, so a zero fill, a copied sample or a small
// result stored into an output area cannot pass for it.
constexpr uint8_t kGuard = 0x7A;

// What a refused call may touch: an output area that must keep its guard
// bytes, and sources that are never written.
struct Area {
  // Sixty-four floats are 256 bytes, more than the largest valid count in the element cases would
  // fill, so a call that wrote before refusing lands inside this area and is seen.
  alignas(32) float out[64];
  // Runs from 0.25 to 16 with no zero and no repeat, so a swapped, scaled or cleared element
  // changes the bytes compared after the call.
  alignas(32) float src[64];
  // All zero past the first four bytes, so the identifier that Damaged stores there is the one
  // thing that tells these records apart.
  alignas(32) uint8_t damaged[512];  // a record whose identifier is wrong
  Area() {
    std::memset(out, kGuard, sizeof out);
    for (int i = 0; i < 64; ++i) src[i] = 0.25f * float(i + 1);
    std::memset(damaged, 0, sizeof damaged);
  }
  // Compares bytes and not floats, so one changed byte in the 256 is enough to fail. It must be
  // asked after the call and before anything legitimate writes to out.
  bool Untouched() const {
    for (size_t i = 0; i < sizeof out; ++i) {
      if (reinterpret_cast<const uint8_t*>(out)[i] != kGuard) return false;
    }
    return true;
  }
};

// One bad call: its label for the failure message, the status it must return, and the call itself,
// which gets a build index and an Area made for that one run.
struct Refusal {
  const char* what;
  // In the cases below -8 answers a null pointer, -6 a bad count or size, -15 a transform order,
  // -16 a transform flag and -17 a record with the wrong identifier.
  YVecStatus want;
  // The Area comes by reference, so what the call writes reaches the very bytes that
  // ExpectRefusals examines afterwards. A copy would hide it.
  std::function<YVecStatus(int build, Area& a)> call;
};

// Complex and integer views of the areas.
YVecComplex32f* C(float* p) { return reinterpret_cast<YVecComplex32f*>(p); }
// One float gives four bytes, so an area is 256 bytes long. The image cases with a pitch of 16 and
// two rows of four 4-byte pixels would need 32 of them.
uint8_t* U8(float* p) { return reinterpret_cast<uint8_t*>(p); }

// The table is a function-local static, built on the first call and returned by reference. Cases
// with two faults pin the order of the checks: a null destination with count 0 must give -8, so
// most functions look at pointers first, while Log10 with null pointers and count 0 must give -6.
// Reordering the checks in one build breaks such a case even though the call is still refused.
const std::vector<Refusal>& ElementRefusals() {
  static const std::vector<Refusal> cases = {
      {"Copy null source", -8, [](int b, Area& a) { return ippsCopy_32f_arraddr[b](nullptr, a.out, 4); }},
      {"Copy null destination, count 0", -8, [](int b, Area& a) { return ippsCopy_32f_arraddr[b](a.src, nullptr, 0); }},
      {"Copy count 0", -6, [](int b, Area& a) { return ippsCopy_32f_arraddr[b](a.src, a.out, 0); }},
      {"Copy count INT32_MIN", -6, [](int b, Area& a) { return ippsCopy_32f_arraddr[b](a.src, a.out, INT32_MIN); }},
      {"Move null destination", -8, [](int b, Area& a) { return ippsMove_32f_arraddr[b](a.src, nullptr, 4); }},
      {"Move count -1", -6, [](int b, Area& a) { return ippsMove_32f_arraddr[b](a.src, a.out, -1); }},
      {"Zero null", -8, [](int b, Area&) { return ippsZero_32f_arraddr[b](nullptr, 4); }},
      {"Zero count INT32_MIN", -6, [](int b, Area& a) { return ippsZero_32f_arraddr[b](a.out, INT32_MIN); }},
      {"Set null, count -1", -8, [](int b, Area&) { return ippsSet_32f_arraddr[b](1.0f, nullptr, -1); }},
      {"Set count 0", -6, [](int b, Area& a) { return ippsSet_32f_arraddr[b](1.0f, a.out, 0); }},
      {"Set_64f null", -8, [](int b, Area&) { return ippsSet_64f_arraddr[b](1.0, nullptr, 2); }},
      {"Set_64f count -3", -6,
       [](int b, Area& a) { return ippsSet_64f_arraddr[b](1.0, reinterpret_cast<double*>(a.out), -3); }},
      {"Convert_16s32f null source", -8, [](int b, Area& a) { return ippsConvert_16s32f_arraddr[b](nullptr, a.out, 4); }},
      {"Convert_16s32f count 0", -6, [](int b, Area& a) {
         // The float bytes are merely viewed as 16-bit samples. With a count of 0 none of them may
         // be read, so their values as integers do not matter.
         return ippsConvert_16s32f_arraddr[b](reinterpret_cast<const int16_t*>(a.src), a.out, 0);
       }},
      {"Convert_32s32f null destination", -8, [](int b, Area& a) {
         // Source and count are both good here, so the -8 can come from the destination alone.
         return ippsConvert_32s32f_arraddr[b](reinterpret_cast<const int32_t*>(a.src), nullptr, 4);
       }},
      {"Convert_32s32f count -7", -6, [](int b, Area& a) {
         return ippsConvert_32s32f_arraddr[b](reinterpret_cast<const int32_t*>(a.src), a.out, -7);
       }},
      {"Flip null", -8, [](int b, Area&) { return ippsFlip_32f_I_arraddr[b](nullptr, 4); }},
      {"Flip count 0", -6, [](int b, Area& a) { return ippsFlip_32f_I_arraddr[b](a.out, 0); }},
      {"MulC null", -8, [](int b, Area&) { return ippsMulC_32f_I_arraddr[b](2.0f, nullptr, 4); }},
      {"MulC count -1", -6, [](int b, Area& a) { return ippsMulC_32f_I_arraddr[b](2.0f, a.out, -1); }},
      {"Mul_32fc null first", -8, [](int b, Area& a) { return ippsMul_32fc_arraddr[b](nullptr, C(a.src), C(a.out), 4); }},
      {"Mul_32fc null second", -8, [](int b, Area& a) { return ippsMul_32fc_arraddr[b](C(a.src), nullptr, C(a.out), 4); }},
      {"Mul_32fc null destination", -8,
       [](int b, Area& a) { return ippsMul_32fc_arraddr[b](C(a.src), C(a.src), nullptr, 4); }},
      {"Mul_32fc count 0", -6, [](int b, Area& a) { return ippsMul_32fc_arraddr[b](C(a.src), C(a.src), C(a.out), 0); }},
      {"Abs_I null", -8, [](int b, Area&) { return ippsAbs_32f_I_arraddr[b](nullptr, 4); }},
      {"Abs_I count 0", -6, [](int b, Area& a) { return ippsAbs_32f_I_arraddr[b](a.out, 0); }},
      {"Abs null destination", -8, [](int b, Area& a) { return ippsAbs_32f_arraddr[b](a.src, nullptr, 4); }},
      {"Abs count -2", -6, [](int b, Area& a) { return ippsAbs_32f_arraddr[b](a.src, a.out, -2); }},
      {"Magnitude null source, count 0", -8,
       [](int b, Area& a) { return ippsMagnitude_32fc_arraddr[b](nullptr, a.out, 0); }},
      {"Magnitude null destination", -8,
       [](int b, Area& a) { return ippsMagnitude_32fc_arraddr[b](C(a.src), nullptr, 4); }},
      {"Magnitude count -1", -6, [](int b, Area& a) { return ippsMagnitude_32fc_arraddr[b](C(a.src), a.out, -1); }},
      {"Phase null source", -8, [](int b, Area& a) { return ippsPhase_32fc_arraddr[b](nullptr, a.out, 4); }},
      {"Phase count 0", -6, [](int b, Area& a) { return ippsPhase_32fc_arraddr[b](C(a.src), a.out, 0); }},
      {"DotProd null first", -8, [](int b, Area& a) { return ippsDotProd_32f_arraddr[b](nullptr, a.src, 4, a.out); }},
      {"DotProd null second", -8, [](int b, Area& a) { return ippsDotProd_32f_arraddr[b](a.src, nullptr, 4, a.out); }},
      {"DotProd null result", -8, [](int b, Area& a) { return ippsDotProd_32f_arraddr[b](a.src, a.src, 4, nullptr); }},
      {"DotProd count 0", -6, [](int b, Area& a) { return ippsDotProd_32f_arraddr[b](a.src, a.src, 0, a.out); }},
      // The vector math functions test the count before the pointers.
      {"Log10 count 0, null pointers", -6, [](int b, Area&) { return ippsLog10_32f_A24_arraddr[b](nullptr, nullptr, 0); }},
      {"Log10 null destination", -8, [](int b, Area& a) { return ippsLog10_32f_A24_arraddr[b](a.src, nullptr, 4); }},
      {"Sqrt count -1, null source", -6, [](int b, Area& a) { return ippsSqrt_32f_A24_arraddr[b](nullptr, a.out, -1); }},
      {"Sqrt null source", -8, [](int b, Area& a) { return ippsSqrt_32f_A24_arraddr[b](nullptr, a.out, 4); }},
      {"Pow count INT32_MIN", -6,
       [](int b, Area& a) { return ippsPow_32f_A24_arraddr[b](a.src, a.src, a.out, INT32_MIN); }},
      {"Pow null exponents", -8, [](int b, Area& a) { return ippsPow_32f_A24_arraddr[b](a.src, nullptr, a.out, 4); }},
      {"Max null source", -8, [](int b, Area& a) { return ippsMax_32f_arraddr[b](nullptr, 4, a.out); }},
      {"Max null result", -8, [](int b, Area& a) { return ippsMax_32f_arraddr[b](a.src, 4, nullptr); }},
      {"Min count 0", -6, [](int b, Area& a) { return ippsMin_32f_arraddr[b](a.src, 0, a.out); }},
      {"MinMax null maximum", -8, [](int b, Area& a) { return ippsMinMax_32f_arraddr[b](a.src, 4, a.out, nullptr); }},
      {"MinMax count -1", -6, [](int b, Area& a) { return ippsMinMax_32f_arraddr[b](a.src, -1, a.out, a.out + 1); }},
      {"MaxIndx null value", -8, [](int b, Area& a) {
         // The index location is good and lies in the guarded area, so a search that stored the
         // index before it tested the value location would be caught by the guard bytes.
         return ippsMaxIndx_32f_arraddr[b](a.src, 4, nullptr, reinterpret_cast<int32_t*>(a.out));
       }},
      {"MinIndx count 0", -6, [](int b, Area& a) {
         // Value and index go to different floats of the guarded area, so a stray write of either
         // one shows.
         return ippsMinIndx_32f_arraddr[b](a.src, 0, a.out, reinterpret_cast<int32_t*>(a.out + 1));
       }},
      {"Bartlett null", -8, [](int b, Area&) { return ippsWinBartlett_32f_I_arraddr[b](nullptr, 0); }},
      {"Bartlett length 2", -6, [](int b, Area& a) { return ippsWinBartlett_32f_I_arraddr[b](a.out, 2); }},
      {"Hann length 1", -6, [](int b, Area& a) { return ippsWinHann_32f_I_arraddr[b](a.out, 1); }},
      {"Blackman length INT32_MIN", -6,
       [](int b, Area& a) { return ippsWinBlackmanStd_32f_I_arraddr[b](a.out, INT32_MIN); }},
      {"Image copy null source, no width", -8,
       [](int b, Area& a) { return ippiCopy_8u_C4R_arraddr[b](nullptr, 16, U8(a.out), 16, YVecSize{0, 2}); }},
      {"Image copy null destination", -8,
       [](int b, Area& a) { return ippiCopy_8u_C4R_arraddr[b](U8(a.src), 16, nullptr, 16, YVecSize{4, 2}); }},
      {"Image copy height -1", -6,
       [](int b, Area& a) { return ippiCopy_8u_C4R_arraddr[b](U8(a.src), 16, U8(a.out), 16, YVecSize{4, -1}); }},
      {"Image copy width INT32_MIN", -6, [](int b, Area& a) {
         // A pixel has four bytes, and INT32_MIN times 4 wraps to 0 in 32 bits. The test has to be
         // made on the width itself, since a byte count worked out first could look harmless.
         return ippiCopy_8u_C4R_arraddr[b](U8(a.src), 16, U8(a.out), 16, YVecSize{INT32_MIN, 2});
       }},
      {"Image set null value", -8,
       [](int b, Area& a) { return ippiSet_8u_C4R_arraddr[b](nullptr, U8(a.out), 16, YVecSize{4, 2}); }},
      {"Image set width 0", -6,
       [](int b, Area& a) { return ippiSet_8u_C4R_arraddr[b](U8(a.src), U8(a.out), 16, YVecSize{0, 2}); }},
  };
  return cases;
}

// Runs every case on every build and checks three things: the status, the untouched output area
// and the unchanged sources. The checks are EXPECTs, so one failing pair of case and build does
// not hide the others.
void ExpectRefusals(const std::vector<Refusal>& cases) {
  for (const Refusal& c : cases) {
    for (int b = 0; b < kBuilds; ++b) {
      // Made afresh for each call. A shared Area would let one build's stray write be reported
      // against the builds and cases that follow.
      Area a;
      // A copy taken before the call, because the functions receive a.src itself and could write
      // through it.
      const std::vector<float> src(a.src, a.src + 64);
      // The call happens inside this comparison, so the two checks below must stay after it.
      EXPECT_EQ(c.call(b, a), c.want) << c.what << ", build " << b;
      EXPECT_TRUE(a.Untouched()) << c.what << ", build " << b;
      // A bitwise comparison of all 256 source bytes, which also notices a change that float
      // equality would miss, such as 0 turning into -0.
      EXPECT_EQ(std::memcmp(src.data(), a.src, sizeof a.src), 0) << c.what << ", build " << b;
    }
  }
}

TEST(YVectorHostileArguments, ElementFunctionsRefuseBeforeTheyWrite) { ExpectRefusals(ElementRefusals()); }

// A null index location is no refusal: the value alone is delivered.
TEST(YVectorHostileArguments, IndexSearchesWithoutAnIndexLocationDeliverTheValue) {
  // The maximum 7 stands twice, at 2 and 3. Without an index location the tie cannot show, so only
  // the value is compared.
  const float v[5] = {3, -1, 7, 7, 2};
  for (int b = 0; b < kBuilds; ++b) {
    // Zero is neither the maximum nor the minimum of v, so a call that returned 0 without
    // delivering its value would still fail.
    float hi = 0, lo = 0;
    EXPECT_EQ(ippsMaxIndx_32f_arraddr[b](v, 5, &hi, nullptr), 0) << b;
    EXPECT_EQ(ippsMinIndx_32f_arraddr[b](v, 5, &lo, nullptr), 0) << b;
    EXPECT_EQ(hi, 7.0f) << b;
    EXPECT_EQ(lo, -1.0f) << b;
  }
}

// A record whose identifier is not the real transform's: zero (what Free
// leaves) or another kind's number.
FFTSpec_R_32f* Damaged(Area& a, int32_t id) {
  // The identifier is the first 32-bit word of a record. It is copied as bytes, which avoids
  // storing an int32_t through a pointer to another type, and the rest stays as the Area
  // constructor cleared it.
  std::memcpy(a.damaged, &id, sizeof id);
  // The pointer leads into the Area, so it is valid only as long as that Area and must never be
  // released by a call that succeeds.
  return reinterpret_cast<FFTSpec_R_32f*>(a.damaged);
}

// Besides the single faults, these cases fix the order of the checks: null location, then the
// order's range, then the flag, then the size. Order 31 with flag 0 gives -15, but order 30 with
// flag 3 gives -16.
TEST(YVectorHostileArguments, RealTransformsRefuseBadOrdersFlagsAndRecords) {
  const std::vector<Refusal> cases = {
      {"InitAlloc null location, bad order", -8, [](int b, Area&) { return ippsFFTInitAlloc_R_32f_arraddr[b](nullptr, 40, 3, 0); }},
      {"InitAlloc order -1", -15, [](int b, Area& a) {
         // The guarded area serves as the pointer location. A refused creation may therefore not
         // even store null there, which is stricter than what the filter creation test accepts.
         return ippsFFTInitAlloc_R_32f_arraddr[b](reinterpret_cast<FFTSpec_R_32f**>(a.out), -1, 8, 0);
       }},
      {"InitAlloc order 31, bad flag", -15, [](int b, Area& a) {
         return ippsFFTInitAlloc_R_32f_arraddr[b](reinterpret_cast<FFTSpec_R_32f**>(a.out), 31, 0, 0);
       }},
      {"InitAlloc order INT32_MIN", -15, [](int b, Area& a) {
         // A shift by this order would be undefined, so it has to be refused before any size is
         // worked out from it.
         return ippsFFTInitAlloc_R_32f_arraddr[b](reinterpret_cast<FFTSpec_R_32f**>(a.out), INT32_MIN, 8, 0);
       }},
      // 2^28 points and more: the flag is looked at first.
      {"InitAlloc order 28", -15, [](int b, Area& a) {
         // The flag 8 is good, as the creation at order 6 below shows, so nothing but the size is
         // left to refuse. The status is the same -15 as for an order out of range.
         return ippsFFTInitAlloc_R_32f_arraddr[b](reinterpret_cast<FFTSpec_R_32f**>(a.out), 28, 8, 0);
       }},
      {"InitAlloc order 30, flag 3", -16, [](int b, Area& a) {
         // An order this large with a good flag would give -15. The -16 shows that the flag was
         // tested before the size.
         return ippsFFTInitAlloc_R_32f_arraddr[b](reinterpret_cast<FFTSpec_R_32f**>(a.out), 30, 3, 0);
       }},
      {"InitAlloc flag 0", -16, [](int b, Area& a) {
         // Order 5 is small enough, so the flag alone decides the status.
         return ippsFFTInitAlloc_R_32f_arraddr[b](reinterpret_cast<FFTSpec_R_32f**>(a.out), 5, 0, 0);
       }},
      {"InitAlloc flag 16", -16, [](int b, Area& a) {
         return ippsFFTInitAlloc_R_32f_arraddr[b](reinterpret_cast<FFTSpec_R_32f**>(a.out), 12, 16, 0);
       }},
      {"GetBufSize null record", -8,
       [](int b, Area& a) { return ippsFFTGetBufSize_R_32f_arraddr[b](nullptr, reinterpret_cast<int32_t*>(a.out)); }},
      {"GetBufSize null size", -8, [](int b, Area& a) { return ippsFFTGetBufSize_R_32f_arraddr[b](Damaged(a, 6), nullptr); }},
      {"GetBufSize freed record", -17, [](int b, Area& a) {
         return ippsFFTGetBufSize_R_32f_arraddr[b](Damaged(a, 0), reinterpret_cast<int32_t*>(a.out));
       }},
      {"Forward null record", -8, [](int b, Area& a) { return ippsFFTFwd_RToPerm_32f_I_arraddr[b](a.out, nullptr, nullptr); }},
      // The record is checked before the data.
      {"Forward damaged record, null data", -17,
       [](int b, Area& a) { return ippsFFTFwd_RToPerm_32f_I_arraddr[b](nullptr, Damaged(a, 7), nullptr); }},
      {"Forward record of another kind", -17, [](int b, Area& a) {
         // Here data and work buffer are both given, and even share memory, so only the identifier
         // can be the reason for the refusal.
         return ippsFFTFwd_RToPerm_32f_I_arraddr[b](a.out, Damaged(a, 0x49493032), U8(a.out));
       }},
      {"Inverse damaged record", -17,
       [](int b, Area& a) { return ippsFFTInv_PermToR_32f_I_arraddr[b](a.out, Damaged(a, -6), nullptr); }},
      {"Inverse null data", -8, [](int b, Area&) {
         // Null data is looked at only after the record has passed, so this case needs a real
         // record. It makes one of 2^6 = 64 points for itself, outside the Area, which leaves the
         // guard bytes alone.
         FFTSpec_R_32f* spec = nullptr;
         EXPECT_EQ(ippsFFTInitAlloc_R_32f_arraddr[b](&spec, 6, 8, 0), 0);
         // The status is held in a variable so that the record can be released before it is
         // returned. Returning the call directly would leak one record per build.
         const YVecStatus status = ippsFFTInv_PermToR_32f_I_arraddr[b](nullptr, spec, nullptr);
         EXPECT_EQ(ippsFFTFree_R_32f_arraddr[b](spec), 0);
         return status;
       }},
      {"Free null", -8, [](int b, Area&) { return ippsFFTFree_R_32f_arraddr[b](nullptr); }},
      {"Free damaged record", -17, [](int b, Area& a) { return ippsFFTFree_R_32f_arraddr[b](Damaged(a, 5)); }},
  };
  ExpectRefusals(cases);
}

// Six taps per section: b0 b1 b2 a0 a1 a2.
const float kTaps[12] = {0.5f, 0.2f, 0.1f, 1.0f, -0.3f, 0.1f, 0.5f, 0.2f, 0.1f, 2.0f, -0.3f, 0.1f};
// The same two sections as kTaps, for the calls with double taps. The second section has a0 = 2,
// so it must be scaled to a0 = 1, and every a0 and b0 is nonzero, so creation accepts them.
const double kTaps64[12] = {0.5, 0.2, 0.1, 1.0, -0.3, 0.1, 0.5, 0.2, 0.1, 2.0, -0.3, 0.1};

// Makes a two-section state with float taps and no initial delay line. The caller owns it and
// releases it with ippsIIRFree_32f. On failure the result may be null, which the caller has to
// test.
YVecIirState* State32(int b) {
  YVecIirState* s = nullptr;
  EXPECT_EQ(ippsIIRInitAlloc_BiQuad_32f_arraddr[b](&s, kTaps, 2, nullptr), 0);
  return s;
}
// The same with double taps. It goes back through ippsIIRFree64f_32f: both ippsIIRFree_32f and
// ippsIIRFree_64f must refuse it with -17.
YVecIirState* State64(int b) {
  YVecIirState* s = nullptr;
  EXPECT_EQ(ippsIIRInitAlloc64f_BiQuad_32f_arraddr[b](&s, kTaps64, 2, nullptr), 0);
  return s;
}

// Creation refusals leave the caller's location as it was or null, never
// pointing at a released block.
TEST(YVectorHostileArguments, FilterCreationRefusesBadTapsAndSectionCounts) {
  float zeroA0[6] = {0.5f, 0.2f, 0.1f, 0.0f, -0.3f, 0.1f}, zeroB0[12];
  std::memcpy(zeroB0, kTaps, sizeof zeroB0);
  // The first section stays good, so a check that looked only at the start of the taps would let
  // these through.
  zeroB0[6] = 0.0f;  // the second section's b0
  const double zeroA064[6] = {0.5, 0.2, 0.1, 0.0, -0.3, 0.1};
  struct Case {
    const char* what;
    YVecStatus want;
    // Receives the address of the caller's location. The null-location cases ignore it and pass
    // nullptr instead.
    std::function<YVecStatus(int b, YVecIirState** s)> call;
  };
  // kTaps and kTaps64 hold two sections, so the huge counts must be refused before the taps are
  // walked. In doubles, 2^26 sections of six taps are already 3,221,225,472 bytes, beyond a signed
  // 32-bit size, although the count itself fits.
  const Case cases[] = {
      {"null location", -8, [](int b, YVecIirState**) { return ippsIIRInitAlloc_BiQuad_32f_arraddr[b](nullptr, kTaps, 1, nullptr); }},
      {"null taps", -8, [](int b, YVecIirState** s) { return ippsIIRInitAlloc_BiQuad_32f_arraddr[b](s, nullptr, 1, nullptr); }},
      {"no sections", -25, [](int b, YVecIirState** s) { return ippsIIRInitAlloc_BiQuad_32f_arraddr[b](s, kTaps, 0, nullptr); }},
      {"INT32_MIN sections", -25,
       [](int b, YVecIirState** s) { return ippsIIRInitAlloc_BiQuad_32f_arraddr[b](s, kTaps, INT32_MIN, nullptr); }},
      // No block of a signed 32-bit size holds them: refused before a tap is read.
      {"INT32_MAX sections", -9,
       [](int b, YVecIirState** s) { return ippsIIRInitAlloc_BiQuad_32f_arraddr[b](s, kTaps, INT32_MAX, nullptr); }},
      {"64f INT32_MAX sections", -9,
       [](int b, YVecIirState** s) { return ippsIIRInitAlloc64f_BiQuad_32f_arraddr[b](s, kTaps64, INT32_MAX, nullptr); }},
      {"64f 2^26 sections", -9,
       [](int b, YVecIirState** s) { return ippsIIRInitAlloc64f_BiQuad_32f_arraddr[b](s, kTaps64, 1 << 26, nullptr); }},
      {"zero a0", -10, [&](int b, YVecIirState** s) { return ippsIIRInitAlloc_BiQuad_32f_arraddr[b](s, zeroA0, 1, nullptr); }},
      {"zero b0 in the second section", -10,
       [&](int b, YVecIirState** s) { return ippsIIRInitAlloc_BiQuad_32f_arraddr[b](s, zeroB0, 2, nullptr); }},
      {"64f zero a0", -10,
       [&](int b, YVecIirState** s) { return ippsIIRInitAlloc64f_BiQuad_32f_arraddr[b](s, zeroA064, 1, nullptr); }},
      {"64f null location", -8,
       [](int b, YVecIirState**) { return ippsIIRInitAlloc64f_BiQuad_32f_arraddr[b](nullptr, kTaps64, 1, nullptr); }},
      {"64f no sections", -25,
       [](int b, YVecIirState** s) { return ippsIIRInitAlloc64f_BiQuad_32f_arraddr[b](s, kTaps64, -1, nullptr); }},
  };
  // An address that is never followed. It is not null, so a location left alone and a location set
  // to null can be told apart from a block that was allocated and released.
  auto* const sentinel = reinterpret_cast<YVecIirState*>(uintptr_t(0x5A5A5A50));
  for (const Case& c : cases) {
    for (int b = 0; b < kBuilds; ++b) {
      // Set again before each call, since an earlier refusal may have stored null.
      YVecIirState* s = sentinel;
      EXPECT_EQ(c.call(b, &s), c.want) << c.what << ", build " << b;
      EXPECT_TRUE(s == sentinel || s == nullptr) << c.what << ", build " << b;
    }
  }
}

TEST(YVectorHostileArguments, FilteringRefusesMissingArgumentsAndStatesOfAnotherKind) {
  // One state the float-tap functions accept, one the double-tap functions accept, and one that
  // neither accepts.
  struct States {
    YVecIirState* s32;
    YVecIirState* s64;
    YVecIirState* damaged;
  };
  struct Case {
    const char* what;
    YVecStatus want;
    std::function<YVecStatus(int b, const States& s, Area& a)> call;
  };
  // The order matters for the Free cases: they pass s32 and s64 to the wrong function, and later
  // cases use the same states again. A refused Free that released its block anyway would break
  // those and the closing calls of the test.
  const Case cases[] = {
      {"IIR null state", -8, [](int b, const States&, Area& a) { return ippsIIR_32f_arraddr[b](a.src, a.out, 4, nullptr); }},
      {"IIR null source", -8, [](int b, const States& s, Area& a) { return ippsIIR_32f_arraddr[b](nullptr, a.out, 4, s.s32); }},
      {"IIR null destination", -8, [](int b, const States& s, Area& a) { return ippsIIR_32f_arraddr[b](a.src, nullptr, 4, s.s32); }},
      // The count is looked at before the state's identifier.
      {"IIR count 0, damaged state", -6,
       [](int b, const States& s, Area& a) { return ippsIIR_32f_arraddr[b](a.src, a.out, 0, s.damaged); }},
      {"IIR count INT32_MIN", -6, [](int b, const States& s, Area& a) { return ippsIIR_32f_arraddr[b](a.src, a.out, INT32_MIN, s.s32); }},
      {"IIR double-tap state", -17, [](int b, const States& s, Area& a) { return ippsIIR_32f_arraddr[b](a.src, a.out, 4, s.s64); }},
      {"IIR damaged state", -17, [](int b, const States& s, Area& a) { return ippsIIR_32f_arraddr[b](a.src, a.out, 4, s.damaged); }},
      {"IIR64f float-tap state", -17, [](int b, const States& s, Area& a) { return ippsIIR64f_32f_arraddr[b](a.src, a.out, 4, s.s32); }},
      {"IIR64f damaged state", -17,
       [](int b, const States& s, Area& a) { return ippsIIR64f_32f_arraddr[b](a.src, a.out, 4, s.damaged); }},
      {"IIR64f count -1", -6, [](int b, const States& s, Area& a) { return ippsIIR64f_32f_arraddr[b](a.src, a.out, -1, s.s64); }},
      {"SetTaps null taps", -8, [](int b, const States& s, Area&) { return ippsIIRSetTaps_32f_arraddr[b](nullptr, s.s32); }},
      {"SetTaps null state", -8, [](int b, const States&, Area&) { return ippsIIRSetTaps_32f_arraddr[b](kTaps, nullptr); }},
      {"SetTaps double-tap state", -17, [](int b, const States& s, Area&) { return ippsIIRSetTaps_32f_arraddr[b](kTaps, s.s64); }},
      {"SetTaps damaged state", -17, [](int b, const States& s, Area&) { return ippsIIRSetTaps_32f_arraddr[b](kTaps, s.damaged); }},
      {"SetTaps64f float-tap state", -17,
       [](int b, const States& s, Area&) { return ippsIIRSetTaps64f_32f_arraddr[b](kTaps64, s.s32); }},
      {"SetTaps64f null taps", -8, [](int b, const States& s, Area&) { return ippsIIRSetTaps64f_32f_arraddr[b](nullptr, s.s64); }},
      {"Free null", -8, [](int b, const States&, Area&) { return ippsIIRFree_32f_arraddr[b](nullptr); }},
      {"Free double-tap state", -17, [](int b, const States& s, Area&) { return ippsIIRFree_32f_arraddr[b](s.s64); }},
      {"Free damaged state", -17, [](int b, const States& s, Area&) { return ippsIIRFree_32f_arraddr[b](s.damaged); }},
      {"Free64f_32f float-tap state", -17, [](int b, const States& s, Area&) { return ippsIIRFree64f_32f_arraddr[b](s.s32); }},
      {"Free64f_32f null", -8, [](int b, const States&, Area&) { return ippsIIRFree64f_32f_arraddr[b](nullptr); }},
      {"Free_64f null", -8, [](int b, const States&, Area&) { return ippsIIRFree_64f_arraddr[b](nullptr); }},
      {"Free_64f float-tap state", -17, [](int b, const States& s, Area&) { return ippsIIRFree_64f_arraddr[b](s.s32); }},
      {"Free_64f float-data state", -17, [](int b, const States& s, Area&) { return ippsIIRFree_64f_arraddr[b](s.s64); }},
  };
  // Unlike ExpectRefusals, one pair of states serves all cases of a build, so damage done by one
  // refused call adds up and shows in the filtering at the end.
  for (int b = 0; b < kBuilds; ++b) {
    Area a;
    std::memset(a.damaged, 0, sizeof a.damaged);
    // An identifier that neither the float-tap nor the double-tap functions accept.
    const int32_t wrongId = 0x49493999;
    std::memcpy(a.damaged, &wrongId, sizeof wrongId);
    const States s{State32(b), State64(b), reinterpret_cast<YVecIirState*>(a.damaged)};
    // With a null state the wrong-kind cases would return -8 in place of -17, so the test stops
    // here rather than report a row of misleading failures.
    ASSERT_NE(s.s32, nullptr);
    ASSERT_NE(s.s64, nullptr);
    for (const Case& c : cases) {
      // The guard is laid again before each case, so one stray write fails one case and not all
      // that follow.
      std::memset(a.out, kGuard, sizeof a.out);
      EXPECT_EQ(c.call(b, s, a), c.want) << c.what << ", build " << b;
      EXPECT_TRUE(a.Untouched()) << c.what << ", build " << b;
    }
    // The refused calls left both states whole: they still filter and free.
    EXPECT_EQ(ippsIIR_32f_arraddr[b](a.src, a.out, 64, s.s32), 0) << b;
    // A full 64 samples, which overwrite the guard. That is why these calls come after the last
    // Untouched check.
    EXPECT_EQ(ippsIIR64f_32f_arraddr[b](a.src, a.out, 64, s.s64), 0) << b;
    // Each state goes back through the function of its own family. The status 0 also shows that
    // the refused Free calls had not released it.
    EXPECT_EQ(ippsIIRFree_32f_arraddr[b](s.s32), 0) << b;
    EXPECT_EQ(ippsIIRFree64f_32f_arraddr[b](s.s64), 0) << b;
  }
}

}  // namespace
