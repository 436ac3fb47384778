#pragma once

#include "core/YTypes.h"
#include "core/YVector2D.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YRect.h"

// Helpers that every raster kernel shares to stay inside the pixel block.

// True when the bitmap holds direct-colour pixels that drawing may read or
// write: a block, a positive size, not palettised (a palettised block is far
// smaller than width x height pixels of 4 bytes).
inline bool YHasDirectPixels(const YBitmap& bitmap) {
    return bitmap.pixels != nullptr && !bitmap.palettised && bitmap.width > 0 && bitmap.height > 0;
}

// The part of the clip rectangle that drawing may touch: the clip rectangle
// limited to the bitmap, or the empty rectangle when the bitmap has no
// direct pixels. A clip rectangle set by hand beyond the bitmap therefore
// never leads outside the block.
YRect YDrawableClip(const YBitmap& bitmap);

// Clips a blit of source (a bitmap or a mask: only its size counts) into
// target: rectangle r of the target receives the source pixels from
// position p on. Moves r inside the target's clip rectangle and p by the
// same amounts, moves a negative p up to 0, and cuts r where the source
// ends. True when nothing is left to draw (then r and p are unspecified);
// on false every pixel of r lies inside the clip rectangle and has its
// source pixel inside the source.
bool YClipBlit(const YBitmap& target, YRect& r, const YBaseBitmap& source, YVector2DT<int>& p);
