// What a kernel under vector/simd needs of the processor build compiling it:
// the build's instruction headers, its loads, its absolute-value masks and
// the constants that name where the builds take different steps. This header
// (with YSimdBuild.h, which picks the prefix) is the one place that tests
// which build is compiled; kernels test the constants below, never the build.
// Everything has internal linkage: each build compiles its own copy with its
// own instruction set, so no build ever runs another's.
#pragma once
#include <emmintrin.h>

#include <cstdint>
#include <type_traits>

#include "vector/simd/YSimdBuild.h"

#if YSIMD_BUILD >= YSIMD_SSE3
#include <pmmintrin.h>
#endif
#if YSIMD_BUILD >= YSIMD_SSSE3
#include <tmmintrin.h>
#endif

// Instruction sets beyond SSE2.
#define YSIMD_HAS_LDDQU (YSIMD_BUILD >= YSIMD_SSE3)
#define YSIMD_HAS_SSSE3 (YSIMD_BUILD >= YSIMD_SSSE3)

// Where the builds take different steps, 1 in the builds that take the
// named one (kernels say why beside the step):
// the SSE2 build's search of a float block ends with the head alone
#define YSIMD_SEARCH_ENDS_WITH_HEAD (YSIMD_BUILD == YSIMD_SSE2)
// the SSE2 build's 16-bit extremes also return the value
#define YSIMD_EXTREMES16_RETURN_VALUE (YSIMD_BUILD == YSIMD_SSE2)
// the SSE2 build's complex window kernels weight in single precision, and
// its Hann recurrence rounds its first term to double
#define YSIMD_WINDOWS_SSE2_ROUNDING (YSIMD_BUILD == YSIMD_SSE2)
// the SSE2 build exports the single direct-form-1 step
#define YSIMD_EXPORTS_DF1_STEP (YSIMD_BUILD == YSIMD_SSE2)
// the SSE3 build's Hann window runs on the Blackman kernels' weights
#define YSIMD_HANN_ON_BLACKMAN_WEIGHTS (YSIMD_BUILD == YSIMD_SSE3)
// the SSE3 build's in-place double absolute value
#define YSIMD_HAS_ABS_64F_IN_PLACE (YSIMD_BUILD == YSIMD_SSE3)
// the SSE3 build has no double-precision magnitudes
#define YSIMD_HAS_DOUBLE_MAGNITUDE (YSIMD_BUILD != YSIMD_SSE3)
// the SSSE3 and SSE4.1 builds' longer 4-byte bit-reversal gather and the
// zero word closing their swap-pair tables
#define YSIMD_LONG_BIT_REVERSAL (YSIMD_BUILD >= YSIMD_SSSE3)
// the SSSE3 and SSE4.1 builds' IIR state layout: a second work area in the
// float biquad state and 16-byte direct-form-1 histories
#define YSIMD_IIR_SECOND_FLOAT_AREA (YSIMD_BUILD >= YSIMD_SSSE3)
// the SSSE3 and SSE4.1 builds' IIR integer outputs of NaN: the values their
// conversions fix, not the others' zero and most negative 32-bit value
#define YSIMD_IIR_FIXED_NAN_OUTPUTS (YSIMD_BUILD >= YSIMD_SSSE3)

// the SSE3 build's byte copy: aligned 4-byte words from the end backwards
// below 64 bytes, the page offsets of an aligned copy weighed only from 512
// bytes on, streaming from 512 KiB (the SSSE3 and SSE4.1 builds' from 1 MiB)
#define YSIMD_SSE3_BYTE_COPY (YSIMD_BUILD == YSIMD_SSE3)
// the SSE4.1 build's square root is its own, by the processor's instruction
// (vector/sse41/YSse41Sqrt.cpp), not the estimate refined in
// vector/simd/sse3up/YSimdMath.cpp
#define YSIMD_SQRT_BY_INSTRUCTION (YSIMD_BUILD == YSIMD_SSE41)

// The split-layout real transform (vector/simd/splitfft), which only the
// SSE2 and SSE3 builds compile, the namespace of its kernel tables, and
// whether it runs on the radix-4 engines of vector/simd/sse3up/fft, as the
// SSE3 build does: their twiddle layout, and rows one length longer
#define YSIMD_HAS_SPLIT_FFT (YSIMD_BUILD <= YSIMD_SSE3)
#if YSIMD_BUILD == YSIMD_SSE2
#define YSIMD_SPLIT_FFT YFftSse2
#elif YSIMD_BUILD == YSIMD_SSE3
#define YSIMD_SPLIT_FFT YFftSse3
#endif
#define YSIMD_SPLIT_FFT_ON_SSSE3_ENGINES (YSIMD_BUILD == YSIMD_SSE3)
// The quad-split real transform (vector/simd/ssse3up/fft) of the SSSE3 and
// SSE4.1 builds. The radix-4 engines (vector/simd/sse3up/fft) take the work
// area as the transform that runs them hands it over: bytes in the
// split-layout one, which leaves them a smaller cache block (the block
// changes no result), floats in the quad-split one; only the quad-split one
// splits a long transform into interleaved quarter transforms (the cores).
#define YSIMD_HAS_QUAD_FFT (YSIMD_BUILD >= YSIMD_SSSE3)
#define YSIMD_RADIX4_BLOCK (YSIMD_HAS_SPLIT_FFT ? 1024 : 2048)

