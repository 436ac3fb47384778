/*
 * Refuses image blocks over the size limit and allocates the rest, turning both an excessive size
 * and an exhausted heap into exceptions, so callers never receive null.
 */
#include "gfx/bitmap/YBaseBitmap.h"

#include <cstdlib>

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YMemory.h"

YBaseBitmap::~YBaseBitmap() {
    attachments.Clear();
}

void YBaseBitmap::CheckBlockBytes(uint64 bytes, int32 imageWidth, int32 imageHeight) {
    if (bytes > kMaxBlockBytes) {
        throw YException(YString(),
                         YFormat::Create(YString("Image of {0} x {1} pixels is too large."))
                             .ArgInt64(imageWidth)
                             .ArgInt64(imageHeight)
                             .GetResult(),
                         YException::kInvalidArgument);
    }
}

void* YBaseBitmap::AllocateBlock(uint64 bytes, int32 imageWidth, int32 imageHeight) {
    CheckBlockBytes(bytes, imageWidth, imageHeight);
    // malloc(0) may return null, which would look like an exhausted heap, so an empty block still
    // takes one byte. The check above has already bounded the value, so size_t holds it.
    void* block = std::malloc(bytes == 0 ? 1 : size_t(bytes));
    if (block == nullptr)
        YThrowOutOfMemory();
    return block;
}
