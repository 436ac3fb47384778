/*
 * Searches, builds and reads palettes of 256 colours. The two nearest searches share Nearest,
 * which scores entries through Distance; they differ in whether alpha takes part. The two builders
 * and the stream reader fill the caller's array, which must have room for 256 entries, and give
 * them alpha 255.
 */
#include "gfx/bitmap/YPalette.h"

#include <cstring>

#include "core/YException.h"
#include "io/YStream.h"

namespace {

// The largest channel difference counts, not a sum: (10, 20, 30) against (13, 15, 30) gives 5.
int32 Distance(const YColor& a, const YColor& b, bool withAlpha) {
    auto diff = [](uint8 x, uint8 y) { return x > y ? x - y : y - x; };
    int32 d = diff(a.red, b.red);
    if (diff(a.green, b.green) > d)
        d = diff(a.green, b.green);
    if (diff(a.blue, b.blue) > d)
        d = diff(a.blue, b.blue);
    if (withAlpha && diff(a.alpha, b.alpha) > d)
        d = diff(a.alpha, b.alpha);
    return d;
}

uint8 Nearest(const YColor* palette, const YColor& color, bool withAlpha) {
    int32 best = 0;
    // One more than the largest possible distance of 255, so entry 0 is taken first and best is a
    // real match.
    int32 bestDistance = 256;
    for (int32 i = 0; i < 256; ++i) {
        const int32 d = Distance(palette[i], color, withAlpha);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
            if (d == 0)
                break;
        }
    }
    return uint8(best);
}

}  // namespace

int32 YPaletteFind(const YColor* palette, const YColor& color) {
    for (int32 i = 0; i < 256; ++i)
        if (std::memcmp(&palette[i], &color, 4) == 0)
            return i;
    return -1;
}

uint8 YPaletteNearestRGBA(const YColor* palette, const YColor& color) {
    return Nearest(palette, color, true);
}

uint8 YFindNearestPaletteIndexRGB(const YColor* palette, const YColor& color) {
    return Nearest(palette, color, false);
}

void YMakeGreyPalette(YColor* palette) {
    for (int32 i = 0; i < 256; ++i)
        palette[i] = YColor{uint8(i), uint8(i), uint8(i), 255};
}

void YMakeColorCubePalette(YColor* palette) {
    // r = 1, g = 2, b = 3 is index 36 + 12 + 3 = 51 and gets (51, 102, 153).
    for (int32 r = 0; r < 6; ++r)
        for (int32 g = 0; g < 6; ++g)
            for (int32 b = 0; b < 6; ++b)
                palette[36 * r + 6 * g + b] = YColor{uint8(51 * r), uint8(51 * g), uint8(51 * b), 255};
    for (int32 i = 216; i < 256; ++i)
        palette[i] = YColor{255, 255, 255, 255};
}

void YReadPalette256(YColor* palette, YStream* stream) {
    if (stream == nullptr)
        throw YException(YString(), YString("No stream to read the palette from."), YException::kInvalidArgument);
    uint8 triples[768];
    if (stream->Read(triples, 768) < 768)
        YStream::ThrowReadError();
    for (int32 i = 0; i < 256; ++i)
        palette[i] = YColor{triples[3 * i], triples[3 * i + 1], triples[3 * i + 2], 255};
}
