// Every raster entry point of the bitmap drawer under hostile geometry:
// coordinates and radii at and near the ends of the 32-bit range, empty and
// inverted rectangles and clips, degenerate point lists, non-finite real
// points. Nothing may crash, hang or touch a pixel outside the clip
// rectangle (the sanitizer build sees any access outside the pixels).

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/YEnumNames.h"
#include "gfx/bitmap/YAlphaMask.h"
#include "core/YException.h"
#include "gfx/bitmap/YFont.h"
#include "gfx/draw/YDrawerToYBitmap.h"
#include "tests/gfx/bitmap/YFontFixture.h"
#include "tests/gfx/kernels/YSeededRandom.h"
#include "tests/support/YTestSupport.h"

namespace {

constexpr int32 kMin = std::numeric_limits<int32>::min();
constexpr int32 kMax = std::numeric_limits<int32>::max();

// Values that break arithmetic done in 32 bits, and small ones near the
// canvas so that some shapes reach it.
const int32 kValues[] = {kMin, kMin + 1, kMin / 2, -46341, -1000000, -3, -1, 0, 1, 2, 5, 9, 13, 21,
                         46340, 46341, 1000000, kMax / 2, kMax - 1, kMax};

struct Hostile : ykerneltest::SeededRandom {
    using SeededRandom::SeededRandom;
    int32 Value() { return kValues[Next() % (sizeof kValues / sizeof kValues[0])]; }
    double Real() {
        static const double reals[] = {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, -1e300, -1e-300, 0.0, 0.5,
                                       7.25, 11.999, 30.0, -2147483648.0, 2147483647.0, 4e9};
        return reals[Next() % (sizeof reals / sizeof reals[0])];
    }
};

typedef std::function<void(YDrawerToYBitmap&, Hostile&, uint32)> Call;

// A canvas whose clip rectangle is the middle part; the clip may be a
// single pixel, a line or empty.
void Canvas(YBitmap& b, int32 clipKind) {
    b.Resize(24, 20);
    b.ResetClip();
    for (int32 i = 0; i < 24 * 20; ++i) {
        uint8* p = b.pixels + i * 4;
        p[0] = uint8(i * 3);
        p[1] = uint8(255 - i);
        p[2] = uint8(i * 7);
        p[3] = uint8(i % 3 == 0 ? 0 : 200);
    }
    const YRect clips[] = {{3, 2, 18, 15}, {7, 7, 7, 7}, {0, 5, 23, 5}, {9, 0, 9, 19}, {10, 10, 9, 12}};
    b.SetClipRect(clips[clipKind]);
}

// Pixels outside the clip rectangle that differ from the untouched canvas.
std::string OutsideTheClip(const YBitmap& before, const YBitmap& after) {
    const YRect& c = after.clip;
    for (int32 y = 0; y < after.height; ++y)
        for (int32 x = 0; x < after.width; ++x) {
            const bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
            if (!inside && std::memcmp(before.PixelAt(x, y), after.PixelAt(x, y), 4) != 0)
                return std::to_string(x) + "," + std::to_string(y);
        }
    return "";
}

void Calls(const char* name, const Call& call, int rounds) {
    Hostile random(0x5eed ^ uint64(std::hash<std::string>()(name)));
    const double start = ytest::ThreadSeconds();
    for (int round = 0; round < rounds; ++round) {
        const int32 clipKind = int32(random.Next() % 5);
        YBitmap before, canvas;
        Canvas(before, clipKind);
        Canvas(canvas, clipKind);
        YDrawerToYBitmap drawer(&canvas);
        call(drawer, random, 1 + uint32(round) % 16);
        ASSERT_EQ(OutsideTheClip(before, canvas), "") << name << ", round " << round;
    }
    // Each call is bounded by the clip rectangle, not by the coordinates:
    // a walk along coordinates of two billion takes seconds a call, while
    // the rounds take well under a second of processor time together.
    EXPECT_LT(ytest::ThreadSeconds() - start, 30.0) << name;
}

YColor AnyColor(Hostile& r) { return YColor{r.Byte(), r.Byte(), r.Byte(), r.Byte()}; }

}  // namespace

