// Every member of the real IIR kernel families of the SSE2, SSE3, SSSE3 and
// SSE4.1 builds: the feed-forward passes, recursive passes and one-sample
// routines of biquad sections and of filters of any order, with float or
// double taps over float, double, 16-bit and 32-bit samples. One suite over
// the builds; each kind of kernel is a table of members, each member held to
// the filter computed here in long double. An integer output is the output
// times 2^-sf rounded to nearest even and saturated, however large; what a
// NaN gives, where the builds part, is the rule below. Every case of the
// SSE4.1 build also runs through its SSSE3 twin, which must give the same bits.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/vector/YIirSignals.h"
#include "tests/vector/YIirSimdRecords.h"
#include "tests/vector/YVectorBuilds.h"
#include "vector/YVectorDispatch.h"
#include "vector/YVectorIir.h"
#include "vector/simd/iir/YSimdIir.h"

namespace {

using Record = YVecSimdIirState;
using Real = long double;
using YIirTest::Blocks;

#define IIR_KERNEL_NAMES(X, P)                                                                                   \
  X(P, xBQ_32f) X(P, xBQ_32f_16s) X(P, xBQ_64f) X(P, xBQ64f_32f) X(P, xBQ64f_16s) X(P, xBQ64f_32s)                \
  X(P, yBQ_32f) X(P, yBQ_32f_16s) X(P, yBQ_64f) X(P, yBQ64f_32f) X(P, yBQ64f_16s) X(P, yBQ64f_32s)                \
  X(P, BQOne_32f) X(P, BQOne32f_16s) X(P, BQOne_64f) X(P, BQOne64f_32f) X(P, BQOne64f_16s) X(P, BQOne64f_32s)    \
  X(P, xAR_32f) X(P, xAR32f_16s) X(P, xAR_64f) X(P, xAR64f_32f) X(P, xAR64f_16s) X(P, xAR64f_32s)                \
  X(P, yAR_32f) X(P, yAR32f_16s) X(P, yAR_64f) X(P, yAR64f_32f) X(P, yAR64f_16s) X(P, yAR64f_32s)                \
  X(P, AROne_32f) X(P, AROne32f_16s) X(P, AROne32f_16s_32f) X(P, AROne_64f) X(P, AROne64f_32f)                   \
  X(P, AROne64f_32f_64f) X(P, AROne64f_16s) X(P, AROne64f_16s_64f) X(P, AROne64f_32s) X(P, AROne64f_32s_64f)
#define IIR_KERNEL_MEMBER(P, name) decltype(&P##_ownsIIR##name) name;
#define IIR_KERNEL_POINTER(P, name) P##_ownsIIR##name,

// One build's kernels, under one set of names.
struct Kernels {
  int build;
  IIR_KERNEL_NAMES(IIR_KERNEL_MEMBER, w7)
};

const Kernels& Of(int build) {
  static const Kernels sse2{YVec::kBuildSse2, IIR_KERNEL_NAMES(IIR_KERNEL_POINTER, w7)},
      sse3{YVec::kBuildSse3, IIR_KERNEL_NAMES(IIR_KERNEL_POINTER, t7)},
      ssse3{YVec::kBuildSsse3, IIR_KERNEL_NAMES(IIR_KERNEL_POINTER, v8)},
      sse41{YVec::kBuildSse41, IIR_KERNEL_NAMES(IIR_KERNEL_POINTER, p8)};
  return YVecBuilds::ByBuild(build, sse2, sse3, ssse3, sse41);
}
#undef IIR_KERNEL_POINTER
#undef IIR_KERNEL_MEMBER
#undef IIR_KERNEL_NAMES

// What a NaN output gives. The SSSE3 build (and its SSE4.1 twin) promises a
// value, by member: a 16-bit output that passes through a 32-bit integer
// gives that conversion's indefinite value, -32768; the 16-bit y-part with
// double taps limits from above first, and a failed comparison takes the
// limit, 32767; a 32-bit output likewise gives 2147483647. The SSE2 and SSE3
// builds promise nothing for a NaN.
enum class Nan { kNone, kIndefinite16, kLimited16, kLimited32 };
bool NanIsPromised(int build) { return build >= YVec::kBuildSsse3; }
Real NanGives(Nan rule) {
  return rule == Nan::kIndefinite16 ? -32768 : rule == Nan::kLimited16 ? 32767 : Real(INT32_MAX);
}

// ---- values of each sample type ----

enum class Type { kFloat, kDouble, k16, k32 };

size_t Size(Type t) { return t == Type::kDouble ? 8 : t == Type::k16 ? 2 : 4; }
bool IsInteger(Type t) { return t == Type::k16 || t == Type::k32; }
Type Arithmetic(bool wide) { return wide ? Type::kDouble : Type::kFloat; }

// Element i of an array of type t at any address; v must be exact in t.
template <typename V>
void PutAs(void* at, Real v) {
  const V x = static_cast<V>(v);
  std::memcpy(at, &x, sizeof x);
}
template <typename V>
Real GetAs(const void* at) {
  V x;
  std::memcpy(&x, at, sizeof x);
  return x;
}
void Put(Type t, void* p, size_t i, Real v) {
  char* at = static_cast<char*>(p) + i * Size(t);
  switch (t) {
    case Type::kFloat: return PutAs<float>(at, v);
    case Type::kDouble: return PutAs<double>(at, v);
    case Type::k16: return PutAs<int16_t>(at, v);
    case Type::k32: return PutAs<int32_t>(at, v);
  }
}
Real Get(Type t, const void* p, size_t i) {
  const char* at = static_cast<const char*>(p) + i * Size(t);
  switch (t) {
    case Type::kFloat: return GetAs<float>(at);
    case Type::kDouble: return GetAs<double>(at);
    case Type::k16: return GetAs<int16_t>(at);
    default: return GetAs<int32_t>(at);
  }
}

// n samples of type t: floats and doubles in [-amplitude, amplitude), integers
// over their whole range, both ends included.
std::vector<Real> Samples(Type t, int n, unsigned seed, Real amplitude = 1) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::vector<Real> v(n);
  for (int i = 0; i < n; ++i) {
    const double u = unit(rng);
    switch (t) {
      case Type::kFloat: v[i] = static_cast<float>(u * static_cast<double>(amplitude)); break;
      case Type::kDouble: v[i] = u * static_cast<double>(amplitude); break;
      case Type::k16: v[i] = i % 9 == 4 ? (i % 2 ? 32767 : -32768) : std::floor(u * 32768.0); break;
      case Type::k32:
        v[i] = i % 9 == 4 ? (i % 2 ? Real(INT32_MAX) : Real(INT32_MIN)) : std::floor(u * 2147483648.0);
        break;
    }
  }
  return v;
}

