/*
 * Manages the pixel block of a colour bitmap and the operations that treat both kinds, direct and
 * palettised, alike. Blocks come from NewBlock and are installed by Take, which sets size, kind,
 * index pointer and clip together; Free releases the block and returns every one of these to the
 * empty state. Size changes free the old block before allocating, whereas Assign fills the new
 * block first. Fills and alpha changes run over Colors and ColorCount, while flips move index
 * bytes or whole pixels.
 */
#include "gfx/bitmap/YBitmap.h"

#include <cstdlib>
#include <cstring>

#include "core/YException.h"
#include "gfx/bitmap/YAlphaMask.h"

namespace {

constexpr uint64 kPaletteBytes = 1024;
constexpr uint64 kIndexPointerBytes = sizeof(uint8*);

uint64 BlockBytes(int32 w, int32 h, bool withPalette) {
    // The 64-bit product cannot wrap even at the largest int32 sizes times four, so the limit
    // check sees the true size. With 8-byte pointers, 10 x 10 takes 1024 + 8 + 100 = 1132 bytes
    // palettised and 400 direct.
    const uint64 count = uint64(uint32(w)) * uint64(uint32(h));
    return withPalette ? kPaletteBytes + kIndexPointerBytes + count : count * 4;
}

}  // namespace

YBitmap::YBitmap(int32 newWidth, int32 newHeight, uint8 flag) {
    Resize(newWidth, newHeight, flag);
}

YBitmap::YBitmap(int32 newWidth, int32 newHeight, const YColor* palette) {
    ResizePalettisedWithPalette(newWidth, newHeight, palette);
}

// The base constructor copies neither size nor attachments, so Assign starts from an empty bitmap
// and has nothing to release.
YBitmap::YBitmap(const YBitmap& other) : YBaseBitmap(other) {
    Assign(other);
}

YBitmap::~YBitmap() {
    Free();
}

uint8* YBitmap::NewBlock(int32 newWidth, int32 newHeight, bool withPalette) {
    return static_cast<uint8*>(AllocateBlock(BlockBytes(newWidth, newHeight, withPalette), newWidth, newHeight));
}

// Stores the size and kind only once the block exists, so a refused
// allocation leaves an empty bitmap rather than a size without pixels.
void YBitmap::Take(uint8* block, int32 newWidth, int32 newHeight, bool withPalette) {
    pixels = block;
    width = newWidth;
    height = newHeight;
    palettised = withPalette ? 1 : 0;
    if (withPalette)
        SetIndexPointer(block + kPaletteBytes + kIndexPointerBytes);
    ResetClip();
}

// Valid only for a palettised bitmap that has a block. The pointer lies among plain bytes, so it
// is moved with memcpy rather than read through a cast.
uint8* YBitmap::Indices() const {
    uint8* indices;
    std::memcpy(&indices, pixels + kPaletteBytes, sizeof indices);
    return indices;
}

void YBitmap::SetIndexPointer(uint8* indices) {
    std::memcpy(pixels + kPaletteBytes, &indices, sizeof indices);
}

// Sets how far the whole-image colour operations run: over the 256 palette entries, whatever the
// image size, or over every direct pixel. An empty direct bitmap gives 0, so their loops do
// nothing.
int32 YBitmap::ColorCount() const {
    if (palettised)
        return 256;
    return pixels == nullptr ? 0 : width * height;
}

void YBitmap::ResetClip() {
    // Right and bottom are inclusive, so a 0 x 0 bitmap gets 0, 0, -1, -1, an empty rectangle.
    clip = YRect{0, 0, width - 1, height - 1};
}

void YBitmap::Reset() {
    width = 0;
    height = 0;
    pixels = nullptr;
    palettised = 0;
    ResetClip();
}

void YBitmap::Free() {
    if (pixels != nullptr)
        std::free(pixels);
    Reset();
}

// The pointer is overwritten without a release, so a block owned here has to be freed beforehand.
// Because the destructor frees, one of the two sharers must call Reset before both are destroyed.
void YBitmap::Share(const YBitmap& other) {
    width = other.width;
    height = other.height;
    palettised = other.palettised;
    pixels = other.pixels;
    ResetClip();
}

void YBitmap::Recreate(const YBitmap& source) {
    // Freeing first would lose the pixels that are to be copied.
    if (&source == this)
        return;
    // Releasing first avoids holding both blocks at once, but if Assign then throws, this bitmap
    // is left empty. Assign on its own would keep the old picture.
    Free();
    Assign(source);
}

// When the size and kind already match, pixels and clip both stay as they are. Otherwise the old
// picture is gone even if the allocation throws, and the new pixels are not cleared.
void YBitmap::Resize(int32 newWidth, int32 newHeight, uint8 /*flag*/) {
    if (newWidth == width && newHeight == height && !palettised)
        return;
    Free();
    if (newWidth > 0 && newHeight > 0)
        Take(NewBlock(newWidth, newHeight, false), newWidth, newHeight, false);
}

void YBitmap::ResizePalettised(int32 newWidth, int32 newHeight) {
    if (newWidth == width && newHeight == height && palettised)
        return;
    Free();
    if (newWidth > 0 && newHeight > 0)
        Take(NewBlock(newWidth, newHeight, true), newWidth, newHeight, true);
}

