/*
 * Turns float samples into pixels on two axes: time runs over N pixel lines, amplitude over the A
 * pixels of a line. YDrawWaveform checks the bitmap and buffer, limits the sample range and builds
 * one Amplitude mapping that the channels share. A channel with more samples than lines goes to
 * DrawSpans, otherwise to DrawLines. Both stay inside the clip rectangle, and later channels are
 * painted over earlier ones.
 */
#include "audio/YDrawWaveform.h"

#include <algorithm>
#include <cmath>

#include "audio/YAudioBuffer.h"
#include "core/YException.h"
#include "core/YTranslation.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YBlit.h"
#include "gfx/kernels/YLineKernels.h"
#include "vector/YVectorStatistics.h"

namespace {

// The decibel cases meet 0 at their cut-off: 3.16227766e-05 is -90 dB and -90 / 90 + 1 = 0, while
// full scale gives 1 and 0.1 gives 0.78. The cut-off also keeps zero out of the logarithm.
double ScaleFunction(int32 scale, double x) {
    switch (scale) {
        case 1: return std::fabs(x);
        case 2: return x * x;
        case 3: return std::fabs(x) >= 3.16227766e-05 ? 20.0 * std::log10(std::fabs(x)) * (1.0 / 90.0) + 1.0 : 0.0;
        case 4: return std::fabs(x) >= 1e-06 ? 20.0 * std::log10(std::fabs(x)) * (1.0 / 120.0) + 1.0 : 0.0;
        default: return x;
    }
}

// Positions along the amplitude axis. A sample far outside the value range
// (or not a number) lands beyond the bitmap instead of overflowing.
struct Amplitude {
    double top;
    // Pixels per unit of value: with top 1, bottom -1 and A 100 it is 50, so 1 maps to 0, 0 to 50
    // and -1 to 100, just past the last pixel.
    double s;
    int32 scale;
    int32 operator()(double v) const {
        const double u = (top - ScaleFunction(scale, v)) * s;
        if (!(u == u))
            return 0;
        return int32(std::max(-1e9, std::min(1e9, u)));
    }
};

// Darkens the pixel instead of replacing it: the colour is multiplied by what is there, then mixed
// in by alpha. Pixel 255 with colour 128 and alpha 255 gives 127; pixel 0 stays 0. Red, green and
// blue are read as consecutive bytes.
void PaintSpanPixel(uint8* p, const YColor& color) {
    const int32 K = color.alpha;
    const uint8* k = &color.red;
    for (int32 i = 0; i < 3; ++i)
        p[i] = uint8(((255 - K) * p[i] + (((p[i] + 1) * k[i]) >> 8) * K) >> 8);
    p[3] = 240;
}

void PaintLinePixel(YBitmap& bitmap, const YRect& clip, int64 x, int64 y, int32 alpha, const YColor& color) {
    if (!YInsideClip(clip, x, y))
        return;
    uint8* p = bitmap.PixelAt(int32(x), int32(y));
    p[0] = color.red;
    p[1] = color.green;
    p[2] = color.blue;
    p[3] = uint8(alpha);
}

void DrawSpans(const float* samples, int64 S, int32 N, int32 A, bool vertical, const Amplitude& coordinate,
               int32 scale, YBitmap& bitmap, const YRect& clip, const YColor& color) {
    float prevMin = 0.0f, prevMax = 0.0f;
    int64 used = 0;
    for (int64 j = 1; j <= N; ++j) {
        const int32 p = vertical ? int32(N - j) : int32(j - 1);
        // Cumulative rounding hands out every sample once: 10 samples over 4 lines give counts of
        // 2, 3, 2 and 3.
        const int64 count = S * j / N - used;
        used += count;
        float lo = 0.0f, hi = 0.0f;
        if (count >= 1) {
            ippsMinMax_32f(samples, int32_t(count), &lo, &hi);
            samples += count;
        }
        lo = std::max(lo, -1.0f);
        hi = std::min(hi, 1.0f);
        // The span reaches the previous line's, so that neighbours join.
        lo = std::min(lo, prevMax);
        hi = std::max(hi, prevMin);
        prevMin = lo;
        prevMax = hi;
        int32 a, b;
        // Scales 1 to 4 fold the signs together, so a span crossing zero runs from the larger
        // magnitude to the far edge: -0.5 to 0.3 is drawn from the pixel of 0.5 to A - 1.
        if (scale == 0 || lo >= 0.0f || hi <= 0.0f) {
            a = coordinate(hi);
            b = coordinate(lo);
        } else {
            a = coordinate(std::max(-lo, hi));
            b = A - 1;
        }
        // Tested this late because a clipped line must still consume its samples and leave its
        // span for the next one to join.
        const bool inside = vertical ? (p >= clip.top && p <= clip.bottom) : (p >= clip.left && p <= clip.right);
        if (!inside)
            continue;
        if (a > b)
            std::swap(a, b);
        a = std::max(a, vertical ? clip.left : clip.top);
        b = std::min(b, vertical ? clip.right : clip.bottom);
        for (int32 u = a; u <= b; ++u)
            PaintSpanPixel(vertical ? bitmap.PixelAt(u, p) : bitmap.PixelAt(p, u), color);
    }
}

void DrawLines(const float* samples, int64 S, int32 N, int32 A, bool vertical, const Amplitude& coordinate,
               YBitmap& bitmap, const YRect& clip, const YColor& color) {
    int64 penX = vertical ? A / 2 : 0, penY = vertical ? N - 1 : A / 2;
    // One sample has no spacing: its point alone is drawn.
    const double step = S > 1 ? double(N) / double(S - 1) : 0.0;
    for (int64 i = 0; i < S; ++i) {
        // Five samples over 100 pixels land at 0, 25, 50, 75 and 100; the last lies just past
        // pixel 99 and is left to the clip.
        const int64 t = S == 1 ? (vertical ? N - 1 : 0) : int64(double(vertical ? S - 1 - i : i) * step);
        const int64 u = coordinate(samples[i]);
        const int64 px = vertical ? u : t, py = vertical ? t : u;
        if (S == 1) {
            PaintLinePixel(bitmap, clip, px, py, 240, color);
        } else if (px != penX || py != penY) {
            int64 x0 = penX, y0 = penY, x1 = px, y1 = py;
            if (YClipSegment(clip, x0, y0, x1, y1))
                YWalkSegment(x0, y0, x1, y1, [&](int64 x, int64 y, uint8 w) {
                    PaintLinePixel(bitmap, clip, x, y, (w * 241) >> 8, color);
                });
        }
        // The pen takes the unclipped point; going on from a clipped end would change the slope of
        // the next line.
        penX = px;
        penY = py;
    }
    bitmap.penX = int32(penX);
    bitmap.penY = int32(penY);
}

}  // namespace

