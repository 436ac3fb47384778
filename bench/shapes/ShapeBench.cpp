// Filled circles, rounded rectangles and polygons of several sizes blended
// into a 1024 x 768 bitmap, against Cairo filling the same shapes into an
// ARGB image surface of the same size (OVER with a half-transparent colour),
// in the same run. Cairo anti-aliases the polygon too unless told not to;
// the polygon rows run it without anti-aliasing, like the span fill.
//
// Lines: 64 one-pixel lines fanning out from the middle, integer and real
// ends, against Cairo stroking them one pixel wide. Text: a line of 100
// characters at 13 points drawn with cached glyphs, against FreeType's own
// bitmaps of the same glyphs, cached by the benchmark and blended with the
// same arithmetic; and the rendering of 95 glyphs into a cleared cache
// against FreeType rendering them and keeping a copy of each. Measuring a
// line's width with warm glyphs, against summing advances FreeType gave once
// and the benchmark keeps in an array. The side-by-side rows run both in
// turn and report the median ratio (bench/SideBySide.h).
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/YEnumNames.h"
#include "core/YList.h"
#include "core/YString.h"
#include "core/YVector2D.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YFont.h"
#include "gfx/draw/YBitmapTextOut.h"
#include "gfx/kernels/YLineKernels.h"
#include "gfx/kernels/YCircleKernels.h"
#include "gfx/kernels/YPixelOps.h"
#include "gfx/kernels/YPolygonFill.h"
#include "gfx/kernels/YRoundRectKernels.h"
#include "bench/SideBySide.h"
#include "bench/Escape.h"
#include "bench/Brief.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// Surface repeats these four numbers as fractions of 255 for Cairo, so both places must change
// together or the two sides blend different colours.
constexpr YColor kColor{200, 120, 40, 128};

// The background is painted once, before the timing. The benchmarks then blend into the same
// pixels on each iteration without clearing them, so the colours drift towards kColor while the
// shape stays the same.
struct Target {
    YBitmap bitmap;
    Target() {
        bitmap.Resize(kWidth, kHeight);
        bitmap.Fill(YColor{30, 60, 90, 255});
        bitmap.ResetClip();
    }
};

// cr is created from surface, so surface must stay declared first; the destructor releases them in
// the opposite order. Pass it by reference: a copy would hold the same two handles, and both
// destructors would release them. After the background is painted, the source colour is left at
// kColor's values for the fills and strokes that follow.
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
        // Steps of 144 degrees visit every second corner, which makes the edges cross. The first
        // corner points up because y grows downwards. The int conversions below cut towards zero:
        // radius 8 gives (512, 376) for k = 0, and for k = 1, at 54 degrees, 4.70 and 6.47 become
        // 4 and 6, so (516, 390).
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
        // Makes the compiler assume that memory is read here, so it can't drop the pixel writes of
        // an iteration whose result nobody uses.
        benchmark::ClobberMemory();
    }
}

