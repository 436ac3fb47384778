// The members of the IIR kernel families for complex data with complex float
// taps, compiled here with each build's instruction set.
#include "vector/YVectorIirComplex.h"
#include "vector/simd/iir/YSimdIirBuild.h"

YSIMD_APPLY(YVEC_IIR_COMPLEX_DEFINE, YSIMD_PREFIX, YVecSimdIirState)
