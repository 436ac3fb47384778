#include "gfx/draw/YDrawGuard.h"

#include "core/YFormat.h"

// The debug log of this program keeps nothing; the text is built and dropped.
void YLogSystemException(const char* context) {
    (void)YFormat::Create("SYSTEM EXCEPTION! {0}").ArgText(context).GetResult();
}
