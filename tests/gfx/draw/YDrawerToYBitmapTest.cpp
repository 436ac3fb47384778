/*
 * Exercises YDrawerToYBitmap against small in-memory bitmaps and compares the resulting bytes, or
 * rows of counts, with exact expectations. The "draws nothing" tests share one table of draw calls
 * built by RasterSlots over the images and masks in Sources: they snapshot a patterned bitmap, run
 * the slots with bad operations, empty clips or swapped corners, and require unchanged bytes. The
 * later tests work one behaviour at a time: clip and size, single pixels, pens, bitmap creation,
 * gradient arithmetic, exceptions inside a gradient, and a YDrawer that forwards to a bitmap
 * drawer. A new rasterising call added to the table is picked up by the shared tests without
 * further changes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/YEnumNames.h"
#include "gfx/bitmap/YAlphaMask.h"
#include "gfx/draw/YDrawerToYBitmap.h"
#include "tests/gfx/draw/YDrawTestMaps.h"

using namespace ydrawtest;

namespace {

// Pixels that every operation changes (no channel at 0 or 255, varied alpha).
void Varied(YBitmap& b, int32 w, int32 h) {
    // For the 8 x 8 bitmaps used here the colour channels stay within 30..149, 137..200 and
    // 60..130, so none wraps in its uint8. Alpha alternates by column between 0 and 150, which
    // gives operations both a transparent and a partly opaque destination.
    b.Resize(w, h);
    b.ResetClip();
    for (int32 y = 0; y < h; ++y)
        for (int32 x = 0; x < w; ++x) {
            uint8* p = b.PixelAt(x, y);
            p[0] = uint8(30 + 17 * x);
            p[1] = uint8(200 - 9 * y);
            p[2] = uint8(60 + 5 * (x + y));
            p[3] = uint8(x % 2 == 0 ? 0 : 150);
        }
}

std::string Show(const YColor& c) {
    // The channels are promoted to int, so failures print readable decimal numbers; streaming a
    // uint8 directly would print a character.
    return std::to_string(c.red) + " " + std::to_string(c.green) + " " + std::to_string(c.blue) + " " +
           std::to_string(c.alpha);
}

std::string Show(const uint8* p) {
    return Show(YColor{p[0], p[1], p[2], p[3]});
}

struct Slot {
    const char* name;
    // Draws over x1..x2 x y1..y2 (a shape slot draws within that box).
    std::function<void(YDrawerToYBitmap&, int32, int32, int32, int32, uint32)> draw;
    // Swapped corners draw nothing (the outline draws them as in order).
    bool cornersOrdered;
};

// Owns the images and masks that the slots read. RasterSlots captures it by reference, so a
// Sources object must outlive the slot list made from it.
struct Sources {
    YBitmap image;
    YAlphaMask mask;
    YAlphaMask runMask;
    Sources() : mask(6, 6), runMask(6, 6) {
        Varied(image, 6, 6);
        for (int32 y = 0; y < 6; ++y)
            for (int32 x = 0; x < 6; ++x) {
                // Coverage cycles through 0, 40, 80 and 120 along each row, so a fill meets
                // uncovered and partly covered pixels side by side. Both masks get the same
                // values, and differ only in that one has spans.
                mask.SetCoverage(x, y, uint8(40 * ((x + y) % 4)));
                runMask.SetCoverage(x, y, uint8(40 * ((x + y) % 4)));
            }
        // The spans come last because they have to describe the finished coverage.
        runMask.BuildSpans();
    }
};

// Each entry adapts one drawing call to the common box signature, with (a, b) as the first corner
// and (e, f) as the second. The lambdas run after this function has returned: reaching s by
// reference is fine because it names the caller's object, but the local colour c must be captured
// by value.
std::vector<Slot> RasterSlots(Sources& s) {
    const YColor c{90, 140, 200, 170};
    return {
        {"BitBlt",
         [&](YDrawerToYBitmap& d, int32 a, int32 b, int32 e, int32 f, uint32 op) {
             d.BitBlt(a, b, e, f, s.image, 0, 0, 200, op);
         },
         true},
        {"DrawBitmapPattern",
         [&](YDrawerToYBitmap& d, int32 a, int32 b, int32 e, int32 f, uint32 op) {
             d.DrawBitmapPattern(a, b, e, f, s.image, 1, 1, 3, 2, 200, op);
         },
         true},
        {"FillAlphaMask",
         [&, c](YDrawerToYBitmap& d, int32 a, int32 b, int32 e, int32 f, uint32 op) {
             d.FillAlphaMask(a, b, e, f, s.mask, 0, 0, c, op);
         },
         true},
        {"FillAlphaMask with runs",
         [&, c](YDrawerToYBitmap& d, int32 a, int32 b, int32 e, int32 f, uint32 op) {
             d.FillAlphaMask(a, b, e, f, s.runMask, 0, 0, c, op);
         },
         true},
        {"BitBltStretched",
         [&](YDrawerToYBitmap& d, int32 a, int32 b, int32 e, int32 f, uint32 op) {
             d.BitBltStretched(a, b, e, f, s.image, 0, 0, 5, 5, 200, op);
         },
         true},
        {"DrawBitmapVPattern",
         [&](YDrawerToYBitmap& d, int32 a, int32 b, int32 e, int32 f, uint32 op) {
             d.DrawBitmapVPattern(a, b, e, f, s.image, 0, 1, 5, 3, 200, op);
         },
         true},
        {"DrawBitmapHPattern",
         [&](YDrawerToYBitmap& d, int32 a, int32 b, int32 e, int32 f, uint32 op) {
             d.DrawBitmapHPattern(a, b, e, f, s.image, 1, 0, 3, 5, 200, op);
         },
         true},
        {"DrawBitmapFitted",
         [&](YDrawerToYBitmap& d, int32 a, int32 b, int32 e, int32 f, uint32 op) {
             d.DrawBitmapFitted(YRect{a, b, e, f}, s.image, YRect{0, 0, 5, 5}, 0, 200, op);
         },
         true},
        {"FillRectangle",
         [c](YDrawerToYBitmap& d, int32 a, int32 b, int32 e, int32 f, uint32 op) {
             d.FillRectangle(a, b, e, f, c, op);
         },
         true},
        {"FillRectangle opaque",
         [](YDrawerToYBitmap& d, int32 a, int32 b, int32 e, int32 f, uint32 op) {
             d.FillRectangle(a, b, e, f, YColor{1, 2, 3, 255}, op);
         },
         true},
        {"FillRectangleGradient",
         [c](YDrawerToYBitmap& d, int32 a, int32 b, int32 e, int32 f, uint32 op) {
             d.FillRectangleGradient(a, b, e, f, c, YColor{0, 0, 0, 255}, 1, op);
         },
         true},
        {"DrawRectangle",
         [c](YDrawerToYBitmap& d, int32 a, int32 b, int32 e, int32 f, uint32 op) {
             d.DrawRectangle(a, b, e, f, c, op);
         },
         false},
        {"LineTo",
         [c](YDrawerToYBitmap& d, int32 a, int32 b, int32 e, int32 f, uint32 op) {
             // The line starts at the pen, so every call has to place the pen first; otherwise the
             // result would depend on the slot that ran before.
             d.MoveTo(YVector2DT<int>{a, b});
             d.LineTo(YVector2DT<int>{e, f}, c, op);
         },
         false},
        {"LineTo real",
         [c](YDrawerToYBitmap& d, int32 a, int32 b, int32 e, int32 f, uint32 op) {
             // The ends are moved off whole pixels: a box of 1..6 gives a line from (1.5, 1.25) to
             // (5.5, 5.75), which stays inside the box.
             d.MoveTo(YVector2DT<double>{a + 0.5, b + 0.25});
             d.LineTo(YVector2DT<double>{e - 0.5, f - 0.25}, c, op);
         },
         false},
        {"DrawPolyline",
         [c](YDrawerToYBitmap& d, int32 a, int32 b, int32 e, int32 f, uint32 op) {
             YList<YVector2DT<int>> pts;
             pts.Add(YVector2DT<int>{a, b});
             pts.Add(YVector2DT<int>{e, b});
             pts.Add(YVector2DT<int>{e, f});
             d.DrawPolyline(pts, c, op);
         },
         false},
        {"FillPolygon",
         [c](YDrawerToYBitmap& d, int32 a, int32 b, int32 e, int32 f, uint32 op) {
             YList<YVector2DT<int>> pts;
             pts.Add(YVector2DT<int>{a, b});
             pts.Add(YVector2DT<int>{e, b});
             pts.Add(YVector2DT<int>{e, f});
             d.FillPolygon(pts, c, op);
         },
         false},
        {"DrawRoundRect",
         [c](YDrawerToYBitmap& d, int32 a, int32 b, int32 e, int32 f, uint32 op) {
             d.DrawRoundRect(a, b, e, f, 2, c, op);
         },
         true},
        {"FillRoundRect",
         [c](YDrawerToYBitmap& d, int32 a, int32 b, int32 e, int32 f, uint32 op) {
             d.FillRoundRect(a, b, e, f, 2, c, op);
         },
         true},
        {"DrawCircle",
         [c](YDrawerToYBitmap& d, int32 a, int32 b, int32 e, int32 f, uint32 op) {
             // The centre is the middle of the box, so swapping corners yields the same circle and
             // the slot cannot claim cornersOrdered. For the box 1..6 the centre is 3 and radius 2
             // reaches 1..5.
             d.DrawCircle((a + e) / 2, (b + f) / 2, 2, c, op);
         },
         false},
        {"FillCircle",
         [c](YDrawerToYBitmap& d, int32 a, int32 b, int32 e, int32 f, uint32 op) {
             d.FillCircle((a + e) / 2, (b + f) / 2, 2, c, op);
         },
         false},
    };
}

}  // namespace

// Operation 0, every value above 16 (taken unsigned) and operation words
// that carry an alpha operation draw nothing, in every rasterising slot.
TEST(YDrawerToYBitmap, OperationsOutsideOneToSixteenDrawNothing) {
    Sources s;
    // 17 is the first value past the range. 0x101 has a valid 1 in its low byte, so masking off
    // the upper bits would wrongly accept it. The last two are negative when read as signed and
    // would slip past a signed "greater than 16" test.
    const uint32 ops[] = {0, 17, 0x101, 0x80000000u, 0xFFFFFFFFu};
    for (const Slot& slot : RasterSlots(s))
        for (uint32 op : ops) {
            // A fresh bitmap for each slot and operation ties a failure to exactly one pair.
            YBitmap b;
            Varied(b, 8, 8);
            const std::vector<uint8> before = Bytes(b);
            YDrawerToYBitmap d(&b);
            slot.draw(d, 1, 1, 6, 6, op);
            EXPECT_EQ(Bytes(b), before) << slot.name << " op " << op;
        }
}

TEST(YDrawerToYBitmap, EmptyClipDrawsNothing) {
    Sources s;
    for (const Slot& slot : RasterSlots(s))
        for (uint32 op = 1; op <= 16; ++op) {
            YBitmap b;
            Varied(b, 8, 8);
            // Edges are inclusive, so a right edge of -1 with a left edge of 0 leaves no column.
            // The field is set directly to get exactly this rectangle, since SetClipRect fits its
            // argument to the bitmap.
            b.clip = YRect{0, 0, -1, -1};
            const std::vector<uint8> before = Bytes(b);
            YDrawerToYBitmap d(&b);
            slot.draw(d, 0, 0, 7, 7, op);
            EXPECT_EQ(Bytes(b), before) << slot.name << " op " << op;
        }
}

TEST(YDrawerToYBitmap, InvertedCornersDrawNothing) {
    Sources s;
    for (const Slot& slot : RasterSlots(s)) {
        if (!slot.cornersOrdered)
            continue;
        for (uint32 op = 1; op <= 16; ++op) {
            YBitmap b;
            Varied(b, 8, 8);
            const std::vector<uint8> before = Bytes(b);
            YDrawerToYBitmap d(&b);
            // One call swaps only the horizontal corners and the other only the vertical ones, so
            // each axis has to be checked on its own.
            slot.draw(d, 6, 1, 1, 6, op);
            slot.draw(d, 1, 6, 6, 1, op);
            EXPECT_EQ(Bytes(b), before) << slot.name << " op " << op;
        }
    }
}

// A drawer without a bitmap, over an empty bitmap or over a palettised one
// (whose block is far smaller than 4-byte pixels) touches nothing.
TEST(YDrawerToYBitmap, TargetsWithoutDirectPixelsDrawNothing) {
    Sources s;
    YDrawerToYBitmap none;
    EXPECT_EQ(none.GetWidth(), 0);
    // Opaque black is the answer for a pixel that cannot be read, here because there is no bitmap
    // at all.
    EXPECT_EQ(Show(none.GetPixel(YVector2DT<int>{0, 0})), "0 0 0 255");
    YBitmap empty;
    YDrawerToYBitmap onEmpty(&empty);
    EXPECT_EQ(onEmpty.GetWidth(), 0);
    EXPECT_EQ(onEmpty.GetHeight(), 0);
    EXPECT_EQ(Show(onEmpty.GetPixel(YVector2DT<int>{0, 0})), "0 0 0 255");
    YBitmap pal;
    pal.ResizePalettised(40, 40);
    pal.FillIndices(7);
    // The snapshot spans 256 four-byte entries, one pointer and 40 x 40 = 1600 one-byte indices.
    // Treating the same area as direct pixels would need 6400 bytes, so a drawer that missed the
    // format would write beyond the block.
    std::vector<uint8> palBefore(pal.pixels, pal.pixels + 256 * 4 + sizeof(uint8*) + 1600);
    YDrawerToYBitmap onPal(&pal);
    for (const Slot& slot : RasterSlots(s))
        for (uint32 op = 1; op <= 16; ++op) {
            slot.draw(none, 0, 0, 7, 7, op);
            slot.draw(onEmpty, 0, 0, 7, 7, op);
            slot.draw(onPal, 0, 0, 39, 39, op);
        }
    // SetPixel is not among the slots, so it is tried separately before the bytes are compared.
    onPal.SetPixel(YVector2DT<int>{1, 1}, YColor{1, 2, 3, 4});
    EXPECT_EQ(std::vector<uint8>(pal.pixels, pal.pixels + palBefore.size()), palBefore);
    EXPECT_EQ(empty.pixels, nullptr);
}

TEST(YDrawerToYBitmap, SizeAndClipAreTheBitmaps) {
    YBitmap b(30, 20);
    YDrawerToYBitmap d(&b);
    // These fields matter to a drawer that forwards to a target; the bitmap drawer must go on
    // reporting the bitmap's own size.
    d.originX = 5;
    d.width = 3;
    EXPECT_EQ(d.GetWidth(), 30);
    EXPECT_EQ(d.GetHeight(), 20);
    d.SetClipRect(YRect{-4, 2, 100, 9});
    const YRect r = d.GetClipRect();
    // The request is cut to the bitmap: left -4 becomes 0 and right 100 becomes 29, the last of 30
    // columns, while 2 and 9 already fit.
    EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{0, 2, 29, 9}));
    // The origin does not move the bitmap drawer's own drawing.
    CoverageCanvas(b, 4, 3);
    // If originX = 5 were applied, the pixel would land in column 6, off this 4-pixel-wide canvas,
    // and the middle row would stay blank.
    d.FillRectangle(1, 1, 1, 1, kOpaque, YColorOp::Copy);
    EXPECT_EQ(CoverageRows(b), (std::vector<std::string>{"....", ".#..", "...."}));
}

TEST(YDrawerToYBitmap, PixelsInsideTheClipOnly) {
    YBitmap b;
    Paint(b, 4, 4, YColor{1, 2, 3, 4});
    b.SetClipRect(YRect{1, 1, 2, 2});
    YDrawerToYBitmap d(&b);
    struct Row {
        int32 x, y;
        const char* want;
    };
    // The first two points are opposite corners of the clip, which proves its edges inclusive. The
    // others lie outside it, one of them outside the bitmap too, and read back as opaque black.
    const Row rows[] = {{1, 1, "9 8 7 0"},   {2, 2, "9 8 7 0"},   {-1, 0, "0 0 0 255"},
                        {3, 1, "0 0 0 255"}, {0, 1, "0 0 0 255"}, {1, 3, "0 0 0 255"}};
    for (const Row& row : rows) {
        // A transparent colour is stored as it is: no blending.
        d.SetPixel(YVector2DT<int>{row.x, row.y}, YColor{9, 8, 7, 0});
        EXPECT_EQ(Show(d.GetPixel(YVector2DT<int>{row.x, row.y})), row.want) << row.x << "," << row.y;
    }
    // GetPixel also obeys the clip, so it has to be widened before the untouched colour can prove
    // that the earlier writes outside it were dropped.
    b.ResetClip();
    EXPECT_EQ(Show(d.GetPixel(YVector2DT<int>{0, 1})), "1 2 3 4");
    EXPECT_EQ(Show(d.GetPixel(YVector2DT<int>{3, 1})), "1 2 3 4");
}

TEST(YDrawerToYBitmap, PensLiveInTheBitmap) {
    YBitmap b(10, 10);
    YDrawerToYBitmap one(&b), two(&b);
    one.MoveTo(YVector2DT<int>{3, 4});
    // The integer and real pens are separate fields: moving one leaves the other where it was.
    one.MoveTo(YVector2DT<double>{1.5, 2.25});
    EXPECT_EQ(b.penX, 3);
    EXPECT_EQ(b.penY, 4);
    EXPECT_EQ(b.penRealX, 1.5);
    EXPECT_EQ(b.penRealY, 2.25);
    // A second drawer on the same bitmap moves the same pen, so interleaved MoveTo and LineTo
    // calls through two drawers affect each other.
    two.MoveTo(YVector2DT<int>{7, 8});
    EXPECT_EQ(b.penX, 7);
    EXPECT_EQ(b.penRealX, 1.5);
}

TEST(YDrawerToYBitmap, CreateBitmapResizesAndNeverThrows) {
    YBitmap b;
    YDrawerToYBitmap::CreateBitmap(b, 12, 5);
    EXPECT_EQ(b.width, 12);
    EXPECT_EQ(b.height, 5);
    EXPECT_NE(b.pixels, nullptr);
    // 0x10000 x 0x10000 is 2^32 pixels, a product that wraps to 0 in 32 bits. The size has to be
    // refused, and without an exception reaching the caller.
    EXPECT_NO_THROW(YDrawerToYBitmap::CreateBitmap(b, 0x10000, 0x10000));
    // A refused size leaves nothing to draw into.
    YDrawerToYBitmap d(&b);
    d.FillRectangle(0, 0, 5, 5, kOpaque, YColorOp::Copy);
    EXPECT_TRUE(YDrawableClip(b).IsEmpty());
}

TEST(YDrawerToYBitmap, HorizontalGradientValues) {
    YBitmap b;
    CoverageCanvas(b, 256, 2);
    YDrawerToYBitmap d(&b);
    d.FillRectangleGradient(0, 0, 255, 0, YColor{0, 0, 0, 255}, YColor{255, 255, 255, 255}, 1, YColorOp::Copy);
    for (int32 i = 0; i < 256; ++i) {
        const uint8* p = b.PixelAt(i, 0);
        // The blend divides by 256 rather than 255, so full weight falls one short: (255 * 255) >>
        // 8 = 254. That is also why two opaque ends give alpha 254.
        const int grey = (i * 255) >> 8;
        EXPECT_EQ(Show(p), Show(YColor{uint8(grey), uint8(grey), uint8(grey), 254})) << i;
        EXPECT_EQ(b.PixelAt(i, 1)[3], 0);
    }
    EXPECT_EQ(b.PixelAt(255, 0)[0], 254);
}

TEST(YDrawerToYBitmap, VerticalGradientOfOneRowAndMirrored) {
    YBitmap b;
    CoverageCanvas(b, 10, 1);
    YDrawerToYBitmap d(&b);
    // With a single row there is no distance to divide by, so the row must take the first colour
    // at weight 0: (200 * 255) >> 8 = 199, and likewise 100 gives 99 and 50 gives 49.
    d.FillRectangleGradient(0, 0, 9, 0, YColor{200, 100, 50, 255}, YColor{0, 0, 0, 0}, 0, YColorOp::Copy);
    for (int32 x = 0; x < 10; ++x)
        EXPECT_EQ(Show(b.PixelAt(x, 0)), "199 99 49 254");

    CoverageCanvas(b, 2, 10);
    // Each half has five rows. At weight 63, red is (255 * 192) >> 8 = 191 and blue (255 * 63) >>
    // 8 = 62. The second half blends again with the colours exchanged instead of copying rows
    // backwards, so row 6 is "62 0 191" while row 3 is "63 0 190".
    YFillGradientMirrored(d, 0, 0, 1, 9, YColor{255, 0, 0, 255}, YColor{0, 0, 255, 255}, 2, YColorOp::Copy);
    // Weights 0, 63, 127, 191, 255 on each half.
    const char* want[] = {"254 0 0 254", "191 0 62 254", "127 0 126 254", "63 0 190 254", "0 0 254 254",
                          "0 0 254 254", "62 0 191 254", "126 0 127 254", "190 0 63 254", "254 0 0 254"};
    for (int32 y = 0; y < 10; ++y)
        EXPECT_EQ(Show(b.PixelAt(1, y)), want[y]) << y;
}

TEST(YDrawerToYBitmap, GradientLinesAreClippedLikeFills) {
    YBitmap b;
    CountCanvas(b, 6, 4);
    b.SetClipRect(YRect{1, 1, 4, 2});
    YDrawerToYBitmap d(&b);
    // (255 x 2) >> 8 = 1 on every line: each pixel counts its fills.
    d.FillRectangleGradient(-3, -3, 9, 9, YColor{2, 0, 0, 255}, YColor{2, 0, 0, 255}, 1, YColorOp::AddAndOverflow);
    EXPECT_EQ(CountRows(b), (std::vector<std::string>{"......", ".1111.", ".1111.", "......"}));
}

namespace {

// A bitmap drawer whose rectangle fill fails, to see the gradient's guard.
class FailingFill : public YDrawerToYBitmap {
public:
    // Chooses the exception type: false throws the library's YException, true a standard exception
    // unrelated to it. The gradient has to contain both.
    bool foreign = false;
    int calls = 0;
    explicit FailingFill(YBitmap* b) : YDrawerToYBitmap(b) {}
    void FillRectangle(int32, int32, int32, int32, const YColor&, uint32) override {
        // Counted before throwing, so failed attempts are included.
        ++calls;
        if (foreign)
            throw std::runtime_error("not ours");
        throw YException("", "refused", 0);
    }
};

}  // namespace

TEST(YDrawerToYBitmap, GradientSwallowsFailuresOfItsLines) {
    YBitmap b(4, 4);
    FailingFill d(&b);
    EXPECT_NO_THROW(d.FillRectangleGradient(0, 0, 3, 3, kOpaque, kOpaque, 1, YColorOp::Copy));
    d.foreign = true;
    EXPECT_NO_THROW(d.FillRectangleGradient(0, 0, 3, 3, kOpaque, kOpaque, 2, YColorOp::Copy));
    // The first failing line ends the gradient.
    EXPECT_EQ(d.calls, 2);
}

// A sub-drawer paints a child in its own coordinates into the bitmap.
TEST(YDrawerToYBitmap, SubDrawerPaintsAtItsOrigin) {
    YBitmap b;
    CountCanvas(b, 8, 6);
    YDrawerToYBitmap bitmapDrawer(&b);
    YDrawer child;
    child.target = &bitmapDrawer;
    child.originX = 3;
    child.originY = 2;
    // The child's size is what remains of the 8 x 6 bitmap beyond its origin: 8 - 3 = 5 and 6 - 2
    // = 4.
    EXPECT_EQ(child.GetWidth(), 5);
    EXPECT_EQ(child.GetHeight(), 4);
    // Given in child coordinates, this is columns 3..6 and rows 2..4 of the bitmap.
    child.SetClipRect(YRect{0, 0, 3, 2});
    child.FillRectangle(-1, -1, 1, 1, kCountColor, YColorOp::AddAndOverflow);
    // Only the top and left sides of the outline fall inside the clip. The fill leaves 2 x 2
    // pixels at the child's origin, so three of them are hit twice and show 2. The shared corner
    // is also 2, not 3, because the outline draws it once.
    child.DrawRectangle(0, 0, 9, 9, kCountColor, YColorOp::AddAndOverflow);
    EXPECT_EQ(CountRows(b),
              (std::vector<std::string>{"........", "........", "...2211.", "...21...", "...1....", "........"}));
    // The clip is read back in the child's coordinates, with the origin taken off again.
    const YRect r = child.GetClipRect();
    EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{0, 0, 3, 2}));
}
