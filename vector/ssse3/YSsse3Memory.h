// Declarations only, in the build that YSsse3Name.h selects: no include guard.
#include <cstdint>

#include "vector/ssse3/YSsse3Name.h"
#include "vector/YVectorTypes.h"

// Memory helpers of the SSSE3 build that its own families call. The kernels
// check nothing and need a count of at least 1; the v8_ipps* helpers check
// like every public function.
extern "C" {
uint8_t* YV8(ippsMalloc_8u)(int32_t length);
void YV8(ippsFree)(void* block);
YVecStatus YV8(ippsCopy_64f)(const double* src, double* dst, int32_t len);
YVecStatus YV8(ippsCopy_8u)(const uint8_t* src, uint8_t* dst, int32_t len);
YVecStatus YV8(ippsZero_64f)(double* dst, int32_t len);
YVecStatus YV8(ippsZero_8u)(uint8_t* dst, int32_t len);

// Largest cache the processor's descriptor bytes name, in bytes; 0 when the
// vendor or the descriptors give none. Asked again at every call.
int64_t YV8(ownsCacheSize)();

void* YV8(ownsCopy_8u)(const uint8_t* src, uint8_t* dst, int64_t bytes);
void* YV8(ownsZero_8u)(uint8_t* dst, int64_t bytes);
void* YV8(ownsSet_32s)(uint32_t value, void* dst, int32_t count);
void* YV8(ownsSet_64s)(uint64_t value, void* dst, int32_t count);
void* YV8(ownsSet_16u)(uint16_t value, void* dst, int32_t count);
// 16-byte elements: `first` is stored in the lower 8 bytes of each.
void* YV8(ownsSet_64sc)(uint64_t first, uint64_t second, void* dst, int32_t count);
}
