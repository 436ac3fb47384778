#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/YEnumNames.h"
#include "gfx/draw/YDrawerToYBitmap.h"
#include "tests/gfx/draw/YDrawTestMaps.h"

using namespace ydrawtest;

namespace {

using IPoint = YVector2DT<int>;
using RPoint = YVector2DT<double>;

YList<IPoint> Points(std::initializer_list<IPoint> list) {
    YList<IPoint> points;
    for (const IPoint& p : list)
        points.Add(p);
    return points;
}

std::vector<std::string> Rows(std::initializer_list<const char*> rows) {
    return std::vector<std::string>(rows.begin(), rows.end());
}

// ------------------------------------------------------- integer LineTo

TEST(YDrawerLines, HorizontalLineChangesExactlyItsPixelsAtFullWeight) {
    YBitmap b;
    CoverageCanvas(b, 8, 3);
    YDrawerToYBitmap d(&b);
    d.MoveTo(IPoint{0, 0});
    d.LineTo(IPoint{5, 0}, kOpaque, YColorOp::Copy);
    EXPECT_EQ(CoverageRows(b), Rows({"######..", "........", "........"}));
    EXPECT_EQ(b.penX, 5);
    EXPECT_EQ(b.penY, 0);
}

TEST(YDrawerLines, LineToPenRules) {
    YBitmap b;
    CountCanvas(b, 8, 4);
    YDrawerToYBitmap d(&b);
    d.MoveTo(IPoint{1, 1});
    // To the pen itself: nothing, and the pen stays.
    d.LineTo(IPoint{1, 1}, kCountColor, YColorOp::AddAndOverflow);
    EXPECT_EQ(CountRows(b), Rows({"........", "........", "........", "........"}));
    // An operation outside 1..16 neither draws nor moves the pen.
    d.LineTo(IPoint{6, 1}, kCountColor, 0);
    d.LineTo(IPoint{6, 1}, kCountColor, 17);
    EXPECT_EQ(b.penX, 1);
    EXPECT_EQ(CountRows(b), Rows({"........", "........", "........", "........"}));
    // A chain: the joint is drawn by both segments.
    d.LineTo(IPoint{4, 1}, kCountColor, YColorOp::AddAndOverflow);
    d.LineTo(IPoint{4, 3}, kCountColor, YColorOp::AddAndOverflow);
    EXPECT_EQ(CountRows(b), Rows({"........", ".1112...", "....1...", "....1..."}));
    // A line that misses the clip rectangle still moves the pen.
    d.MoveTo(IPoint{20, 10});
    d.LineTo(IPoint{50, 30}, kCountColor, YColorOp::AddAndOverflow);
    EXPECT_EQ(b.penX, 50);
    EXPECT_EQ(b.penY, 30);
    EXPECT_EQ(CountRows(b), Rows({"........", ".1112...", "....1...", "....1..."}));
}

TEST(YDrawerLines, PolylinePenRules) {
    YBitmap b;
    CountCanvas(b, 8, 5);
    YDrawerToYBitmap d(&b);
    const std::vector<std::string> blank = Rows({"........", "........", "........", "........", "........"});

    // One point only moves the pen; an empty list changes nothing.
    d.DrawPolyline(Points({{3, 2}}), kCountColor, YColorOp::AddAndOverflow);
    EXPECT_EQ(CountRows(b), blank);
    EXPECT_EQ(b.penX, 3);
    EXPECT_EQ(b.penY, 2);
    d.DrawPolyline(Points({}), kCountColor, YColorOp::AddAndOverflow);
    EXPECT_EQ(b.penX, 3);
    // An operation outside 1..16 leaves the pen too.
    d.DrawPolyline(Points({{0, 0}, {5, 0}}), kCountColor, 0);
    EXPECT_EQ(b.penX, 3);
    EXPECT_EQ(CountRows(b), blank);

    // A repeated point draws nothing extra: one segment (1, 1)..(4, 1).
    d.DrawPolyline(Points({{1, 1}, {1, 1}, {4, 1}}), kCountColor, YColorOp::AddAndOverflow);
    EXPECT_EQ(CountRows(b), Rows({"........", ".1111...", "........", "........", "........"}));
    EXPECT_EQ(b.penX, 4);

    // The first point is the start, whatever the pen was; inner vertices twice.
    CountCanvas(b, 8, 5);
    d.DrawPolyline(Points({{0, 0}, {3, 0}, {3, 3}, {3, 3}, {6, 3}}), kCountColor, YColorOp::AddAndOverflow);
    EXPECT_EQ(CountRows(b), Rows({"1112....", "...1....", "...1....", "...2111.", "........"}));
    EXPECT_EQ(b.penX, 6);
    EXPECT_EQ(b.penY, 3);
}

// The vertex twice under a translucent blend shows the double application.
TEST(YDrawerLines, PolylineVertexIsBlendedTwice) {
    YBitmap b;
    Paint(b, 5, 1, YColor{0, 0, 0, 255});
    YDrawerToYBitmap d(&b);
    d.DrawPolyline(Points({{0, 0}, {2, 0}, {4, 0}}), YColor{200, 200, 200, 128}, YColorOp::Alphablend);
    // One blend at weight 128: (200 x 128) >> 8 = 100; twice: (100 x 127 + 25600) >> 8 = 149.
    EXPECT_EQ(b.PixelAt(1, 0)[0], 100);
    EXPECT_EQ(b.PixelAt(2, 0)[0], 149);
    EXPECT_EQ(b.PixelAt(3, 0)[0], 100);
}

// The drawer hands its segments to the line kernel of the operation: the
// same bytes as the kernel drawn directly, for every operation.
TEST(YDrawerLines, SegmentsGoToTheLineKernelOfTheOperation) {
    for (uint32 op = 1; op <= 16; ++op) {
        YBitmap viaDrawer, direct;
        Paint(viaDrawer, 9, 7, YColor{90, 160, 30, 100});
        Paint(direct, 9, 7, YColor{90, 160, 30, 100});
        const YColor color{200, 40, 120, 170};
        YDrawerToYBitmap d(&viaDrawer);
        d.DrawPolyline(Points({{1, 1}, {7, 3}, {2, 6}}), color, op);
        YDispatchColorOp<YDrawPolylineOp>(op, direct, 1, 1, 7, 3, color);
        YDispatchColorOp<YDrawPolylineOp>(op, direct, 7, 3, 2, 6, color);
        EXPECT_EQ(Bytes(viaDrawer), Bytes(direct)) << "op " << op;
    }
}

// ---------------------------------------------------------- real LineTo

TEST(YDrawerLines, RealLineExampleRow) {
    YBitmap b;
    Paint(b, 16, 5, YColor{0, 0, 0, 255});
    YDrawerToYBitmap d(&b);
    d.SetClipRect(YRect{0, 0, 9, 4});
    d.MoveTo(RPoint{0.5, 2});
    d.LineTo(RPoint{20, 2}, YColor{200, 200, 200, 255}, YColorOp::Alphablend);
    for (int32 y = 0; y < 5; ++y)
        for (int32 x = 0; x < 16; ++x) {
            const int want = y != 2 || x > 9 ? 0 : (x == 0 ? 100 : (x == 9 ? 99 : 149));
            EXPECT_EQ(b.PixelAt(x, y)[0], want) << x << "," << y;
            EXPECT_EQ(b.PixelAt(x, y)[2], want) << x << "," << y;
            EXPECT_EQ(b.PixelAt(x, y)[3], 255) << x << "," << y;
        }
    EXPECT_EQ(b.penRealX, 20.0);
    EXPECT_EQ(b.penRealY, 2.0);
}

TEST(YDrawerLines, RealLineToPenRules) {
    YBitmap b;
    CountCanvas(b, 8, 4);
    YDrawerToYBitmap d(&b);
    d.MoveTo(IPoint{6, 3});
    d.MoveTo(RPoint{0, 1});
    // Within 1e-50 of the pen: nothing, and the pen stays.
    d.LineTo(RPoint{1e-60, 1}, kCountColor, YColorOp::AddAndOverflow);
    EXPECT_EQ(b.penRealX, 0.0);
    // Outside 1..16: nothing, and the pen stays.
    d.LineTo(RPoint{5, 1}, kCountColor, 0);
    d.LineTo(RPoint{5, 1}, kCountColor, 0xFFFFFFFFu);
    EXPECT_EQ(b.penRealX, 0.0);
    EXPECT_EQ(CountRows(b), Rows({"........", "........", "........", "........"}));
    // A chain on whole coordinates: each point covers one pixel, the joint twice.
    d.LineTo(RPoint{3, 1}, kCountColor, YColorOp::AddAndOverflow);
    d.LineTo(RPoint{6, 1}, kCountColor, YColorOp::AddAndOverflow);
    EXPECT_EQ(CountRows(b), Rows({"........", "1112111.", "........", "........"}));
    // Missing the clip rectangle draws nothing but moves the pen.
    d.MoveTo(RPoint{20, 10});
    d.LineTo(RPoint{40, 25}, kCountColor, YColorOp::AddAndOverflow);
    EXPECT_EQ(b.penRealX, 40.0);
    EXPECT_EQ(b.penRealY, 25.0);
    EXPECT_EQ(CountRows(b), Rows({"........", "1112111.", "........", "........"}));
    // The integer pen is its own.
    EXPECT_EQ(b.penX, 6);
    EXPECT_EQ(b.penY, 3);
}

// Pixels are skipped on coverage 0, not on weight 0: a transparent colour
// still blends at weight 0 and lowers each non-zero channel by one.
TEST(YDrawerLines, RealLineTransparentColourStillBlends) {
    YBitmap b;
    Paint(b, 6, 3, YColor{50, 60, 70, 255});
    YDrawerToYBitmap d(&b);
    d.MoveTo(RPoint{1, 1});
    d.LineTo(RPoint{4, 1}, YColor{255, 255, 255, 0}, YColorOp::Alphablend);
    for (int32 x = 0; x < 6; ++x) {
        const bool on = x >= 1 && x <= 4;
        EXPECT_EQ(b.PixelAt(x, 1)[0], on ? 49 : 50) << x;
        EXPECT_EQ(b.PixelAt(x, 0)[0], 50) << x;
        EXPECT_EQ(b.PixelAt(x, 2)[0], 50) << x;
    }
}

// ------------------------------------------------------ rounded rectangles

TEST(YDrawerLines, RoundRectSlotsGoToTheirKernels) {
    struct Case {
        int32 x1, y1, x2, y2, radius;
    };
    const Case cases[] = {{1, 1, 11, 8, 3}, {2, 0, 9, 9, 40}, {3, 3, 3, 6, 2}};
    for (const Case& c : cases)
        for (uint32 op = 1; op <= 16; ++op) {
            YBitmap a, b, fa, fb;
            for (YBitmap* t : {&a, &b, &fa, &fb})
                Paint(*t, 13, 10, YColor{90, 160, 30, 100});
            const YColor color{200, 40, 120, 170};
            YDrawerToYBitmap da(&a), dfa(&fa);
            da.DrawRoundRect(c.x1, c.y1, c.x2, c.y2, c.radius, color, op);
            dfa.FillRoundRect(c.x1, c.y1, c.x2, c.y2, c.radius, color, op);
            YDispatchColorOp<YDrawRoundRectOp>(op, b, c.x1, c.y1, c.x2, c.y2, c.radius, color);
            YDispatchColorOp<YFillRoundRectOp>(op, fb, c.x1, c.y1, c.x2, c.y2, c.radius, color);
            EXPECT_EQ(Bytes(a), Bytes(b)) << "outline op " << op;
            EXPECT_EQ(Bytes(fa), Bytes(fb)) << "fill op " << op;
        }
}

TEST(YDrawerLines, RoundRectMaps) {
    YBitmap b;
    CountCanvas(b, 9, 7);
    YDrawerToYBitmap d(&b);
    // Radius 0 from the clamp: the corners twice.
    d.DrawRoundRect(1, 1, 7, 2, 5, kCountColor, YColorOp::AddAndOverflow);
    EXPECT_EQ(CountRows(b), Rows({".........", ".2111112.", ".2111112.", ".........", ".........", ".........",
                                  "........."}));
    CoverageCanvas(b, 9, 7);
    d.FillRoundRect(1, 1, 7, 5, 1, kOpaque, YColorOp::Copy);
    EXPECT_EQ(CoverageRows(b), Rows({".........", ".+#####+.", ".#######.", ".#######.", ".#######.", ".+#####+.",
                                     "........."}));
}

TEST(YDrawerLines, RoundRectsUnderAPartialClipKeepTheirPixels) {
    YBitmap canvas;
    Paint(canvas, 16, 14, YColor{40, 80, 120, 60});
    const YRect clips[] = {{3, 2, 9, 8}, {0, 0, 6, 13}, {8, 7, 15, 13}, {5, 0, 5, 13}};
    for (const YRect& clip : clips) {
        EXPECT_EQ(CompareClipped(canvas, clip,
                                 [](YDrawerToYBitmap& d) {
                                     d.DrawRoundRect(1, 1, 14, 12, 5, YColor{200, 10, 90, 200}, YColorOp::Add);
                                 }),
                  "");
        EXPECT_EQ(CompareClipped(canvas, clip,
                                 [](YDrawerToYBitmap& d) {
                                     d.FillRoundRect(1, 1, 14, 12, 5, YColor{200, 10, 90, 200},
                                                     YColorOp::Alphablend);
                                 }),
                  "");
    }
}

// ---------------------------------------------------------- checkered line

TEST(YDrawerLines, CheckeredLineAlternatesByPixelParity) {
    const YColor pattern[2] = {YColor{200, 100, 50, 255}, YColor{200, 100, 50, 128}};
    YBitmap b;
    Paint(b, 6, 3, YColor{0, 0, 0, 77});
    YDrawerToYBitmap::DrawCheckeredLine(b, 0, 0, 3, 0, pattern);
    // Entry 0 at its alpha 255 gives (199, 99, 49); entry 1 at 128 (100, 50, 25).
    const uint8 full[4] = {199, 99, 49, 77}, half[4] = {100, 50, 25, 77}, none[4] = {0, 0, 0, 77};
    for (int32 y = 0; y < 3; ++y)
        for (int32 x = 0; x < 6; ++x) {
            const uint8* want = y != 0 || x > 3 ? none : (x % 2 == 0 ? full : half);
            EXPECT_EQ(std::vector<uint8>(b.PixelAt(x, y), b.PixelAt(x, y) + 4), std::vector<uint8>(want, want + 4))
                << x << "," << y;
        }
    // Where the ideal line lies between rows, the neighbour is plotted in full.
    Paint(b, 6, 3, YColor{0, 0, 0, 77});
    YDrawerToYBitmap::DrawCheckeredLine(b, 2, 1, 0, 0, pattern);
    EXPECT_EQ(b.PixelAt(0, 0)[0], 199);
    EXPECT_EQ(b.PixelAt(1, 1)[0], 199);
    EXPECT_EQ(b.PixelAt(1, 0)[0], 100);
    EXPECT_EQ(b.PixelAt(2, 1)[0], 100);
    EXPECT_EQ(b.PixelAt(0, 1)[0], 0);
    EXPECT_EQ(b.PixelAt(2, 0)[0], 0);
}

// The checkered line is clipped and stepped as the line kernel: it touches
// exactly the pixels that the kernel hands over.
TEST(YDrawerLines, CheckeredLineFollowsTheLineKernel) {
    const YColor marks[2] = {YColor{255, 0, 0, 255}, YColor{255, 0, 0, 255}};
    const int32 ends[][4] = {{0, 0, 11, 4}, {11, 0, 2, 9}, {-5, 3, 20, 6}, {3, -4, 8, 20}, {0, 9, 9, 0}};
    const YRect clips[] = {{0, 0, 11, 9}, {2, 2, 8, 7}, {4, 4, 4, 4}, {0, 3, 11, 3}};
    for (const auto& e : ends)
        for (const YRect& clip : clips) {
            YBitmap checkered, line;
            Paint(checkered, 12, 10, YColor{0, 0, 0, 0});
            CountCanvas(line, 12, 10);
            checkered.SetClipRect(clip);
            line.SetClipRect(clip);
            YDrawerToYBitmap::DrawCheckeredLine(checkered, e[0], e[1], e[2], e[3], marks);
            YDrawPolylineOp<YPixelOp::AddAndOverflow>::Run(line, e[0], e[1], e[2], e[3], kCountColor);
            std::vector<std::string> touched;
            for (int32 y = 0; y < 10; ++y) {
                std::string row;
                for (int32 x = 0; x < 12; ++x)
                    row += checkered.PixelAt(x, y)[0] == 0 ? '.' : '1';
                touched.push_back(row);
            }
            EXPECT_EQ(touched, CountRows(line)) << e[0] << "," << e[1] << " " << e[2] << "," << e[3] << " clip "
                                                << clip.left << "," << clip.top;
        }
}

// A clip of one pixel is not empty: a line through it plots it.
TEST(YDrawerLines, CheckeredLineIntoASinglePixelClip) {
    const YColor pattern[2] = {YColor{200, 100, 50, 255}, YColor{200, 100, 50, 128}};
    YBitmap b;
    Paint(b, 8, 8, YColor{0, 0, 0, 0});
    b.SetClipRect(YRect{3, 3, 3, 3});
    const std::vector<uint8> before = Bytes(b);
    YDrawerToYBitmap::DrawCheckeredLine(b, 0, 7, 7, 7, pattern);
    EXPECT_EQ(Bytes(b), before);
    YDrawerToYBitmap::DrawCheckeredLine(b, 0, 0, 7, 7, pattern);
    for (int32 y = 0; y < 8; ++y)
        for (int32 x = 0; x < 8; ++x)
            EXPECT_EQ(b.PixelAt(x, y)[0], x == 3 && y == 3 ? 199 : 0) << x << "," << y;
    // An empty clip: nothing.
    const std::vector<uint8> drawn = Bytes(b);
    b.clip = YRect{0, 0, -1, -1};
    YDrawerToYBitmap::DrawCheckeredLine(b, 0, 0, 7, 7, pattern);
    EXPECT_EQ(Bytes(b), drawn);
}

}  // namespace