void BM_CairoFillCircle(benchmark::State& state) {
    Surface s;
    const double r = double(state.range(0));
    for (auto _ : state) {
        // Cairo's whole coordinates lie between pixels, so the added halves move the centre to the
        // middle of a pixel and the rim to a pixel's edge. Radius 4 then spans 508 to 517, nine
        // pixels across with the centre pixel in the middle.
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
    // The corner radius is divided as an integer before the conversion, as half / 4 is in
    // BM_FillRoundRect, so both sides round a size that four doesn't divide in the same way.
    const double half = double(state.range(0)), r = double(state.range(0) / 4);
    const double x1 = kWidth / 2 - half, y1 = kHeight / 2 - half;
    // The extra 1 puts the right and bottom edges behind the last pixel instead of in front of it:
    // half 4 gives 508 to 517, which covers pixels 508 to 516.
    const double x2 = kWidth / 2 + half + 1, y2 = kHeight / 2 + half + 1;
    for (auto _ : state) {
        // Starts without a current point, so no line leads into the first arc. Each later
        // cairo_arc first draws a line from the end of the previous one, which gives the right,
        // bottom and left sides. The arcs must therefore stay in this clockwise order from the top
        // right; closing the path adds the top side.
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
    // The list is filled before the loop, so the timing covers the fill and not the copying of
    // points.
    YList<YVector2DT<int>> points;
    for (const YVector2DT<int>& p : Star(int(state.range(0))))
        points.Add(p);
    for (auto _ : state) {
        YFillPolygonOp<YPixelOp::Alphablend>::Run(t.bitmap, points, kColor);
        benchmark::ClobberMemory();
    }
}

// Needs at least one point. Anti-aliasing and fill rule are the caller's to set on the surface.
// cairo_fill also clears the path, so the next call starts with an empty one.
void CairoPolygon(Surface& s, const std::vector<YVector2DT<int>>& v) {
    cairo_move_to(s.cr, v[0].x + 0.5, v[0].y + 0.5);
    for (size_t i = 1; i < v.size(); ++i)
        cairo_line_to(s.cr, v[i].x + 0.5, v[i].y + 0.5);
    cairo_close_path(s.cr);
    cairo_fill(s.cr);
    cairo_surface_flush(s.surface);
}

void BM_CairoFillPolygon(benchmark::State& state) {
    Surface s;
    cairo_set_antialias(s.cr, CAIRO_ANTIALIAS_NONE);
    // The star's edges wind twice around its inner pentagon. The winding rule fills that part,
    // where the even-odd rule would leave a hole.
    cairo_set_fill_rule(s.cr, CAIRO_FILL_RULE_WINDING);
    const std::vector<YVector2DT<int>> star = Star(int(state.range(0)));
    for (auto _ : state)
        CairoPolygon(s, star);
}

// The ends of 64 lines of length 300 around the middle.
struct Fan {
    double x0[64], y0[64], x1[64], y1[64];
    Fan() {
        for (int k = 0; k < 64; ++k) {
            const double a = k * 2 * M_PI / 64;
            // The fractions give the anti-aliased and Cairo lines real positions between pixels,
            // while BM_Lines cuts them off and starts at (512, 384). With length 300 the ends stay
            // within x 212.3 to 812.3 and y 84.6 to 684.6, so no line leaves the bitmap.
            x0[k] = kWidth / 2 + 0.3;
            y0[k] = kHeight / 2 + 0.6;
            x1[k] = x0[k] + 300 * std::cos(a);
            y1[k] = y0[k] + 300 * std::sin(a);
        }
    }
};

void BM_Lines(benchmark::State& state) {
    Target t;
    const Fan fan;
    for (auto _ : state) {
        for (int k = 0; k < 64; ++k)
            YDrawPolylineOp<YPixelOp::Alphablend>::Run(t.bitmap, int32(fan.x0[k]), int32(fan.y0[k]), int32(fan.x1[k]),
                                                      int32(fan.y1[k]), kColor);
        benchmark::ClobberMemory();
    }
}

void BM_AntiAliasedLines(benchmark::State& state) {
    Target t;
    const Fan fan;
    for (auto _ : state) {
        for (int k = 0; k < 64; ++k)
            YDrawAntiAliasedLineOp<YPixelOp::Alphablend>::Run(t.bitmap, fan.x0[k], fan.y0[k], fan.x1[k], fan.y1[k],
                                                             kColor);
        benchmark::ClobberMemory();
    }
}

void BM_CairoLines(benchmark::State& state) {
    Surface s;
    const Fan fan;
    cairo_set_line_width(s.cr, 1.0);
    for (auto _ : state) {
        for (int k = 0; k < 64; ++k) {
            cairo_move_to(s.cr, fan.x0[k], fan.y0[k]);
            cairo_line_to(s.cr, fan.x1[k], fan.y1[k]);
            // Stroked one by one so that the lines blend over each other near the middle, as 64
            // separate calls do. A single stroke of the whole fan would blend each pixel there
            // once.
            cairo_stroke(s.cr);
        }
        cairo_surface_flush(s.surface);
    }
}

// Both font loaders read this file. Where it can't be loaded, the text benchmarks report "no font"
// and skip their loops.
const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr double kPoints = 13;

std::string Line100() {
    const std::string words = "The quick brown fox jumps over the lazy dog; PACK MY BOX WITH FIVE DOZEN LIQUOR JUGS! 0123456789 ";
    std::string s;
    // The sentence has 97 characters, so two copies are joined and cut, and the line ends with the
    // "The" of the second.
    while (s.size() < 100)
        s += words;
    return s.substr(0, 100);
}

// Our font at 13 points with every glyph of the line cached.
struct OurFont {
    YFont font;
    bool ok = false;
    OurFont() {
        YStartFontEngine();
        // An exception ends here and leaves ok false, which each benchmark tests before it uses
        // the font.
        try {
            font.LoadFromFileStream(YString::FromText(kFontPath));
            font.SetSize(kPoints, 0);
            ok = true;
        } catch (...) {
        }
    }
};

// FreeType's face at the same size.
struct Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    Face() {
        if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, kFontPath, 0, &face) != 0) {
            // A null face is the one sign of failure the benchmarks test, whichever of the two
            // calls failed.
            face = nullptr;
            return;
        }
        // FreeType takes sizes in 64ths of a point: 13 becomes 832. A width of 0 means the same as
        // the height, and a resolution of 0 means 72 dpi, so 13 points are 13 pixels.
        FT_Set_Char_Size(face, 0, FT_F26Dot6(kPoints * 64), 0, 0);
    }
    ~Face() {
        // The face must go first: FT_Done_FreeType also destroys the faces the library still
        // holds.
        if (face != nullptr)
            FT_Done_Face(face);
        if (library != nullptr)
            FT_Done_FreeType(library);
    }
};

