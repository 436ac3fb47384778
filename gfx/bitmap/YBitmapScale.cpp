/*
 * Changes a bitmap's size, its pixel format or its angle. Most of these methods build the result
 * in a temporary bitmap while the old pixels are still readable, and then hand it to TakeOver,
 * which swaps it in. ScaleFrom instead writes directly into this bitmap, after halving large
 * sources step by step. Sampling works on direct colours, so palettised input is converted first.
 */
#include <cmath>
#include <cstring>
#include <memory>

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YPaletteIndexCache.h"

// temp must be another bitmap, because Free would otherwise drop the very pixels that are to be
// shared.
void YBitmap::TakeOver(YBitmap& temp) {
    Free();
    Share(temp);
    temp.Reset();
}

void YBitmap::ScaleFrom(const YBitmap& source, int32 newWidth, int32 newHeight) {
    // The halving could never reach a target without pixels.
    if (newWidth < 1 || newHeight < 1) {
        throw YException(YString(),
                         YFormat::Create(YTranslate("Invalid image size ({0} x {1})."))
                             .ArgInt64(newWidth)
                             .ArgInt64(newHeight)
                             .GetResult(),
                         YException::kInvalidArgument);
    }
    // The sampler reads direct pixels; the source may also be this bitmap,
    // whose pixels Resize releases.
    YBitmap own;
    const YBitmap* current = &source;
    if (&source == this || source.palettised) {
        own.Assign(source);
        own.ConvertToDirect();
        current = &own;
    }
    // Halving stops before a dimension would reach 0.
    YBitmap halves[2];
    int32 next = 0;
    // Bilinear sampling reads few source pixels per target pixel, so strong reductions are halved
    // first. From 1000 to 100 on both sides it passes 500 and 250 and stops at 125, which is below
    // 200. One side alone keeps the loop going, so the other may fall below its target and is
    // enlarged again by the sampler.
    while ((current->width >= 2 * newWidth || current->height >= 2 * newHeight) && current->width >= 2 &&
           current->height >= 2) {
        // The two buffers alternate, so the bitmap being read is never the one being written and
        // HalveFrom needs no copy of its own.
        halves[next].HalveFrom(*current);
        current = &halves[next];
        next ^= 1;
    }
    Resize(newWidth, newHeight);
    const int32 w = width - 1, h = height - 1;
    if (w < 0 || h < 0 || current->width - 1 < 0 || current->height - 1 < 0 || current->pixels == nullptr)
        return;
    const float fx = w != 0 ? float(current->width - 1) / float(w) : 0.0f;
    const float fy = h != 0 ? float(current->height - 1) / float(h) : 0.0f;
    // The bounds are inclusive, and target pixels outside the clip rectangle are not written by
    // this loop.
    const int32 left = clip.left > 0 ? clip.left : 0;
    const int32 top = clip.top > 0 ? clip.top : 0;
    const int32 right = clip.right < w ? clip.right : w;
    const int32 bottom = clip.bottom < h ? clip.bottom : h;
    for (int32 y = top; y <= bottom; ++y) {
        for (int32 x = left; x <= right; ++x) {
            const YColor c = current->SampleBilinear(float(x) * fx, float(y) * fy);
            uint8* out = PixelAt(x, y);
            out[0] = c.red;
            out[1] = c.green;
            out[2] = c.blue;
            out[3] = uint8(((c.alpha + 1) * 255) >> 8);
        }
    }
}

// A change of size turns a palettised bitmap into a direct one, since the resampler writes direct
// pixels; an unchanged size leaves the format alone.
void YBitmap::ScaleTo(int32 newWidth, int32 newHeight) {
    if (newWidth == width && newHeight == height)
        return;
    YBitmap temp;
    temp.ResampleBilinear(*this, newWidth, newHeight);
    TakeOver(temp);
}

// Maps each pixel to a palette index through the cache. A bitmap that is already palettised
// returns before the palette is checked, so it keeps its own palette and null is accepted there.
void YBitmap::ConvertToPalette(const YColor* palette) {
    if (palettised)
        return;
    if (palette == nullptr)
        throw YException(YString(), YString("No palette given for a palettised bitmap."), YException::kInvalidArgument);
    YBitmap temp;
    temp.ResizePalettisedWithPalette(width, height, palette);
    if (temp.IsValid()) {
        std::unique_ptr<YPaletteIndexCache> cache(new YPaletteIndexCache(temp.Palette()));
        const uint64 count = uint64(uint32(width)) * uint32(height);
        uint8* indices = temp.Indices();
        const YColor* in = reinterpret_cast<const YColor*>(pixels);
        for (uint64 i = 0; i < count; ++i)
            indices[i] = cache->Lookup(in[i]);
    }
    TakeOver(temp);
}

void YBitmap::ConvertToDirect() {
    if (!palettised)
        return;
    YBitmap temp;
    temp.Resize(width, height);
    // Without a direct block to fill, the bitmap stays palettised.
    if (!temp.IsValid())
        return;
    const uint64 count = uint64(uint32(width)) * uint32(height);
    const uint8* indices = Indices();
    const YColor* palette = Palette();
    YColor* out = reinterpret_cast<YColor*>(temp.pixels);
    for (uint64 i = 0; i < count; ++i)
        out[i] = palette[indices[i]];
    TakeOver(temp);
}

// Turns the picture about its centre by an angle in radians and keeps the size, so corners that
// leave the frame are cut off. It goes through the target pixels and looks up the source position
// of each, which leaves no holes; positions outside the source stay transparent.
void YBitmap::Rotate(double angle) {
    ConvertToDirect();
    YBitmap temp;
    temp.Resize(width, height);
    temp.Fill(YColor{0, 0, 0, 0});
    const float w = float(width - 1), h = float(height - 1);
    YRect r{0, 0, width - 1, height - 1};
    // A bitmap one pixel wide or high has no step: it stays transparent.
    if (!temp.ClipRect(r) && r.right > r.left && r.bottom > r.top) {
        const float cx = w * 0.5f, cy = h * 0.5f;
        // The step is 1 when r covers the whole bitmap; a smaller r has the whole picture scaled
        // into it.
        const float sx = w / float(r.right - r.left), sy = h / float(r.bottom - r.top);
        const float s = std::sin(float(angle)), c = std::cos(float(angle));
        for (int32 y = r.top; y <= r.bottom; ++y) {
            for (int32 x = r.left; x <= r.right; ++x) {
                const float u = float(x - r.left) * sx - cx;
                const float v = float(y - r.top) * sy - cy;
                // At a quarter turn the target pixel one to the right of the centre reads the
                // source pixel one row below it.
                const float px = c * u - s * v + cx;
                const float py = s * u + c * v + cy;
                if (px >= 0.0f && px <= w && py >= 0.0f && py <= h) {
                    const YColor sample = SampleBilinear(px, py);
                    uint8* out = temp.PixelAt(x, y);
                    out[0] = sample.red;
                    out[1] = sample.green;
                    out[2] = sample.blue;
                    out[3] = uint8(((sample.alpha + 1) * 255) >> 8);
                }
            }
        }
    }
    TakeOver(temp);
}
