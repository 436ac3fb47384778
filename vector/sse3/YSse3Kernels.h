#pragma once
// The SSE3 build's declarations of what the SSSE3 sources give it (see
// vector/ssse3/YSsse3Name.h): the SSSE3 build's declarations read under the
// t7_ prefix, whichever build includes this; the includer's own build's
// names are restored afterwards.
#pragma push_macro("YSSSE3_AS_SSE3")
#pragma push_macro("YSSSE3_AS_SSE41")
#undef YSSSE3_AS_SSE41
#undef YSSSE3_AS_SSE3
#define YSSSE3_AS_SSE3
#include "vector/ssse3/YSsse3Kernels.h"
#pragma pop_macro("YSSSE3_AS_SSE41")
#pragma pop_macro("YSSSE3_AS_SSE3")
#include "vector/ssse3/YSsse3Name.h"
