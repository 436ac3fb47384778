/*
 * Converts between colour bytes and hue, saturation and value in floating point. Both directions
 * divide the hue circle into sixths and treat greys separately, because they have no hue. Results
 * going to bytes are held within 0..255.
 */
#include "gfx/bitmap/YColorConvert.h"

#include <cmath>

namespace {

// Round half up; values outside a byte's range (from arguments outside 0..1)
// are held at its ends rather than converted out of range.
uint8 RoundToByte(double x) {
    double r = std::floor(x);
    if (x - r >= 0.5)
        r += 1.0;
    // The negated test also sends NaN to 0.
    if (!(r > 0.0))
        return 0;
    return r >= 255.0 ? 255 : uint8(r);
}

}  // namespace

void YHSVToRGBFloat(void* rgb, float hue, float saturation, float value) {
    uint8* c = static_cast<uint8*>(rgb);
    if (saturation == 0.0f) {
        const double v = std::trunc(double(value) * 255.0);
        const uint8 b = !(v > 0.0) ? 0 : (v >= 255.0 ? 255 : uint8(v));
        c[0] = c[1] = c[2] = b;
        return;
    }
    const double h6 = double(hue) * 6.0;
    const double sectorValue = std::trunc(h6);
    // Checked before the conversion to an integer, so NaN and huge hues leave the bytes untouched.
    // Greys have returned by now and accept any hue.
    if (!(sectorValue >= 0.0 && sectorValue <= 5.0))
        return;
    const int32 sector = int32(sectorValue);
    // f is the position within the sector. Hue 0.25 with full saturation and value gives h6 = 1.5,
    // sector 1 and f = 0.5; Q is 127.5, so the bytes are 128, 255, 0.
    const double f = h6 - sectorValue;
    const double s = saturation;
    const double V = double(value) * 255.0;
    const double P = (1.0 - s) * V;
    const double Q = (1.0 - s * f) * V;
    const double T = (1.0 - s * (1.0 - f)) * V;
    double r, g, b;
    switch (sector) {
        case 0: r = V; g = T; b = P; break;
        case 1: r = Q; g = V; b = P; break;
        case 2: r = P; g = V; b = T; break;
        case 3: r = P; g = Q; b = V; break;
        case 4: r = T; g = P; b = V; break;
        default: r = V; g = P; b = Q; break;
    }
    c[0] = RoundToByte(r);
    c[1] = RoundToByte(g);
    c[2] = RoundToByte(b);
}

void YRGBToHSVFloat(const void* rgb, float* hue, float* saturation, float* value) {
    const uint8* c = static_cast<const uint8*>(rgb);
    const float scale = 0.003921569f;
    const float r = c[0] * scale, g = c[1] * scale, b = c[2] * scale;
    const float max = std::fmax(r, std::fmax(g, b));
    const float min = std::fmin(r, std::fmin(g, b));
    const float delta = max - min;
    *value = max;
    // Covers black too, so neither division below can meet a zero.
    if (delta == 0.0f) {
        *hue = 0.0f;
        *saturation = 0.0f;
        return;
    }
    *saturation = delta / max;
    float h;
    // max is a copy of one of the three, so the exact comparison holds. Hues between magenta and
    // red come out negative here and wrap round by 1.
    if (r == max) {
        h = (g - b) / (6.0f * delta);
        if (h < 0.0f)
            h += 1.0f;
    } else if (g == max) {
        h = (b - r) / (6.0f * delta) + 0.33333334f;
    } else {
        h = (r - g) / (6.0f * delta) + 0.6666667f;
    }
    *hue = h;
}
