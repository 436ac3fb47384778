#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/vector/YIirComplexFixture.h"
#include "tests/vector/YVectorBuilds.h"
#include "vector/simd/iir/YSimdIir.h"

// The complex IIR kernels of the SSE2, SSE3, SSSE3 and SSE4.1 builds, each
// against the filter in double precision and against its own other path; the
// suite runs over every one of these builds the processor can run.
namespace {

using namespace YIirComplexTest;
using C32 = YVecComplex32f;
using C16 = YVecComplex16s;
using Filter = Layout<YVecSimdIirState>;

// A build's members under one set of names.
struct Members {
  decltype(&w7_ownsIIRSetTaps_32fc) SetTaps;
  decltype(&w7_ownsIIRSetTaps_BiQuad_32fc) SetBiquadTaps;
  decltype(&w7_ownsIIRBQOne_32fc) BQOne;
  decltype(&w7_ownsIIRBQOne32fc_16sc) BQOne16;
  decltype(&w7_ownsIIRAROne_32fc) AROne;
  decltype(&w7_ownsIIRAROne32fc_16sc) AROne16;
  decltype(&w7_ownsIIRAROne32fc_16sc_32fc) AROne16f;
  decltype(&w7_ownsIIRxAR_32fc) XAR;
  decltype(&w7_ownsIIRxAR32fc_16sc) XAR16;
  decltype(&w7_ownsIIRyAR_32fc) YAR;
  decltype(&w7_ownsIIRyAR32fc_16sc) YAR16;
};

#define BUILD_MEMBERS(P)                                                                                          \
  Members {                                                                                                       \
    P##_ownsIIRSetTaps_32fc, P##_ownsIIRSetTaps_BiQuad_32fc, P##_ownsIIRBQOne_32fc, P##_ownsIIRBQOne32fc_16sc,    \
        P##_ownsIIRAROne_32fc, P##_ownsIIRAROne32fc_16sc, P##_ownsIIRAROne32fc_16sc_32fc, P##_ownsIIRxAR_32fc,    \
        P##_ownsIIRxAR32fc_16sc, P##_ownsIIRyAR_32fc, P##_ownsIIRyAR32fc_16sc,                                    \
  }

const Members& BuildMembers(int build) {
  static const Members sse2 = BUILD_MEMBERS(w7), sse3 = BUILD_MEMBERS(t7), ssse3 = BUILD_MEMBERS(v8),
                       sse41 = BUILD_MEMBERS(p8);
  return YVecBuilds::ByBuild(build, sse2, sse3, ssse3, sse41);
}
#undef BUILD_MEMBERS

class YVectorIirComplex : public ::testing::TestWithParam<int> {
 protected:
  static const Members& B() { return BuildMembers(GetParam()); }