// What an output of type t holds for the value v (already scaled): v rounded
// to float or double, or to the nearest integer (ties to even) and saturated.
Real Convert(Type t, Real v) {
  switch (t) {
    case Type::kFloat: return static_cast<float>(v);
    case Type::kDouble: return static_cast<double>(v);
    case Type::k16: return v >= 32767 ? 32767 : v <= -32768 ? -32768 : std::nearbyint(v);
    default: return v >= INT32_MAX ? Real(INT32_MAX) : v <= INT32_MIN ? Real(INT32_MIN) : std::nearbyint(v);
  }
}

std::string Text(Real v) {
  char b[48];
  std::snprintf(b, sizeof b, "%.21Lg", v);
  return b;
}

// got is what an output of type t may hold for a value within e of r, scaled
// by s: the conversion is monotonic, so it lies between those of r - e and r + e.
::testing::AssertionResult Within(Type t, Real got, Real r, Real e, Real s = 1) {
  const Real lo = Convert(t, (r - e) * s), hi = Convert(t, (r + e) * s);
  if (got >= lo && got <= hi) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Text(got) << " is outside [" << Text(lo) << ", " << Text(hi) << "] around "
                                       << Text(r * s);
}

// How far the kernels' rounding may take them from the exact filter,
// relative to the largest value of the run: float taps and arithmetic, or
// double.
Real Tolerance(bool wide) { return wide ? 1e-13L : 2e-5L; }
Real Scale(int32_t sf) { return std::ldexp(Real(1), -sf); }

// ---- filters ----

// A state of one build, biquad sections or one filter of order n, made from
// taps given per stage as b0..bq a0..aq (rounded to float for float taps),
// and the same filter in long double.
class Filter {
 public:
  Filter(const Kernels& k, bool biquad, bool wide, int n, std::vector<double> taps = {})
      : build_(k.build), biquad_(biquad), wide_(wide), order_(biquad ? 2 : n) {
    if (taps.empty()) taps = biquad ? YIirTest::Cascade(n) : YIirTest::OrderTaps<double>(n);
    if (!wide)
      for (double& t : taps) t = static_cast<float>(t);
    const std::vector<float> narrow(taps.begin(), taps.end());
    YVecIirState* s = nullptr;
    if (biquad) {
      EXPECT_EQ(wide ? ippsIIRInitAlloc64f_BiQuad_32f_arraddr[build_](&s, taps.data(), n, nullptr)
                     : ippsIIRInitAlloc_BiQuad_32f_arraddr[build_](&s, narrow.data(), n, nullptr),
                0);
      owned_ = true;
    } else {
      s = YIirTest::OrderRecord(blocks_, wide, n);
      EXPECT_EQ(wide ? ippsIIRSetTaps64f_32f_arraddr[build_](taps.data(), s)
                     : ippsIIRSetTaps_32f_arraddr[build_](narrow.data(), s),
                0);
    }
    state = reinterpret_cast<Record*>(s);
    const int q = order_;
    for (size_t at = 0; at < taps.size(); at += 2 * (q + 1)) {
      Stage st;
      const Real a0 = taps[at + q + 1];
      for (int j = 0; j <= q; ++j) st.b.push_back(taps[at + j] / a0), st.a.push_back(taps[at + q + 1 + j] / a0);
      st.d.assign(q + 1, 0);
      stages_.push_back(st);
    }
  }
  ~Filter() {
    if (owned_) {
      auto* s = reinterpret_cast<YVecIirState*>(state);
      EXPECT_EQ(wide_ ? ippsIIRFree64f_32f_arraddr[build_](s) : ippsIIRFree_32f_arraddr[build_](s), 0);
    }
  }
  Filter(const Filter&) = delete;
  Filter& operator=(const Filter&) = delete;

