// Guards against the raster primitives changing any pixel while they are
// made faster: each primitive draws a fixed set of seeded shapes with every
// pixel operation onto a varied canvas, and the checksums of the results were
// taken from the per-pixel code before the speed work. A checksum that
// changes means a primitive no longer produces the pixels it did; the
// primitives' own tests say which pixels are right.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/YEnumNames.h"
#include "gfx/bitmap/YAlphaMask.h"
#include "gfx/bitmap/YFont.h"
#include "gfx/draw/YDrawerToYBitmap.h"
#include "tests/gfx/bitmap/YFontFixture.h"
#include "tests/gfx/kernels/YSeededRandom.h"

using namespace yfonttest;

namespace {

// Colours with alpha 0, 255, 128 or any.
struct Seeded : ykerneltest::SeededRandom {
    using SeededRandom::SeededRandom;
    // Takes two draws per colour: the first fills three channels and, from its top byte, one of
    // the four alphas; the second picks the alpha. A first draw of 0x80402010 gives 16, 32, 64 and
    // an alpha of 0, 255 or 128. Another number of draws would shift the shapes that follow and so
    // the checksums.
    YColor Color() {
        const uint32 v = Next();
        const uint8 alphas[] = {0, 255, uint8(v >> 24), 128};
        return YColor{uint8(v), uint8(v >> 8), uint8(v >> 16), alphas[Next() % 4]};
    }
};

// Every pixel differs, some have alpha 0.
void Canvas(YBitmap& b) {
    b.Resize(72, 56);
    b.ResetClip();
    for (int32 y = 0; y < b.height; ++y)
        for (int32 x = 0; x < b.width; ++x) {
            uint8* p = b.PixelAt(x, y);
            p[0] = uint8(x * 13 + y * 5);
            p[1] = uint8(250 - x * 3 - y);
            p[2] = uint8(x * y);
            // Alpha is forced to 0 wherever x + 2 * y is a multiple of 5, as at (1, 2): one pixel
            // in five along each row.
            p[3] = uint8((x + 2 * y) % 5 == 0 ? 0 : x * 7 + y);
        }
    // The clip's edges are inclusive, so it leaves out 3 columns on the left, 2 rows at the top, 5
    // columns on the right and 5 rows at the bottom. Shapes that cross it are cut, and a pixel
    // written in that margin changes the checksum as well.
    b.SetClipRect(YRect{3, 2, 66, 50});
}

// Xors in each byte and multiplies modulo 2^64, so the result depends on the order of the bytes as
// well as their values. It reads the whole bitmap, alpha and the area outside the clip included.
// The start value and the factor are part of the stored checksums.
uint64 Checksum(const YBitmap& b) {
    uint64 h = 1469598103934665603ull;
    for (int32 i = 0; i < b.width * b.height * 4; ++i)
        h = (h ^ b.pixels[i]) * 1099511628211ull;
    return h;
}

typedef std::function<void(YDrawerToYBitmap&, Seeded&, uint32)> Scene;

// The checksum of each operation's picture, operations 1 to 16.
std::array<uint64, 16> Pictures(const Scene& scene) {
    std::array<uint64, 16> sums{};
    // Each operation gets a fresh canvas and its own seed (7919, 15838 and so on), so a change in
    // one operation leaves the other fifteen sums alone.
    for (uint32 op = 1; op <= 16; ++op) {
        YBitmap b;
        Canvas(b);
        YDrawerToYBitmap d(&b);
        Seeded random(op * 7919u);
        // The 14 shapes share one canvas, so the operation is also applied to pixels it has
        // already changed.
        for (int i = 0; i < 14; ++i)
            scene(d, random, op);
        sums[op - 1] = Checksum(b);
    }
    return sums;
}

// Writes each sum as 16 hex digits and a space; these 17 characters and the terminator fit the
// buffer. The last sum keeps its space too, so the expected strings end in one. As text, a
// mismatch shows which operation's group differs.
std::string Hex(const std::array<uint64, 16>& sums) {
    std::string out;
    char buf[24];
    for (uint64 s : sums) {
        std::snprintf(buf, sizeof buf, "%016llx ", static_cast<unsigned long long>(s));
        out += buf;
    }
    return out;
}

// Returns one of two masks with the same coverage, the second with spans built as well. Each is
// filled on first use and then shared by all pictures, so a scene must not change it.
YAlphaMask& SceneMask(bool runs) {
    static YAlphaMask masks[2];
    YAlphaMask& m = masks[runs ? 1 : 0];
    if (m.tiles == nullptr) {
        m.Create(37, 29);
        Seeded random(5);
        for (int32 y = 0; y < m.height; ++y)
            for (int32 x = 0; x < m.width; ++x) {
                // Drawn for the fixed areas too, so their layout does not shift the sequence. Of
                // the six values, 0 and 1 give coverage 0, and 2 to 5 give 102, 153, 204 and 255.
                const uint32 v = random.Next() % 6;
                // Whole uniform tiles, zero gaps and varied coverage.
                const uint8 c = (x < 16 && y < 16) ? 255 : (y >= 16 && x >= 16 && x < 32) ? 0 : uint8(v < 2 ? 0 : v * 51);
                m.SetCoverage(x, y, c);
            }
        if (runs)
            m.BuildSpans();
    }
    return m;
}

struct Case {
    const char* name;
    Scene scene;
    const char* sums;
};

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"disc",
         [](YDrawerToYBitmap& d, Seeded& r, uint32 op) {
             // The ranges reach past the 72 by 56 canvas on all sides, so some discs are cut by
             // the clip or miss it.
             d.FillCircle(r.In(-10, 80), r.In(-10, 64), r.In(0, 30), r.Color(), op);
         },
         "d5b79f8fde5a4281 3e17e0d8db8489f4 f505ee16ae929674 02ce2339aee8e32c c1cab583cbcbad36 e58b25ccf427dd75 21fab59b7938f826 c543d28bd16b2195 "
         "09a2c6f240347204 9217b55a01a8f809 5313cebf63b0a740 bf826a3bad9ad8d4 37d7e216b608949e 5cf5c5c46ad63536 3c1ba16a557c6356 933ae7cd1d692ad7 "},
        {"circle",
         [](YDrawerToYBitmap& d, Seeded& r, uint32 op) {
             d.DrawCircle(r.In(-10, 80), r.In(-10, 64), r.In(0, 30), r.Color(), op);
         },
         "85edad31dc5bfc2e 66f790dde7553a02 1c358a61c9aabc46 892f64e4209fb62b 2b998c8bcd8163cb c7dc1083e5dfa776 9914ffe046d72bd8 8fa4b4b99cef4672 "
         "2d2b5dee256c4a2d 93596f5efab25835 f2374e5e66f453cc 6980ba890c638e7a 47991eb143f2650d e65f9d259660b4ee 352f0b86a08e2ee0 dc8d509947b4352e "},
        {"filled rounded rectangle",
         [](YDrawerToYBitmap& d, Seeded& r, uint32 op) {
             const int32 x = r.In(-10, 60), y = r.In(-10, 50);
             // Boxes may have no width or height, and the radius may be negative or larger than
             // half a side.
             d.FillRoundRect(x, y, x + r.In(0, 50), y + r.In(0, 40), r.In(-2, 16), r.Color(), op);
         },
         "c3f7dc202e1e6b32 ed574f3d2dcba4a4 24025ab2ee6e8dd9 19f902ac1bfb4b27 a897dd81348e1ca0 d3750f85ef4bd7d6 2f2fa9428002b03a 581dc70cfbd0a2ce "
         "deb6aa7243d366ea 46976f34d043a3a9 9cd399e1f1193c76 b2101ccfb8ffe546 d2dadacf3eb2ac7e 2fcf4ea01153ed25 63d7d1a806f53801 29df4b168664ab86 "},
        {"rounded rectangle",
         [](YDrawerToYBitmap& d, Seeded& r, uint32 op) {
             const int32 x = r.In(-10, 60), y = r.In(-10, 50);
             d.DrawRoundRect(x, y, x + r.In(0, 50), y + r.In(0, 40), r.In(-2, 16), r.Color(), op);
         },
         "d204ea01ee670385 edde24e3451d48f2 b8a1087757658c39 2e6ec762f4116512 0251c8159f20cd60 bd17c89bc7031e38 f92b0ab0b4026670 893814b6b4effbb5 "
         "5750ec3651417ab5 7d514d1a07985a2f 106d255ea9a116d1 321dafabddd424f1 860e4b11857f20f5 b3a9f38d1c310638 efd78d8a53adf720 5d97ae7d049cab6b "},
        {"polygon",
         [](YDrawerToYBitmap& d, Seeded& r, uint32 op) {
             YList<YVector2DT<int>> points;
             for (int32 k = r.In(3, 7); k > 0; --k)
                 points.Add(YVector2DT<int>{r.In(-15, 85), r.In(-15, 70)});
             d.FillPolygon(points, r.Color(), op);
         },
         "a7b79b8b7056dde8 09bca0359612176f b624ead3da8dd5d5 37f34ec47dc23c65 ae7cd7e8d68aa8d1 149a4eac91e4d71a ff0ed09ac8603f12 1e5b5cae80ee774b "
         "a48352d45fb92b52 c611c39b6be5bd99 a2713d8e31f88147 b74a677fcde23df6 9943c1725aef423b b674cb162041a897 2df425485cf29fa0 76108949227d911d "},
        {"filled rectangle",
         [](YDrawerToYBitmap& d, Seeded& r, uint32 op) {
             // The two corners are drawn independently, so the second can lie left of or above the
             // first; the sums pin down that case too.
             d.FillRectangle(r.In(-5, 70), r.In(-5, 55), r.In(-5, 75), r.In(-5, 60), r.Color(), op);
         },
         "284c70740c69655d 799181f50bb67e3a 540966de97ea1b05 4c3f0c9af45c9eb3 d68ce888ca00e905 aa319909c66fabec 7d7930db6282e880 eed2646b26b0568c "
         "fa79ebe8edcca81e 5624bb33150d0e9b 49d1e33741ddd0db 6e9acf6ab887aa5e ef6efbac5f42df29 7ec3e699b428dbee 3a7a2b7a2211b73c dd446145858fd17b "},
        {"rectangle",
         [](YDrawerToYBitmap& d, Seeded& r, uint32 op) {
             d.DrawRectangle(r.In(-5, 70), r.In(-5, 55), r.In(-5, 75), r.In(-5, 60), r.Color(), op);
         },
         "f5460f6bcca1774b c32ce96f4afa0ada d5527d5596732507 0405219602271e1a 22bc54cb34b14900 c8dcf52c8f7bf16c 5663f94f2f59a7da 7b08a54ca460363f "
         "87e240f218aeda73 8c226baf64d9d43f 31a883050ff327ac 3fdb22d4546948a4 21ed75da5c1875c6 5f1fc48ae421001f 35837a131dc2538e 4014ef0bddb93809 "},
        {"line",
         [](YDrawerToYBitmap& d, Seeded& r, uint32 op) {
             d.MoveTo(YVector2DT<int>{r.In(-10, 80), r.In(-10, 64)});
             d.LineTo(YVector2DT<int>{r.In(-10, 80), r.In(-10, 64)}, r.Color(), op);
         },
         "c11080111078bb4d 5ce7b1342de8d4de 4859c0a4490dc612 fb02c55f81fc938f d358c3f19a6afdb5 3cc8bc2e119950a7 7775db0182f6dfe0 b3557d11dd804ed2 "
         "b2c2a70194e86b26 dfa7901dde676c50 37af62edebfc6758 400da387f769159c b9b314859391dbe5 fa06b74e78ff19cd aeaf05ce99d9a5fe dbdd9a61b6d66675 "},
        {"anti-aliased line",
         [](YDrawerToYBitmap& d, Seeded& r, uint32 op) {
             // Coordinates come in tenths, so 437 gives 43.7. The double vectors select other
             // overloads than the int vectors of the line case.
             d.MoveTo(YVector2DT<double>{r.In(-100, 800) / 10.0, r.In(-100, 640) / 10.0});
             d.LineTo(YVector2DT<double>{r.In(-100, 800) / 10.0, r.In(-100, 640) / 10.0}, r.Color(), op);
         },
         "32d51cb5e300ff40 5046af0532bc3b14 1b9a3563378e1de9 06580a3153c1a6f8 dab8ee45ca3a6762 4a18aa6ac9f554c0 7978c292bf196ccb 37152211eb5386e6 "
         "db61830c7e1e8c45 49f218b79455a1ee 53138b7dac4aa8dc 4e0f45de477b352d b38f262a730c958e 6293afddeef91db2 eb7013a0ce615b8c c410437c3914291c "},
        {"mask",
         [](YDrawerToYBitmap& d, Seeded& r, uint32 op) {
             const int32 x = r.In(-20, 60), y = r.In(-20, 50);
             d.FillAlphaMask(x, y, x + r.In(0, 40), y + r.In(0, 30), SceneMask(false), r.In(-3, 20), r.In(-3, 12),
                             r.Color(), op);
         },
         "1dbdcd146de75693 d34c1ce42c82933b c7998d7448740073 6938c1bb5b06fe4d 8910cd7c935926a6 e5466ff86eedc236 6e29f07c39e2f7b3 daaac7149f2bc90b "
         "4435c5af23c889ae 685b58f1d275c8a8 7e8131523823e2db 215804dbe600c924 25a1f5c1220ba3a4 a026ade89085739f fa6d6c8c1cd9652d 1c345972ffcb37f9 "},
        {"mask with runs",
         [](YDrawerToYBitmap& d, Seeded& r, uint32 op) {
             const int32 x = r.In(-20, 60), y = r.In(-20, 50);
             // Seeds, draws and coverage are those of the mask case, yet only operations 7 to 10,
             // 14 and 15 have the same sums there. With spans the other ten operations give
             // different pixels, so the two lists are not interchangeable.
             d.FillAlphaMask(x, y, x + r.In(0, 40), y + r.In(0, 30), SceneMask(true), r.In(-3, 20), r.In(-3, 12),
                             r.Color(), op);
         },
         "a3c0a1f68da33555 01db57f1b97db3f1 6599586b38d7afda 52753c6c389e6cde 3876981bfcc5a0f0 9a6a0d5f56f3fdcd 6e29f07c39e2f7b3 daaac7149f2bc90b "
         "4435c5af23c889ae 685b58f1d275c8a8 ca8f568de5103800 476123ba5d5a1949 a0dc4e9597503de1 a026ade89085739f fa6d6c8c1cd9652d 03e7d672df344a58 "},
    };
    return cases;
}

}  // namespace