void YDrawWaveform(const YAudioBuffer& buffer, YBitmap& bitmap, uint8 vertical, int32 first, int32 last,
                   float bottom, float top, const YColor* spanColor, const YColor* lineColor, int32 scale) {
    if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.pixels == nullptr || bitmap.palettised)
        throw YException(YString(), YTranslate(YString("Bitmap is not initialized."), YString()), 0);
    if (buffer.length < 1)
        return;
    if (buffer.narrow != 0)
        throw YException(YString(), YTranslate(YString("The audio buffer holds no float samples."), YString()), 0);
    const bool isVertical = vertical != 0;
    const int32 N = isVertical ? bitmap.height : bitmap.width;
    const int32 A = isVertical ? bitmap.width : bitmap.height;
    // A value range without extent gives no scale rather than an infinite one.
    const double extent = double(top) - double(bottom);
    const Amplitude coordinate{double(top), extent == 0.0 ? 0.0 : A / extent, scale};
    // Samples outside the buffer are never read.
    first = std::max(first, 0);
    last = std::min(last, buffer.length - 1);
    const int64 S = last >= first ? int64(last) - first + 1 : 0;
    const YRect clip = YDrawableClip(bitmap);
    for (int32 c = 0; c < buffer.channelCount && S > 0; ++c) {
        const float* samples = buffer.data[c] + first;
        if (S > N)
            DrawSpans(samples, S, N, A, isVertical, coordinate, scale, bitmap, clip, *spanColor);
        else
            DrawLines(samples, S, N, A, isVertical, coordinate, bitmap, clip, *lineColor);
    }
    // A sample range that misses the buffer draws nothing but still gets here, unlike an empty
    // buffer, which returned earlier.
    bitmap.Soften(0.2f);
}
