#pragma once

#include "core/YColor.h"
#include "core/YTypes.h"
#include "gfx/bitmap/YBaseBitmap.h"
#include "gfx/bitmap/YRect.h"

class YAlphaMask;
class YStream;
struct YHistogram;

// The colour image. Direct colour: width x height pixels of 4 bytes (red,
// green, blue, alpha; colour not multiplied by alpha), rows top first, stride
// width x 4. Palettised: one block holding 256 palette colours, then a
// pointer to the index bytes (normally just past itself), then width x height
// index bytes. Drawing reads every bitmap as direct colour; the whole-image
// colour operations change the palette of a palettised bitmap and every pixel
// of a direct one, ignore the clip rectangle and leave alpha alone unless
// they say otherwise.
class YBitmap : public YBaseBitmap {
public:
    uint8 palettised = 0;
    uint8* pixels = nullptr;
    // Pens of the drawer's MoveTo and LineTo, integer and real; meaningful
    // only after a MoveTo.
    int32 penX = 0;
    int32 penY = 0;
    double penRealX = 0.0;
    double penRealY = 0.0;

    YBitmap() {}
    // The flag is accepted and ignored, as by Resize.
    YBitmap(int32 newWidth, int32 newHeight, uint8 flag = 0);
    YBitmap(int32 newWidth, int32 newHeight, const YColor* palette);
    YBitmap(const YBitmap& other);
    YBitmap& operator=(const YBitmap&) = delete;
    ~YBitmap() override;

    // --- Life cycle -------------------------------------------------------

    // Copies size, kind and pixels of source; attachments and pens stay.
    virtual void Assign(const YBitmap& source);
    // Creates mask at this size with each pixel's alpha as its coverage.
    virtual void ExtractAlphaMask(YAlphaMask& mask) const;

    void ResetClip();
    // Forgets the block without releasing it (see Share).
    void Reset();
    void Free();
    // Refers to other's block without copying; the caller makes sure only
    // one of the two releases it.
    void Share(const YBitmap& other);
    void Recreate(const YBitmap& source);
    // A direct-colour bitmap of the size; the same size keeps the pixels.
    // Any non-positive dimension leaves the bitmap empty. The flag is ignored.
    void Resize(int32 newWidth, int32 newHeight, uint8 flag = 0);
    // A palettised bitmap of the size; the same size keeps everything.
    void ResizePalettised(int32 newWidth, int32 newHeight);
    // As ResizePalettised, taking the 256 given colours as its palette (a
    // null palette for a non-empty size throws and changes nothing).
    void ResizePalettisedWithPalette(int32 newWidth, int32 newHeight, const YColor* palette);
    bool IsValid() const { return width > 0 && height > 0; }

    // --- Clipping ---------------------------------------------------------

    // The rectangle limited to the bitmap; the result may be empty.
    void SetClipRect(const YRect& r);
    // Intersects r with the clip rectangle in place; true when nothing is left.
    bool ClipRect(YRect& r) const;

    // --- Access -----------------------------------------------------------

    uint8* PixelAt(int32 x, int32 y) const { return pixels + (uint64(uint32(y)) * uint32(width) + uint32(x)) * 4; }
    // Palettised bitmaps only.
    YColor* Palette() const { return reinterpret_cast<YColor*>(pixels); }
    uint8* Indices() const;

    // --- Block copy, block fill and sampling (the bitmap drawer's) ---------

    // Copies all four bytes of the pixels of source from (sx, sy) on into
    // x1..x2 x y1..y2, clipped as a blit (YClipBlit); the global alpha and
    // the operations play no part.
    void CopyRect(int32 x1, int32 y1, int32 x2, int32 y2, const YBitmap& source, int32 sx, int32 sy);
    // Sets all four bytes of every pixel of x1..x2 x y1..y2 within the clip
    // rectangle to the colour, alpha included.
    void SetRect(int32 x1, int32 y1, int32 x2, int32 y2, const YColor& color);
    // The bilinear sample at (x, y), pixel centres at whole numbers, each
    // stage (c0 (255 - w) + c1 w) >> 8 on all four bytes: a uniform 255
    // comes out as 253 from a bitmap of at least 2 x 2. Positions outside
    // 0..width - 1 x 0..height - 1 sample the nearest position inside. The
    // bitmap must hold direct pixels.
    YColor SampleBilinear(float x, float y) const;