// Streaming and prefetching of the product by a constant start later in the
// builds meant for processors with larger caches.
#define YSIMD_MULC_STREAM_BLOCKS (YSIMD_BUILD == YSIMD_SSE2 ? 8192 : 16384)
#define YSIMD_MULC_PREFETCH_ELEMENTS (YSIMD_BUILD == YSIMD_SSE2 ? 131072 : 262144)

// The byte mover and the cache size query: the SSE2 and SSE3 builds know the
// mover by its older name, the SSE2 build the query too.
#if YSIMD_BUILD <= YSIMD_SSE3
#define YSIMD_MOVE_8U YSIMD(ownsMove_8u_W7)
#else
#define YSIMD_MOVE_8U YSIMD(ownsMove_8u)
#endif
#if YSIMD_BUILD == YSIMD_SSE2
#define YSIMD_CACHE_SIZE YSIMD(ownGetCacheSize)
#else
#define YSIMD_CACHE_SIZE YSIMD(ownsCacheSize)
#endif

namespace YSimdOps {
namespace {

// The radix-4 engines' work area (YSIMD_RADIX4_BLOCK above).
using Radix4Work = std::conditional_t<YSIMD_HAS_SPLIT_FFT, uint8_t, float>;

inline uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }
inline bool Aligned16(const void* p) { return (Address(p) & 15) == 0; }

// The build's load of 16 bytes at any address: the SSE3 build reads them
// with LDDQU.
inline __m128i LoadUnaligned(const void* p) {
#if YSIMD_BUILD == YSIMD_SSE3
  return _mm_lddqu_si128(static_cast<const __m128i*>(p));
#else
  return _mm_loadu_si128(static_cast<const __m128i*>(p));
#endif
}

inline __m128i Load(const void* p, bool aligned) {
  return aligned ? _mm_load_si128(static_cast<const __m128i*>(p)) : LoadUnaligned(p);
}

inline __m128 LoadPs(const float* p, bool aligned) { return aligned ? _mm_load_ps(p) : _mm_loadu_ps(p); }

inline void Store(void* p, __m128i v, bool aligned) {
  if (aligned) {
    _mm_store_si128(static_cast<__m128i*>(p), v);
  } else {
    _mm_storeu_si128(static_cast<__m128i*>(p), v);
  }
}

// The eight 16-bit lanes of v sign-extended to 32 bits, the low four in lo:
// the SSE3 build doubles each lane and shifts its sign down, the others
// take a negative lane's mask of ones as its sign-extension half.
inline void Widen16(__m128i v, __m128i& lo, __m128i& hi) {
#if YSIMD_BUILD == YSIMD_SSE3
  lo = _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16);
  hi = _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16);
#else
  const __m128i sign = _mm_cmpgt_epi16(_mm_setzero_si128(), v);
  lo = _mm_unpacklo_epi16(v, sign);
  hi = _mm_unpackhi_epi16(v, sign);
#endif
}

// Masks that clear the sign of each 32-bit or 64-bit lane.
inline __m128i AbsMask32() { return _mm_set1_epi32(0x7FFFFFFF); }
inline __m128i AbsMask64() { return _mm_set1_epi64x(0x7FFFFFFFFFFFFFFFll); }

// Saturated absolute values of 16-bit and 32-bit lanes (the most negative
// value gives the largest): through sign masks in the builds without PABS.
inline __m128i AbsSaturated16(__m128i v) {
#if YSIMD_HAS_SSSE3
  return _mm_abs_epi16(_mm_max_epi16(v, _mm_set1_epi16(-32767)));
#else
  const __m128i sign = _mm_srai_epi16(v, 15);
  return _mm_subs_epi16(_mm_xor_si128(v, sign), sign);
#endif
}

inline __m128i AbsSaturated32(__m128i v) {
#if YSIMD_HAS_SSSE3
  const __m128i r = _mm_abs_epi32(v);
  return _mm_xor_si128(r, _mm_srai_epi32(r, 31));  // only the most negative value stays negative
#else
  const __m128i sign = _mm_srai_epi32(v, 31);
  const __m128i r = _mm_sub_epi32(_mm_xor_si128(v, sign), sign);
  return _mm_add_epi32(r, _mm_cmpeq_epi32(r, _mm_set1_epi32(INT32_MIN)));  // the most negative value saturates
#endif
}

}  // namespace
}  // namespace YSimdOps
