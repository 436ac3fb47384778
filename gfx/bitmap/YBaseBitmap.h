#pragma once

#include "core/YAttachmentTable.h"
#include "core/YObject.h"
#include "core/YTypes.h"
#include "gfx/bitmap/YRect.h"

// What colour bitmaps and coverage masks share: the size, the clip rectangle
// that bounds every drawing into the image, and a table of 8 attached
// objects under four-character keys (objects of kind 2 die with the image).
// The fields are plain so that the raster kernels read them directly.
class YBaseBitmap : public YObject {
public:
    int32 width = 0;
    int32 height = 0;
    YRect clip{0, 0, -1, -1};
    YAttachmentTable<8> attachments;

    YBaseBitmap() {}
    // The attachment table belongs to one image; copies start with an empty one.
    YBaseBitmap(const YBaseBitmap&) : YObject() {}
    YBaseBitmap& operator=(const YBaseBitmap&) = delete;
    ~YBaseBitmap() override;

    // Throws "Image of {w} x {h} pixels is too large." for a block beyond
    // kMaxBlockBytes; readers that buffer an image outside a bitmap size it here.
    static void CheckBlockBytes(uint64 bytes, int32 imageWidth, int32 imageHeight);

protected:
    // The largest block an image may own. Pixel offsets within a block are
    // int32 arithmetic in the kernels, so larger images are refused.
    static constexpr uint64 kMaxBlockBytes = 0x7FFFFFFF;

    // Allocates an uncleared block of the given size, computed by the caller
    // in 64 bits. A size beyond kMaxBlockBytes throws "Image of {w} x {h}
    // pixels is too large." and an exhausted heap "Out of memory.".
    static void* AllocateBlock(uint64 bytes, int32 imageWidth, int32 imageHeight);
};
