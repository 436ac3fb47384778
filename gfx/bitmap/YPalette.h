#pragma once

#include "core/YColor.h"
#include "core/YTypes.h"

class YStream;

// Palettes are 256 colours (1024 bytes). Searches take the first entry with
// the smallest distance, the largest absolute difference over the compared
// bytes, and stop at an exact match.

// Index of the first entry equal in all four bytes, or -1.
int32 YPaletteFind(const YColor* palette, const YColor& color);
// Nearest entry over red, green, blue and alpha.
uint8 YPaletteNearestRGBA(const YColor* palette, const YColor& color);
// Nearest entry over red, green and blue; alpha never matters.
uint8 YFindNearestPaletteIndexRGB(const YColor* palette, const YColor& color);

// Entry i = (i, i, i, 255).
void YMakeGreyPalette(YColor* palette);
// Entry 36r + 6g + b = (51r, 51g, 51b, 255) for r, g, b in 0..5; the last 40
// entries are opaque white.
void YMakeColorCubePalette(YColor* palette);

// Reads 256 triples (768 bytes, one Read) into opaque entries. A short read
// throws "Could not read required data from stream." and leaves the palette
// as it was.
void YReadPalette256(YColor* palette, YStream* stream);
