#pragma once

#include "core/YString.h"
#include "core/YTypes.h"

// A colour: four bytes in the order red, green, blue, alpha.
struct YColor {
    uint8 red;
    uint8 green;
    uint8 blue;
    uint8 alpha;

    // Reads "RRGGBBAA" (exactly 8 characters) or "RRGGBB" (any other length,
    // alpha 255) in hexadecimal; reading stops at the first character that is
    // no hexadecimal digit, so "#FF0000" is opaque black.
    static YColor ParseHex(const YString& text);
};
