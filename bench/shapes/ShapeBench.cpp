// Filled circles, rounded rectangles and polygons of several sizes blended
// into a 1024 x 768 bitmap, against Cairo filling the same shapes into an
// ARGB image surface of the same size (OVER with a half-transparent colour),
// in the same run. Cairo anti-aliases the polygon too unless told not to;
// the polygon rows run it without anti-aliasing, like the span fill.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <vector>

#include "core/YList.h"
#include "core/YVector2D.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/kernels/YCircleKernels.h"
#include "gfx/kernels/YPixelOps.h"
#include "gfx/kernels/YPolygonFill.h"
#include "gfx/kernels/YRoundRectKernels.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr YColor kColor{200, 120, 40, 128};

struct Target {
    YBitmap bitmap;
    Target() {
        bitmap.Resize(kWidth, kHeight);
        bitmap.Fill(YColor{30, 60, 90, 255});
        bitmap.ResetClip();
    }
};

struct Surface {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    Surface() {
        cairo_set_source_rgba(cr, 30 / 255.0, 60 / 255.0, 90 / 255.0, 1.0);
        cairo_paint(cr);
        cairo_set_source_rgba(cr, 200 / 255.0, 120 / 255.0, 40 / 255.0, 128 / 255.0);
    }
    ~Surface() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
};

// A five-pointed star of the given outer radius around the bitmap's middle.
std::vector<YVector2DT<int>> Star(int radius) {
    std::vector<YVector2DT<int>> v;
    for (int k = 0; k < 5; ++k) {
        const double a = -M_PI / 2 + k * 4 * M_PI / 5;
        v.push_back(YVector2DT<int>{kWidth / 2 + int(radius * std::cos(a)), kHeight / 2 + int(radius * std::sin(a))});
    }
    return v;
}

void BM_FillCircle(benchmark::State& state) {
    Target t;
    const int32 r = int32(state.range(0));
    for (auto _ : state) {
        YFillCircleOp<YPixelOp::Alphablend>::Run(t.bitmap, kWidth / 2, kHeight / 2, r, kColor);
        benchmark::ClobberMemory();
    }
}

void BM_CairoFillCircle(benchmark::State& state) {
    Surface s;
    const double r = double(state.range(0));
    for (auto _ : state) {
        cairo_arc(s.cr, kWidth / 2 + 0.5, kHeight / 2 + 0.5, r + 0.5, 0, 2 * M_PI);
        cairo_fill(s.cr);
        cairo_surface_flush(s.surface);
    }
}

void BM_FillRoundRect(benchmark::State& state) {
    Target t;
    const int32 half = int32(state.range(0));
    for (auto _ : state) {
        YFillRoundRectOp<YPixelOp::Alphablend>::Run(t.bitmap, kWidth / 2 - half, kHeight / 2 - half,
                                                   kWidth / 2 + half, kHeight / 2 + half, half / 4, kColor);
        benchmark::ClobberMemory();
    }
}

void BM_CairoFillRoundRect(benchmark::State& state) {
    Surface s;
    const double half = double(state.range(0)), r = double(state.range(0) / 4);
    const double x1 = kWidth / 2 - half, y1 = kHeight / 2 - half;
    const double x2 = kWidth / 2 + half + 1, y2 = kHeight / 2 + half + 1;
    for (auto _ : state) {
        cairo_new_sub_path(s.cr);
        cairo_arc(s.cr, x2 - r, y1 + r, r, -M_PI / 2, 0);
        cairo_arc(s.cr, x2 - r, y2 - r, r, 0, M_PI / 2);
        cairo_arc(s.cr, x1 + r, y2 - r, r, M_PI / 2, M_PI);
        cairo_arc(s.cr, x1 + r, y1 + r, r, M_PI, 3 * M_PI / 2);
        cairo_close_path(s.cr);
        cairo_fill(s.cr);
        cairo_surface_flush(s.surface);
    }
}

void BM_FillPolygon(benchmark::State& state) {
    Target t;
    YList<YVector2DT<int>> points;
    for (const YVector2DT<int>& p : Star(int(state.range(0))))
        points.Add(p);
    for (auto _ : state) {
        YFillPolygonOp<YPixelOp::Alphablend>::Run(t.bitmap, points, kColor);
        benchmark::ClobberMemory();
    }
}

void BM_CairoFillPolygon(benchmark::State& state) {
    Surface s;
    cairo_set_antialias(s.cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(s.cr, CAIRO_FILL_RULE_WINDING);
    const std::vector<YVector2DT<int>> star = Star(int(state.range(0)));
    for (auto _ : state) {
        cairo_move_to(s.cr, star[0].x + 0.5, star[0].y + 0.5);
        for (size_t i = 1; i < star.size(); ++i)
            cairo_line_to(s.cr, star[i].x + 0.5, star[i].y + 0.5);
        cairo_close_path(s.cr);
        cairo_fill(s.cr);
        cairo_surface_flush(s.surface);
    }
}

}  // namespace

BENCHMARK(BM_FillCircle)->Arg(4)->Arg(32)->Arg(128)->Arg(380);
BENCHMARK(BM_CairoFillCircle)->Arg(4)->Arg(32)->Arg(128)->Arg(380);
BENCHMARK(BM_FillRoundRect)->Arg(4)->Arg(32)->Arg(128)->Arg(380);
BENCHMARK(BM_CairoFillRoundRect)->Arg(4)->Arg(32)->Arg(128)->Arg(380);
BENCHMARK(BM_FillPolygon)->Arg(8)->Arg(64)->Arg(256)->Arg(380);
BENCHMARK(BM_CairoFillPolygon)->Arg(8)->Arg(64)->Arg(256)->Arg(380);

BENCHMARK_MAIN();
