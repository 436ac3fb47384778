#pragma once
// The functions of the transforms that the SSSE3 sources give the SSSE3
// build (v8_) and, compiled again, the SSE4.1 build (p8_), gathered per
// build so that one suite of tests runs over both. The build a translation
// unit declares (vector/ssse3/YSsse3Name.h) is the one YFFT_SSSE3_TABLE fills
// in: tests/vector/YFftSse41Build.cpp fills in the SSE4.1 build's.
#include "vector/YFftReal.h"
#include "vector/ssse3/fft/YFftSsse3.h"

#define YFFT_SSSE3_FUNCTIONS(X) \
  X(ippsFFTFree_R_32f) X(ippsFFTFwd_RToPerm_32f) X(ippsFFTGetBufSize_R_32f) X(ippsFFTGetSize_R_32f) \
  X(ippsFFTInitAlloc_R_32f) X(ippsFFTInit_R_32f) X(ippsFFTInv_PermToR_32f) X(ipps_cCcsRecombine_32f) \
  X(ipps_cFFT_1_32fc) X(ipps_cFFT_1_scale_32fc) X(ipps_cFFT_2_32fc) X(ipps_cFFT_2_scale_32fc) \
  X(ipps_cFFTfwd_16_32fc) X(ipps_cFFTfwd_16_scale_32fc) X(ipps_cFFTfwd_32_32fc) X(ipps_cFFTfwd_32_scale_32fc) \
  X(ipps_cFFTfwd_4_32fc) X(ipps_cFFTfwd_4_scale_32fc) X(ipps_cFFTfwd_8_32fc) X(ipps_cFFTfwd_8_scale_32fc) \
  X(ipps_cFFTinv_16_32fc) X(ipps_cFFTinv_16_scale_32fc) X(ipps_cFFTinv_32_32fc) X(ipps_cFFTinv_32_scale_32fc) \
  X(ipps_cFFTinv_4_32fc) X(ipps_cFFTinv_4_scale_32fc) X(ipps_cFFTinv_8_32fc) X(ipps_cFFTinv_8_scale_32fc) \
  X(ipps_cFftFwd_CoreMT_32fc) X(ipps_cFftFwd_Fact2_32fc) X(ipps_cFftFwd_Fact4_32fc) \
  X(ipps_cFftFwd_Fact4_Last_32fc) X(ipps_cFftInv_CoreMT_32fc) X(ipps_cFftInv_Fact2_32fc) \
  X(ipps_cFftInv_Fact4_32fc) X(ipps_cFftInv_Fact4_Last_32fc) X(ipps_cFft_BlkMerge_32fc) \
  X(ipps_cFft_BlkSplit_32fc) X(ipps_cRadix4FwdNorm_32fc) X(ipps_cRadix4Fwd_32fc) X(ipps_cRadix4InvNorm_32fc) \
  X(ipps_cRadix4Inv_32fc) X(ipps_cRealRecombine_32f) X(ipps_crFftFwd_CoreMT_32f) \
  X(ipps_crFftFwd_Fact4_Last_32f) X(ipps_crFftInv_CoreMT_32f) X(ipps_crFftInv_Fact4_Last_32f) \
  X(ipps_crFft_BlkMerge_32f) X(ipps_crFft_BlkSplit_32f) X(ipps_crRadix4FwdNorm_32f) X(ipps_crRadix4Fwd_32f) \
  X(ipps_crRadix4InvNorm_32f) X(ipps_crRadix4Inv_32f) X(ipps_getSizesTwd_Large_32f) X(ipps_initTabTwdBase_32f) \
  X(ipps_initTabTwdCcsRec_32f) X(ipps_initTabTwdRealRec_32f) X(ipps_initTabTwd_L1_32f) X(ipps_rFFT_1_32f) \
  X(ipps_rFFT_1_scale_32f) X(ipps_rFFT_2_32f) X(ipps_rFFT_2_scale_32f) X(ipps_rFFTfwd_16_32f) \
  X(ipps_rFFTfwd_16_scale_32f) X(ipps_rFFTfwd_32_32f) X(ipps_rFFTfwd_32_scale_32f) X(ipps_rFFTfwd_4_32f) \
  X(ipps_rFFTfwd_4_scale_32f) X(ipps_rFFTfwd_8_32f) X(ipps_rFFTfwd_8_scale_32f) X(ipps_rFFTinv_16_32f) \
  X(ipps_rFFTinv_16_scale_32f) X(ipps_rFFTinv_32_32f) X(ipps_rFFTinv_32_scale_32f) X(ipps_rFFTinv_4_32f) \
  X(ipps_rFFTinv_4_scale_32f) X(ipps_rFFTinv_8_32f) X(ipps_rFFTinv_8_scale_32f)

struct FftSsse3Build {
#define YFFT_SSSE3_MEMBER(name) decltype(&YV8(name)) name;
  YFFT_SSSE3_FUNCTIONS(YFFT_SSSE3_MEMBER)
#undef YFFT_SSSE3_MEMBER
};

#define YFFT_SSSE3_ENTRY(name) YV8(name),
#define YFFT_SSSE3_TABLE \
  FftSsse3Build { YFFT_SSSE3_FUNCTIONS(YFFT_SSSE3_ENTRY) }

const FftSsse3Build& FftSse41Build();
