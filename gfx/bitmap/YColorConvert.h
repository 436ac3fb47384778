#pragma once

#include "core/YColor.h"
#include "core/YTypes.h"

// Writes bytes 0..2 at rgb (a colour or a pixel) from hue, saturation and
// value bytes; byte 3 is left alone. The inverse of YColor::ToHSV, in
// integer arithmetic only: the Color pixel operation runs it per pixel.
inline void YHSVToRGB(void* rgb, uint8 hue, uint8 saturation, uint8 value) {
    uint8* c = static_cast<uint8*>(rgb);
    if (saturation == 0) {
        c[0] = c[1] = c[2] = value;
        return;
    }
    const uint32 t = 6u * hue;
    const uint32 sector = t >> 8;
    const uint32 f = t & 255u;
    const uint32 s = saturation, v1 = value + 1u;
    const uint8 v = value;
    const uint8 low = uint8(((255u - s) * v1) >> 8);
    const uint8 falling = uint8(((255u - (((s + 1u) * f) >> 8)) * v1) >> 8);
    const uint8 rising = uint8(((255u - (((s + 1u) * (255u - f)) >> 8)) * v1) >> 8);
    switch (sector) {
        case 0: c[0] = v; c[1] = rising; c[2] = low; break;
        case 1: c[0] = falling; c[1] = v; c[2] = low; break;
        case 2: c[0] = low; c[1] = v; c[2] = rising; break;
        case 3: c[0] = low; c[1] = falling; c[2] = v; break;
        case 4: c[0] = rising; c[1] = low; c[2] = v; break;
        default: c[0] = v; c[1] = low; c[2] = falling; break;
    }
}

// Bytes 0..2 at rgb from hue, saturation and value in 0..1, rounded half up;
// saturation 0 truncates value x 255 instead. A hue of 1 or beyond (or below
// 0) lies outside the six sectors and writes nothing.
void YHSVToRGBFloat(void* rgb, float hue, float saturation, float value);

// Hue, saturation and value in 0..1 of bytes 0..2 at rgb, in single precision.
void YRGBToHSVFloat(const void* rgb, float* hue, float* saturation, float* value);
