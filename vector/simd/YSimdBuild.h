// The sources under vector/simd are compiled once by every processor build,
// each time with that build's instruction set and with YSIMD_BUILD set (by
// the build's CMakeLists.txt) to the build's index in the dispatch tables
// (YVec::Build). YSIMD(name) spells an exported name with the build's prefix,
// so each build gets its own copy and no build calls another. Where the
// builds differ, a source tests YSIMD_BUILD against the names below.
#pragma once

#define YSIMD_SSE2 1
#define YSIMD_SSE3 2
#define YSIMD_SSSE3 3
#define YSIMD_SSE41 4

#if !defined(YSIMD_BUILD)
#error "vector/simd sources are compiled by a processor build, which sets YSIMD_BUILD"
#elif YSIMD_BUILD == YSIMD_SSE2
#define YSIMD_PREFIX w7
#elif YSIMD_BUILD == YSIMD_SSE3
#define YSIMD_PREFIX t7
#elif YSIMD_BUILD == YSIMD_SSSE3
#define YSIMD_PREFIX v8
#elif YSIMD_BUILD == YSIMD_SSE41
#define YSIMD_PREFIX p8
#else
#error "YSIMD_BUILD names no processor build"
#endif

#define YSIMD_CAT2(a, b) a##_##b
#define YSIMD_CAT(a, b) YSIMD_CAT2(a, b)
#define YSIMD(name) YSIMD_CAT(YSIMD_PREFIX, name)
// Hands YSIMD_PREFIX, expanded, to a macro that pastes a build prefix itself.
#define YSIMD_APPLY(macro, ...) macro(__VA_ARGS__)