  // The block path of one block of L > 4N samples in the drivers' calling
  // order: x part, first N outputs sample by sample, the delay line restarted
  // from the block's end, y part, the output terms taken off the delay line.
  static void Block(Filter& f, const C32* x, C32* y, int32_t len) {
    const int32_t n = f.state()->delayLength;
    B().XAR(x, f.work(), len - n, f.xTable(), n);
    for (int32_t i = 0; i < n; ++i) B().AROne(x[i], y + i, f.state());
    const C32* t = f.taps();
    C32* d = f.delay();
    for (int32_t i = 0; i < n; ++i) {
      C32 acc = {0.0f, 0.0f};
      for (int32_t v = n; v >= i + 1; --v) acc = YVecIirComplex::Add(acc, YVecIirComplex::Mul(t[v], x[len + i - v]));
      d[i] = acc;
    }
    B().YAR(f.work(), y, len - n, f.yTable(), n);
    for (int32_t i = 0; i < n; ++i) {
      for (int32_t v = n; v >= i + 1; --v)
        d[i] = YVecIirComplex::Sub(d[i], YVecIirComplex::Mul(t[n + v], y[len + i - v]));
    }
  }
};

INSTANTIATE_TEST_SUITE_P(Builds, YVectorIirComplex,
                         ::testing::ValuesIn(YVecBuilds::RunnableSimd()),
                         YVecBuilds::ParamName);

// The 16-bit value a float output should give: rounded to even, saturated.
int16_t Expected16(float v) {
  if (std::isnan(v)) return -32768;
  return static_cast<int16_t>(std::max(-32768.0f, std::min(32767.0f, std::nearbyint(v))));
}

const int32_t kOrders[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 11};

TEST_P(YVectorIirComplex, OneSampleKernelFollowsTheFilter) {
  for (int32_t n : kOrders) {
    Filter f(n, 0);
    const std::vector<C32> taps = OrderTaps(n, 10u + static_cast<unsigned>(n));
    ASSERT_EQ(B().SetTaps(taps.data(), f.state()), 0);
    Reference ref(taps.data(), n);
    const std::vector<C32> x = Noise(60, 3);
    for (size_t i = 0; i < x.size(); ++i) {
      C32 y;
      B().AROne(x[i], &y, f.state());
      const Cx want = ref.Step(Wide(x[i]));
      ASSERT_NEAR(y.re, want.real(), Tolerance(want)) << "order " << n << " at " << i;
      ASSERT_NEAR(y.im, want.imag(), Tolerance(want)) << "order " << n << " at " << i;
    }
    EXPECT_EQ(f.delay()[n].re, 0.0f) << "the spare delay value stays zero, order " << n;
    EXPECT_EQ(f.delay()[n].im, 0.0f);
  }
}

// Order 0 multiplies by B0 and leaves the delay line alone.
TEST_P(YVectorIirComplex, OrderZeroMultipliesByTheLeadingTap) {
  Filter f(0, 0);
  const C32 taps[2] = {{3.0f, -2.0f}, {1.0f, 0.0f}};
  ASSERT_EQ(B().SetTaps(taps, f.state()), 0);
  f.delay()[0] = {7.0f, 7.0f};
  C32 y;
  B().AROne({2.0f, 5.0f}, &y, f.state());
  EXPECT_EQ(y.re, 16.0f);  // (3 - 2i)(2 + 5i) = 16 + 11i
  EXPECT_EQ(y.im, 11.0f);
  EXPECT_EQ(f.delay()[0].re, 7.0f);
  const C32 src[3] = {{1.0f, 0.0f}, {0.0f, 1.0f}, {2.0f, 5.0f}};
  C32 dst[3];
  B().XAR(src, dst, 3, f.xTable(), 0);
  EXPECT_EQ(dst[0].re, 3.0f);
  EXPECT_EQ(dst[0].im, -2.0f);
  EXPECT_EQ(dst[1].re, 2.0f);
  EXPECT_EQ(dst[1].im, 3.0f);
  EXPECT_EQ(dst[2].re, 16.0f);
  EXPECT_EQ(dst[2].im, 11.0f);
}

// Two blocks through the block path (lengths just above 4N, odd ones, and
// long ones; the source one element off a 16-byte boundary) against the filter
// in double and against the one-sample path.
TEST_P(YVectorIirComplex, BlockPathMatchesTheFilterAndTheOneSamplePath) {
  for (int32_t n : kOrders) {
    if (n == 0) continue;
    for (int32_t len : {4 * n + 1, 4 * n + 2, 4 * n + 3, 4 * n + 4, 4 * n + 7, 97, 256}) {
      for (size_t offset : {0, 1}) {
        Filter block(n, 0), single(n, 0);
        const std::vector<C32> taps = OrderTaps(n, 40u + static_cast<unsigned>(n));
        ASSERT_EQ(B().SetTaps(taps.data(), block.state()), 0);
        ASSERT_EQ(B().SetTaps(taps.data(), single.state()), 0);
        Reference ref(taps.data(), n);
        const std::vector<C32> signal = Noise(2 * len, 7u + static_cast<unsigned>(len));
        std::vector<C32> in(signal.size() + 2), out(signal.size() + 2);
        std::copy(signal.begin(), signal.end(), in.begin() + static_cast<ptrdiff_t>(offset));
        C32* x = in.data() + offset;
        C32* y = out.data() + offset;
        Block(block, x, y, len);
        Block(block, x + len, y + len, len);
        for (int32_t i = 0; i < 2 * len; ++i) {
          C32 one;
          B().AROne(x[i], &one, single.state());
          const Cx want = ref.Step(Wide(x[i]));
          ASSERT_NEAR(y[i].re, want.real(), Tolerance(want)) << "order " << n << " len " << len << " at " << i;
          ASSERT_NEAR(y[i].im, want.imag(), Tolerance(want)) << "order " << n << " len " << len << " at " << i;
          ASSERT_NEAR(y[i].re, one.re, Tolerance(want)) << "order " << n << " len " << len << " at " << i;
          ASSERT_NEAR(y[i].im, one.im, Tolerance(want)) << "order " << n << " len " << len << " at " << i;
        }
        // The delay line the block path leaves carries the filter on.
        for (int32_t i = 0; i < n; ++i) {
          ASSERT_NEAR(block.delay()[i].re, single.delay()[i].re, 1e-4) << "order " << n << " len " << len;
          ASSERT_NEAR(block.delay()[i].im, single.delay()[i].im, 1e-4) << "order " << n << " len " << len;
        }
      }
    }
  }
}

// Up to order 3 the x part adds its terms in turn; above, groups of four
// (oldest first) go into a sum from 0, then the rest; the last output of an
// odd count is summed term by term from 0. The alignment of the source never
// changes a bit.
TEST_P(YVectorIirComplex, XPartAddsInItsFixedOrderAtEveryAlignment) {
  for (int32_t n : kOrders) {
    Filter f(n, 0);
    const std::vector<C32> taps = OrderTaps(n, 70u + static_cast<unsigned>(n));
    ASSERT_EQ(B().SetTaps(taps.data(), f.state()), 0);
    for (int32_t len : {1, 2, 3, 5, 8, 13}) {
      const std::vector<C32> signal = Noise(len + n, 5);
      std::vector<C32> want(static_cast<size_t>(len));
      const C32* b = f.taps();
      auto term = [&](int32_t i, int32_t j) {
        return YVecIirComplex::Mul(b[n - j], signal[static_cast<size_t>(i + j)]);
      };
      for (int32_t i = 0; i < len; ++i) {
        C32 acc = term(i, 0);
        int32_t j = 1;
        if (n >= 4) {
          acc = {0.0f, 0.0f};
          j = 0;
          if (!(len % 2 == 1 && i == len - 1)) {
            for (; n + 1 - j >= 4; j += 4) {
              acc = YVecIirComplex::Add(acc, YVecIirComplex::Add(YVecIirComplex::Add(term(i, j), term(i, j + 1)),
                                                                 YVecIirComplex::Add(term(i, j + 2), term(i, j + 3))));
            }
          }
        }
        for (; j <= n; ++j) acc = YVecIirComplex::Add(acc, term(i, j));
        want[static_cast<size_t>(i)] = acc;
      }
      // Source and destination at every 4-byte position within 16 bytes.
      for (size_t offset : {0, 1, 2, 3}) {
        alignas(16) float in[2 * 32];
        alignas(16) float out[2 * 32];
        std::fill(std::begin(out), std::end(out), -9.0f);
        auto* src = reinterpret_cast<C32*>(in + offset);
        auto* dst = reinterpret_cast<C32*>(out + offset);
        std::copy(signal.begin(), signal.end(), src);
        B().XAR(src, dst, len, f.xTable(), n);
        for (int32_t i = 0; i < len; ++i) {
          ASSERT_EQ(dst[i].re, want[static_cast<size_t>(i)].re) << n << " " << len << " " << i << " @" << offset;
          ASSERT_EQ(dst[i].im, want[static_cast<size_t>(i)].im) << n << " " << len << " " << i << " @" << offset;
        }
        EXPECT_EQ(dst[len].re, -9.0f) << "nothing past the last output";
      }
    }
  }
}

// With all feed-forward values 0, the y part gives the free response of the
// recursion from the history it finds; single outputs (count below 4, or the
// rest after the groups) included.
TEST_P(YVectorIirComplex, YPartContinuesFromTheHistory) {
  for (int32_t n : kOrders) {
    if (n == 0) continue;
    Filter f(n, 0);
    const std::vector<C32> taps = OrderTaps(n, 90u + static_cast<unsigned>(n));
    ASSERT_EQ(B().SetTaps(taps.data(), f.state()), 0);
    const Cx a0 = Wide(taps[static_cast<size_t>(n + 1)]);
    for (int32_t len : {1, 2, 3, 4, 5, 7, 9, 16}) {
      std::vector<C32> y = Noise(n + len, 11);
      const std::vector<C32> v(static_cast<size_t>(len), C32{0.0f, 0.0f});
      std::vector<Cx> want(y.size());
      for (int32_t i = 0; i < n; ++i) want[static_cast<size_t>(i)] = Wide(y[static_cast<size_t>(i)]);
      for (int32_t i = n; i < n + len; ++i) {
        Cx acc;
        for (int32_t k = 1; k <= n; ++k) {
          acc -= Wide(taps[static_cast<size_t>(n + 1 + k)]) / a0 * want[static_cast<size_t>(i - k)];
        }
        want[static_cast<size_t>(i)] = acc;
      }
      std::vector<C32> yf = y;
      std::vector<C16> dst(y.size(), C16{77, 77});
      B().YAR(v.data(), y.data(), len, f.yTable(), n);
      B().YAR16(v.data(), yf.data(), len, f.yTable(), n, dst.data(), 0);
      for (int32_t i = n; i < n + len; ++i) {
        const Cx w = want[static_cast<size_t>(i)];
        const C32 got = y[static_cast<size_t>(i)];
        ASSERT_NEAR(got.re, w.real(), Tolerance(w)) << "order " << n << " len " << len << " at " << i;
        ASSERT_NEAR(got.im, w.imag(), Tolerance(w)) << "order " << n << " len " << len << " at " << i;
        // The 16-bit member runs the same recursion and converts each result.
        ASSERT_EQ(yf[static_cast<size_t>(i)].re, got.re);
        ASSERT_EQ(yf[static_cast<size_t>(i)].im, got.im);
        ASSERT_EQ(dst[static_cast<size_t>(i)].re, Expected16(got.re));
        ASSERT_EQ(dst[static_cast<size_t>(i)].im, Expected16(got.im));
      }
      EXPECT_EQ(dst[0].re, 77) << "the history is not converted";
    }
  }
}

// Outputs outside the groups of four are sums from 0 over the history,
// oldest first, plus the feed-forward value: exact.
TEST_P(YVectorIirComplex, YPartSingleOutputsAddOldestFirst) {
  for (int32_t n : kOrders) {
    if (n == 0) continue;
    Filter f(n, 0);
    const std::vector<C32> taps = OrderTaps(n, 95u + static_cast<unsigned>(n));
    ASSERT_EQ(B().SetTaps(taps.data(), f.state()), 0);
    for (int32_t len : {1, 2, 3}) {
      std::vector<C32> y = Noise(n + len, 12), want = y;
      const std::vector<C32> v = Noise(len, 13);
      for (int32_t i = n; i < n + len; ++i) {
        C32 acc = {0.0f, 0.0f};
        for (int32_t k = n; k >= 1; --k) {
          const C32 c = YVecIirComplex::Sub({0.0f, 0.0f}, f.taps()[n + k]);
          acc = YVecIirComplex::Add(acc, YVecIirComplex::Mul(c, want[static_cast<size_t>(i - k)]));
        }
        want[static_cast<size_t>(i)] = YVecIirComplex::Add(acc, v[static_cast<size_t>(i - n)]);
      }
      B().YAR(v.data(), y.data(), len, f.yTable(), n);
      for (int32_t i = n; i < n + len; ++i) {
        ASSERT_EQ(y[static_cast<size_t>(i)].re, want[static_cast<size_t>(i)].re) << n << " " << len << " " << i;
        ASSERT_EQ(y[static_cast<size_t>(i)].im, want[static_cast<size_t>(i)].im) << n << " " << len << " " << i;
      }
    }
  }
}

// An order-4 filter whose B4 and A4 are zero is the order-3 filter: the
// prepared-row path against the scalar one, up to the order of additions.
TEST_P(YVectorIirComplex, OrderFourWithZeroLastTapsIsOrderThree) {
  Filter three(3, 0), four(4, 0);
  const std::vector<C32> t3 = OrderTaps(3, 123);
  std::vector<C32> t4(t3.begin(), t3.begin() + 4);
  t4.push_back({0.0f, 0.0f});
  t4.insert(t4.end(), t3.begin() + 4, t3.end());
  t4.push_back({0.0f, 0.0f});
  ASSERT_EQ(B().SetTaps(t3.data(), three.state()), 0);
  ASSERT_EQ(B().SetTaps(t4.data(), four.state()), 0);
  for (const C32& x : Noise(50, 8)) {
    C32 a, b;
    B().AROne(x, &a, three.state());
    B().AROne(x, &b, four.state());
    ASSERT_NEAR(a.re, b.re, 1e-5);
    ASSERT_NEAR(a.im, b.im, 1e-5);
  }
}

// The 16-bit members on integer samples: the block path (x part, first
// samples through the member that also keeps the float output, y part) and
// the sample-by-sample member agree, and both follow the float filter.
TEST_P(YVectorIirComplex, SixteenBitBlockAndOneSamplePathsAgree) {
  for (int32_t n : {1, 2, 3, 4, 5}) {
    Filter block(n, 0), single(n, 0), floats(n, 0);
    const std::vector<C32> taps = OrderTaps(n, 150u + static_cast<unsigned>(n));
    for (auto* f : {&block, &single, &floats}) ASSERT_EQ(B().SetTaps(taps.data(), f->state()), 0);
    const int32_t len = 4 * n + 9;
    std::vector<C16> x(static_cast<size_t>(len));
    std::mt19937 rng(n);
    for (auto& s : x) s = {static_cast<int16_t>(rng() % 2001 - 1000), static_cast<int16_t>(rng() % 2001 - 1000)};
    std::vector<C16> out(x.size()), one(x.size());
    std::vector<C32> yf(x.size());
    B().XAR16(x.data(), block.work(), len - n, block.xTable(), n);
    for (int32_t i = 0; i < n; ++i)
      B().AROne16f(x[static_cast<size_t>(i)], &out[static_cast<size_t>(i)], &yf[static_cast<size_t>(i)],
                          block.state(), 1);
    B().YAR16(block.work(), yf.data(), len - n, block.yTable(), n, out.data(), 1);
    for (int32_t i = 0; i < len; ++i) {
      const C16 s = x[static_cast<size_t>(i)];
      B().AROne16(s, &one[static_cast<size_t>(i)], single.state(), 1);
      C32 f;
      B().AROne({static_cast<float>(s.re), static_cast<float>(s.im)}, &f, floats.state());
      ASSERT_NEAR(out[static_cast<size_t>(i)].re, one[static_cast<size_t>(i)].re, 1) << n << " " << i;
      ASSERT_NEAR(out[static_cast<size_t>(i)].im, one[static_cast<size_t>(i)].im, 1) << n << " " << i;
      ASSERT_EQ(one[static_cast<size_t>(i)].re, Expected16(f.re * 0.5f)) << n << " " << i;
      ASSERT_EQ(one[static_cast<size_t>(i)].im, Expected16(f.im * 0.5f)) << n << " " << i;
    }
  }
}

// The 16-bit conversion of each part, on its own: scaled, rounded to even,
// saturated to the nearer end; NaN gives the minimum.
TEST_P(YVectorIirComplex, SixteenBitOutputsRoundAndSaturatePerPart) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float tap;
    int16_t x;
    int32_t sf;
    int16_t want;
  };
  const Case cases[] = {
      {2.5f, 1, 0, 2},         {3.5f, 1, 0, 4},           {-2.5f, 1, 0, -2},       {32767.5f, 1, 0, 32767},
      {40000.0f, 1, 0, 32767}, {-40000.6f, 1, 0, -32768}, {1e5f, 30000, 0, 32767}, {-1e5f, 30000, 0, -32768},
      {nan, 1, 0, -32768},     {3.0f, 1, -3, 24},         {5.0f, 1, 1, 2},         {1.0f, 5, 2, 1},
  };
  for (const Case& c : cases) {
    Filter order(0, 0), biquad(0, 1);
    const C32 taps[2] = {{c.tap, 0.0f}, {1.0f, 0.0f}};
    const C32 bq[6] = {{c.tap, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}};
    ASSERT_EQ(B().SetTaps(taps, order.state()), 0);
    ASSERT_EQ(B().SetBiquadTaps(bq, biquad.state()), 0);
    // The imaginary part, tap x 0, is converted on its own.
    const C16 x = {c.x, 0};
    C16 a, b, d;
    C32 af;
    B().AROne16(x, &a, order.state(), c.sf);
    B().AROne16f(x, &b, &af, order.state(), c.sf);
    B().BQOne16(x, &d, biquad.state(), c.sf);
    for (const C16& got : {a, b, d}) {
      EXPECT_EQ(got.re, c.want) << c.tap << " x " << c.x << " sf " << c.sf;
      EXPECT_EQ(got.im, std::isnan(c.tap) ? -32768 : 0) << c.tap;
    }
    // The float output is the unscaled product.
    if (!std::isnan(c.tap)) {
      EXPECT_EQ(af.re, c.tap * static_cast<float>(c.x));
    }
  }
  // A real part beyond the range saturates; the imaginary part keeps its value.
  Filter f(0, 0);
  const C32 taps[2] = {{2.0f, 0.0f}, {1.0f, 0.0f}};
  ASSERT_EQ(B().SetTaps(taps, f.state()), 0);
  C16 y;
  B().AROne16({30000, -7}, &y, f.state(), 0);
  EXPECT_EQ(y.re, 32767);
  EXPECT_EQ(y.im, -14);
}