  // One sample through the exact filter (transposed direct form II).
  Real Step(Real x) {
    for (Stage& st : stages_) {
      const Real y = st.b[0] * x + st.d[0];
      for (int i = 0; i < order_; ++i) st.d[i] = st.b[i + 1] * x - st.a[i + 1] * y + st.d[i + 1];
      x = y;
    }
    return x;
  }
  // Tap j of the first stage, normalised: feed-forward, or the negated feedback.
  Real B(int j) const { return stages_[0].b[j]; }
  Real C(int j) const { return -stages_[0].a[j]; }
  int Order() const { return order_; }

  // The delay values the state holds (two per section, or d0..d(n-1) and the
  // spare zero), and those of the exact filter.
  size_t DelayCount() const { return biquad_ ? 2 * stages_.size() : order_ + 1; }
  Real Delay(size_t i) const { return Get(Arithmetic(wide_), state->delay, i); }
  Real WantDelay(size_t i) const { return biquad_ ? stages_[i / 2].d[i % 2] : stages_[0].d[i]; }
  std::vector<uint8_t> DelayBytes() const {
    const auto* p = static_cast<const uint8_t*>(state->delay);
    return std::vector<uint8_t>(p, p + DelayCount() * Size(Arithmetic(wide_)));
  }

  Record* state = nullptr;

 private:
  struct Stage {
    std::vector<Real> b, a, d;
  };
  int build_;
  bool biquad_, wide_;
  int order_;
  bool owned_ = false;
  Blocks blocks_;
  std::vector<Stage> stages_;
};

// A block whose bytes are all `fill`, with `before` and `after` spare bytes
// around the `bytes` a kernel may write; At() is the first of those.
struct Guarded {
  Guarded(Blocks& m, size_t spareBefore, size_t bytes, size_t after)
      : before(spareBefore), size(spareBefore + bytes + after), base(static_cast<uint8_t*>(m.Take(size))) {
    std::memset(base, 0xA5, size);
  }
  uint8_t* At() const { return base + before; }
  // Whether the bytes outside [from, to) of the writable part are untouched.
  bool UntouchedOutside(size_t from, size_t to) const {
    for (size_t i = 0; i < size; ++i) {
      const bool writable = i >= before + from && i < before + to;
      if (!writable && base[i] != 0xA5) return false;
    }
    return true;
  }
  size_t before, size;
  uint8_t* base;
};

// Outputs of a run as doubles (exact for every output type), for the twins.
using Trace = std::vector<double>;

class YVectorIirKernelBuilds : public YVecBuilds::MembersSuite<Kernels, Of> {
 protected:
  // Runs the cases with the build's kernels; the SSE4.1 build's must write
  // what its SSSE3 twin's write, bit for bit.
  void RunWithTwin(void (*cases)(const Kernels&, Trace&)) {
    Trace mine;
    cases(M(), mine);
    if (GetParam() != YVec::kBuildSse41 || !YVecBuilds::Runs(YVec::kBuildSsse3)) return;
    Trace twin;
    cases(Of(YVec::kBuildSsse3), twin);
    const auto bytes = [](const Trace& t) {
      const auto* p = reinterpret_cast<const uint8_t*>(t.data());
      return std::vector<uint8_t>(p, p + t.size() * sizeof(double));
    };
    EXPECT_TRUE(bytes(mine) == bytes(twin)) << "the SSE4.1 build's outputs are not its SSSE3 twin's";
  }
};

INSTANTIATE_TEST_SUITE_P(Builds, YVectorIirKernelBuilds, ::testing::ValuesIn(YVecBuilds::RunnableSimd()),
                         YVecBuilds::ParamName);

// ---- feed-forward passes ----

struct FeedForwardMember {
  const char* name;
  bool biquad, wide;
  Type in;
  // Its sources may be off their element alignment, and (xBQ_32f) the same
  // sums come out at every alignment of source and work area, for the sums
  // are associated one way on every path and it aligns the work area itself.
  bool unalignedSource, sameSumsEverywhere;
  void (*run)(const Kernels&, const void* src, void* work, int32_t len, const void* ff, int32_t n);
};

// The arguments some members take besides those all take.
#define IIR_ORDER , n
#define IIR_TO(Out) , static_cast<Out*>(d)
#define IIR_SF , sf
#define IIR_FF(member, In, Out, ...)                                                                \
  [](const Kernels& k, const void* s, void* w, int32_t len, const void* ff, int32_t n) {           \
    (void)n;                                                                                      \
    k.member(static_cast<const In*>(s), static_cast<Out*>(w), len, static_cast<const Out*>(ff) __VA_ARGS__); \
  }
