/*
 * Gives the tests a drawer that really paints into a bitmap and also keeps a list of what was
 * requested. Fills are recorded and then passed on to YDrawerToYBitmap, so both the call and the
 * resulting pixels can be checked; texts are recorded only and leave no pixels. Standard colours
 * come from an array that a test may change before painting.
 */
#pragma once

#include <string>
#include <vector>

#include "core/YColor.h"
#include "core/YString.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/draw/YDrawerToYBitmap.h"

namespace ygraphtest {

// Paints into its own bitmap with standard colours the test chooses, and
// records every fill and text it is asked for.
class ProbeDrawer : public YDrawerToYBitmap {
public:
    struct Fill {
        int32 x1, y1, x2, y2;
        YColor from, to;
        int32 mode;  // 0: plain fill
    };

    ProbeDrawer(int32 width, int32 height, YColor background) : picture(width, height) {
        picture.Fill(background);
        // The base paints into the member picture through this pointer, so the drawer has to stay
        // where it was built.
        bitmap = &picture;
        for (int32 i = 0; i < 8; ++i)
            stdColors[i] = YColor{uint8(10 * i), uint8(20 * i), uint8(30 * i), 255};
    }
    // An index outside 0..7 gives a default YColor rather than reading past the array.
    YColor GetStdColor(int32 index) override { return index >= 0 && index < 8 ? stdColors[index] : YColor{}; }
    void FillRectangle(int32 x1, int32 y1, int32 x2, int32 y2, const YColor& c, uint32 op) override {
        // Plain fills made while a gradient is being drawn are not recorded, so one gradient
        // request stays one entry.
        if (depth == 0)
            fills.push_back({x1, y1, x2, y2, c, c, 0});
        YDrawerToYBitmap::FillRectangle(x1, y1, x2, y2, c, op);
    }
    void FillRectangleGradient(int32 x1, int32 y1, int32 x2, int32 y2, const YColor& from, const YColor& to,
                               int32 mode, uint32 op) override {
        fills.push_back({x1, y1, x2, y2, from, to, mode});
        ++depth;
        YDrawerToYBitmap::FillRectangleGradient(x1, y1, x2, y2, from, to, mode, op);
        --depth;
    }
    void AlignedTextOut(YFont*, int32, int32, int32, int32, const YString& text, uint8, const YColor&,
                        uint32) override {
        std::string s;
        for (int32 i = 0; i < text.Length(); ++i)
            s += char(text[i]);
        texts.push_back(s);
    }
    YColor At(int32 x, int32 y) const {
        const uint8* p = picture.PixelAt(x, y);
        return YColor{p[0], p[1], p[2], p[3]};
    }

    YColor stdColors[8];
    YBitmap picture;
    std::vector<Fill> fills;
    std::vector<std::string> texts;

private:
    int32 depth = 0;
};

inline bool SameColor(const YColor& a, const YColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

}  // namespace ygraphtest
