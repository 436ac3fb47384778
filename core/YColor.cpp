#include "core/YColor.h"

YColor YColor::ParseHex(const YString& text) {
    const uint64 value = static_cast<uint64>(YString::ToInt64(text, 16, nullptr));
    YColor color;
    if (text.Length() == 8) {
        color.red = static_cast<uint8>(value >> 24);
        color.green = static_cast<uint8>(value >> 16);
        color.blue = static_cast<uint8>(value >> 8);
        color.alpha = static_cast<uint8>(value);
    } else {
        color.red = static_cast<uint8>(value >> 16);
        color.green = static_cast<uint8>(value >> 8);
        color.blue = static_cast<uint8>(value);
        color.alpha = 255;
    }
    return color;
}