const FeedForwardMember kFeedForward[] = {
    {"xBQ_32f", true, false, Type::kFloat, true, true, IIR_FF(xBQ_32f, float, float)},
    {"xBQ_32f_16s", true, false, Type::k16, false, false, IIR_FF(xBQ_32f_16s, int16_t, float)},
    {"xBQ_64f", true, true, Type::kDouble, true, false, IIR_FF(xBQ_64f, double, double)},
    {"xBQ64f_32f", true, true, Type::kFloat, false, false, IIR_FF(xBQ64f_32f, float, double)},
    {"xBQ64f_16s", true, true, Type::k16, false, false, IIR_FF(xBQ64f_16s, int16_t, double)},
    {"xBQ64f_32s", true, true, Type::k32, false, false, IIR_FF(xBQ64f_32s, int32_t, double)},
    {"xAR_32f", false, false, Type::kFloat, true, false, IIR_FF(xAR_32f, float, float, IIR_ORDER)},
    {"xAR32f_16s", false, false, Type::k16, false, false, IIR_FF(xAR32f_16s, int16_t, float, IIR_ORDER)},
    {"xAR_64f", false, true, Type::kDouble, true, false, IIR_FF(xAR_64f, double, double, IIR_ORDER)},
    {"xAR64f_32f", false, true, Type::kFloat, false, false, IIR_FF(xAR64f_32f, float, double, IIR_ORDER)},
    {"xAR64f_16s", false, true, Type::k16, false, false, IIR_FF(xAR64f_16s, int16_t, double, IIR_ORDER)},
    {"xAR64f_32s", false, true, Type::k32, false, false, IIR_FF(xAR64f_32s, int32_t, double, IIR_ORDER)},
};
#undef IIR_FF

// work[i] is the feed-forward sum of output i + n, sum of Bj src[i + n - j],
// over lengths around every vector width (none at all included: nothing is
// written), sources at every element offset within 16 bytes and, where the
// member takes them, off their element alignment; the work area is never
// written beyond its len sums.
void FeedForwardCases(const Kernels& k, Trace& trace) {
  for (const FeedForwardMember& m : kFeedForward) {
    const std::vector<int> orders = m.biquad ? std::vector<int>{1} : std::vector<int>{0, 1, 2, 3, 4, 5, 7};
    for (int n : orders) {
      Filter f(k, m.biquad, m.wide, n);
      const int q = f.Order();
      const Type t = Arithmetic(m.wide);
      const size_t es = Size(m.in), ts = Size(t);
      for (int32_t len : {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 33, 100}) {
        const std::vector<Real> x = Samples(m.in, len + q, 100u + static_cast<unsigned>(len));
        std::vector<size_t> offsets;
        for (size_t e = 0; e < 4; ++e) offsets.push_back(e * es);
        if (m.unalignedSource)
          for (size_t b : {1, 2, 3, 6}) offsets.push_back(b);
        std::vector<uint8_t> first;
        for (size_t so : offsets) {
          for (size_t wo = 0; wo < (m.sameSumsEverywhere ? 4u : 1u); ++wo) {
            SCOPED_TRACE(::testing::Message() << m.name << " order " << q << " len " << len << " source +" << so
                                              << " bytes, work +" << wo);
            Blocks blocks;
            auto* src = static_cast<uint8_t*>(blocks.Take(16 + (x.size() + 1) * es)) + so;
            for (size_t i = 0; i < x.size(); ++i) Put(m.in, src, i, x[i]);
            Guarded work(blocks, wo * ts, len * ts, 4 * ts);
            m.run(k, src, work.At(), len, f.state->feedForward, q);
            ASSERT_TRUE(work.UntouchedOutside(0, len * ts)) << "written outside its sums";
            for (int32_t i = 0; i < len; ++i) {
              Real want = 0, magnitude = 0;
              for (int j = 0; j <= q; ++j) {
                want += f.B(j) * x[i + q - j];
                magnitude += std::fabs(f.B(j) * x[i + q - j]);
              }
              const Real e = 8 * (q + 2) * magnitude * (m.wide ? 0x1p-53L : 0x1p-24L);
              const Real got = Get(t, work.At(), i);
              ASSERT_TRUE(Within(t, got, want, e)) << "sum " << i;
              trace.push_back(static_cast<double>(got));
            }
            const std::vector<uint8_t> sums(work.At(), work.At() + len * ts);
            if (first.empty()) first = sums;
            if (m.sameSumsEverywhere) {
              EXPECT_EQ(sums, first) << "the same sums at every alignment";
            }
          }
        }
      }
    }
  }
}

TEST_P(YVectorIirKernelBuilds, FeedForwardPassesFormTheSums) { RunWithTwin(FeedForwardCases); }

// ---- recursive passes ----

struct RecursiveMember {
  const char* name;
  bool biquad, wide;
  Type out;  // the arithmetic's own type: the outputs are those in ybuf
  Nan nan;
  // With ybuf[0 .. n-1] the n outputs before, forms outputs n .. n+len-1.
  void (*run)(const Kernels&, const void* w, void* ybuf, int32_t len, const void* table, int32_t n, void* dst,
              int32_t sf);
};

