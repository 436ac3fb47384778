// Sources of the SSE2 build that the SSE3 build shares are compiled twice: as
// the SSE2 build (prefix w7_) and, with YSSE2_AS_SSE3 defined, as the SSE3
// build (prefix t7_), so that the two cannot drift apart. Their exported
// names are spelled YW7(name), their C++ namespaces YW7_FFT and YW7_IIR, their
// records YW7_SPEC and YW7_IIR_STATE; where the builds' Parts differ, the source says so under
// `#if YW7_SSE3`. This header and the shared headers may be included again
// with YW7_DECLARE_SSE3 (or YW7_DECLARE_SSE2) defined, so that one file can
// declare both builds; including this header again afterwards restores the
// compiled build's names.
#undef YW7_SSE3
#undef YW7_BUILD
#undef YW7_FFT
#undef YW7_SPEC
#undef YW7_IIR
#undef YW7_IIR_STATE
#if defined(YW7_DECLARE_SSE3) || (defined(YSSE2_AS_SSE3) && !defined(YW7_DECLARE_SSE2))
#define YW7_SSE3 1
#define YW7_BUILD t7
#define YW7_FFT YFftSse3
#define YW7_SPEC T7RealFftSpec
#define YW7_IIR YVecSse3Iir
#define YW7_IIR_STATE YVecSse3IirState
#else
#define YW7_SSE3 0
#define YW7_BUILD w7
#define YW7_FFT YFftSse2
#define YW7_SPEC W7RealFftSpec
#define YW7_IIR YVecSse2Iir
#define YW7_IIR_STATE YVecSse2IirState
#endif
#define YW7_CAT2(a, b) a##_##b
#define YW7_CAT(a, b) YW7_CAT2(a, b)
#define YW7(name) YW7_CAT(YW7_BUILD, name)
// Hands YW7_BUILD, expanded, to a macro that pastes a build prefix itself.
#define YW7_APPLY(macro, ...) macro(__VA_ARGS__)
