// The members of the IIR kernel families for complex data with complex float
// taps, compiled here with each build's instruction set.
#include "vector/YVectorIirComplex.h"
#include "vector/sse2/iir/YSse2Iir.h"

YW7_APPLY(YVEC_IIR_COMPLEX_DEFINE, YW7_BUILD, YW7_IIR_STATE)