#define IIR_Y(member, T, ...)                                                                                     \
  [](const Kernels& k, const void* w, void* y, int32_t len, const void* t, int32_t n, void* d, int32_t sf) {     \
    (void)n, (void)d, (void)sf;                                                                                   \
    k.member(static_cast<const T*>(w), static_cast<T*>(y), len, static_cast<const T*>(t) __VA_ARGS__);            \
  }
const RecursiveMember kRecursive[] = {
    {"yBQ_32f", true, false, Type::kFloat, Nan::kNone, IIR_Y(yBQ_32f, float)},
    {"yBQ_32f_16s", true, false, Type::k16, Nan::kIndefinite16, IIR_Y(yBQ_32f_16s, float, IIR_TO(int16_t) IIR_SF)},
    {"yBQ_64f", true, true, Type::kDouble, Nan::kNone, IIR_Y(yBQ_64f, double)},
    {"yBQ64f_32f", true, true, Type::kFloat, Nan::kNone, IIR_Y(yBQ64f_32f, double, IIR_TO(float))},
    {"yBQ64f_16s", true, true, Type::k16, Nan::kIndefinite16, IIR_Y(yBQ64f_16s, double, IIR_TO(int16_t) IIR_SF)},
    {"yBQ64f_32s", true, true, Type::k32, Nan::kLimited32, IIR_Y(yBQ64f_32s, double, IIR_TO(int32_t) IIR_SF)},
    {"yAR_32f", false, false, Type::kFloat, Nan::kNone, IIR_Y(yAR_32f, float, IIR_ORDER)},
    {"yAR32f_16s", false, false, Type::k16, Nan::kIndefinite16,
     IIR_Y(yAR32f_16s, float, IIR_ORDER IIR_TO(int16_t) IIR_SF)},
    {"yAR_64f", false, true, Type::kDouble, Nan::kNone, IIR_Y(yAR_64f, double, IIR_ORDER)},
    {"yAR64f_32f", false, true, Type::kFloat, Nan::kNone, IIR_Y(yAR64f_32f, double, IIR_ORDER IIR_TO(float))},
    {"yAR64f_16s", false, true, Type::k16, Nan::kLimited16,
     IIR_Y(yAR64f_16s, double, IIR_ORDER IIR_TO(int16_t) IIR_SF)},
    {"yAR64f_32s", false, true, Type::k32, Nan::kLimited32,
     IIR_Y(yAR64f_32s, double, IIR_ORDER IIR_TO(int32_t) IIR_SF)},
};
#undef IIR_Y

bool Converts(const RecursiveMember& m) { return m.out != Arithmetic(m.wide); }

std::vector<int32_t> ScaleFactors(Type out) {
  return IsInteger(out) ? std::vector<int32_t>{0, 3, -2} : std::vector<int32_t>{0};
}

// A run of the pass over one block: `out` receives outputs n .. n+len-1 as
// stored, `last` the n values ybuf ends with (the history of the next block).
void RunRecursive(const Kernels& k, const RecursiveMember& m, const Filter& f, const std::vector<Real>& w,
                  const std::vector<Real>& history, int32_t sf, size_t offset, std::vector<Real>& out,
                  std::vector<Real>& last) {
  const int n = f.Order();
  const int32_t len = static_cast<int32_t>(w.size());
  const Type t = Arithmetic(m.wide);
  const size_t ts = Size(t), os = Size(m.out);
  Blocks blocks;
  void* work = blocks.Take((w.size() + 4) * ts);
  for (size_t i = 0; i < w.size(); ++i) Put(t, work, i, w[i]);
  Guarded y(blocks, offset * ts, (n + len) * ts, 4 * ts);
  for (int j = 0; j < n; ++j) Put(t, y.At(), j, history[j]);
  Guarded dst(blocks, offset * os, (n + len) * os, 4 * os);
  m.run(k, work, y.At(), len, f.state->blockTable, n, dst.At(), sf);
  EXPECT_TRUE(y.UntouchedOutside(0, (n + len) * ts)) << "ybuf written beyond the block";
  if (Converts(m)) {
    EXPECT_TRUE(dst.UntouchedOutside(n * os, (n + len) * os)) << "dst written outside outputs n on";
  }
  const void* from = Converts(m) ? static_cast<const void*>(dst.At()) : y.At();
  out.clear();
  for (int32_t i = 0; i < len; ++i) out.push_back(Get(m.out, from, n + i));
  last.clear();
  for (int j = 0; j < n; ++j) last.push_back(Get(t, y.At(), len + j));
}

