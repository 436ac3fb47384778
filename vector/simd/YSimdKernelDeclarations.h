#pragma once
// The declarations of the build's kernels that the sources under vector/simd
// define or call, under the build's prefix. They still live in the build
// folders, so this is the one file here that includes one; each source
// includes this, never a build folder's header.
#include "vector/simd/YSimdBuild.h"

#if YSIMD_BUILD == YSIMD_SSE2
#include "vector/sse2/YVectorSse2.h"
#else
#include "vector/ssse3/YSsse3Kernels.h"
#endif