// A glyph FreeType rendered, kept by the benchmark.
struct CachedGlyph {
    int width = 0, rows = 0, left = 0, top = 0, advance = 0;
    std::vector<uint8> coverage;
};

// Copies the result out of the face's glyph slot, which the next FT_Load_Char overwrites. A
// character that fails to load comes back empty with advance 0.
CachedGlyph Render(FT_Face face, char c) {
    CachedGlyph g;
    if (FT_Load_Char(face, FT_ULong(uint8(c)), FT_LOAD_RENDER) != 0)
        return g;
    const FT_Bitmap& b = face->glyph->bitmap;
    g.width = int(b.width);
    g.rows = int(b.rows);
    g.left = face->glyph->bitmap_left;
    // bitmap_top counts upwards from the baseline; this turns it into rows downwards from the top
    // of the line. With an ascender of 13 pixels and a bitmap_top of 10, the glyph starts 3 rows
    // down.
    g.top = int(face->size->metrics.ascender / 64) - face->glyph->bitmap_top;
    g.advance = int(face->glyph->advance.x / 64);
    g.coverage.resize(size_t(g.width) * size_t(g.rows));
    // Rows go one at a time because FreeType's pitch may be larger than the width, while coverage
    // is packed. A glyph without rows, such as a space, skips the loop.
    for (int y = 0; y < g.rows; ++y)
        std::memcpy(&g.coverage[size_t(y) * size_t(g.width)], b.buffer + y * b.pitch, size_t(g.width));
    return g;
}

void BM_TextLine(benchmark::State& state) {
    OurFont f;
    if (!f.ok) {
        state.SkipWithError("no font");
        return;
    }
    Target t;
    const YString text = YString::FromText(Line100().c_str());
    // Draws once untimed, so the glyphs are already cached when the loop starts.
    YBitmapTextOut(&t.bitmap, 10, 300, 1010, 330, text, &f.font, 0, &kColor, YColorOp::Alphablend);
    for (auto _ : state) {
        YBitmapTextOut(&t.bitmap, 10, 300, 1010, 330, text, &f.font, 0, &kColor, YColorOp::Alphablend);
        benchmark::ClobberMemory();
    }
}

// Indexes the cache by character code, so the text must be ASCII for the 128 entries its callers
// make. Nothing is clipped here: each glyph has to lie inside the bitmap.
void FreeTypeLine(Target& t, const std::string& text, const std::vector<CachedGlyph>& cache) {
    int x = 10;
    for (char c : text) {
        const CachedGlyph& g = cache[size_t(uint8(c))];
        for (int y = 0; y < g.rows; ++y) {
            uint8* d = t.bitmap.PixelAt(x + g.left, 300 + g.top + y);
            const uint8* m = &g.coverage[size_t(y) * size_t(g.width)];
            for (int i = 0; i < g.width; ++i, d += 4) {
                // Scales the coverage by the colour's alpha: full coverage gives 129 * 255 >> 8 =
                // 128. A red of 30 then becomes (30 * 127 + 200 * 128) >> 8 = 114. The pixel's
                // fourth byte is left as it is.
                const int k = ((kColor.alpha + 1) * m[i]) >> 8;
                d[0] = uint8((d[0] * (255 - k) + kColor.red * k) >> 8);
                d[1] = uint8((d[1] * (255 - k) + kColor.green * k) >> 8);
                d[2] = uint8((d[2] * (255 - k) + kColor.blue * k) >> 8);
            }
        }
        x += g.advance;
    }
    benchmark::ClobberMemory();
}

