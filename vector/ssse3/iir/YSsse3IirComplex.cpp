// The SSSE3 build's members of the IIR kernel families for complex data with
// complex float taps, compiled here with this build's instruction set.
#include "vector/ssse3/YSsse3Name.h"
#include "vector/YVectorIirComplex.h"
#include "vector/ssse3/iir/YSsse3Iir.h"

YV8_APPLY(YVEC_IIR_COMPLEX_DEFINE, YV8_BUILD, YVecSsse3IirState)
