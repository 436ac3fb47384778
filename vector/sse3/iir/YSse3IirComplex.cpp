// The SSE3 build's members of the IIR kernel families for complex data with
// complex float taps, compiled here with this build's instruction set.
#include "vector/YVectorIirComplex.h"
#include "vector/sse3/iir/YSse3Iir.h"

YVEC_IIR_COMPLEX_DEFINE(t7, YVecSse3IirState)
