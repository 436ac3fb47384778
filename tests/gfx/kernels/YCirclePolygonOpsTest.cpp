// Every operation's instance of the circle, disc and polygon kernels hands
// the same pixels over at the same coverages; operation 0 and values past
// 16 draw nothing.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "gfx/bitmap/YBitmap.h"
#include "gfx/kernels/YCircleKernels.h"
#include "gfx/kernels/YPixelOps.h"
#include "gfx/kernels/YPolygonFill.h"
#include "tests/gfx/kernels/YKernelTestMaps.h"

using namespace ykerneltest;

namespace {

typedef YVector2DT<int> Point;

// Applies the operation to the logged handovers, one by one, in their order.
template <class Op>
struct ApplyLog {
    static void Run(YBitmap& target, const std::vector<Handover>& log, const YColor& color) {
        for (const Handover& h : log)
            YPlot<Op>(target.PixelAt(h.x, h.y), color, uint8(h.coverage));
    }
};

// A canvas of varied pixels, some with alpha 0 (for Overlay).
void Pattern(YBitmap& b) {
    Canvas(b, 24, 24, YColor{0, 0, 0, 0});
    for (int32 y = 0; y < 24; ++y)
        for (int32 x = 0; x < 24; ++x) {
            uint8* p = b.PixelAt(x, y);
            p[0] = uint8(x * 11 + y * 3);
            p[1] = uint8(200 - x * 5);
            p[2] = uint8(y * 9);
            p[3] = uint8((x + y) % 3 == 0 ? 0 : x * 10);
        }
}

struct Shape {
    const char* name;
    // Runs the kernel's instance of op; false when op has none.
    std::function<bool(uint32, YBitmap&, const YColor&)> draw;
    // Runs the Record instance on the bitmap.
    std::function<void(YBitmap&)> record;
};

const YList<Point>& Star() {
    static const YList<Point> points = [] {
        YList<Point> p;
        for (const Point& q : {Point{12, 1}, Point{15, 20}, Point{2, 8}, Point{22, 8}, Point{9, 20}})
            p.Add(q);
        return p;
    }();
    return points;
}

std::vector<Shape> Shapes() {
    return {
        {"outline",
         [](uint32 op, YBitmap& b, const YColor& c) { return YDispatchColorOp<YDrawCircleOp>(op, b, 11, 12, 9, c); },
         [](YBitmap& b) { YDrawCircleOp<Record>::Run(b, 11, 12, 9, kOpaque); }},
        {"small outline",
         [](uint32 op, YBitmap& b, const YColor& c) { return YDispatchColorOp<YDrawCircleOp>(op, b, 3, 3, 0, c); },
         [](YBitmap& b) { YDrawCircleOp<Record>::Run(b, 3, 3, 0, kOpaque); }},
        {"disc",
         [](uint32 op, YBitmap& b, const YColor& c) { return YDispatchColorOp<YFillCircleOp>(op, b, 11, 12, 9, c); },
         [](YBitmap& b) { YFillCircleOp<Record>::Run(b, 11, 12, 9, kOpaque); }},
        {"polygon",
         [](uint32 op, YBitmap& b, const YColor& c) { return YDispatchColorOp<YFillPolygonOp>(op, b, Star(), c); },
         [](YBitmap& b) { YFillPolygonOp<Record>::Run(b, Star(), kOpaque); }},
    };
}

bool SamePixels(const YBitmap& a, const YBitmap& b) {
    return std::memcmp(a.pixels, b.pixels, size_t(a.width) * size_t(a.height) * 4) == 0;
}

TEST(YCirclePolygonOpsTest, EveryOperationAppliesItsFormulaToTheHandovers) {
    // Opaque, so the logged weight is the coverage the instance uses.
    const YColor color{kOpaque.red, 120, 230, 255};
    for (const Shape& s : Shapes()) {
        YBitmap canvas;
        Pattern(canvas);
        const std::vector<Handover> log = Recorded(canvas, s.record);
        ASSERT_FALSE(log.empty()) << s.name;
        for (uint32 op = YColorOp::Alphablend; op <= YColorOp::AddAndOverflow; ++op) {
            SCOPED_TRACE(testing::Message() << s.name << " op " << op);
            YBitmap drawn, want;
            Pattern(drawn);
            Pattern(want);
            EXPECT_TRUE(s.draw(op, drawn, color));
            YDispatchColorOp<ApplyLog>(op, want, log, color);
            EXPECT_TRUE(SamePixels(drawn, want));
            // (Invert applied four times to one pixel may come back to it.)
            if (log.size() > 4) {
                EXPECT_FALSE(SamePixels(drawn, canvas));
            }
        }
    }
}

TEST(YCirclePolygonOpsTest, NoInstanceOutsideOneToSixteen) {
    for (const Shape& s : Shapes())
        for (uint32 op : {0u, 17u, 255u, 0x100u, 0x103u, 0xFFFFFFFFu}) {
            SCOPED_TRACE(testing::Message() << s.name << " op " << op);
            YBitmap drawn, canvas;
            Pattern(drawn);
            Pattern(canvas);
            EXPECT_FALSE(s.draw(op, drawn, kOpaque));
            EXPECT_TRUE(SamePixels(drawn, canvas));
        }
}

}  // namespace