TEST(YRasterHostileInput, ShapesStayInsideTheClipForAnyCoordinates) {
    const struct {
        const char* name;
        Call call;
    } cases[] = {
        {"filled circle",
         [](YDrawerToYBitmap& d, Hostile& r, uint32 op) { d.FillCircle(r.Value(), r.Value(), r.Value(), AnyColor(r), op); }},
        {"circle",
         [](YDrawerToYBitmap& d, Hostile& r, uint32 op) { d.DrawCircle(r.Value(), r.Value(), r.Value(), AnyColor(r), op); }},
        {"filled rounded rectangle",
         [](YDrawerToYBitmap& d, Hostile& r, uint32 op) {
             d.FillRoundRect(r.Value(), r.Value(), r.Value(), r.Value(), r.Value(), AnyColor(r), op);
         }},
        {"rounded rectangle",
         [](YDrawerToYBitmap& d, Hostile& r, uint32 op) {
             d.DrawRoundRect(r.Value(), r.Value(), r.Value(), r.Value(), r.Value(), AnyColor(r), op);
         }},
        {"filled rectangle",
         [](YDrawerToYBitmap& d, Hostile& r, uint32 op) {
             d.FillRectangle(r.Value(), r.Value(), r.Value(), r.Value(), AnyColor(r), op);
         }},
        {"rectangle",
         [](YDrawerToYBitmap& d, Hostile& r, uint32 op) {
             d.DrawRectangle(r.Value(), r.Value(), r.Value(), r.Value(), AnyColor(r), op);
         }},
        {"line",
         [](YDrawerToYBitmap& d, Hostile& r, uint32 op) {
             d.MoveTo(YVector2DT<int>{r.Value(), r.Value()});
             d.LineTo(YVector2DT<int>{r.Value(), r.Value()}, AnyColor(r), op);
         }},
        {"polyline",
         [](YDrawerToYBitmap& d, Hostile& r, uint32 op) {
             YList<YVector2DT<int>> points;
             for (int32 k = r.In(0, 5); k > 0; --k)
                 points.Add(YVector2DT<int>{r.Value(), r.Value()});
             d.DrawPolyline(points, AnyColor(r), op);
         }},
        {"anti-aliased line",
         [](YDrawerToYBitmap& d, Hostile& r, uint32 op) {
             d.MoveTo(YVector2DT<double>{r.Real(), r.Real()});
             d.LineTo(YVector2DT<double>{r.Real(), r.Real()}, AnyColor(r), op);
         }},
        {"polygon",
         [](YDrawerToYBitmap& d, Hostile& r, uint32 op) {
             YList<YVector2DT<int>> points;
             for (int32 k = r.In(0, 7); k > 0; --k)
                 points.Add(YVector2DT<int>{r.Value(), r.Value()});
             d.FillPolygon(points, AnyColor(r), op);
         }},
    };
    for (const auto& c : cases)
        Calls(c.name, c.call, 800);
}

// A mask of any size, with or without runs, at any window and position.
TEST(YRasterHostileInput, MaskFillStaysInsideTheClipForAnyWindow) {
    YAlphaMask masks[3];
    masks[1].Create(1, 1);
    masks[1].SetCoverage(0, 0, 200);
    masks[2].Create(37, 21);
    for (int32 y = 0; y < 21; ++y)
        for (int32 x = 0; x < 37; ++x)
            masks[2].SetCoverage(x, y, uint8((x * 5 + y * 3) % 7 == 0 ? 0 : x * 9 + y));
    YAlphaMask withRuns(masks[2]);
    withRuns.BuildSpans();
    YAlphaMask none(0, 0), noColumns(0, 5);
    noColumns.BuildSpans();
    const YAlphaMask* all[] = {&masks[0], &masks[1], &masks[2], &withRuns, &none, &noColumns};
    Calls("mask",
        [&](YDrawerToYBitmap& d, Hostile& r, uint32 op) {
            d.FillAlphaMask(r.Value(), r.Value(), r.Value(), r.Value(), *all[r.Next() % 6], r.Value(), r.Value(),
                            AnyColor(r), op);
        },
        1600);
}

namespace {

class YTextHostileInput : public yfonttest::FontTest {};

}  // namespace

