// The SSE2 build's members of the IIR kernel families for complex data with
// complex float taps, compiled here with this build's instruction set.
#include "vector/YVectorIirComplex.h"
#include "vector/sse2/iir/YSse2Iir.h"

YVEC_IIR_COMPLEX_DEFINE(w7, YVecSse2IirState)
