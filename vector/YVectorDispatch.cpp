/*
 * Defines the zero-initialised build indexes; dispatchers read the first.
 */
#include "vector/YVectorDispatch.h"

extern "C" {
int32_t ippJumpIndexForMergedLibs = 0;
int32_t ippJumpIndexForMergedLibsLP = 0;
}
