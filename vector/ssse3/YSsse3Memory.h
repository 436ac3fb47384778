// Declarations only, in the build that YSsse3Name.h selects: no include guard.
#include <cstdint>

#include "vector/ssse3/YSsse3Name.h"
#include "vector/ssse3/YSsse3SimdKernels.h"
#include "vector/YVectorTypes.h"

// Memory helpers of the SSSE3 build that its own families call, beside the
// copies, zeroes and fills every build has.
extern "C" {
// Largest cache the processor's descriptor bytes name, in bytes; 0 when the
// vendor or the descriptors give none. Asked again at every call.
int64_t YV8(ownsCacheSize)();
}