// A long run of sums through one pass per block, each block's history the n
// values the previous block left at the end of ybuf: lengths below, at and
// past the vector width and none at all, ybuf and dst at several offsets.
// Integer outputs at several scale factors, saturating at some of them.
void RecursiveCases(const Kernels& k, Trace& trace) {
  const int32_t blocks[] = {0, 1, 2, 3, 4, 5, 8, 9, 17, 30, 6, 7, 64, 0, 2};
  for (const RecursiveMember& m : kRecursive) {
    const std::vector<int> orders = m.biquad ? std::vector<int>{1} : std::vector<int>{1, 2, 3, 4, 5, 7};
    for (int order : orders) {
      for (int32_t sf : ScaleFactors(m.out)) {
        Filter f(k, m.biquad, m.wide, order);
        const int n = f.Order();
        const Real amplitude = m.out == Type::k16 ? 20000 : m.out == Type::k32 ? 1.5e9 : 1;
        const Type t = Arithmetic(m.wide);
        int32_t total = 0;
        for (int32_t len : blocks) total += len;
        const std::vector<Real> w = Samples(t, total, 300u + static_cast<unsigned>(n), amplitude);
        std::vector<Real> history = Samples(t, n, 400u + static_cast<unsigned>(n), amplitude);
        // The exact recursion over the whole run.
        std::vector<Real> want(history.begin(), history.end());
        for (int32_t i = 0; i < total; ++i) {
          Real y = w[i];
          for (int j = 1; j <= n; ++j) y += f.C(j) * want[n + i - j];
          want.push_back(y);
        }
        Real scale = 1;
        for (Real v : want) scale = std::max(scale, std::fabs(v));
        const Real e = Tolerance(m.wide) * scale, s = IsInteger(m.out) ? Scale(sf) : 1;
        int32_t at = 0;
        size_t offset = 0;
        for (int32_t len : blocks) {
          SCOPED_TRACE(::testing::Message() << m.name << " order " << n << " sf " << sf << " block of " << len
                                            << " from " << at);
          std::vector<Real> out, last;
          RunRecursive(k, m, f, std::vector<Real>(w.begin() + at, w.begin() + at + len), history, sf,
                       offset++ % 3, out, last);
          for (int32_t i = 0; i < len; ++i) {
            ASSERT_TRUE(Within(m.out, out[i], want[n + at + i], e, s)) << "output " << at + i;
            trace.push_back(static_cast<double>(out[i]));
          }
          for (int j = 0; j < n; ++j) ASSERT_TRUE(Within(t, last[j], want[at + len + j], e)) << "history " << j;
          history = last;
          at += len;
        }
      }
    }
  }
}

TEST_P(YVectorIirKernelBuilds, RecursivePassesContinueFromTheirHistory) { RunWithTwin(RecursiveCases); }

// ---- one-sample routines ----

struct OneSampleMember {
  const char* name;
  bool biquad, wide;
  Type in, out;
  Nan nan;
  bool second;  // also stores the output unconverted
  Real (*run)(const Kernels&, Record*, Real x, int32_t sf, Real* unconverted);
};

#define IIR_ONE(member, In, Out, ...)                                                             \
  [](const Kernels& k, Record* r, Real x, int32_t sf, Real*) -> Real {                            \
    (void)sf;                                                                                     \
    Out y{};                                                                                      \
    k.member(static_cast<In>(x), &y, r __VA_ARGS__);                                              \
    return y;                                                                                     \
  }
#define IIR_ONE_WIDE(member, In, Out, Wide, ...)                                                  \
  [](const Kernels& k, Record* r, Real x, int32_t sf, Real* unconverted) -> Real {                \
    (void)sf;                                                                                     \
    Out y{};                                                                                      \
    Wide u{};                                                                                     \
    k.member(static_cast<In>(x), &y, r __VA_ARGS__, &u);                                          \
    *unconverted = u;                                                                             \
    return y;                                                                                     \
  }
