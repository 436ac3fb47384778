// The SSSE3 sources are compiled twice: as the SSSE3 build (prefix v8_) and,
// with YSSSE3_AS_SSE41 defined, as the SSE4.1 build (prefix p8_), whose
// functions must be their SSSE3 twins step for step. One source for both
// keeps the twins from drifting apart. Every exported name of these sources
// is spelled YV8(name). This header and vector/ssse3/fft/YSsse3Fft.h may be
// included again after YSSSE3_AS_SSE41 changes, so that a test can declare
// both twins; the other declarations expand by prefix
// (vector/ssse3/YSsse3Kernels.h). A few sources that the SSE3 build runs
// with the same steps are compiled a third time, with YSSSE3_AS_SSE3
// defined, as the SSE3 build (prefix t7_, see vector/sse3/CMakeLists.txt).
#undef YV8_BUILD
#ifdef YSSSE3_AS_SSE41
#define YV8_BUILD p8
#elif defined(YSSSE3_AS_SSE3)
#define YV8_BUILD t7
#else
#define YV8_BUILD v8
#endif
#define YV8_CAT2(a, b) a##_##b
#define YV8_CAT(a, b) YV8_CAT2(a, b)
#define YV8(name) YV8_CAT(YV8_BUILD, name)
// The byte mover is named after its SSE2 twin in the SSE3 build.
#undef YV8_MOVE_8U
#if defined(YSSSE3_AS_SSE3) && !defined(YSSSE3_AS_SSE41)
#define YV8_MOVE_8U YV8(ownsMove_8u_W7)
#else
#define YV8_MOVE_8U YV8(ownsMove_8u)
#endif
// Hands YV8_BUILD, expanded, to a macro that pastes a build prefix itself.
#define YV8_APPLY(macro, ...) macro(__VA_ARGS__)