    // --- Whole-image operations -------------------------------------------

    void Fill(const YColor& color);
    void SetAlpha(uint8 alpha);
    void FlipHorizontal();
    void FlipVertical();
    void Greyscale();
    void InvertColors();
    // Channel c of each colour becomes table[256 c + old] (table of 768
    // bytes). With noise n > 0 a direct bitmap's pixels also move by an
    // offset in -n..n drawn per pixel from YRandomSeed (0 for the first).
    void ApplyChannelTables(const uint8* table, int32 noise);
    // Sets every index byte of a palettised bitmap; direct bitmaps stay.
    void FillIndices(uint8 index);
    // Saturation becomes offset + trunc(saturation x factor), clamped.
    void AdjustSaturation(int32 offset, float factor);
    // Each channel: brightness + 127 + (c - 127) x contrast / 255, clamped.
    void AdjustContrast(int32 contrast, int32 brightness);
    // Blends each channel toward its product with the colour by its alpha;
    // a colour of alpha 0 changes nothing.
    void MultiplyColor(const YColor& color);
    // Blends toward the colour's hue and saturation at each colour's own
    // brightness, by the colour's alpha.
    void Colorize(const YColor& color);
    // Blends toward the colour's hue at each colour's own saturation and
    // value, by the colour's alpha.
    void ReplaceHue(const YColor& color);

    // --- Image processing -------------------------------------------------

    // Counts every direct pixel (a palettised bitmap counts the colours its
    // indices name) into the red, green, blue and value channels.
    void ComputeHistogram(YHistogram& histogram) const;
    // This bitmap becomes source scaled to the size, the corners on the
    // source's corners; a bitmap of that size already becomes a copy of the
    // source. A palettised source is read through its palette.
    void ResampleBilinear(const YBitmap& source, int32 newWidth, int32 newHeight);
    void ResampleNearest(const YBitmap& source, int32 newWidth, int32 newHeight);
    // Half the source's width and height (integer division) from 2 x 2
    // blocks: averages of quarters for direct colour, the top-left index for
    // a palettised source.
    void HalveFrom(const YBitmap& source);
    // Blends each inner pixel toward the sum of its four neighbours'
    // quarters by trunc(amount x 255) AND 255, in place, rows top first; a
    // weight of 0 changes nothing. A palettised bitmap throws.
    void Soften(float amount);
    // target becomes this bitmap turned by a quarter; a palettised bitmap
    // gives a palettised target with the same palette.
    void RotateClockwiseInto(YBitmap& target) const;
    void RotateCounterClockwiseInto(YBitmap& target) const;

    // --- Scaling, rotation and palette conversion -------------------------

    // This bitmap becomes source scaled to the size, halved first while the
    // source is at least twice as large. A size below 1 x 1 throws.
    void ScaleFrom(const YBitmap& source, int32 newWidth, int32 newHeight);
    // Replaces the bitmap by itself resampled to the size, unless equal.
    void ScaleTo(int32 newWidth, int32 newHeight);
    // A direct bitmap becomes palettised with the palette, each pixel the
    // nearest entry over red, green and blue.
    void ConvertToPalette(const YColor* palette);
    // A palettised bitmap with pixels becomes direct colour.
    void ConvertToDirect();
    // Turns the picture about its centre by angle radians; what comes from
    // outside becomes (0, 0, 0, 0).
    void Rotate(double angle);

    // --- Files ------------------------------------------------------------

    // Writes an uncompressed TGA (palette and indices, or 32-bit pixels, top
    // row first). An empty bitmap throws "Empty image cannot be saved to
    // TGA."; one wider or higher than 65535 pixels throws too.
    void WriteTGA(YStream& stream) const;
    // WriteTGA into the file at path, created or replaced.
    void SaveTGAFile(const YString& path) const;

private:
    // Takes over temp's block in place of this bitmap's own.
    void TakeOver(YBitmap& temp);
    void SetIndexPointer(uint8* indices);
    // The colours the whole-image operations change: the palette, or the pixels.
    uint8* Colors() const { return pixels; }
    int32 ColorCount() const;
    // A new block for a bitmap of the size and kind; nothing is stored yet.
    static uint8* NewBlock(int32 newWidth, int32 newHeight, bool withPalette);
    void Take(uint8* block, int32 newWidth, int32 newHeight, bool withPalette);
};