const OneSampleMember kOneSample[] = {
    {"BQOne_32f", true, false, Type::kFloat, Type::kFloat, Nan::kNone, false, IIR_ONE(BQOne_32f, float, float)},
    {"BQOne32f_16s", true, false, Type::k16, Type::k16, Nan::kIndefinite16, false,
     IIR_ONE(BQOne32f_16s, int16_t, int16_t, IIR_SF)},
    {"BQOne_64f", true, true, Type::kDouble, Type::kDouble, Nan::kNone, false, IIR_ONE(BQOne_64f, double, double)},
    {"BQOne64f_32f", true, true, Type::kFloat, Type::kFloat, Nan::kNone, false, IIR_ONE(BQOne64f_32f, float, float)},
    {"BQOne64f_16s", true, true, Type::k16, Type::k16, Nan::kIndefinite16, false,
     IIR_ONE(BQOne64f_16s, int16_t, int16_t, IIR_SF)},
    {"BQOne64f_32s", true, true, Type::k32, Type::k32, Nan::kLimited32, false,
     IIR_ONE(BQOne64f_32s, int32_t, int32_t, IIR_SF)},
    {"AROne_32f", false, false, Type::kFloat, Type::kFloat, Nan::kNone, false, IIR_ONE(AROne_32f, float, float)},
    {"AROne32f_16s", false, false, Type::k16, Type::k16, Nan::kIndefinite16, false,
     IIR_ONE(AROne32f_16s, int16_t, int16_t, IIR_SF)},
    {"AROne32f_16s_32f", false, false, Type::k16, Type::k16, Nan::kIndefinite16, true,
     IIR_ONE_WIDE(AROne32f_16s_32f, int16_t, int16_t, float, IIR_SF)},
    {"AROne_64f", false, true, Type::kDouble, Type::kDouble, Nan::kNone, false, IIR_ONE(AROne_64f, double, double)},
    {"AROne64f_32f", false, true, Type::kFloat, Type::kFloat, Nan::kNone, false,
     IIR_ONE(AROne64f_32f, float, float)},
    {"AROne64f_32f_64f", false, true, Type::kFloat, Type::kFloat, Nan::kNone, true,
     IIR_ONE_WIDE(AROne64f_32f_64f, float, float, double)},
    {"AROne64f_16s", false, true, Type::k16, Type::k16, Nan::kIndefinite16, false,
     IIR_ONE(AROne64f_16s, int16_t, int16_t, IIR_SF)},
    {"AROne64f_16s_64f", false, true, Type::k16, Type::k16, Nan::kIndefinite16, true,
     IIR_ONE_WIDE(AROne64f_16s_64f, int16_t, int16_t, double, IIR_SF)},
    {"AROne64f_32s", false, true, Type::k32, Type::k32, Nan::kLimited32, false,
     IIR_ONE(AROne64f_32s, int32_t, int32_t, IIR_SF)},
    {"AROne64f_32s_64f", false, true, Type::k32, Type::k32, Nan::kLimited32, true,
     IIR_ONE_WIDE(AROne64f_32s_64f, int32_t, int32_t, double, IIR_SF)},
};
#undef IIR_ONE
#undef IIR_ONE_WIDE
#undef IIR_ORDER
#undef IIR_TO
#undef IIR_SF

// The member of the family that takes and gives its arithmetic's own type.
Real Plain(const Kernels& k, bool biquad, bool wide, Record* r, Real x) {
  if (wide) {
    double y = 0;
    (biquad ? k.BQOne_64f : k.AROne_64f)(static_cast<double>(x), &y, r);
    return y;
  }
  float y = 0;
  (biquad ? k.BQOne_32f : k.AROne_32f)(static_cast<float>(x), &y, r);
  return y;
}

// Samples one call at a time, the delay line carried from call to call: each
// output within rounding of the exact filter, and exactly the family's plain
// member on the exactly converted sample, converted as the output type
// requires (the second precision holding its value unconverted); the delay
// lines then hold the same bits and follow the exact filter, every section
// of an odd count included. Order 0 gives B0·x and leaves the state alone.
void OneSampleCases(const Kernels& k, Trace& trace) {
  for (const OneSampleMember& m : kOneSample) {
    const std::vector<int> sizes = m.biquad ? std::vector<int>{1, 2, 3, 5} : std::vector<int>{0, 1, 2, 3, 4, 5, 7};
    for (int size : sizes) {
      for (int32_t sf : ScaleFactors(m.out)) {
        SCOPED_TRACE(::testing::Message() << m.name << (m.biquad ? " sections " : " order ") << size << " sf " << sf);
        Filter f(k, m.biquad, m.wide, size), plain(k, m.biquad, m.wide, size);
        const Type t = Arithmetic(m.wide);
        if (!m.biquad && size == 0) Put(t, f.state->delay, 0, 0.75L);  // must be left alone
        const std::vector<uint8_t> before = f.DelayBytes();
        const std::vector<Real> x = Samples(m.in, 48, 500u + static_cast<unsigned>(size));
        std::vector<Real> want;
        Real scale = 1;
        for (Real v : x) want.push_back(f.Step(v)), scale = std::max(scale, std::fabs(want.back()));
        const Real e = Tolerance(m.wide) * scale, s = IsInteger(m.out) ? Scale(sf) : 1;
        for (size_t i = 0; i < x.size(); ++i) {
          Real unconverted = std::numeric_limits<Real>::quiet_NaN();
          const Real got = m.run(k, f.state, x[i], sf, &unconverted);
          const Real exact = Plain(k, m.biquad, m.wide, plain.state, x[i]);
          ASSERT_TRUE(Within(m.out, got, want[i], e, s)) << "sample " << i;
          ASSERT_EQ(got, Convert(m.out, exact * s)) << "sample " << i << " against the plain member's " << Text(exact);
          if (m.second) {
            ASSERT_EQ(unconverted, exact) << "sample " << i;
          }
          trace.push_back(static_cast<double>(got));
        }
        if (!m.biquad && size == 0) {
          EXPECT_EQ(f.DelayBytes(), before) << "order 0 leaves the delay line alone";
          continue;
        }
        EXPECT_EQ(f.DelayBytes(), plain.DelayBytes());
        for (size_t i = 0; i < f.DelayCount(); ++i) {
          EXPECT_TRUE(Within(t, f.Delay(i), f.WantDelay(i), e)) << "delay " << i;
        }
      }
    }
  }
}

