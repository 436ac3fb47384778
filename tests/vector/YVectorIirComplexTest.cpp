#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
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

namespace {
namespace complex64 {

// The kernels for complex data with complex double taps, which the SSE2
// build alone has: its suite has that build as its only parameter, against
// the filter computed with std::complex<double>.
class YVectorIirComplex64 : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Builds, YVectorIirComplex64, ::testing::ValuesIn(YVecBuilds::Runnable({YVec::kBuildSse2})),
                         YVecBuilds::ParamName);

using Cd = std::complex<double>;
using C64 = YVecComplex64f;

// Normalised taps B0..BN, A1..AN of a stable order-N filter.
std::vector<Cd> Taps(int32_t n) {
  std::vector<Cd> t;
  for (int32_t k = 0; k <= n; ++k) t.push_back(Cd(0.3 - 0.05 * k, 0.1 * (k % 3) - 0.1));
  for (int32_t k = 1; k <= n; ++k) t.push_back(Cd(0.4 / (k + 1) * (k % 2 ? -1 : 1), 0.05 * k) * 0.8);
  return t;
}

std::vector<Cd> Signal(size_t len) {
  std::vector<Cd> x(len);
  for (size_t i = 0; i < len; ++i) x[i] = Cd(std::sin(0.3 * i) * 900.0, std::cos(0.17 * i) * 700.0 - 50.0);
  return x;
}

// The samples rounded to float, made apart from the code that widens them
// again: g++ 12 at -O2 and above folds a narrowing and widening pair it has
// vectorised into nothing, so the reference would skip the rounding.
std::vector<YVecComplex32f> Narrowed(const std::vector<Cd>& x) {
  std::vector<YVecComplex32f> f(x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    float pair[2] = {static_cast<float>(x[i].real()), static_cast<float>(x[i].imag())};
    __asm__("" : : "r"(pair) : "memory");  // the rounded floats reach memory before anyone widens them
    std::memcpy(&f[i], pair, sizeof pair);
  }
  return f;
}

C64 To(Cd c) { return {c.real(), c.imag()}; }
Cd From(C64 c) { return {c.re, c.im}; }

// y[i] = sum Bj x[i-j] - sum Ak y[i-k], from rest.
std::vector<Cd> Reference(const std::vector<Cd>& t, int32_t n, const std::vector<Cd>& x) {
  std::vector<Cd> y(x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    Cd acc = 0;
    for (int32_t j = 0; j <= n && j <= static_cast<int32_t>(i); ++j) acc += t[static_cast<size_t>(j)] * x[i - j];
    for (int32_t k = 1; k <= n && k <= static_cast<int32_t>(i); ++k) acc -= t[static_cast<size_t>(n + k)] * y[i - k];
    y[i] = acc;
  }
  return y;
}

// A state of order n (or of n biquad sections) laid out in plain vectors.
struct Filter {
  Filter(const std::vector<Cd>& t, int32_t n, int32_t sections) : taps(t.size()), delay(static_cast<size_t>(n) + 1) {
    for (size_t i = 0; i < t.size(); ++i) taps[i] = To(t[i]);
    if (sections > 0) delay.assign(static_cast<size_t>(2 * sections), C64{0, 0});
    std::memset(&state, 0, sizeof state);
    state.taps = taps.data();
    state.delay = delay.data();
    state.delayLength = n;
    state.sections = sections;
  }
  std::vector<C64> taps, delay;
  YVecSimdIirState state;
};

double Error(Cd got, Cd want) { return std::abs(got - want) / (1.0 + std::abs(want)); }

TEST_P(YVectorIirComplex64, OneSampleRoutinesFollowTheFilter) {
  for (int32_t n : {0, 1, 2, 5}) {
    const std::vector<Cd> t = Taps(n), x = Signal(60), want = Reference(t, n, x);
    Filter wide(t, n, 0), narrow(t, n, 0), both(t, n, 0);
    for (size_t i = 0; i < x.size(); ++i) {
      C64 y;
      w7_ownsIIRAROne_64fc(To(x[i]), &y, &wide.state);
      ASSERT_LT(Error(From(y), want[i]), 1e-13) << n << " " << i;
      const YVecComplex32f xf{static_cast<float>(x[i].real()), static_cast<float>(x[i].imag())};
      YVecComplex32f yf, yf2;
      C64 kept;
      w7_ownsIIRAROne64fc_32fc(xf, &yf, &narrow.state);
      w7_ownsIIRAROne64fc_32fc_64fc(xf, &yf2, &both.state, &kept);
      EXPECT_EQ(std::memcmp(&yf, &yf2, sizeof yf), 0);
      EXPECT_EQ(yf.re, static_cast<float>(kept.re));  // the kept value is the one that fed the recursion
      EXPECT_EQ(yf.im, static_cast<float>(kept.im));
    }
  }
}

// An order-2 filter and one biquad section with the same taps agree, and a
// cascade of two sections is the two sections one after the other.
TEST_P(YVectorIirComplex64, BiquadSectionsAreOrderTwoFilters) {
  const std::vector<Cd> a = Taps(2);
  std::vector<Cd> b = Taps(2);
  for (Cd& c : b) c *= Cd(0.9, 0.1);
  std::vector<Cd> cascade = a;
  cascade.insert(cascade.end(), b.begin(), b.end());
  Filter order(a, 2, 0), sections(cascade, 0, 2);
  const std::vector<Cd> x = Signal(40), first = Reference(a, 2, x), want = Reference(b, 2, first);
  for (size_t i = 0; i < x.size(); ++i) {
    C64 y2, yb;
    w7_ownsIIRAROne_64fc(To(x[i]), &y2, &order.state);
    w7_ownsIIRBQOne_64fc(To(x[i]), &yb, &sections.state);
    ASSERT_LT(Error(From(y2), first[i]), 1e-13) << i;
    ASSERT_LT(Error(From(yb), want[i]), 1e-13) << i;
  }
}

// The block path: x pass, the first N outputs from the one-sample routine,
// the y pass from them; every member's outputs against the reference.
TEST_P(YVectorIirComplex64, BlockPassesContinueTheOneSamplePath) {
  for (int32_t n : {1, 2, 3, 6}) {
    const std::vector<Cd> t = Taps(n), x = Signal(50), want = Reference(t, n, x);
    std::vector<C64> xt(static_cast<size_t>(n) + 1), yt(static_cast<size_t>(n));
    for (int32_t k = 0; k <= n; ++k) xt[static_cast<size_t>(k)] = To(t[static_cast<size_t>(k)]);
    for (int32_t k = 1; k <= n; ++k) yt[static_cast<size_t>(k - 1)] = To(-t[static_cast<size_t>(n + k)]);
    std::vector<C64> xs(x.size());
    std::vector<YVecComplex32s> xi(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
      xs[i] = To(x[i]);
      xi[i] = {static_cast<int32_t>(std::lrint(x[i].real())), static_cast<int32_t>(std::lrint(x[i].imag()))};
    }
    const int32_t len = static_cast<int32_t>(x.size()) - n;
    std::vector<C64> work(static_cast<size_t>(len)), y(x.size());
    w7_ownsIIRxAR_64fc(xs.data(), work.data(), len, &xt[0].re, n);
    Filter f(t, n, 0);
    for (int32_t i = 0; i < n; ++i) w7_ownsIIRAROne_64fc(xs[static_cast<size_t>(i)], &y[static_cast<size_t>(i)], &f.state);
    w7_ownsIIRyAR_64fc(work.data(), y.data(), len, &yt[0].re, n);
    for (size_t i = 0; i < x.size(); ++i) ASSERT_LT(Error(From(y[i]), want[i]), 1e-12) << n << " " << i;
    // 32-bit samples in, 16-bit and 32-bit outputs scaled by 2^-2, and floats.
    std::vector<C64> wi(static_cast<size_t>(len)), yb(x.size());
    w7_ownsIIRxAR64fc_32sc(xi.data(), wi.data(), len, &xt[0].re, n);
    for (int32_t i = 0; i < len; ++i) {
      Cd direct = 0;
      for (int32_t j = 0; j <= n; ++j) direct += t[static_cast<size_t>(j)] * Cd(xi[static_cast<size_t>(i + n - j)].re, xi[static_cast<size_t>(i + n - j)].im);
      ASSERT_LT(Error(From(wi[static_cast<size_t>(i)]), direct), 1e-13);
    }
    std::vector<YVecComplex16s> d16(x.size());
    std::vector<YVecComplex32s> d32(x.size());
    std::vector<YVecComplex32f> df(x.size());
    std::copy(y.begin(), y.begin() + n, yb.begin());
    w7_ownsIIRyAR64fc_16sc(work.data(), yb.data(), len, &yt[0].re, n, d16.data(), 2);
    w7_ownsIIRyAR64fc_32sc(work.data(), yb.data(), len, &yt[0].re, n, d32.data(), -3);
    w7_ownsIIRyAR64fc_32fc(work.data(), yb.data(), len, &yt[0].re, n, df.data());
    for (size_t i = static_cast<size_t>(n); i < x.size(); ++i) {
      const double re = yb[i].re, im = yb[i].im;
      EXPECT_EQ(d16[i].re, static_cast<int16_t>(std::max(-32768.0, std::min(32767.0, std::nearbyint(re / 4)))));
      EXPECT_EQ(d16[i].im, static_cast<int16_t>(std::max(-32768.0, std::min(32767.0, std::nearbyint(im / 4)))));
      EXPECT_EQ(d32[i].re, static_cast<int32_t>(std::nearbyint(re * 8)));
      EXPECT_EQ(df[i].im, static_cast<float>(im));
    }
  }
}

TEST_P(YVectorIirComplex64, IntegerOutputsSaturateAndRoundToEven) {
  const std::vector<Cd> t = {Cd(1, 0)};  // order 0: y = x
  Filter f(t, 0, 0);
  const struct {
    YVecComplex16s x;
    int32_t sf;
    YVecComplex16s want;
  } cases16[] = {{{3, 5}, 1, {2, 2}}, {{32767, -32768}, -1, {32767, -32768}}, {{-7, 7}, 2, {-2, 2}}};
  for (const auto& c : cases16) {
    YVecComplex16s y;
    w7_ownsIIRAROne64fc_16sc(c.x, &y, &f.state, c.sf);
    EXPECT_EQ(y.re, c.want.re) << c.x.re << " " << c.sf;
    EXPECT_EQ(y.im, c.want.im) << c.x.im << " " << c.sf;
  }
  const struct {
    YVecComplex32s x;
    int32_t sf;
    YVecComplex32s want;
  } cases32[] = {{{3, 5}, 1, {2, 2}}, {{2000000000, -2000000000}, -2, {2147483647, -2147483647 - 1}}};
  for (const auto& c : cases32) {
    YVecComplex32s y;
    YVecComplex64f kept;
    w7_ownsIIRAROne64fc_32sc_64fc(c.x, &y, &f.state, c.sf, &kept);
    EXPECT_EQ(y.re, c.want.re) << c.x.re << " " << c.sf;
    EXPECT_EQ(y.im, c.want.im) << c.x.im << " " << c.sf;
    EXPECT_EQ(kept.re, static_cast<double>(c.x.re));  // unscaled: the recursion's own value
  }
}


// What an integer member stores for a double output: scaled by 2^-sf,
// clamped to the type and rounded to even.
template <typename Int>
Int Scaled(double y, int32_t sf) {
  const double lo = static_cast<double>(std::numeric_limits<Int>::min());
  const double hi = static_cast<double>(std::numeric_limits<Int>::max());
  return static_cast<Int>(std::nearbyint(std::max(lo, std::min(hi, std::ldexp(y, -sf)))));
}

// The float and integer members are the double routine after their input
// conversion: each runs beside the double routine on its own state, and every
// output is the double output converted, saturation included.
TEST_P(YVectorIirComplex64, ConvertingMembersAreTheDoubleFilterAfterTheirInputConversion) {
  std::vector<Cd> cascade = Taps(2);
  for (const Cd& c : Taps(2)) cascade.push_back(c * Cd(0.9, -0.2));
  struct Kind {
    const char* what;
    std::vector<Cd> taps;
    int32_t order, sections;
  };
  const Kind kinds[] = {{"biquads", cascade, 0, 2}, {"order 3", Taps(3), 3, 0}};
  const std::vector<Cd> x = Signal(40);
  const std::vector<YVecComplex32f> xfs = Narrowed(x);
  for (const Kind& k : kinds) {
    const bool biquad = k.sections > 0;
    Filter ref(k.taps, k.order, k.sections), f32(k.taps, k.order, k.sections), f16(k.taps, k.order, k.sections),
        s32(k.taps, k.order, k.sections), kept16(k.taps, k.order, k.sections), plain32(k.taps, k.order, k.sections);
    for (size_t i = 0; i < x.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << k.what << " sample " << i);
      const YVecComplex32f xf = xfs[i];
      const YVecComplex16s x16{static_cast<int16_t>(std::lrint(x[i].real())), static_cast<int16_t>(std::lrint(x[i].imag()))};
      const YVecComplex32s x32{static_cast<int32_t>(std::lrint(x[i].real() * 3e4)), static_cast<int32_t>(std::lrint(x[i].imag() * 3e4))};
      // The same filter on the converted inputs, one state per input type.
      C64 yf64, y1664, y3264;
      Filter* refs[3] = {&ref, &kept16, &plain32};
      const C64 xin[3] = {{xf.re, xf.im}, {double(x16.re), double(x16.im)}, {double(x32.re), double(x32.im)}};
      C64* outs[3] = {&yf64, &y1664, &y3264};
      for (int r = 0; r < 3; ++r) {
        if (biquad) {
          w7_ownsIIRBQOne_64fc(xin[r], outs[r], &refs[r]->state);
        } else {
          w7_ownsIIRAROne_64fc(xin[r], outs[r], &refs[r]->state);
        }
      }
      YVecComplex32f yf;
      YVecComplex16s y16;
      YVecComplex32s y32;
      const int32_t sf16 = -6, sf32 = -7;
      if (biquad) {
        w7_ownsIIRBQOne64fc_32fc(xf, &yf, &f32.state);
        w7_ownsIIRBQOne64fc_16sc(x16, &y16, &f16.state, sf16);
        w7_ownsIIRBQOne64fc_32sc(x32, &y32, &s32.state, sf32);
      } else {
        C64 kept;
        w7_ownsIIRAROne64fc_32fc(xf, &yf, &f32.state);
        w7_ownsIIRAROne64fc_16sc_64fc(x16, &y16, &f16.state, sf16, &kept);
        EXPECT_EQ(std::memcmp(&kept, &y1664, sizeof kept), 0);  // the unscaled value that fed the recursion
        w7_ownsIIRAROne64fc_32sc(x32, &y32, &s32.state, sf32);
      }
      EXPECT_EQ(yf.re, static_cast<float>(yf64.re));
      EXPECT_EQ(yf.im, static_cast<float>(yf64.im));
      EXPECT_EQ(y16.re, Scaled<int16_t>(y1664.re, sf16));
      EXPECT_EQ(y16.im, Scaled<int16_t>(y1664.im, sf16));
      EXPECT_EQ(y32.re, Scaled<int32_t>(y3264.re, sf32));
      EXPECT_EQ(y32.im, Scaled<int32_t>(y3264.im, sf32));
    }
  }
}

