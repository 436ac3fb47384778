#pragma once

// Two ways of reading what a raster primitive did, for the drawer's tests:
//
// - Coverage: draw with Copy and an opaque colour onto a transparent
//   canvas. Copy stores the weight ((255 + 1) x coverage) >> 8 = coverage in
//   each touched pixel's alpha byte; untouched pixels keep alpha 0.
// - Count: draw with AddAndOverflow and the colour (1, 0, 0) onto a black
//   canvas. AddAndOverflow ignores the weight, so each touch adds one to the
//   red byte, which then counts how often the pixel was handed over.
//
// Maps come back as text rows, one character per pixel, so a test can set
// the expected picture out as it looks.

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/YColor.h"
#include "core/YEnumNames.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/draw/YDrawerToYBitmap.h"

namespace ydrawtest {

constexpr YColor kOpaque{10, 20, 30, 255};
constexpr YColor kCountColor{1, 0, 0, 255};

// w x h pixels of one colour, full clip rectangle.
inline void Paint(YBitmap& bitmap, int32 w, int32 h, const YColor& fill) {
    bitmap.Resize(w, h);
    bitmap.Fill(fill);
    bitmap.ResetClip();
}

// A canvas for coverage maps: every pixel (0, 0, 0, 0).
inline void CoverageCanvas(YBitmap& bitmap, int32 w, int32 h) {
    Paint(bitmap, w, h, YColor{0, 0, 0, 0});
}

// A canvas for count maps: every pixel (0, 0, 0, 255).
inline void CountCanvas(YBitmap& bitmap, int32 w, int32 h) {
    Paint(bitmap, w, h, YColor{0, 0, 0, 255});
}

inline const uint8* Pixel(const YBitmap& bitmap, int32 x, int32 y) {
    return bitmap.PixelAt(x, y);
}

// The alpha byte of every pixel, row by row.
inline std::vector<std::vector<int>> AlphaValues(const YBitmap& bitmap) {
    std::vector<std::vector<int>> rows(size_t(bitmap.height), std::vector<int>(size_t(bitmap.width)));
    for (int32 y = 0; y < bitmap.height; ++y)
        for (int32 x = 0; x < bitmap.width; ++x)
            rows[size_t(y)][size_t(x)] = bitmap.PixelAt(x, y)[3];
    return rows;
}

// Coverage as text: '.' none, '#' full (255), '+' anything between.
inline std::vector<std::string> CoverageRows(const YBitmap& bitmap) {
    std::vector<std::string> rows;
    for (int32 y = 0; y < bitmap.height; ++y) {
        std::string row;
        for (int32 x = 0; x < bitmap.width; ++x) {
            const int a = bitmap.PixelAt(x, y)[3];
            row += a == 0 ? '.' : (a == 255 ? '#' : '+');
        }
        rows.push_back(row);
    }
    return rows;
}

// Touch counts as text: '.' untouched, '1' to '9', '*' ten times or more.
inline std::vector<std::string> CountRows(const YBitmap& bitmap) {
    std::vector<std::string> rows;
    for (int32 y = 0; y < bitmap.height; ++y) {
        std::string row;
        for (int32 x = 0; x < bitmap.width; ++x) {
            const int n = bitmap.PixelAt(x, y)[0];
            row += n == 0 ? '.' : (n < 10 ? char('0' + n) : '*');
        }
        rows.push_back(row);
    }
    return rows;
}

// The whole pixel block of a direct bitmap as bytes, to compare before and after.
inline std::vector<uint8> Bytes(const YBitmap& bitmap) {
    const size_t n = size_t(bitmap.width) * size_t(bitmap.height) * 4;
    return bitmap.pixels == nullptr ? std::vector<uint8>() : std::vector<uint8>(bitmap.pixels, bitmap.pixels + n);
}

// Draws once over the whole canvas and once under the clip rectangle, each
// on a copy of the canvas. Empty when the clipped drawing equals the
// unclipped one inside the clip rectangle and left the canvas as it was
// outside; otherwise where and how the first pixel differs.
inline std::string CompareClipped(const YBitmap& canvas, const YRect& clip,
                                  const std::function<void(YDrawerToYBitmap&)>& draw) {
    YBitmap whole(canvas), clipped(canvas);
    whole.ResetClip();
    clipped.SetClipRect(clip);
    YDrawerToYBitmap a(&whole), b(&clipped);
    draw(a);
    draw(b);
    for (int32 y = 0; y < canvas.height; ++y)
        for (int32 x = 0; x < canvas.width; ++x) {
            const bool inside = x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom;
            const uint8* want = inside ? whole.PixelAt(x, y) : canvas.PixelAt(x, y);
            const uint8* got = clipped.PixelAt(x, y);
            if (std::memcmp(want, got, 4) != 0)
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + (inside ? " inside" : " outside") +
                       ": want " + std::to_string(want[0]) + " " + std::to_string(want[1]) + " " +
                       std::to_string(want[2]) + " " + std::to_string(want[3]) + ", got " + std::to_string(got[0]) +
                       " " + std::to_string(got[1]) + " " + std::to_string(got[2]) + " " + std::to_string(got[3]);
        }
    return std::string();
}

}  // namespace ydrawtest
