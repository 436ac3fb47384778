// The span blenders and the kernels built on them against the per-pixel
// path: for every pixel operation, random runs, shapes, colours and clip
// rectangles must leave exactly the pixels that handing each pixel to
// Op::Pixel on its own leaves.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/YEnumNames.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/kernels/YCircleKernels.h"
#include "gfx/kernels/YLineKernels.h"
#include "gfx/kernels/YPixelOps.h"
#include "gfx/kernels/YPolygonFill.h"
#include "gfx/kernels/YRoundRectKernels.h"
#include "gfx/kernels/YSpanBlend.h"
#include "tests/gfx/kernels/YSeededRandom.h"

namespace {

// The operation under another name, so the span blenders take their
// general per-pixel form for it.
template <class Op>
struct PerPixel : Op {};

typedef ykerneltest::SeededRandom Random;

std::vector<uint8> Pixels(Random& r, int32 n) {
    std::vector<uint8> p(size_t(n) * 4);
    for (uint8& b : p)
        b = r.Byte();
    return p;
}

std::string Differs(const uint8* a, const uint8* b, int32 n) {
    for (int32 i = 0; i < n * 4; ++i)
        if (a[i] != b[i])
            return "pixel " + std::to_string(i / 4) + " channel " + std::to_string(i % 4) + ": " +
                   std::to_string(a[i]) + " instead of " + std::to_string(b[i]);
    return "";
}

template <class Op>
struct SpanCase {
    static void Run(Random& r, uint32 op) {
        for (int round = 0; round < 300; ++round) {
            const int32 n = r.In(0, 23), offset = r.In(0, 3);
            const std::vector<uint8> start = Pixels(r, n + offset);
            const YColor color = r.Color();
            std::vector<uint8> cov(size_t(n) + 1);
            for (uint8& c : cov)
                c = r.Byte();
            const uint8 weighted[4] = {color.red, color.green, color.blue, r.Byte()};

            std::vector<uint8> fast = start, slow = start;
            YBlendSpan<Op>::Run(fast.data() + offset * 4, n, weighted);
            for (int32 i = 0; i < n; ++i)
                Op::Pixel(slow.data() + (offset + i) * 4, weighted);
            ASSERT_EQ(Differs(fast.data(), slow.data(), n + offset), "") << "op " << op << " run of " << n;

            fast = start;
            slow = start;
            YCoverageBlend<Op>(color).Run(fast.data() + offset * 4, n, cov.data());
            for (int32 i = 0; i < n; ++i)
                YPlot<Op>(slow.data() + (offset + i) * 4, color, cov[size_t(i)]);
            ASSERT_EQ(Differs(fast.data(), slow.data(), n + offset), "") << "op " << op << " coverage run of " << n;
        }
    }
};

// A canvas of varied pixels, alpha 0 on some (for Overlay), and a random
// clip rectangle, sometimes reaching beyond the canvas's edge, sometimes
// empty.
void Canvas(YBitmap& b, Random& r) {
    b.Resize(r.In(1, 48), r.In(1, 40));
    b.ResetClip();
    for (int32 i = 0; i < b.width * b.height * 4; ++i)
        b.pixels[i] = r.Byte();
    YRect clip{r.In(-3, b.width / 2), r.In(-3, b.height / 2), r.In(b.width / 2, b.width + 3),
               r.In(b.height / 2, b.height + 3)};
    if (r.In(0, 7) == 0)
        clip.bottom = clip.top - 1;
    b.SetClipRect(clip);
}

// Draws shape number `shape` with the operation's instance Op.
template <class Op>
void Shape(int shape, YBitmap& b, const std::vector<int32>& v, const YColor& color) {
    switch (shape) {
        case 0: YFillCircleOp<Op>::Run(b, v[0], v[1], v[2] / 2, color); break;
        case 1:
            YFillRoundRectOp<Op>::Run(b, std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]),
                                      std::max(v[1], v[3]), v[4] / 3, color);
            break;
        case 2:
            YDrawRoundRectOp<Op>::Run(b, std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]),
                                      std::max(v[1], v[3]), v[4] / 3, color);
            break;
        case 3: YDrawCircleOp<Op>::Run(b, v[0], v[1], v[2] / 2, color); break;
        case 4: YDrawPolylineOp<Op>::Run(b, v[0], v[1], v[2], v[3], color); break;
        case 5: YDrawAntiAliasedLineOp<Op>::Run(b, v[0] + v[4] / 64.0, v[1], v[2], v[3] - v[5] / 64.0, color); break;
        default: {
            YList<YVector2DT<int>> points;
            for (size_t k = 0; k + 1 < v.size(); k += 2)
                points.Add(YVector2DT<int>{v[k], v[k + 1]});
            YFillPolygonOp<Op>::Run(b, points, color);
        }
    }
}

const char* const kShapeNames[] = {"disc", "filled rounded rectangle", "rounded rectangle", "circle", "line", "anti-aliased line", "polygon"};

template <class Op>
struct ShapeCase {
    static void Run(Random& r, uint32 op) {
        for (int shape = 0; shape < 7; ++shape) {
            int32 drawn = 0;
            for (int round = 0; round < 50; ++round) {
                YBitmap fast;
                Canvas(fast, r);
                YBitmap slow;
                slow.Resize(fast.width, fast.height);
                std::memcpy(slow.pixels, fast.pixels, size_t(fast.width) * fast.height * 4);
                slow.clip = fast.clip;
                const std::vector<uint8> start(slow.pixels, slow.pixels + size_t(fast.width) * fast.height * 4);
                // x and y in turn, around the canvas.
                std::vector<int32> v(size_t(2 * r.In(3, 7)));
                for (size_t k = 0; k < v.size(); ++k)
                    v[k] = r.In(-4, (k % 2 == 0 ? fast.width : fast.height) + 4);
                const YColor color = r.Color();
                Shape<Op>(shape, fast, v, color);
                Shape<PerPixel<Op>>(shape, slow, v, color);
                ASSERT_EQ(Differs(fast.pixels, slow.pixels, fast.width * fast.height), "")
                    << kShapeNames[shape] << ", op " << op << ", round " << round;
                // Whether the shape reached the clip: AddAndOverflow changes
                // every pixel handed over.
                std::memcpy(slow.pixels, start.data(), start.size());
                Shape<YPixelOp::AddAndOverflow>(shape, slow, v, YColor{1, 1, 1, 255});
                drawn += Differs(slow.pixels, start.data(), fast.width * fast.height) != "";
            }
            // Enough shapes must reach the clip for the comparison to show much.
            EXPECT_GT(drawn, 10) << kShapeNames[shape] << ", op " << op;
        }
    }
};

}  // namespace

TEST(YSpanBlend, RunsLeaveThePixelsOfThePerPixelPathUnderEveryOperation) {
    Random r(11);
    for (uint32 op = 1; op <= 16; ++op)
        EXPECT_TRUE(YDispatchColorOp<SpanCase>(op, r, op));
}

TEST(YSpanBlend, ShapeKernelsLeaveThePixelsOfThePerPixelPathUnderEveryOperation) {
    Random r(23);
    for (uint32 op = 1; op <= 16; ++op)
        EXPECT_TRUE(YDispatchColorOp<ShapeCase>(op, r, op));
}
