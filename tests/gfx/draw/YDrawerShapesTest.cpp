/*
 * Compares the circle, disc and polygon drawn by the bitmap drawer with hand-written 7 x 7
 * character maps. Each case is a callback that draws one shape; the loop runs it for the coverage
 * map, for the count map and under a clip. A second test draws with no target and onto a
 * palettised bitmap and expects that nothing is drawn.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/YList.h"
#include "core/YVector2D.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/draw/YDrawerToYBitmap.h"
#include "tests/gfx/draw/YDrawTestMaps.h"

using namespace ydrawtest;

namespace {

typedef std::vector<std::string> Rows;

YList<YVector2DT<int>> Points(std::initializer_list<YVector2DT<int>> v) {
    YList<YVector2DT<int>> list;
    for (const YVector2DT<int>& p : v)
        list.Add(p);
    return list;
}

// The drawer's circle, disc and polygon slots reach their kernels: the
// coverage and count maps of small shapes, drawn through the drawer.
TEST(YDrawerShapes, CircleDiscAndPolygonMaps) {
    struct Case {
        const char* name;
        std::function<void(YDrawerToYBitmap&, const YColor&, uint32)> draw;
        Rows coverage;
        Rows counts;
    };
    // The polygon callback captures this list by reference, so the list must outlive the table.
    const YList<YVector2DT<int>> triangle = Points({{1, 1}, {5, 1}, {1, 5}});
    const Case cases[] = {
        {"DrawCircle radius 2",
         [](YDrawerToYBitmap& d, const YColor& c, uint32 op) { d.DrawCircle(3, 3, 2, c, op); },
         {".......", "..+#+..", ".++.++.", ".#...#.", ".++.++.", "..+#+..", "......."},
         {".......", "..111..", ".11.11.", ".1...1.", ".11.11.", "..111..", "......."}},
        {"FillCircle radius 1",
         [](YDrawerToYBitmap& d, const YColor& c, uint32 op) { d.FillCircle(3, 3, 1, c, op); },
         {".......", ".......", "..+#+..", "..###..", "..+#+..", ".......", "......."},
         {".......", ".......", "..111..", "..111..", "..111..", ".......", "......."}},
        {"FillPolygon triangle",
         [&triangle](YDrawerToYBitmap& d, const YColor& c, uint32 op) { d.FillPolygon(triangle, c, op); },
         {".......", ".#####.", ".####..", ".###...", ".##....", ".#.....", "......."},
         {".......", ".11111.", ".1111..", ".111...", ".11....", ".1.....", "......."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YBitmap b;
        CoverageCanvas(b, 7, 7);
        YDrawerToYBitmap d(&b);
        c.draw(d, kOpaque, YColorOp::Copy);
        EXPECT_EQ(CoverageRows(b), c.coverage);
        // Adding instead of copying exposes a pixel drawn more than once: covered pixels must
        // count exactly 1, partly covered ones too.
        CountCanvas(b, 7, 7);
        c.draw(d, kCountColor, YColorOp::AddAndOverflow);
        EXPECT_EQ(CountRows(b), c.counts);
        // Under a clip the visible part is what it was without one.
        YBitmap canvas;
        CountCanvas(canvas, 7, 7);
        // The clip keeps columns 2 to 6 and rows 0 to 3, so it cuts the bottom off all three
        // shapes. Blending at alpha 200 makes the result depend on the canvas too.
        EXPECT_EQ(CompareClipped(canvas, YRect{2, 0, 6, 3}, [&](YDrawerToYBitmap& t) {
                      c.draw(t, YColor{9, 8, 7, 200}, YColorOp::Alphablend);
                  }),
                  "");
    }
}

TEST(YDrawerShapes, NoTargetDrawsNothing) {
    YDrawerToYBitmap d;
    d.DrawCircle(3, 3, 2, kOpaque, YColorOp::Copy);
    d.FillCircle(3, 3, 2, kOpaque, YColorOp::Copy);
    d.FillPolygon(Points({{1, 1}, {5, 1}, {1, 5}}), kOpaque, YColorOp::Copy);
    YBitmap palettised;
    palettised.ResizePalettised(4, 4);
    // The 16 pixels start at index 0, so a stray write of another index shows up in the loop
    // below.
    palettised.FillIndices(0);
    YDrawerToYBitmap p(&palettised);
    p.FillPolygon(Points({{0, 0}, {3, 0}, {0, 3}}), kOpaque, YColorOp::Copy);
    p.FillCircle(1, 1, 1, kOpaque, YColorOp::Copy);
    for (int32 i = 0; i < 16; ++i)
        EXPECT_EQ(palettised.Indices()[i], 0);
}

}  // namespace
