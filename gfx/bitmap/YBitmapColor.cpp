// The whole-image colour operations of YBitmap.
#include <cmath>

#include "core/YCoreStatics.h"
#include "core/YException.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YColorConvert.h"

namespace {

// Takes 64 bits so that callers can add offsets and products of full int32 range before clamping.
uint8 ClampByte(int64 v) {
    return v < 0 ? 0 : (v > 255 ? 255 : uint8(v));
}

uint8 MaxChannel(const uint8* c) {
    uint8 m = c[0] > c[1] ? c[0] : c[1];
    return c[2] > m ? c[2] : m;
}

}  // namespace

void YBitmap::Greyscale() {
    uint8* c = Colors();
    for (int32 i = 0, n = ColorCount(); i < n; ++i, c += 4) {
        // The weights add up to 65535, not 65536, so white becomes 254 and an equal grey of 100
        // becomes 99. Black stays 0.
        const uint8 grey = uint8((19595u * c[0] + 38469u * c[1] + 7471u * c[2]) >> 16);
        c[0] = c[1] = c[2] = grey;
    }
}

void YBitmap::InvertColors() {
    uint8* c = Colors();
    for (int32 i = 0, n = ColorCount(); i < n; ++i, c += 4) {
        c[0] = uint8(~c[0]);
        c[1] = uint8(~c[1]);
        c[2] = uint8(~c[2]);
    }
}

// A palettised bitmap takes the tables without noise, since its colours are shared by many pixels.
// Otherwise one offset is added to all three channels of a pixel, after the table lookup and
// clamped.
void YBitmap::ApplyChannelTables(const uint8* table, int32 noise) {
    if (table == nullptr)
        throw YException(YString(), YString("No channel tables given."), YException::kInvalidArgument);
    uint8* c = Colors();
    const int32 n = ColorCount();
    if (palettised || noise <= 0) {
        for (int32 i = 0; i < n; ++i, c += 4)
            for (int32 ch = 0; ch < 3; ++ch)
                c[ch] = table[256 * ch + c[ch]];
        return;
    }
    const int64 span = 2 * int64(noise) + 1;
    int64 offset = 0;
    for (int32 i = 0; i < n; ++i, c += 4) {
        for (int32 ch = 0; ch < 3; ++ch)
            c[ch] = ClampByte(table[256 * ch + c[ch]] + offset);
        // The offset drawn here serves the next pixel. With noise 2 the span is 5, and a draw of 9
        // gives 9 % 5 - 2 = 2. The seed is shared state and advances once per pixel, so a further
        // call continues the sequence.
        YRandomSeed = YRandomSeed * 214013u + 2531011u;
        const int64 r = (YRandomSeed >> 16) & 0x7FFF;
        offset = r % span - noise;
    }
}

void YBitmap::AdjustSaturation(int32 offset, float factor) {
    uint8* c = Colors();
    for (int32 i = 0, n = ColorCount(); i < n; ++i, c += 4) {
        uint8 h, s, v;
        YColor::ToHSV(c, &h, &s, &v);
        // The product is held within a range an integer can take before
        // truncation; any value beyond it clamps the same way.
        float product = float(s) * factor;
        // The negated test also sends NaN to the lower bound. In the usual case, saturation 100
        // with factor 1.5 and offset -20 gives 150 - 20 = 130.
        if (!(product > -1.0e6f))
            product = -1.0e6f;
        if (product > 1.0e6f)
            product = 1.0e6f;
        YHSVToRGB(c, h, ClampByte(int64(offset) + int64(std::trunc(product))), v);
    }
}

void YBitmap::AdjustContrast(int32 contrast, int32 brightness) {
    // These values reproduce each channel exactly, so the loop can be skipped.
    if (contrast == 255 && brightness == 0)
        return;
    uint8* c = Colors();
    for (int32 i = 0, n = ColorCount(); i < n; ++i, c += 4)
        for (int32 ch = 0; ch < 3; ++ch)
            c[ch] = ClampByte(int64(brightness) + 127 + (int64(c[ch]) - 127) * contrast / 255);
}

void YBitmap::MultiplyColor(const YColor& color) {
    const uint8* k = &color.red;
    const uint32 a = color.alpha;
    // A transparent colour multiplies nothing; the blend below would still
    // lower every channel by one.
    if (a == 0)
        return;
    uint8* c = Colors();
    for (int32 i = 0, n = ColorCount(); i < n; ++i, c += 4)
        for (int32 ch = 0; ch < 3; ++ch)
            c[ch] = uint8(((255u - a) * c[ch] + (((c[ch] + 1u) * k[ch]) >> 8) * a) >> 8);
}

void YBitmap::Colorize(const YColor& color) {
    uint8 h, s, v;
    YColor::ToHSV(&color, &h, &s, &v);
    const uint32 a = color.alpha;
    uint8* c = Colors();
    for (int32 i = 0, n = ColorCount(); i < n; ++i, c += 4) {
        uint8 target[4];
        // Hue and saturation come from the given colour, and the value is the pixel's largest
        // channel; the given colour's own value plays no part.
        YHSVToRGB(target, h, s, MaxChannel(c));
        for (int32 ch = 0; ch < 3; ++ch)
            c[ch] = uint8((c[ch] * (255u - a) + target[ch] * a) >> 8);
    }
}

void YBitmap::ReplaceHue(const YColor& color) {
    uint8 hk, sk, vk;
    YColor::ToHSV(&color, &hk, &sk, &vk);
    const uint32 a = color.alpha;
    uint8* c = Colors();
    for (int32 i = 0, n = ColorCount(); i < n; ++i, c += 4) {
        uint8 hp, sp, vp;
        YColor::ToHSV(c, &hp, &sp, &vp);
        uint8 target[4];
        // Only the hue is taken from the given colour. The target is computed in full before c is
        // written, so each channel blends from the old colour.
        YHSVToRGB(target, hk, sp, vp);
        for (int32 ch = 0; ch < 3; ++ch)
            c[ch] = uint8((c[ch] * (255u - a) + target[ch] * a) >> 8);
    }
}