void BM_FreeTypeTextLine(benchmark::State& state) {
    Face f;
    if (f.face == nullptr) {
        state.SkipWithError("no font");
        return;
    }
    Target t;
    const std::string text = Line100();
    // An advance of 0 marks a slot as not yet rendered, so a repeated letter is rendered once.
    std::vector<CachedGlyph> cache(128);
    for (char c : text)
        if (cache[size_t(uint8(c))].advance == 0)
            cache[size_t(uint8(c))] = Render(f.face, c);
    for (auto _ : state)
        FreeTypeLine(t, text, cache);
}

void BM_RenderGlyphs(benchmark::State& state) {
    OurFont f;
    if (!f.ok) {
        state.SkipWithError("no font");
        return;
    }
    for (auto _ : state) {
        // Cleared inside the timed loop, or later iterations would find the 95 glyphs, codes 32 to
        // 126, already there.
        f.font.ClearGlyphCache();
        for (char16 c = 32; c < 127; ++c)
            benchmark::DoNotOptimize(f.font.GetGlyph(c));
    }
}

void BM_FreeTypeRenderGlyphs(benchmark::State& state) {
    Face f;
    if (f.face == nullptr) {
        state.SkipWithError("no font");
        return;
    }
    std::vector<CachedGlyph> cache(95);
    for (auto _ : state) {
        for (char c = 32; c < 127; ++c)
            cache[size_t(c - 32)] = Render(f.face, c);
        benchmark::DoNotOptimize(cache.data());
    }
}

// A polygon of n points around the bitmap's middle: regular (kind 0), a
// star whose points alternate between the radius and half of it (1), or
// points at random angles and distances within the radius (2).
std::vector<YVector2DT<int>> RoundPolygon(int n, int radius, int kind) {
    std::vector<YVector2DT<int>> v;
    uint32 seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // Drops the low 8 bits, the least random ones of such a generator, and scales the other 24
        // to a value from 0 up to but not including 1. The first call turns the seed into
        // 87628868, which gives 342300 / 2^24, about 0.0204. The fixed seed repeats the same
        // polygon in each run.
        return double(seed >> 8) / double(1 << 24);
    };
    for (int k = 0; k < n; ++k) {
        // For kind 2 the angle takes the first number and the distance the next, so swapping these
        // two lines would change the polygon.
        const double a = kind == 2 ? next() * 2 * M_PI : k * 2 * M_PI / n;
        const double r = kind == 2 ? next() * radius : (kind == 1 && (k & 1) != 0 ? radius / 2.0 : radius);
        // Small radii make neighbours fall on the same pixel: with 64 points and radius 8, points
        // 2 and 3 both land at (8, 2) from the middle, so the fill also meets edges of no length.
        v.push_back(YVector2DT<int>{kWidth / 2 + int(std::lround(r * std::cos(a))),
                                    kHeight / 2 + int(std::lround(r * std::sin(a)))});
    }
    return v;
}