// Biquad cascades one sample at a time: below five sections in scalar
// complex arithmetic, from five on from the prepared records.
TEST_P(YVectorIirComplex, BiquadOneSampleFollowsTheCascade) {
  for (int32_t sections : {1, 2, 4, 5, 6}) {
    Filter f(0, sections);
    const std::vector<C32> taps = BiquadTaps(sections, 200);
    ASSERT_EQ(B().SetBiquadTaps(taps.data(), f.state()), 0);
    std::vector<Reference> refs;
    for (int32_t k = 0; k < sections; ++k) refs.emplace_back(taps.data() + 6 * k, 2);
    Filter g(0, sections), h(0, sections);
    ASSERT_EQ(B().SetBiquadTaps(taps.data(), g.state()), 0);
    ASSERT_EQ(B().SetBiquadTaps(taps.data(), h.state()), 0);
    std::mt19937 rng(static_cast<unsigned>(sections));
    for (const C32& x : Noise(80, 21)) {
      C32 y;
      B().BQOne(x, &y, f.state());
      Cx want = Wide(x);
      for (Reference& r : refs) want = r.Step(want);
      ASSERT_NEAR(y.re, want.real(), Tolerance(want)) << sections;
      ASSERT_NEAR(y.im, want.imag(), Tolerance(want)) << sections;
      // The 16-bit member on integer samples (scaled by 2^-2) is the float one, converted.
      const C16 s = {static_cast<int16_t>(rng() % 2001 - 1000), static_cast<int16_t>(rng() % 2001 - 1000)};
      C16 q;
      C32 wide;
      B().BQOne16(s, &q, g.state(), 2);
      B().BQOne({static_cast<float>(s.re), static_cast<float>(s.im)}, &wide, h.state());
      ASSERT_EQ(q.re, Expected16(wide.re * 0.25f)) << sections;
      ASSERT_EQ(q.im, Expected16(wide.im * 0.25f)) << sections;
    }
  }
}