TEST_P(YVectorIirKernelBuilds, OneSampleRoutinesRunTheFilter) { RunWithTwin(OneSampleCases); }

// ---- integer outputs ----

// One output value v through every member with an integer output: the
// one-sample members as B0·x with B0 = v and x = 1 (a section, or order 0),
// the recursive passes as the sums v of a pass without feedback, alone (the
// one-at-a-time path) and four at once (the vector path).
struct IntegerRow {
  Real v;
  int32_t sf;
  Real want16, want32;
  uint32_t csr;     // the caller's rounding mode
  bool doubleOnly;  // v is no float
};

const uint32_t kNearest = 0x1F80u, kDown = 0x3F80u, kUp = 0x5F80u, kTowardZero = 0x7F80u;
const Real kNaN = std::numeric_limits<Real>::quiet_NaN();

const IntegerRow kIntegerRows[] = {
    {3, 1, 2, 2, kNearest, false},  // 1.5
    {5, 1, 2, 2, kNearest, false},  // 2.5: ties to even
    {7, 1, 4, 4, kNearest, false},
    {-5, 1, -2, -2, kNearest, false},
    {3, -3, 24, 24, kNearest, false},
    {2.5, 0, 2, 2, kNearest, false},
    {-2.5, 0, -2, -2, kNearest, false},
    {32767.5, 0, 32767, 32768, kNearest, false},
    {-32768.5, 0, -32768, -32768, kNearest, false},
    {40000.4, 0, 32767, 40000, kNearest, true},
    {-40000.6, 0, -32768, -40001, kNearest, true},
    {3e9, 0, 32767, INT32_MAX, kNearest, false},
    {1e12, 0, 32767, INT32_MAX, kNearest, false},
    {-1e12, 0, -32768, INT32_MIN, kNearest, false},
    {1e30, 4, 32767, INT32_MAX, kNearest, false},
    {2147483647.6, 0, 32767, INT32_MAX, kNearest, true},
    {-2147483649.0, 0, -32768, INT32_MIN, kNearest, true},
    {-2147483648.0, 0, -32768, INT32_MIN, kNearest, false},
    {2.5, 0, 2, 2, kDown, false},
    {-2.5, 0, -3, -3, kDown, false},
    {2.25, 0, 3, 3, kUp, false},
    {-2.75, 0, -2, -2, kTowardZero, false},
    {kNaN, 0, 0, 0, kNearest, false},  // by the member's rule
};

// A filter that passes v: B0 = v, no feedback.
Filter& Passing(Filter& f, bool biquad, bool wide, Real v) {
  const Type t = Arithmetic(wide);
  if (biquad) {
    Put(t, f.state->oneSample, 0, v);
    if (wide) Put(t, f.state->oneSample, 1, v);  // B0 B0 B1 B2 P1 P2
  } else {
    Put(t, f.state->taps, 0, v);
  }
  return f;
}

void IntegerCases(const Kernels& k, Trace& trace) {
  const std::vector<double> section = {1, 0, 0, 1, 0, 0}, order0 = {1, 1}, order1 = {1, 0, 1, 0};
  for (const IntegerRow& row : kIntegerRows) {
    const bool nan = std::isnan(row.v);
    if (nan && !NanIsPromised(k.build)) continue;
    auto expect = [&](const char* name, Type out, Nan rule, Real got) {
      const Real want = nan ? NanGives(rule) : out == Type::k16 ? row.want16 : row.want32;
      EXPECT_EQ(got, want) << name << " for " << Text(row.v) << " sf " << row.sf << " mode " << std::hex << row.csr;
      trace.push_back(static_cast<double>(got));
    };
    for (const OneSampleMember& m : kOneSample) {
      if (!IsInteger(m.out) || (row.doubleOnly && !m.wide)) continue;
      Filter f(k, m.biquad, m.wide, m.biquad ? 1 : 0, m.biquad ? section : order0);
      Passing(f, m.biquad, m.wide, row.v);
      Real unconverted = 0;
      const uint32_t saved = _mm_getcsr();
      _mm_setcsr(row.csr);
      const Real got = m.run(k, f.state, 1, row.sf, &unconverted);
      _mm_setcsr(saved);
      expect(m.name, m.out, m.nan, got);
    }
    for (const RecursiveMember& m : kRecursive) {
      if (!IsInteger(m.out) || (row.doubleOnly && !m.wide)) continue;
      for (int32_t len : {1, 4}) {
        Filter f(k, m.biquad, m.wide, 1, m.biquad ? section : order1);
        std::vector<Real> out, last;
        const uint32_t saved = _mm_getcsr();
        _mm_setcsr(row.csr);
        RunRecursive(k, m, f, std::vector<Real>(len, row.v), std::vector<Real>(f.Order(), 0), row.sf, 0, out, last);
        _mm_setcsr(saved);
        for (Real got : out) expect(m.name, m.out, m.nan, got);
      }
    }
  }
}

TEST_P(YVectorIirKernelBuilds, IntegerOutputsScaleRoundAndSaturate) { RunWithTwin(IntegerCases); }

}  // namespace
