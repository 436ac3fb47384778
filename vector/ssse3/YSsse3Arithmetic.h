// Declarations only, in the build that YSsse3Name.h selects: no include guard.
#include "vector/ssse3/YSsse3Name.h"
#include <cstdint>

// Absolute-value and dot-product kernels of the SSSE3 build: they check
// nothing and need a count of at least 1.
extern "C" {
void YV8(DotProd_32f)(const float* a, const float* b, int32_t count, float* result);
}
