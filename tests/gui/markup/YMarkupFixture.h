#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/YColor.h"
#include "core/YException.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YFont.h"
#include "gfx/draw/YDrawerToYBitmap.h"
#include "gui/markup/YSTML.h"
#include "tests/gfx/bitmap/YFontFixture.h"

namespace ymarkuptest {

// A drawer that answers style queries as a small fixed style: every font is
// DejaVu Sans Mono (16 pixels: advance 10, ascent 15, line height 19)
// except "large1", which is the same face at 32 pixels; icons are solid
// bitmaps of known sizes; metrics are 100 + index, with the image alphas
// 255 (enabled) and 128 (disabled); sizes scale by `scale`.
class StyleDrawer : public YDrawerToYBitmap {
public:
    YFont mono;
    YFont large;
    YBitmap bullet;   // icons 44..46: 8 x 6
    YBitmap picture;  // every other icon and bitmap: 12 x 10
    int32 scale = 1;
    uint8 drawState = 1;

    static constexpr YColor kText{0, 0, 0, 255};
    static constexpr YColor kShape{10, 20, 30, 255};
    static constexpr YColor kRed{200, 0, 0, 255};

    explicit StyleDrawer(YBitmap* target) : YDrawerToYBitmap(target) {
        const YString path = YString::FromText(yfonttest::FontFile("DejaVuSansMono.ttf").c_str());
        mono.LoadFromFileStream(path);
        mono.SetSize(-16, 0);
        large.LoadFromFileStream(path);
        large.SetSize(-32, 0);
        bullet.Resize(8, 6);
        bullet.Fill(YColor{0, 0, 255, 255});
        picture.Resize(12, 10);
        picture.Fill(YColor{0, 255, 0, 255});
    }

    YFont* GetStdFont(int32 index) override { return index == 4 ? &large : &mono; }
    YColor GetStdColor(int32 index) override {
        switch (index) {
        case 0:
            return kText;
        case 1:
            return kShape;
        case 5:
            return kRed;
        default:
            return YColor{uint8(index * 20), uint8(index * 20), uint8(index * 20), 255};
        }
    }
    YBitmap* GetStdIcon(int32 index) override { return index >= 44 && index <= 46 ? &bullet : &picture; }
    YBitmap* GetStdBitmap(int32) override { return &picture; }
    int32 GetStdValue(int32 index) override { return index == 10 ? 255 : index == 11 ? 128 : 100 + index; }
    int32 ResizeX(int32 v) override { return v * scale; }
    int32 ResizeY(int32 v) override { return v * scale; }
    uint8 GetDrawState() override { return drawState; }
};

class MarkupTest : public yfonttest::FontTest {
protected:
    YBitmap canvas;
    StyleDrawer* drawer = nullptr;

    void SetUp() override {
        FontTest::SetUp();
        canvas.Resize(200, 120);
        canvas.Fill(YColor{255, 255, 255, 255});
        canvas.ResetClip();
        drawer = new StyleDrawer(&canvas);
    }
    void TearDown() override {
        delete drawer;
        FontTest::TearDown();
    }

    YSTMLContext Context(YSTML& doc) {
        YSTMLContext context;
        context.document = &doc;
        context.drawer = drawer;
        context.font = 0;
        context.colour = StyleDrawer::kText;
        return context;
    }

    // The smallest rectangle of pixels in the area that differ from white;
    // empty when there are none.
    YRect Ink(int32 x1, int32 y1, int32 x2, int32 y2) const {
        YRect r{x2 + 1, y2 + 1, x1 - 1, y1 - 1};
        for (int32 y = y1; y <= y2; ++y)
            for (int32 x = x1; x <= x2; ++x) {
                const uint8* p = canvas.PixelAt(x, y);
                if (p[0] == 255 && p[1] == 255 && p[2] == 255)
                    continue;
                r.left = std::min(r.left, x);
                r.top = std::min(r.top, y);
                r.right = std::max(r.right, x);
                r.bottom = std::max(r.bottom, y);
            }
        return r;
    }
    YColor Pixel(int32 x, int32 y) const {
        const uint8* p = canvas.PixelAt(x, y);
        return YColor{p[0], p[1], p[2], p[3]};
    }
};

inline YString Text(const std::string& s) { return yfonttest::Text(s); }
inline std::string Std(const YString& s) { return yfonttest::ToStd(s); }

}  // namespace ymarkuptest