void YBitmap::ResizePalettisedWithPalette(int32 newWidth, int32 newHeight, const YColor* palette) {
    // With matching size and kind the given palette is not even looked at, so the present colours
    // stay.
    if (newWidth == width && newHeight == height && palettised)
        return;
    // The palette may be this bitmap's own, which Free releases.
    YColor entries[256];
    if (newWidth > 0 && newHeight > 0) {
        // Checked before Free, so that a missing palette leaves the bitmap unchanged.
        if (palette == nullptr)
            throw YException(YString(), YString("No palette given for a palettised bitmap."),
                             YException::kInvalidArgument);
        std::memcpy(entries, palette, kPaletteBytes);
    }
    Free();
    if (newWidth > 0 && newHeight > 0) {
        Take(NewBlock(newWidth, newHeight, true), newWidth, newHeight, true);
        std::memcpy(pixels, entries, kPaletteBytes);
    }
}

void YBitmap::Assign(const YBitmap& source) {
    if (&source == this)
        return;
    uint8* block = nullptr;
    const bool withPalette = source.palettised != 0;
    if (source.width > 0 && source.height > 0 && source.pixels != nullptr) {
        // Allocated and filled while the old block is still held: if this throws, the bitmap keeps
        // its picture.
        block = NewBlock(source.width, source.height, withPalette);
        const uint64 count = uint64(uint32(source.width)) * uint32(source.height);
        if (withPalette) {
            std::memcpy(block, source.pixels, kPaletteBytes);
            // The indices are read through the source's own pointer, as they need not follow its
            // palette. That pointer is not copied, because it would lead into the source's block;
            // Take stores a new one.
            std::memcpy(block + kPaletteBytes + kIndexPointerBytes, source.Indices(), count);
        } else {
            std::memcpy(block, source.pixels, count * 4);
        }
    }
    // A block held before is released, not leaked.
    Free();
    if (block != nullptr)
        Take(block, source.width, source.height, withPalette);
}

void YBitmap::ExtractAlphaMask(YAlphaMask& mask) const {
    // Created before the pixel check, so a bitmap without pixels still gives a mask of its size.
    mask.Create(width, height);
    if (pixels == nullptr)
        return;
    const YColor* palette = Palette();
    const uint8* indices = palettised ? Indices() : nullptr;
    for (int32 y = 0; y < height; ++y) {
        for (int32 x = 0; x < width; ++x) {
            const uint64 i = uint64(y) * uint32(width) + uint32(x);
            const uint8 alpha = palettised ? palette[indices[i]].alpha : pixels[i * 4 + 3];
            mask.SetCoverage(x, y, alpha);
        }
    }
}

// A rectangle wholly outside stays empty: left 10 on a bitmap 5 wide gives left 10 and right 4.
void YBitmap::SetClipRect(const YRect& r) {
    clip.left = r.left > 0 ? r.left : 0;
    clip.top = r.top > 0 ? r.top : 0;
    clip.right = r.right < width - 1 ? r.right : width - 1;
    clip.bottom = r.bottom < height - 1 ? r.bottom : height - 1;
}

bool YBitmap::ClipRect(YRect& r) const {
    if (clip.left > r.left)
        r.left = clip.left;
    if (clip.top > r.top)
        r.top = clip.top;
    if (clip.right < r.right)
        r.right = clip.right;
    if (clip.bottom < r.bottom)
        r.bottom = clip.bottom;
    return r.IsEmpty();
}

// On a palettised bitmap this overwrites all 256 entries, so the picture becomes uniform while its
// index bytes stay.
void YBitmap::Fill(const YColor& color) {
    uint8* c = Colors();
    for (int32 i = 0, n = ColorCount(); i < n; ++i)
        std::memcpy(c + uint64(i) * 4, &color, 4);
}

void YBitmap::SetAlpha(uint8 alpha) {
    uint8* c = Colors();
    for (int32 i = 0, n = ColorCount(); i < n; ++i)
        c[uint64(i) * 4 + 3] = alpha;
}

void YBitmap::FillIndices(uint8 index) {
    if (!palettised)
        return;
    std::memset(Indices(), index, uint64(uint32(width)) * uint32(height));
}

void YBitmap::FlipHorizontal() {
    if (pixels == nullptr)
        return;
    const int32 unit = palettised ? 1 : 4;
    uint8* base = palettised ? Indices() : pixels;
    for (int32 y = 0; y < height; ++y) {
        uint8* row = base + uint64(y) * uint32(width) * unit;
        // Half the width is enough, since each step swaps a pair: at width 5, columns 0 and 4,
        // then 1 and 3, with column 2 left in place.
        for (int32 x = 0; x < width / 2; ++x) {
            uint8 tmp[4];
            uint8* a = row + x * unit;
            uint8* b = row + (width - 1 - x) * unit;
            std::memcpy(tmp, a, unit);
            std::memcpy(a, b, unit);
            std::memcpy(b, tmp, unit);
        }
    }
}

void YBitmap::FlipVertical() {
    if (pixels == nullptr)
        return;
    const uint64 stride = uint64(uint32(width)) * (palettised ? 1 : 4);
    uint8* base = palettised ? Indices() : pixels;
    for (int32 y = 0; y < height / 2; ++y) {
        uint8* a = base + uint64(y) * stride;
        uint8* b = base + uint64(height - 1 - y) * stride;
        // Swapping byte by byte needs no row buffer and suits both index rows and pixel rows. The
        // middle row of an odd height is not touched.
        for (uint64 i = 0; i < stride; ++i) {
            const uint8 tmp = a[i];
            a[i] = b[i];
            b[i] = tmp;
        }
    }
}
