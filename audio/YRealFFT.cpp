/*
 * Wraps a real FFT whose tables and work memory are built once per size and then reused. Prepare
 * must succeed before Forward or Inverse is called, and the default scaling makes the pair return
 * the original values. Both transforms use the same work buffer, so one object serves one call at
 * a time.
 */
#include "audio/YRealFFT.h"

#include <cmath>

#include "core/YException.h"
#include "vector/YVectorBasics.h"

void YRealFFT::Prepare(int32 n) {
    if (n == size && spec != nullptr) return;
    // The upper bound also keeps the shift in the loop below within 32 bits.
    if (n < 1 || n > (1 << 27) || (n & (n - 1)) != 0)
        throw YException(YString(), YString("The transform size must be a power of two."), 0);
    // The size stays 0 until the new tables exist, so a failed Prepare is tried afresh by the next
    // call.
    Release();
    int32 o = 0;
    while ((int32(1) << (o + 1)) <= n) ++o;
    order = o;
    if (ippsFFTInitAlloc_R_32f(&spec, order, YVec::kFftNoDivision, 1) != 0 || spec == nullptr) {
        spec = nullptr;
        throw YException(YString(), YString("The transform could not be prepared."), 0);
    }
    int32 bytes = 0;
    ippsFFTGetBufSize_R_32f(spec, &bytes);
    buffer = bytes > 0 ? new uint8[size_t(bytes)] : nullptr;
    // The transform is created without division, so forward and inverse together multiply by n,
    // which this factor cancels.
    scale = 1.0f / float(n);
    size = n;
}

void YRealFFT::Forward(float* data) const {
    ippsFFTFwd_RToPerm_32f_I(data, spec, buffer);
    for (int32 i = 0; i < size; ++i) data[i] += 1e-15f;
}

void YRealFFT::Inverse(float* data) const {
    ippsFFTInv_PermToR_32f_I(data, spec, buffer);
    float g = gain;
    if (scaleOnInverse) g *= scale;
    // A total factor of exactly 1 skips the pass over the data.
    if (std::fabs(double(g) - 1.0) >= 1e-20)
        for (int32 i = 0; i < size; ++i) data[i] *= g;
}

void YRealFFT::Release() {
    if (spec != nullptr) ippsFFTFree_R_32f(spec);
    spec = nullptr;
    delete[] buffer;
    buffer = nullptr;
    // A later Prepare of the same size must build the transform again.
    size = 0;
}

void YMultiplyPermSpectra(const float* a, const float* b, float* dst, int32 n) {
    if (n < 1) return;
    dst[0] = a[0] * b[0];
    if (n < 2) return;
    dst[1] = a[1] * b[1];
    // The remaining values are n / 2 - 1 pairs of real and imaginary parts: 511 pairs for n =
    // 1024, after the two real values at the front.
    if (n > 2)
        ippsMul_32fc(reinterpret_cast<const YVecComplex32f*>(a + 2), reinterpret_cast<const YVecComplex32f*>(b + 2),
                     reinterpret_cast<YVecComplex32f*>(dst + 2), n / 2 - 1);
}