// Text rectangles anywhere, wrapping or not, with characters the font lacks,
// control characters and lone surrogates.
TEST_F(YTextHostileInput, TextStaysInsideTheClipForAnyRectangle) {
    YFont font;
    LoadMono(font, -13);
    YString text = yfonttest::Text("Wg j\t\r\n x");
    const char16 odd[] = {0, 1, 0xD800, 0xDFFF, 0xFFFF, 0x10, ' ', 0xDC00, 0xFFFE};
    text.AppendChars(odd, int32(sizeof odd / sizeof odd[0]));
    Calls("text",
          [&](YDrawerToYBitmap& d, Hostile& r, uint32 op) {
              d.textShadowAlpha = r.Byte();
              d.AlignedTextOut(&font, r.Value(), r.Value(), r.Value(), r.Value(), text, uint8(r.Next()), AnyColor(r),
                               op);
          },
          300);
}

// A font file damaged past its header: it is refused with an error, or it
// loads and its glyphs draw; either way nothing is read or written out of
// bounds.
TEST_F(YTextHostileInput, DamagedFontFilesNeverCrash) {
    const std::string whole = ytest::ReadFile(yfonttest::FontFile("DejaVuSansMono.ttf"));
    ykerneltest::SeededRandom random(77);
    for (int round = 0; round < 12; ++round) {
        std::string damaged = whole;
        // Header and table directory intact, tables overwritten in places.
        for (int i = 0; i < 64; ++i)
            damaged[size_t(random.In(300, int32(damaged.size()) - 1))] = char(random.Byte());
        if (round % 3 == 2)
            damaged.resize(size_t(random.In(300, int32(damaged.size()))));
        YFont font;
        try {
            font.LoadFromMemory(damaged.data(), int32(damaged.size()));
            font.SetSize(-13, 0);
        } catch (const YException& e) {
            EXPECT_EQ(e.Code(), 256) << "round " << round;
            continue;
        }
        YBitmap canvas;
        Canvas(canvas, 0);
        YDrawerToYBitmap d(&canvas);
        d.AlignedTextOut(&font, 0, 0, 23, 19, yfonttest::Text("Hamburgefonstiv 0123 &@"), 0, YColor{9, 9, 9, 255},
                         YColorOp::Alphablend);
    }
}

// A bitmap without pixels, or one of a single pixel, under every primitive.
TEST(YRasterHostileInput, EmptyAndOnePixelBitmapsTakeEveryPrimitive) {
    YAlphaMask mask(3, 3);
    mask.ResetTiles(255);
    YList<YVector2DT<int>> points;
    for (const YVector2DT<int>& p : {YVector2DT<int>{-5, -5}, YVector2DT<int>{5, 0}, YVector2DT<int>{0, 5}})
        points.Add(p);
    for (int32 size : {0, 1}) {
        YBitmap b;
        if (size > 0) {
            b.Resize(size, size);
            b.Fill(YColor{0, 0, 0, 255});
            b.ResetClip();
        }
        YDrawerToYBitmap d(&b);
        for (uint32 op = 1; op <= 16; ++op) {
            const YColor c{1, 0, 0, 255};
            d.FillCircle(0, 0, 3, c, op);
            d.DrawCircle(0, 0, 1, c, op);
            d.FillRoundRect(-2, -2, 2, 2, 1, c, op);
            d.DrawRoundRect(-2, -2, 2, 2, 0, c, op);
            d.FillRectangle(-2, -2, 2, 2, c, op);
            d.DrawRectangle(-2, -2, 2, 2, c, op);
            d.MoveTo(YVector2DT<int>{-3, -3});
            d.LineTo(YVector2DT<int>{3, 3}, c, op);
            d.DrawPolyline(points, c, op);
            d.MoveTo(YVector2DT<double>{-3, -3});
            d.LineTo(YVector2DT<double>{3, 3}, c, op);
            d.FillPolygon(points, c, op);
            d.FillAlphaMask(-1, -1, 1, 1, mask, 0, 0, c, op);
        }
        if (size > 0) {
            EXPECT_NE(b.PixelAt(0, 0)[0], 0);
        }
    }
}