// The feed-forward passes of float and 16-bit samples are the double pass on
// the widened samples, bit for bit, at every order the code specialises.
TEST_P(YVectorIirComplex64, FeedForwardPassesWidenTheirSamplesExactly) {
  const std::vector<Cd> x = Signal(37);
  const std::vector<YVecComplex32f> xf = Narrowed(x);
  std::vector<YVecComplex16s> x16(x.size());
  std::vector<C64> wf(x.size()), w16(x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    x16[i] = {static_cast<int16_t>(std::lrint(x[i].real())), static_cast<int16_t>(std::lrint(x[i].imag()))};
    wf[i] = {xf[i].re, xf[i].im};
    w16[i] = {double(x16[i].re), double(x16[i].im)};
  }
  for (int32_t n : {1, 2, 3, 5}) {
    const std::vector<Cd> t = Taps(n);
    std::vector<C64> xt(static_cast<size_t>(n) + 1);
    for (int32_t j = 0; j <= n; ++j) xt[static_cast<size_t>(j)] = To(t[static_cast<size_t>(j)]);
    const int32_t len = static_cast<int32_t>(x.size()) - n;
    std::vector<C64> want(static_cast<size_t>(len)), got(static_cast<size_t>(len));
    w7_ownsIIRxAR_64fc(wf.data(), want.data(), len, &xt[0].re, n);
    w7_ownsIIRxAR64fc_32fc(xf.data(), got.data(), len, &xt[0].re, n);
    EXPECT_EQ(std::memcmp(want.data(), got.data(), want.size() * sizeof(C64)), 0) << "float, order " << n;
    w7_ownsIIRxAR_64fc(w16.data(), want.data(), len, &xt[0].re, n);
    w7_ownsIIRxAR64fc_16sc(x16.data(), got.data(), len, &xt[0].re, n);
    EXPECT_EQ(std::memcmp(want.data(), got.data(), want.size() * sizeof(C64)), 0) << "16-bit, order " << n;
  }
}

}  // namespace complex64
}  // namespace
