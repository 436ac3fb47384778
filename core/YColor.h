#pragma once

#include "core/YString.h"
#include "core/YTypes.h"

// A colour: four bytes in the order red, green, blue, alpha. Bitmap pixels
// have the same layout, so the helpers below take either.
struct YColor {
    uint8 red;
    uint8 green;
    uint8 blue;
    uint8 alpha;

    // Reads "RRGGBBAA" (exactly 8 characters) or "RRGGBB" (any other length,
    // alpha 255) in hexadecimal; reading stops at the first character that is
    // no hexadecimal digit, so "#FF0000" is opaque black.
    static YColor ParseHex(const YString& text);

    // The four bytes in memory order as upper-case hexadecimal pairs
    // ("FF8000FF"); ParseHex reads it back.
    static YString ToText(const YColor& color);

    // Hue, saturation and value bytes of the first three bytes at rgb (a
    // colour or a pixel; a fourth byte is not read). Hue runs once round the
    // circle over 0..255 with byte 0 at 0, byte 1 at 85 and byte 2 at 170;
    // ties go to byte 0, then byte 1. Integer only, because the drawing
    // kernels call it per pixel.
    static inline void ToHSV(const void* rgb, uint8* hue, uint8* saturation, uint8* value);
};

inline void YColor::ToHSV(const void* rgb, uint8* hue, uint8* saturation, uint8* value) {
    const uint8* c = static_cast<const uint8*>(rgb);
    const int32 r = c[0], g = c[1], b = c[2];
    int32 max = r > g ? r : g;
    if (b > max)
        max = b;
    int32 min = r < g ? r : g;
    if (b < min)
        min = b;
    const int32 delta = max - min;
    *value = uint8(max);
    if (delta == 0) {
        *hue = 0;
        *saturation = 0;
        return;
    }
    *saturation = uint8(delta * 255 / max);
    int32 h;
    if (max == r)
        h = (g - b) * 255 / (6 * delta);
    else if (max == g)
        h = (b - r) * 255 / (6 * delta) + 85;
    else
        h = (r - g) * 255 / (6 * delta) - 86;
    *hue = uint8(h & 0xFF);
}