// Arguments: points, radius, kind (see RoundPolygon).
void BM_SmallPolygonSideBySide(benchmark::State& state) {
    Target t;
    Surface s;
    cairo_set_antialias(s.cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(s.cr, CAIRO_FILL_RULE_WINDING);
    const std::vector<YVector2DT<int>> v = RoundPolygon(int(state.range(0)), int(state.range(1)), int(state.range(2)));
    YList<YVector2DT<int>> points;
    for (const YVector2DT<int>& p : v)
        points.Add(p);
    ybench::SideBySide(
        state, 200,
        [&] {
            YFillPolygonOp<YPixelOp::Alphablend>::Run(t.bitmap, points, kColor);
            benchmark::ClobberMemory();
        },
        [&] { CairoPolygon(s, v); });
}

void BM_TextLineSideBySide(benchmark::State& state) {
    OurFont f;
    Face face;
    if (!f.ok || face.face == nullptr) {
        state.SkipWithError("no font");
        return;
    }
    // Each side blends into its own bitmap, so neither works on pixels the other has changed.
    Target ours, theirs;
    const std::string line = Line100();
    const YString text = YString::FromText(line.c_str());
    std::vector<CachedGlyph> cache(128);
    for (char c : line)
        if (cache[size_t(uint8(c))].advance == 0)
            cache[size_t(uint8(c))] = Render(face.face, c);
    YBitmapTextOut(&ours.bitmap, 10, 300, 1010, 330, text, &f.font, 0, &kColor, YColorOp::Alphablend);
    ybench::SideBySide(
        state, 50,
        [&] {
            YBitmapTextOut(&ours.bitmap, 10, 300, 1010, 330, text, &f.font, 0, &kColor, YColorOp::Alphablend);
            benchmark::ClobberMemory();
        },
        [&] { FreeTypeLine(theirs, line, cache); });
}

// Argument: characters.
void BM_TextWidthSideBySide(benchmark::State& state) {
    OurFont f;
    Face face;
    if (!f.ok || face.face == nullptr) {
        state.SkipWithError("no font");
        return;
    }
    std::string line;
    while (line.size() < size_t(state.range(0)))
        line += Line100();
    // Cuts the joined copies to the exact count, for arguments that aren't a multiple of 100.
    line.resize(size_t(state.range(0)));
    // Texts measured in layout are wide strings of their own.
    const std::vector<char16> wide(line.begin(), line.end());
    const YString text = YString::FromCharsExact(wide.data(), int32(wide.size()));
    // The advances FreeType gives, asked once and kept by the caller.
    std::vector<int> advances(128);
    for (int c = 32; c < 127; ++c)
        if (FT_Load_Char(face.face, FT_ULong(c), FT_LOAD_DEFAULT) == 0)
            advances[size_t(c)] = int(face.face->glyph->advance.x / 64);
    int64_t sum = 0;
    for (char c : line)
        sum += advances[size_t(uint8(c))];
    // The two sides must agree on the width, or the ratio would compare different results. The
    // call also measures the text once before the timing starts.
    if (f.font.GetTextWidth(text) != sum)
        state.SkipWithError("widths differ");
    ybench::SideBySide(
        state, 1000, [&] { benchmark::DoNotOptimize(f.font.GetTextWidth(text)); },
        [&] {
            const char* p = line.data();
            const size_t n = line.size();
            ybench::Escape(p);
            int w = 0;
            for (size_t i = 0; i < n; ++i)
                w += advances[size_t(uint8(p[i]))];
            ybench::Escape(w);
        });
}

}  // namespace

BENCHMARK(BM_Lines);
BENCHMARK(BM_AntiAliasedLines);
BENCHMARK(BM_CairoLines);
BENCHMARK(BM_TextLine);
BENCHMARK(BM_FreeTypeTextLine);
BENCHMARK(BM_RenderGlyphs);
BENCHMARK(BM_FreeTypeRenderGlyphs);
// The largest size still fits the height: 384 - 380 = 4 and 384 + 380 = 764, inside the 768 rows.
BENCHMARK(BM_FillCircle)->Arg(4)->Arg(32)->Arg(128)->Arg(380);
BENCHMARK(BM_CairoFillCircle)->Arg(4)->Arg(32)->Arg(128)->Arg(380);
BENCHMARK(BM_FillRoundRect)->Arg(4)->Arg(32)->Arg(128)->Arg(380);
BENCHMARK(BM_CairoFillRoundRect)->Arg(4)->Arg(32)->Arg(128)->Arg(380);
BENCHMARK(BM_FillPolygon)->Arg(8)->Arg(64)->Arg(256)->Arg(380);
BENCHMARK(BM_CairoFillPolygon)->Arg(8)->Arg(64)->Arg(256)->Arg(380);
BENCHMARK(BM_TextLineSideBySide)->MinTime(ybench::Seconds(3.0));
BENCHMARK(BM_TextWidthSideBySide)->Arg(100)->Arg(2000)->MinTime(ybench::Seconds(3.0));
BENCHMARK(BM_SmallPolygonSideBySide)
    ->Args({64, 8, 0})
    ->Args({64, 16, 0})
    ->Args({64, 8, 1})
    ->Args({64, 16, 1})
    ->Args({64, 8, 2})
    ->Args({64, 16, 2})
    ->Args({64, 64, 2})
    ->MinTime(ybench::Seconds(3.0));

BENCHMARK_MAIN();