TEST_P(YVectorIirComplex, TapSettingRefusesAZeroLeadingTap) {
  Filter order(2, 0);
  std::vector<C32> taps = OrderTaps(2, 5);
  taps[3] = {0.0f, 0.0f};  // a0
  EXPECT_EQ(B().SetTaps(taps.data(), order.state()), -10);
  taps[3] = {0.0f, 1.0f};  // a purely imaginary a0 is fine
  taps[0] = {0.0f, 0.0f};  // and so is a zero b0
  EXPECT_EQ(B().SetTaps(taps.data(), order.state()), 0);
  EXPECT_EQ(order.taps()[1].re, taps[1].im);  // b1 / i = -i b1: (re, im) -> (im, -re)
  EXPECT_EQ(order.taps()[1].im, -taps[1].re);

  // Leading taps of any float magnitude normalise: b / a0 = 2 - i here.
  for (float scale : {1e30f, 1e-30f}) {
    const C32 big[6] = {{3.0f * scale, 1.0f * scale}, {0, 0}, {0, 0}, {1.0f * scale, 1.0f * scale}, {0, 0}, {0, 0}};
    ASSERT_EQ(B().SetTaps(big, order.state()), 0) << scale;
    EXPECT_NEAR(order.taps()[0].re, 2.0f, 1e-6) << scale;
    EXPECT_NEAR(order.taps()[0].im, -1.0f, 1e-6) << scale;
  }

  Filter biquad(0, 3);
  std::vector<C32> bq = BiquadTaps(3, 9);
  ASSERT_EQ(B().SetBiquadTaps(bq.data(), biquad.state()), 0);
  const std::vector<float> records(static_cast<const float*>(biquad.state()->oneSample),
                                   static_cast<const float*>(biquad.state()->oneSample) + 60);
  for (size_t zeroed : {size_t{6 + 3}, size_t{12}}) {  // a0 of the second section, b0 of the third
    std::vector<C32> bad = bq;
    bad[zeroed] = {0.0f, 0.0f};
    EXPECT_EQ(B().SetBiquadTaps(bad.data(), biquad.state()), -10) << zeroed;
    // The records stay as they were until every section passed.
    EXPECT_EQ(std::memcmp(records.data(), biquad.state()->oneSample, records.size() * sizeof(float)), 0) << zeroed;
  }
}

