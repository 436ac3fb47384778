// The SSSE3 build's fixed-size FFT kernels and radix-4 engines give the bits
// of their SSE3 namesakes for every input, scale and alignment: random data
// with signed zeros, subnormals, infinities and NaNs, every source and
// destination offset of 0 to 3 floats, in place and out of place.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "tests/vector/YFftReference.h"
#include "vector/YFftTables.h"
#include "vector/YFftSpec.h"
#include "vector/sse3/fft/YFftSse3Kernels.h"
#include "vector/sse3/fft/YFftSse3Tables.h"
#include "vector/ssse3/YSsse3BitRev.h"
#include "vector/ssse3/fft/YFftSsse3.h"

namespace {

// Floats at a 32-byte boundary plus `offset` floats.
struct Buffer {
  // Rounding up to a 32-byte boundary skips at most 7 floats, so the 16 spare ones always leave
  // room for count floats after the offset. The data pointer refers into raw, so a copied Buffer
  // would still point at the storage of the one it was copied from.
  explicit Buffer(size_t count, size_t offset = 0) : raw(count + offset + 16, 0.0f) {
    data = reinterpret_cast<float*>(YFft::AlignUp32(raw.data())) + offset;
  }
  std::vector<float> raw;
  float* data;
};

// About one value in six comes from the special list, the rest from -100 to 100. The two small
// entries are below the smallest normal float, and 3e38f is close enough to the largest that
// adding it to itself overflows to infinity. The caller's generator advances with each call, so
// successive signals differ while a fixed seed keeps the sequence repeatable.
std::vector<float> Signal(std::mt19937& rng, size_t n) {
  const float inf = std::numeric_limits<float>::infinity();
  const float special[] = {0.0f, -0.0f, inf, -inf, std::numeric_limits<float>::quiet_NaN(), 1e-40f, -3e-41f, 3e38f};
  std::uniform_real_distribution<float> wide(-100.0f, 100.0f);
  std::vector<float> v(n);
  for (float& x : v) x = rng() % 6 == 0 ? special[rng() % 8] : wide(rng);
  return v;
}

using Plain = void (*)(const float*, float*);
using Scaled = void (*)(const float*, float*, float);
// The length is in floats, not points, because buffers, copies and comparisons are all sized by
// it: a complex kernel of 8 points has 16 here.
struct Kernel {
  const char* name;
  int floats;
  Plain sse3, ssse3;
  Scaled sse3Scaled, ssse3Scaled;
};

// Sizes 1 and 2 are listed by hand because their names carry no direction. YSIZED adds four rows
// for each larger size, real and complex, forward and inverse; YSIZED(4) gives rFFTfwd_4 with 4
// floats and cFFTfwd_4 with 8.
const Kernel kKernels[] = {
    {"rFFT_1", 1, t7_ipps_rFFT_1_32f, v8_ipps_rFFT_1_32f, t7_ipps_rFFT_1_scale_32f, v8_ipps_rFFT_1_scale_32f},
    {"rFFT_2", 2, t7_ipps_rFFT_2_32f, v8_ipps_rFFT_2_32f, t7_ipps_rFFT_2_scale_32f, v8_ipps_rFFT_2_scale_32f},
    {"cFFT_1", 2, t7_ipps_cFFT_1_32fc, v8_ipps_cFFT_1_32fc, t7_ipps_cFFT_1_scale_32fc, v8_ipps_cFFT_1_scale_32fc},
    {"cFFT_2", 4, t7_ipps_cFFT_2_32fc, v8_ipps_cFFT_2_32fc, t7_ipps_cFFT_2_scale_32fc, v8_ipps_cFFT_2_scale_32fc},
#define YSIZED(N)                                                                                                 \
  {"rFFTfwd_" #N, N, t7_ipps_rFFTfwd_##N##_32f, v8_ipps_rFFTfwd_##N##_32f, t7_ipps_rFFTfwd_##N##_scale_32f,       \
   v8_ipps_rFFTfwd_##N##_scale_32f},                                                                              \
      {"rFFTinv_" #N, N, t7_ipps_rFFTinv_##N##_32f, v8_ipps_rFFTinv_##N##_32f, t7_ipps_rFFTinv_##N##_scale_32f,   \
       v8_ipps_rFFTinv_##N##_scale_32f},                                                                          \
      {"cFFTfwd_" #N, 2 * N, t7_ipps_cFFTfwd_##N##_32fc, v8_ipps_cFFTfwd_##N##_32fc,                              \
       t7_ipps_cFFTfwd_##N##_scale_32fc, v8_ipps_cFFTfwd_##N##_scale_32fc},                                       \
      {"cFFTinv_" #N, 2 * N, t7_ipps_cFFTinv_##N##_32fc, v8_ipps_cFFTinv_##N##_32fc,                              \
       t7_ipps_cFFTinv_##N##_scale_32fc, v8_ipps_cFFTinv_##N##_scale_32fc},
    YSIZED(4) YSIZED(8) YSIZED(16) YSIZED(32)
#undef YSIZED
};

TEST(YVectorFftTwinKernels, FixedSizeKernelsGiveTheSse3Bits) {
  std::mt19937 rng(11);
  // A third makes the products round, where 0.125 and -2 mostly just shift the exponent. Zero
  // turns infinities into NaN and keeps the signs of zeros, and 1e-38f is itself subnormal.
  const float scales[] = {0.125f, 1.0f / 3.0f, -2.0f, 0.0f, 1e-38f};
  for (const Kernel& k : kKernels) {
    const size_t n = size_t(k.floats);
    for (int round = 0; round < 4; ++round) {
      const std::vector<float> x = Signal(rng, n);
      for (size_t so = 0; so < 4; ++so) {
        for (size_t dof = 0; dof < 4; ++dof) {
          Buffer src(n, so), a(n, dof), b(n, dof);
          std::memcpy(src.data, x.data(), n * sizeof(float));
          // Both builds read the same source buffer but write to destinations of equal alignment,
          // so a difference in the results comes from the kernels and not from their inputs.
          k.sse3(src.data, a.data);
          k.ssse3(src.data, b.data);
          // The bytes are compared because a float comparison would reject equal NaNs and accept 0
          // against -0.
          ASSERT_EQ(std::memcmp(a.data, b.data, n * sizeof(float)), 0) << k.name << " " << so << " " << dof;
          // The offsets sum to 0 through 6, so each round runs through all five scales. With so =
          // 3, dof = 3 and round = 3 the index is 9 % 5 = 4, which picks 1e-38f.
          const float scale = scales[(so + dof + size_t(round)) % 5];
          k.sse3Scaled(src.data, a.data, scale);
          k.ssse3Scaled(src.data, b.data, scale);
          ASSERT_EQ(std::memcmp(a.data, b.data, n * sizeof(float)), 0) << k.name << " scaled " << scale;
        }
        // In place.
        Buffer a(n, so), b(n, so);
        // Each kernel overwrites its input here, so each needs its own copy of the signal.
        std::memcpy(a.data, x.data(), n * sizeof(float));
        std::memcpy(b.data, x.data(), n * sizeof(float));
        k.sse3(a.data, a.data);
        k.ssse3(b.data, b.data);
        ASSERT_EQ(std::memcmp(a.data, b.data, n * sizeof(float)), 0) << k.name << " in place " << so;
      }
    }
  }
}

// Each build's own twiddle and bit-reversal tables for 2^bits points.
struct Tables {
  explicit Tables(int bits)
      : sine((size_t(1) << (bits + 1)) + 64), t7(4 * (size_t(1) << bits) + 64), v8(t7.size()),
        rev7((size_t(1) << bits) + 64), rev8(rev7.size()) {
    // The sine table is for twice the transform's points. Up to order 10 the fixed table serves,
    // and its own order, 10, is passed along with it. For example, bits = 8 gives order 9 and uses
    // the fixed table, while bits = 10 gives order 11 and a computed one.
    const int order = bits + 1, sineOrder = order <= 10 ? 10 : order;
    const float* q = fft_fix_twiddle_table_32f;
    if (order > 10) {
      q = reinterpret_cast<float*>(YFft::AlignUp32(sine.data()));
      // Casting away const is allowed here because q has just been pointed at this object's own
      // sine storage, not at the fixed table. A quarter wave with both ends takes 2^(order - 2) +
      // 1 floats, well within the 2^order + 64 reserved.
      px_ipps_initTabTwdBase_32f(order, const_cast<float*>(q));
    }
    tw7 = reinterpret_cast<float*>(YFft::AlignUp32(t7.data()));
    tw8 = reinterpret_cast<float*>(YFft::AlignUp32(v8.data()));
    // Both builds start from the same sine values but fill separate tables, and each engine must
    // be given its own build's. The tables are never compared with each other, only the transforms
    // made with them.
    t7_ipps_initTabTwd_L1_32f(bits, q, sineOrder, tw7);
    v8_ipps_initTabTwd_L1_32f(bits, q, sineOrder, tw8);
    r7 = reinterpret_cast<int32_t*>(YFft::AlignUp32(rev7.data()));
    r8 = reinterpret_cast<int32_t*>(YFft::AlignUp32(rev8.data()));
    t7_ipps_initTabBitRevNorm(bits, r7);
    v8_ipps_initTabBitRevNorm(bits, r8);
  }
  // Declaration order matters: v8 and rev8 take their sizes from t7 and rev7, which must therefore
  // be constructed first. The pointers below refer into these vectors.
  std::vector<float> sine, t7, v8;
  std::vector<int32_t> rev7, rev8;
  float *tw7, *tw8;
  int32_t *r7, *r8;
};

bool SameFloats(const float* a, const float* b, size_t n) { return std::memcmp(a, b, n * sizeof(float)) == 0; }

// Every engine over its domain, both directions, source aligned and 8 bytes
// off (the wide and narrow first passes), in place and out of place, with
// interleaved and quad-split output; H = 2048 and 4096 cross the SSSE3
// build's cache blocking, and at H = 65536 its split-array engine writes its
// last stage straight into the arrays where the SSE3 one copies.
TEST(YVectorFftTwinKernels, Radix4EnginesGiveTheSse3Bits) {
  std::mt19937 rng(12);
  for (int bits : {3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 16}) {
    const bool large = bits == 16;  // only the split-array engine's direct last stage
    const int n = 1 << bits;
    const size_t floats = 2 * size_t(n);
    // The tables depend only on the size, so one set serves both directions and every engine
    // below.
    const Tables t(bits);
    for (bool inverse : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "n " << n << (inverse ? " inverse" : " forward"));
      const std::vector<float> x = Signal(rng, floats);
      auto norm7 = inverse ? t7_ipps_cRadix4InvNorm_32fc : t7_ipps_cRadix4FwdNorm_32fc;
      auto norm8 = inverse ? v8_ipps_cRadix4InvNorm_32fc : v8_ipps_cRadix4FwdNorm_32fc;
      for (size_t so : {size_t(0), size_t(2)}) {
        // This leaves only the offset loop; the split-array check at the end still runs for the
        // large size.
        if (large) break;
        for (bool inPlace : {false, true}) {
          Buffer s7(floats, so), s8(floats, so), d7(floats, inPlace ? so : 0), d8(floats, inPlace ? so : 0);
          Buffer w7(floats), w8(floats);
          std::memcpy(s7.data, x.data(), floats * sizeof(float));
          std::memcpy(s8.data, x.data(), floats * sizeof(float));
          // The two builds declare the work buffer differently, bytes for SSE3 and floats for
          // SSSE3, hence the cast on this side only. Both get 2n floats.
          norm7(s7.data, inPlace ? s7.data : d7.data, n, t.tw7, t.r7, reinterpret_cast<uint8_t*>(w7.data));
          norm8(s8.data, inPlace ? s8.data : d8.data, n, t.tw8, t.r8, w8.data);
          ASSERT_TRUE(SameFloats(inPlace ? s7.data : d7.data, inPlace ? s8.data : d8.data, floats))
              << "Norm, source offset " << so << (inPlace ? " in place" : "");
        }
      }
      // Split arrays, natural order in, natural order out.
      if (n >= 8 && !large) {
        // The signal is simply cut in half, not deinterleaved: for n = 8, values 0 to 7 are the
        // real parts and 8 to 15 the imaginary ones. Any data will do, since the builds are
        // compared with each other and not with a reference transform.
        std::vector<float> re(x.begin(), x.begin() + n), im(x.begin() + n, x.end());
        const size_t count = size_t(n);
        Buffer o7r(count), o7i(count), o8r(count), o8i(count), w7(floats), w8(floats);
        (inverse ? t7_ipps_crRadix4InvNorm_32f : t7_ipps_crRadix4FwdNorm_32f)(
            re.data(), im.data(), o7r.data, o7i.data, n, t.tw7, t.r7, reinterpret_cast<uint8_t*>(w7.data));
        (inverse ? v8_ipps_crRadix4InvNorm_32f : v8_ipps_crRadix4FwdNorm_32f)(re.data(), im.data(), o8r.data,
                                                                             o8i.data, n, t.tw8, t.r8, w8.data);
        ASSERT_TRUE(SameFloats(o7r.data, o8r.data, count) && SameFloats(o7i.data, o8i.data, count))
            << "split Norm";
      }
      // Bit-reversed input in place: interleaved plain engines from 32 values
      // (aligned and 8 bytes off), split-array ones from 128.
      if (n >= 32 && !large) {
        for (size_t off : {size_t(0), size_t(2)}) {
          for (int format : {1, 0}) {
            Buffer a(floats, off), b(floats, off), w7(floats), w8(floats);
            // The random data is not permuted first; it simply stands for input already in
            // bit-reversed order.
            std::memcpy(a.data, x.data(), floats * sizeof(float));
            std::memcpy(b.data, x.data(), floats * sizeof(float));
            (inverse ? t7_ipps_cRadix4Inv_32fc : t7_ipps_cRadix4Fwd_32fc)(a.data, n, t.tw7,
                                                                          reinterpret_cast<uint8_t*>(w7.data), format);
            (inverse ? v8_ipps_cRadix4Inv_32fc : v8_ipps_cRadix4Fwd_32fc)(b.data, n, t.tw8, w8.data, format);
            ASSERT_TRUE(SameFloats(a.data, b.data, floats)) << "plain, offset " << off << " format " << format;
          }
        }
      }
      if (n >= 128) {
        // Here r7 and r8 are the real parts, not the bit-reversal tables t.r7 and t.r8. The second
        // pair is copied before either engine runs, because both work in place.
        std::vector<float> r7(x.begin(), x.begin() + n), i7(x.begin() + n, x.end()), r8 = r7, i8 = i7;
        Buffer w7(floats), w8(floats);
        (inverse ? t7_ipps_crRadix4Inv_32f : t7_ipps_crRadix4Fwd_32f)(r7.data(), i7.data(), n, t.tw7,
                                                                      reinterpret_cast<uint8_t*>(w7.data));
        (inverse ? v8_ipps_crRadix4Inv_32f : v8_ipps_crRadix4Fwd_32f)(r8.data(), i8.data(), n, t.tw8, w8.data);
        ASSERT_TRUE(SameFloats(r7.data(), r8.data(), r7.size()) && SameFloats(i7.data(), i8.data(), i7.size()))
            << "split plain";
      }
    }
  }
}

}  // namespace
