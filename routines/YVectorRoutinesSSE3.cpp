// The complex multiply-add in its SSE3 form: two pairs per step with
// duplicated lanes and an add-subtract.

#include <pmmintrin.h>

#include "routines/YVectorRoutines.h"

extern "C" void asm_MultiplyArraysComplexAddSrc2DstSSE3(float* dst, const float* a, const float* b,
                                                        int32 n) {
    if (n <= 0) return;
    const int32 single = n & 1;
    YVectorPlain::MultiplyArraysComplexAddSrc2Dst(dst, a, b, single);
    for (int32 k = single; k < n; k += 2) {
        const __m128 av = _mm_loadu_ps(a + 2 * k);
        const __m128 bv = _mm_loadu_ps(b + 2 * k);
        const __m128 br = _mm_moveldup_ps(bv);
        const __m128 bi = _mm_movehdup_ps(bv);
        const __m128 swapped = _mm_shuffle_ps(av, av, _MM_SHUFFLE(2, 3, 0, 1));
        // (ar·br − ai·bi, ai·br + ar·bi)
        const __m128 product = _mm_addsub_ps(_mm_mul_ps(av, br), _mm_mul_ps(swapped, bi));
        _mm_storeu_ps(dst + 2 * k, _mm_add_ps(_mm_loadu_ps(dst + 2 * k), product));
    }
}
