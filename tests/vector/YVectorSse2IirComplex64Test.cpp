// The SSE2 build's IIR kernels for complex data with complex double taps,
// against the filter computed with std::complex<double>.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <vector>

#include "vector/simd/iir/YSimdIir.h"

namespace {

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

TEST(YVectorSse2IirComplex64, OneSampleRoutinesFollowTheFilter) {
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
TEST(YVectorSse2IirComplex64, BiquadSectionsAreOrderTwoFilters) {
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
TEST(YVectorSse2IirComplex64, BlockPassesContinueTheOneSamplePath) {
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

TEST(YVectorSse2IirComplex64, IntegerOutputsSaturateAndRoundToEven) {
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

}  // namespace

namespace {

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
TEST(YVectorSse2IirComplex64, ConvertingMembersAreTheDoubleFilterAfterTheirInputConversion) {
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
TEST(YVectorSse2IirComplex64, FeedForwardPassesWidenTheirSamplesExactly) {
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

}  // namespace
