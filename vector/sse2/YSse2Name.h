// Sources of the SSE2 build that the SSE3 build shares are compiled twice: as
// the SSE2 build (prefix w7_) and, with YSSE2_AS_SSE3 defined, as the SSE3
// build (prefix t7_), so that the two cannot drift apart. Their exported
// names are spelled YW7(name), their C++ namespace YW7_FFT, their record
// YW7_SPEC; where the builds differ, the source says so under
// `#if YW7_SSE3`. This header and the shared headers may be included again
// with YW7_DECLARE_SSE3 (or YW7_DECLARE_SSE2) defined, so that one file can
// declare both builds; including this header again afterwards restores the
// compiled build's names.
#undef YW7_SSE3
#undef YW7_BUILD
#undef YW7_FFT
#undef YW7_SPEC
#if defined(YW7_DECLARE_SSE3) || (defined(YSSE2_AS_SSE3) && !defined(YW7_DECLARE_SSE2))
#define YW7_SSE3 1
#define YW7_BUILD t7
#define YW7_FFT YFftSse3
#define YW7_SPEC T7RealFftSpec
#else
#define YW7_SSE3 0
#define YW7_BUILD w7
#define YW7_FFT YFftSse2
#define YW7_SPEC W7RealFftSpec
#endif
#define YW7_CAT2(a, b) a##_##b
#define YW7_CAT(a, b) YW7_CAT2(a, b)
#define YW7(name) YW7_CAT(YW7_BUILD, name)
// Hands YW7_BUILD, expanded, to a macro that pastes a build prefix itself.
#define YW7_APPLY(macro, ...) macro(__VA_ARGS__)