// Both builds compute the same bits: one arithmetic serves both.
TEST(YVectorIirComplexBuilds, Sse3AndSsse3GiveTheSameBits) {
  for (int32_t n : kOrders) {
    Layout<YVecSimdIirState> a(n, 0);
    Layout<YVecSimdIirState> b(n, 0);
    const std::vector<C32> taps = OrderTaps(n, 300u + static_cast<unsigned>(n));
    ASSERT_EQ(t7_ownsIIRSetTaps_32fc(taps.data(), a.state()), 0);
    ASSERT_EQ(v8_ownsIIRSetTaps_32fc(taps.data(), b.state()), 0);
    const std::vector<C32> x = Noise(40, 2);
    std::vector<C32> ya(x.size()), yb(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
      t7_ownsIIRAROne_32fc(x[i], &ya[i], a.state());
      v8_ownsIIRAROne_32fc(x[i], &yb[i], b.state());
    }
    EXPECT_EQ(std::memcmp(ya.data(), yb.data(), ya.size() * sizeof(C32)), 0) << n;
    const int32_t count = 40 - n;  // reads count + n samples
    t7_ownsIIRxAR_32fc(x.data(), a.work(), count, a.xTable(), n);
    v8_ownsIIRxAR_32fc(x.data(), b.work(), count, b.xTable(), n);
    EXPECT_EQ(std::memcmp(a.work(), b.work(), static_cast<size_t>(count) * sizeof(C32)), 0) << n;
  }
}

}  // namespace
