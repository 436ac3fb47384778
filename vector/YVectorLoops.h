#pragma once
#include <emmintrin.h>
#include <pmmintrin.h>
#include <xmmintrin.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

// Kernels whose time is spent in one short loop start that loop on a 64-byte
// boundary. On current processors the same loop runs up to twice as slowly
// at some offsets within a 64-byte line, and without the alignment any edit
// elsewhere in the library could move it there.
#define YVEC_ALIGNED_LOOPS __attribute__((optimize("align-loops=64")))

// The body loops of the processor builds' widening conversions and in-place
// scaling. Each build includes this into its own kernels, compiled with its
// own instruction set; everything here has internal linkage, so no build ever
// runs another build's copy. The loops hold no test but their own count (the
// alignment is decided before them) and index both arrays with one counter,
// which keeps them short. SSE2 instructions only, except the LDDQU form.
namespace YVecLoops {
namespace {

// How a loop reads its source and writes its destination.
enum class Form {
  kAligned,          // aligned loads and stores
  kSourceUnaligned,  // unaligned loads, aligned stores
  kSourceLddqu,      // LDDQU loads (SSE3), aligned stores
  kUnaligned,        // unaligned loads and stores
};
template <Form form>
using FormTag = std::integral_constant<Form, form>;

template <Form form>
inline __m128i Load(const void* p) {
  if constexpr (form == Form::kAligned) {
    return _mm_load_si128(static_cast<const __m128i*>(p));
  } else if constexpr (form == Form::kSourceLddqu) {
    return _mm_lddqu_si128(static_cast<const __m128i*>(p));
  } else {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
  }
}

template <Form form>
inline void Store(float* p, __m128 v) {
  if constexpr (form == Form::kUnaligned) {
    _mm_storeu_ps(p, v);
  } else {
    _mm_store_ps(p, v);
  }
}

// `count` elements, a multiple of `perPass`: `widen(source, FormTag, out)`
// turns the `perPass` elements at its pointer into `perPass / 4` float
// vectors, which are stored in order.
template <Form form, int perPass, typename S, typename Widen>
YVEC_ALIGNED_LOOPS inline void WidenPasses(const S* src, float* dst, size_t count, Widen widen) {
  for (size_t i = 0; i < count; i += perPass) {
    __m128 out[perPass / 4];
    widen(src + i, FormTag<form>(), out);
    for (int k = 0; k < perPass / 4; ++k) Store<form>(dst + i + 4 * k, out[k]);
  }
}

// The loop the addresses call for: unaligned when the destination is not
// 16-byte aligned, `misalignedSource` when only the source is not.
template <Form misalignedSource, int perPass, typename S, typename Widen>
YVEC_ALIGNED_LOOPS inline void WidenByAlignment(const S* src, float* dst, size_t count, Widen widen) {
  if ((reinterpret_cast<uintptr_t>(dst) & 15) != 0) {
    WidenPasses<Form::kUnaligned, perPass>(src, dst, count, widen);
  } else if ((reinterpret_cast<uintptr_t>(src) & 15) != 0) {
    WidenPasses<misalignedSource, perPass>(src, dst, count, widen);
  } else {
    WidenPasses<Form::kAligned, perPass>(src, dst, count, widen);
  }
}

// After the scalar steps that align the destination: passes of `perPass`
// elements in the form the addresses call for, then the rest in halving
// steps (perPass / 2, ..., 1) through `scalar`, one element at a time.
template <Form misalignedSource, int perPass, typename S, typename Widen, typename Scalar>
YVEC_ALIGNED_LOOPS inline void WidenBody(const S* src, float* dst, int32_t len, Widen widen, Scalar scalar) {
  const int32_t whole = len / perPass * perPass;
  WidenByAlignment<misalignedSource, perPass>(src, dst, static_cast<size_t>(whole), widen);
  src += whole;
  dst += whole;
  len -= whole;
  for (int32_t step = perPass / 2; step >= 1; step /= 2) {
    if (len < step) continue;
    for (int32_t i = 0; i < step; ++i) dst[i] = scalar(src[i]);
    src += step;
    dst += step;
    len -= step;
  }
}

// `count` floats, a multiple of 8, scaled in place in blocks of eight; with
// `prefetch`, each block first asks for the line 64 bytes ahead.
template <bool aligned, bool prefetch>
YVEC_ALIGNED_LOOPS inline void ScaleBlocks(float* p, size_t count, __m128 factor) {
  for (size_t i = 0; i < count; i += 8) {
    if (prefetch) _mm_prefetch(reinterpret_cast<const char*>(p + i) + 64, _MM_HINT_NTA);
    const __m128 x = _mm_mul_ps(aligned ? _mm_load_ps(p + i) : _mm_loadu_ps(p + i), factor);
    const __m128 y = _mm_mul_ps(aligned ? _mm_load_ps(p + i + 4) : _mm_loadu_ps(p + i + 4), factor);
    if (aligned) {
      _mm_store_ps(p + i, x);
      _mm_store_ps(p + i + 4, y);
    } else {
      _mm_storeu_ps(p + i, x);
      _mm_storeu_ps(p + i + 4, y);
    }
  }
}

YVEC_ALIGNED_LOOPS inline void ScaleInPlace(float* p, size_t count, __m128 factor, bool aligned, bool prefetch) {
  if (aligned) {
    prefetch ? ScaleBlocks<true, true>(p, count, factor) : ScaleBlocks<true, false>(p, count, factor);
  } else {
    prefetch ? ScaleBlocks<false, true>(p, count, factor) : ScaleBlocks<false, false>(p, count, factor);
  }
}

}  // namespace
}  // namespace YVecLoops