TEST(YRasterUnchangedBySpeedWork, EveryPrimitiveKeepsItsPixelsUnderEveryOperation) {
    for (const Case& c : Cases())
        EXPECT_EQ(Hex(Pictures(c.scene)), c.sums) << c.name;
}

class YTextUnchangedBySpeedWork : public FontTest {};

// The glyph cache's masks and runs, and text drawn with each operation.
TEST_F(YTextUnchangedBySpeedWork, GlyphsAndTextKeepTheirPixels) {
    YFont font;
    LoadMono(font, -13);
    std::string masks;
    for (char16 ch = 32; ch < 127; ++ch) {
        const YFontGlyph* g = font.GetGlyph(ch);
        masks += MaskText(g->mask);
        // Spans join the text in the form "3:2-7 " for row 3, x1 2 and x2 7, so a change in the
        // runs shows even when the coverage stays the same.
        if (g->mask != nullptr && g->mask->spans != nullptr)
            for (const YMaskSpan& s : *g->mask->spans)
                masks += std::to_string(s.y) + ":" + std::to_string(s.x1) + "-" + std::to_string(s.x2) + " ";
    }
    // The same hash as in Checksum, here over the text. One value covers all 95 characters from 32
    // to 126, so a mismatch does not tell which glyph changed.
    uint64 h = 1469598103934665603ull;
    for (char c : masks)
        h = (h ^ uint8(c)) * 1099511628211ull;
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    EXPECT_EQ(std::string(buf), "e93b6dc937d5f425");

    const YString text = Text("Hamburgefonstiv 0123 {[#]} gjpqy");
    EXPECT_EQ(Hex(Pictures([&](YDrawerToYBitmap& d, Seeded& r, uint32 op) {
                  // Text may start left of the canvas, and its box of 300 by 40 runs past the
                  // right edge, so the clip cuts through glyphs.
                  const int32 x = r.In(-30, 40), y = r.In(-10, 45);
                  d.AlignedTextOut(&font, x, y, x + 300, y + 40, text, 0, r.Color(), op);
              })),
              "450fcbb34e878198 5ace319051c5ba14 77ab87ddbd6d375f 2dbab1c400fbd957 30e858fc5e0f4f6b e1d4844c4eea7b7f 310be49147e79b6b ceb78ee771902068 "
              "4dd82ae4f2d79321 240ce702fac9bc91 0c8068e6b6956ebc acfbb5abf7fe7236 74abaf709d8ca60e 8ad29d06f7098e85 2880aa605109e3ef a219c396b3e1d838 ");
}
