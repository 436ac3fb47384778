/*
 * Turns colours into hexadecimal text and back, taking the length of the text, not its value, as
 * the sign that an alpha byte is present.
 */
#include "core/YColor.h"

#include "core/YFormat.h"

YColor YColor::ParseHex(const YString& text) {
    const uint64 value = static_cast<uint64>(YString::ToInt64(text, 16, nullptr));
    YColor color;
    if (text.Length() == 8) {
        color.red = static_cast<uint8>(value >> 24);
        color.green = static_cast<uint8>(value >> 16);
        color.blue = static_cast<uint8>(value >> 8);
        color.alpha = static_cast<uint8>(value);
    } else {
        // Without alpha the digits sit one byte lower: "FF8000" gives red 255, green 128 and blue
        // 0.
        color.red = static_cast<uint8>(value >> 16);
        color.green = static_cast<uint8>(value >> 8);
        color.blue = static_cast<uint8>(value);
        color.alpha = 255;
    }
    return color;
}

YString YColor::ToText(const YColor& color) {
    return YFormat::Create(YString("{0x;02}{1x;02}{2x;02}{3x;02}"))
        .ArgInt64(color.red)
        .ArgInt64(color.green)
        .ArgInt64(color.blue)
        .ArgInt64(color.alpha)
        .GetResult();
}
