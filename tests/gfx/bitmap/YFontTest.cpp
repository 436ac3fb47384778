/*
 * Checks YFont from loading through sizing to glyphs and text measuring, against known figures of
 * the DejaVu files and, for rendering, against FreeType itself. A font is loaded first, then
 * sized, and then asked for glyphs or widths; a size without a loaded face is refused. Tests on
 * the FontTest fixture run with the engine started, while the plain ones start it themselves or do
 * without. Glyphs come from a cache inside the font, so many tests compare them with a second font
 * or with a mask saved earlier as text.
 */
#include "gfx/bitmap/YFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "tests/gfx/bitmap/YFontFixture.h"
#include "io/YMemoryStream.h"
#include "io/YStream.h"

using namespace yfonttest;

namespace {

// A stream that claims more bytes than it delivers.
class ShortStream : public YStream {
public:
    // Asked for 1000 bytes, the first call gives 10 zero bytes and the second returns 0, as the
    // running total is then 20. A loader that relies on GetSize therefore comes up short instead
    // of looping for ever.
    int32 Read(void* data, int32 count) override {
        const int32 n = count < 10 ? count : 10;
        std::memset(data, 0, size_t(n));
        delivered_ += n;
        return delivered_ > 10 ? 0 : n;
    }
    int64 GetSize() override { return 1000; }
    int64 GetPosition() override { return 0; }

private:
    int32 delivered_ = 0;
};

// The face name is the family followed by the style, but a style of just Bold or Italic shows in
// the flags alone. Oblique sets the italic flag and still stays in the name, as does Book.
TEST_F(FontTest, FaceNameAndStylesComeFromTheFile) {
    struct {
        const char* file;
        const char* face;
        uint32 flags;
    } cases[] = {
        {"DejaVuSans.ttf", "DejaVu Sans Book", 0},
        {"DejaVuSans-Bold.ttf", "DejaVu Sans", YFontDescriptor::kBold},
        {"DejaVuSans-Oblique.ttf", "DejaVu Sans Oblique", YFontDescriptor::kItalic},
        {"DejaVuSans-BoldOblique.ttf", "DejaVu Sans Bold Oblique", YFontDescriptor::kBold | YFontDescriptor::kItalic},
        {"DejaVuSerif-Italic.ttf", "DejaVu Serif", YFontDescriptor::kItalic},
        {"DejaVuSansCondensed.ttf", "DejaVu Sans Condensed", 0},
        {"DejaVuSans-ExtraLight.ttf", "DejaVu Sans ExtraLight", 0},
        {"DejaVuMathTeXGyre.ttf", "DejaVu Math TeX Gyre", 0},
        {"DejaVuSansMono.ttf", "DejaVu Sans Mono Book", 0},
    };
    for (const auto& c : cases) {
        const YString path = YString::FromText(FontFile(c.file).c_str());
        YFont byStream;
        byStream.LoadFromFileStream(path);
        EXPECT_EQ(c.face, ToStd(byStream.faceName)) << c.file;
        EXPECT_EQ(c.flags, byStream.styleFlags) << c.file;
        EXPECT_EQ(ToStd(path), ToStd(byStream.fileName));

        // Only the file name is filled in, so the face name and flags checked below must have been
        // read from the file.
        YFontDescriptor descriptor;
        descriptor.fileName = path;
        YFont byFile;
        byFile.LoadFromDescriptor(descriptor);
        EXPECT_EQ(c.face, ToStd(byFile.faceName)) << c.file;
        EXPECT_EQ(c.flags, byFile.styleFlags) << c.file;
        EXPECT_EQ(ToStd(path), ToStd(byFile.fileName));
    }
}

TEST(FontDescriptor, StyleNamesRegularItalicAndBoldAreDropped) {
    struct {
        const char* style;
        const char* face;
    } cases[] = {
        {"Regular", "Family"},          {"REGULAR", "Family"},          {"italic", "Family"},
        {"Bold", "Family"},             {"Condensed", "Family Condensed"}, {"Bold Italic", "Family Bold Italic"},
        {"Regular2", "Family Regular2"}, {"", "Family"},                {nullptr, "Family"},
    };
    for (const auto& c : cases) {
        // A zeroed record with three fields set is enough for SetFromFace, so this test needs
        // neither a font file nor the engine.
        FT_FaceRec face = {};
        face.family_name = const_cast<char*>("Family");
        face.style_name = const_cast<char*>(c.style);
        face.style_flags = FT_STYLE_FLAG_BOLD;
        YFontDescriptor d;
        // Starts as italic while the face says bold; the result must be bold alone, so the flags
        // are replaced and not added to.
        d.styleFlags = YFontDescriptor::kItalic;
        d.SetFromFace(&face);
        // The whole style name is compared, in any case: REGULAR is dropped, while Regular2 and
        // Bold Italic are kept in full. An empty or null style leaves the family name without a
        // trailing blank.
        EXPECT_EQ(c.face, ToStd(d.faceName)) << (c.style ? c.style : "null");
        EXPECT_EQ(uint32(YFontDescriptor::kBold), d.styleFlags);
    }
}

TEST_F(FontTest, SizesInPointsAndPixelsGiveTheirMetrics) {
    struct {
        double height, width;
        int32 ascent, descent, lineHeight, advance;
    } cases[] = {
        // Negative values are pixels; a point is a pixel at 72 dots per inch.
        {-16, 0, 15, 4, 19, 10},
        {16, 0, 15, 4, 19, 10},
        {12, 0, 12, 3, 15, 7},
        {-10, 0, 10, 3, 13, 6},
        {-8, 0, 8, 2, 10, 5},
        // The width scales the characters only.
        {-16, -32, 15, 4, 19, 19},
        {12, 24, 12, 3, 15, 14},
    };
    YFont font;
    font.LoadFromFileStream(YString::FromText(FontFile("DejaVuSansMono.ttf").c_str()));
    // Loading alone gives no metrics; they stay 0 until SetSize.
    EXPECT_EQ(0, font.lineHeight);
    for (const auto& c : cases) {
        font.SetSize(c.height, c.width);
        EXPECT_EQ(c.ascent, font.ascent) << c.height << " " << c.width;
        EXPECT_EQ(c.descent, font.descent) << c.height << " " << c.width;
        EXPECT_EQ(c.lineHeight, font.lineHeight) << c.height << " " << c.width;
        // The same letter is fetched after every size, so an advance left in the cache from the
        // size before would show up here.
        EXPECT_EQ(c.advance, font.GetGlyph('a')->advanceX) << c.height << " " << c.width;
        // Height and width come back as they were given, sign included, not converted to pixels.
        EXPECT_EQ(c.height, font.Height());
        EXPECT_EQ(c.width, font.Width());
    }
    // A new load forgets the metrics until the next size.
    font.LoadFromFileStream(YString::FromText(FontFile("DejaVuSans.ttf").c_str()));
    EXPECT_EQ(0, font.ascent);
    EXPECT_EQ(0, font.descent);
    EXPECT_EQ(0, font.lineHeight);
}

TEST_F(FontTest, UnreadableFontsAreRefusedWithTheirMessages) {
    const std::string text = ytest::TempDir() + "/notes.ttf";
    std::string notes;
    // Plain text has no signature of any font format, which gives the message about an unknown
    // format; the cases after it get the one about an invalid format.
    for (int32 i = 0; i < 100; ++i)
        notes += "These are not the bytes of a font.\n";
    ytest::WriteFile(text, notes);
    YFont font;
    EXPECT_YEXCEPTION(font.LoadFromFileStream(YString::FromText(text.c_str())),
                      "Invalid file contents. Unknown font file format.", 256);

    // A font file cut short after its header is recognised but broken.
    const std::string whole = ytest::ReadFile(FontFile("DejaVuSansMono.ttf"));
    EXPECT_YEXCEPTION(font.LoadFromMemory(whole.data(), 100), "Invalid file contents. Invalid font file format.", 256);

    YFontDescriptor missing;
    // A file that does not exist is reported like a broken one, with the same message and the same
    // code 256.
    missing.fileName = YString::FromText((ytest::TempDir() + "/missing.ttf").c_str());
    EXPECT_YEXCEPTION(font.LoadFromDescriptor(missing), "Invalid file contents. Invalid font file format.", 256);

    // A stream that ends early fails with a message of its own and code 0, and the font is left
    // without a face.
    ShortStream shortStream;
    EXPECT_YEXCEPTION(font.LoadFromStream(shortStream), "Could not read the font file.", 0);
    EXPECT_FALSE(font.HasFace());

    // A failed load leaves a font that can be loaded again.
    font.LoadFromMemory(whole.data(), int32(whole.size()));
    EXPECT_EQ("DejaVu Sans Mono Book", ToStd(font.faceName));
}

TEST_F(FontTest, RefusedSizesKeepTheSizeBefore) {
    YFont font;
    LoadMono(font);
    // Saved as text and not as a pointer, because the mask itself may be rendered again or freed
    // by the calls that follow.
    const std::string before = MaskText(font.GetGlyph('W')->mask);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Height and width must both be points or both be pixels, so their signs may not differ; a
    // width of 0 goes with either. Values that are not numbers or are far out of range must be
    // caught as well.
    const double cases[][2] = {
        {1e6, 0},   // more than the face can scale to
        {12, -5},   // points and pixels mixed
        {-12, 5},
        {nan, 0},
        {0, nan},
        {1e300, 0},
        {-1e300, 0},
    };
    // After each refusal everything still answers for 16 pixels: the stored height, the metrics
    // and the rendered glyph.
    for (const auto& c : cases) {
        EXPECT_YEXCEPTION(font.SetSize(c[0], c[1]), "Unable to accept required font size.", 0);
        EXPECT_EQ(-16, font.Height());
        EXPECT_EQ(0, font.Width());
        EXPECT_EQ(15, font.ascent);
        EXPECT_EQ(19, font.lineHeight);
        EXPECT_EQ(10, font.GetGlyph('W')->advanceX);
        EXPECT_EQ(before, MaskText(font.GetGlyph('W')->mask));
    }
    // Without a face even a size that is fine elsewhere is refused, with the same message and
    // code.
    YFont empty;
    EXPECT_YEXCEPTION(empty.SetSize(-16, 0), "Unable to accept required font size.", 0);
}

// A plain TEST and not one on the fixture, because the fixture would start the engine and the load
// would succeed.
TEST(FontEngine, FontsNeedTheEngine) {
    const std::string whole = ytest::ReadFile(FontFile("DejaVuSansMono.ttf"));
    YFont font;
    EXPECT_YEXCEPTION(font.LoadFromMemory(whole.data(), int32(whole.size())), "The font engine is not started.",
                      YException::kNotInitialized);
    // Shutting down twice is harmless.
    YShutdownFontEngine();
    YShutdownFontEngine();
}

TEST(FontEngine, AFontOutlivesTheEngine) {
    YStartFontEngine();
    YFont font;
    font.LoadFromFileStream(YString::FromText(FontFile("DejaVuSansMono.ttf").c_str()));
    font.SetSize(-16, 0);
    YShutdownFontEngine();
    // No glyph was fetched before the shutdown, so this one cannot come from the cache and has to
    // be rendered now.
    EXPECT_EQ(10, font.GetGlyph('q')->advanceX);
    // A new size has to reach the face too, not only the glyphs: the advance drops from 10 to 6.
    font.SetSize(-10, 0);
    EXPECT_EQ(6, font.GetGlyph('q')->advanceX);
    // The engine starts again while the old library still serves this font.
    YStartFontEngine();
    YFont other;
    other.LoadFromFileStream(YString::FromText(FontFile("DejaVuSans.ttf").c_str()));
    // Lets go of the face made before the restart while a font of the new engine is in use; other
    // must still take a size and render.
    font.ReleaseFace();
    other.SetSize(-16, 0);
    EXPECT_EQ(10, other.GetGlyph('a')->advanceX);
    YShutdownFontEngine();
}

TEST_F(FontTest, MemoryAndStreamLoads) {
    const std::string whole = ytest::ReadFile(FontFile("DejaVuSans-Bold.ttf"));
    YMemoryStream memory;
    memory.Write(whole.data(), int32(whole.size()));
    YFont font;
    // Memory has no file name to offer, so the loads from memory leave this field as the caller
    // set it.
    font.fileName = YString("kept");
    // There is no seek back after the write, yet the load succeeds: the whole content is taken,
    // unlike LoadFromStream below, which starts at the position.
    font.LoadFromMemoryStream(memory);
    EXPECT_EQ("DejaVu Sans", ToStd(font.faceName));
    EXPECT_EQ("kept", ToStd(font.fileName));

    // From the stream's position to its end, into the font's own memory.
    YMemoryStream prefixed;
    prefixed.Write("junk", 4);
    prefixed.Write(whole.data(), int32(whole.size()));
    prefixed.Seek(4, 0);
    YFont own;
    own.LoadFromStream(prefixed);
    // Emptied before the first size and glyph, so rendering below can only use bytes that the font
    // holds itself.
    prefixed.Clear();
    own.SetSize(-16, 0);
    EXPECT_EQ(11, own.GetGlyph('a')->advanceX);
    EXPECT_EQ(uint32(YFontDescriptor::kBold), own.styleFlags);
}

TEST_F(FontTest, GlyphsSitOnTheBaselineAndCarryTheirRuns) {
    YFont font;
    LoadMono(font);
    struct {
        char16 code;
        int32 belowBaseline;  // rows of the mask under the baseline
    } cases[] = {{'M', 0}, {'x', 0}, {'g', 3}, {'p', 3}};
    for (const auto& c : cases) {
        const YFontGlyph* glyph = font.GetGlyph(c.code);
        ASSERT_NE(nullptr, glyph->mask);
        EXPECT_TRUE(glyph->valid);
        // top counts down from the top of the line and the baseline lies at the ascent, 15. The
        // mask of M therefore ends at row 15 and that of g at 18, three rows lower.
        EXPECT_EQ(font.ascent + c.belowBaseline, glyph->top + glyph->mask->height) << char(c.code);
        EXPECT_EQ(10, glyph->advanceX);
        EXPECT_EQ(0, glyph->advanceY);
        // The runs cover exactly the pixels with coverage.
        ASSERT_NE(nullptr, glyph->mask->spans);
        // Every pixel of a run must have coverage, and the totals must agree, so pixels missing
        // from the runs are noticed too.
        int32 covered = 0, inRuns = 0;
        for (int32 y = 0; y < glyph->mask->height; ++y)
            for (int32 x = 0; x < glyph->mask->width; ++x)
                covered += glyph->mask->GetCoverage(x, y) != 0;
        for (const YMaskSpan& s : *glyph->mask->spans) {
            for (int32 x = s.x1; x <= s.x2; ++x)
                EXPECT_NE(0, glyph->mask->GetCoverage(x, s.y));
            // x2 is the last pixel of the run and belongs to it: a run from 3 to 5 adds 3.
            inRuns += s.x2 - s.x1 + 1;
        }
        EXPECT_EQ(covered, inRuns);
    }
    // A blank has nothing to draw but still moves the pen, so a null mask is a normal answer and
    // valid stays true.
    const YFontGlyph* space = font.GetGlyph(' ');
    EXPECT_EQ(nullptr, space->mask);
    EXPECT_EQ(10, space->advanceX);
    EXPECT_TRUE(space->valid);
}

TEST_F(FontTest, TheGlyphCacheAnswersEachCodeWithItsOwnGlyph) {
    YFont font;
    LoadMono(font);
    YFont reference;
    LoadMono(reference);
    // All in one bucket, asked out of order.
    const char16 codes[] = {129, 65, 193, 1, 65, 257, 129};
    std::vector<const YFontGlyph*> first;
    // The pointers are kept while more glyphs enter the same bucket, so the checks below also show
    // that adding a glyph does not move the earlier ones.
    for (char16 code : codes)
        first.push_back(font.GetGlyph(code));
    // Each code is 1 more than a multiple of 64, such as 129 = 2 x 64 + 1 and 257 = 4 x 64 + 1. A
    // lookup that went by the bucket alone would hand out the wrong mask.
    for (size_t i = 0; i < std::size(codes); ++i) {
        EXPECT_EQ(MaskText(reference.GetGlyph(codes[i])->mask), MaskText(first[i]->mask)) << codes[i];
        EXPECT_EQ(font.GetGlyph(codes[i]), first[i]);
    }
    // Places 1 and 4 both ask for 65, and places 0 and 6 for 129; the second request must find the
    // first one's entry and not make another.
    EXPECT_EQ(first[1], first[4]);
    EXPECT_EQ(first[0], first[6]);
    // A new size renders again.
    font.SetSize(-32, 0);
    EXPECT_EQ(19, font.GetGlyph(65)->advanceX);
    EXPECT_EQ(19, font.GetGlyph(129)->advanceX);
}

// Cached glyphs share blocks that the cache frees at once; rendering one of
// them again, or a glyph larger than those blocks, keeps each mask whole.
TEST_F(FontTest, CachedGlyphsRenderAgainAndAtAnySize) {
    YFont font;
    LoadMono(font);
    YFontGlyph* w = font.GetGlyph('W');
    const std::string before = MaskText(w->mask);
    // Rendering into a cached glyph moves its mask from the shared block to the glyph's own
    // storage. The later rounds render over that storage, and the picture must stay the same each
    // time.
    for (int32 i = 0; i < 3; ++i) {
        font.RenderGlyph('W', *w);
        ASSERT_EQ(&w->ownMask, w->mask);
        EXPECT_EQ(before, MaskText(w->mask));
    }
    // Renders a blank into the entry of W. The cache goes by code and does not look at the
    // content, so GetGlyph still returns this entry afterwards, now without a mask.
    font.RenderGlyph(' ', *w);
    EXPECT_EQ(nullptr, w->mask);
    EXPECT_EQ(font.GetGlyph('W'), w);

    YFont large, reference;
    LoadMono(large, -200);
    LoadMono(reference, -200);
    // One glyph takes all three characters in turn, so its own mask has to adapt to a new size
    // each time.
    YFontGlyph own;
    for (char16 c : {'W', '@', 'g'}) {
        const YFontGlyph* g = large.GetGlyph(c);
        ASSERT_NE(nullptr, g->mask);
        if (c == 'W') {  // more than the blocks the cache takes its memory in
            // At 256 for each tile, 16384 stands for 64 tiles, so the W has to need more than 64.
            // Should it ever need fewer, the large case would no longer be tested.
            EXPECT_GT(g->mask->tilesAcross * g->mask->tilesDown * 256, 16384);
        }
        reference.RenderGlyph(c, own);
        EXPECT_EQ(MaskText(own.mask), MaskText(g->mask)) << char(c);
        EXPECT_EQ(own.mask->spans->count, g->mask->spans->count) << char(c);
    }
}

// Every glyph is the library's own rendering of the styled face at the
// size, byte for byte, with its runs, position and advance: the faces and
// sizes of the cases take each way a glyph is rendered (narrow masks, wide
// ones, a slant, a widening, sizes where the library refuses to render).
TEST_F(FontTest, GlyphsAreTheLibrarysOwnRendering) {
    struct Case {
        const char* file;
        double height;  // as for SetSize
        bool bold, italic;
    };
    std::vector<Case> cases;
    // Bit 0 of style is bold and bit 1 is italic, so 3 means both. Five heights in four styles
    // give 20 cases, and the two other files at two heights add 4.
    for (double height : {7.0, 13.0, 16.0, 24.0, -40.0})
        for (int style = 0; style < 4; ++style)
            cases.push_back(Case{"DejaVuSans.ttf", height, (style & 1) != 0, (style & 2) != 0});
    for (const char* file : {"DejaVuSansMono.ttf", "DejaVuSerif.ttf"})
        for (double height : {9.0, -20.0})
            cases.push_back(Case{file, height, false, false});
    std::vector<char16> codes;
    for (char16 c = 32; c < 127; ++c)
        codes.push_back(c);
    // Adds characters beyond ASCII, so codes that do not fit in seven bits are looked up and
    // rendered as well.
    for (char16 c : {0xE9, 0x416, 0x2014, 0x20AC, 0xFB01, 0x2588, 0x4E2D})
        codes.push_back(c);

    // A library of the test's own, so the expected glyphs share no state with the font engine.
    FT_Library library = nullptr;
    ASSERT_EQ(0, FT_Init_FreeType(&library));
    for (const Case& c : cases) {
        const std::string path = FontFile(c.file);
        const std::string what = std::string(c.file) + " " + std::to_string(c.height) + (c.bold ? " bold" : "") +
                                 (c.italic ? " italic" : "");
        YFont font;
        font.LoadFromFileStream(YString::FromText(path.c_str()));
        font.SetSize(c.height, 0);
        font.SetStyle(c.bold, c.italic);
        FT_Face face = nullptr;
        ASSERT_EQ(0, FT_New_Face(library, path.c_str(), 0, &face));
        // Repeats the size rule of SetSize. Points go to FreeType in 64ths, 13 becoming 832, and a
        // resolution of 0 means 72 dots per inch, which makes a point a pixel; negative heights
        // are whole pixels.
        if (c.height >= 0)
            ASSERT_EQ(0, FT_Set_Char_Size(face, 0, FT_F26Dot6(c.height * 64), 0, 0));
        else
            ASSERT_EQ(0, FT_Set_Pixel_Sizes(face, 0, FT_UInt(-c.height)));
        // Slant 0.25, widening 1.25, in 16.16.
        FT_Matrix matrix = {c.bold ? 0x14000 : 0x10000, c.italic ? 0x4000 : 0, 0, 0x10000};
        // FreeType applies the matrix to outline and advance while loading a glyph, so it has to
        // be set before the first FT_Load_Char.
        FT_Set_Transform(face, &matrix, nullptr);
        for (char16 code : codes) {
            const YFontGlyph* glyph = font.GetGlyph(code);
            const std::string at = what + " U+" + std::to_string(int(code));
            // A refusal is an expected outcome for some glyphs and sizes; the font must then
            // answer with an empty glyph, and there is no slot to compare with.
            if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) {
                EXPECT_EQ(nullptr, glyph->mask) << at;
                EXPECT_EQ(0, glyph->advanceX) << at;
                continue;
            }
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& b = slot->bitmap;
            // The slot's advance is in 64ths of a pixel and the fraction is cut off: 1520 / 64 =
            // 23.75 becomes 23.
            EXPECT_EQ(int32(slot->advance.x / 64), glyph->advanceX) << at;
            EXPECT_EQ(slot->bitmap_left, glyph->left) << at;
            // FreeType measures the top upwards from the baseline, the glyph downwards from the
            // top of the line. With an ascent of 15 and a bitmap_top of 11, top is 4.
            EXPECT_EQ(font.ascent - slot->bitmap_top, glyph->top) << at;
            // Blanks render to an empty bitmap; their advance and position have been compared
            // above, and all that is left is that they have no mask.
            if (b.width == 0 || b.rows == 0) {
                EXPECT_EQ(nullptr, glyph->mask) << at;
                continue;
            }
            ASSERT_NE(nullptr, glyph->mask) << at;
            ASSERT_EQ(int32(b.width), glyph->mask->width) << at;
            ASSERT_EQ(int32(b.rows), glyph->mask->height) << at;
            std::string expected, got, expectedRuns;
            for (int32 y = 0; y < int32(b.rows); ++y) {
                // Rows lie pitch bytes apart, which can be more than the width, so the row start
                // must not be worked out from the width.
                const uint8* row = b.buffer + int64(b.pitch) * y;
                for (int32 x = 0; x < int32(b.width); ++x) {
                    expected += char(row[x]);
                    got += char(glyph->mask->GetCoverage(x, y));
                    // A run begins at a covered pixel whose left neighbour is empty or does not
                    // exist; testing x == 0 first keeps row[x - 1] inside the row. In row 2, the
                    // values 0 9 9 0 5 give "2:1-2 2:4-4 ".
                    if (row[x] != 0 && (x == 0 || row[x - 1] == 0)) {
                        int32 end = x;
                        while (end + 1 < int32(b.width) && row[end + 1] != 0)
                            ++end;
                        expectedRuns += std::to_string(y) + ":" + std::to_string(x) + "-" + std::to_string(end) + " ";
                    }
                }
            }
            // Compared as a plain truth value, so a failure names the case and does not print both
            // masks as raw bytes.
            EXPECT_TRUE(expected == got) << at;
            ASSERT_NE(nullptr, glyph->mask->spans) << at;
            std::string runs;
            for (const YMaskSpan& s : *glyph->mask->spans)
                runs += std::to_string(s.y) + ":" + std::to_string(s.x1) + "-" + std::to_string(s.x2) + " ";
            // Comparing text also fixes the order of the runs: from top to bottom, and from left
            // to right within a row.
            EXPECT_EQ(expectedRuns, runs) << at;
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
}

// Where the library refuses to render a glyph (a box beyond its reach), the
// glyph has neither mask nor advance, as when it fails to load.
TEST_F(FontTest, GlyphsTheLibraryCannotRenderAreEmpty) {
    const std::string path = FontFile("DejaVuSans.ttf");
    YFont font;
    font.LoadFromFileStream(YString::FromText(path.c_str()));
    font.SetSize(-40000, 0);
    FT_Library library = nullptr;
    ASSERT_EQ(0, FT_Init_FreeType(&library));
    FT_Face face = nullptr;
    ASSERT_EQ(0, FT_New_Face(library, path.c_str(), 0, &face));
    ASSERT_EQ(0, FT_Set_Pixel_Sizes(face, 0, 40000));
    // Makes sure that FreeType really refuses this glyph at this size; if it did not, the checks
    // on the font below would be testing the wrong thing.
    EXPECT_NE(0, FT_Load_Char(face, 'W', FT_LOAD_RENDER));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    const YFontGlyph* w = font.GetGlyph('W');
    // valid is true for a refused glyph as well, so callers have to look at the mask before
    // drawing.
    EXPECT_TRUE(w->valid);
    EXPECT_EQ(nullptr, w->mask);
    EXPECT_EQ(0, w->advanceX);
}

TEST_F(FontTest, SyntheticStylesOnlyForWhatTheFaceLacks) {
    struct {
        const char* file;
        bool bold, italic;
        uint32 flags;
        bool slanted, widened;
    } cases[] = {
        {"DejaVuSansMono.ttf", false, false, 0, false, false},
        {"DejaVuSansMono.ttf", true, false, YFontDescriptor::kBold, false, true},
        {"DejaVuSansMono.ttf", false, true, YFontDescriptor::kItalic, true, false},
        {"DejaVuSansMono.ttf", true, true, YFontDescriptor::kBold | YFontDescriptor::kItalic, true, true},
        // Styles the face has are never added again.
        {"DejaVuSansMono-Bold.ttf", true, false, YFontDescriptor::kBold, false, false},
        {"DejaVuSansMono-Oblique.ttf", false, true, YFontDescriptor::kItalic, false, false},
        // Italic face, both asked: widened, not slanted a second time.
        {"DejaVuSansMono-Oblique.ttf", true, true, YFontDescriptor::kBold | YFontDescriptor::kItalic, false, true},
    };
    for (const auto& c : cases) {
        const YString path = YString::FromText(FontFile(c.file).c_str());
        YFont plain;
        plain.LoadFromFileStream(path);
        plain.SetSize(-32, 0);
        YFont styled;
        styled.LoadFromFileStream(path);
        styled.SetSize(-32, 0);
        // Puts a glyph into the cache before the style changes, so SetStyle has to cope with a
        // cache already in use.
        styled.GetGlyph('l');
        styled.SetStyle(c.bold, c.italic);
        // The flags name the style that results, whether the face brought it along or it was
        // added.
        EXPECT_EQ(c.flags, styled.styleFlags) << c.file << c.bold << c.italic;

        // The slant moves the top of a vertical stroke right, past its foot.
        const YAlphaMask* upright = plain.GetGlyph('|')->mask;
        const YAlphaMask* bar = styled.GetGlyph('|')->mask;
        // The widening makes the bar a little broader too, so only a gain of more than 4 pixels
        // counts as a slant.
        EXPECT_EQ(c.slanted, bar->width > upright->width + 4) << c.file << c.bold << c.italic;
        // The widening adds a quarter to every advance (19 becomes 23.75).
        EXPECT_EQ(c.widened ? 23 : 19, styled.GetGlyph('M')->advanceX) << c.file << c.bold << c.italic;
        // With nothing added, the glyph must be the same as without SetStyle, pixel for pixel.
        if (!c.slanted && !c.widened) {
            EXPECT_EQ(MaskText(plain.GetGlyph('M')->mask), MaskText(styled.GetGlyph('M')->mask)) << c.file;
        }
    }
}

TEST_F(FontTest, FindLineBreakPrefersWhiteSpace) {
    YFont font;
    LoadMono(font);
    // result counts the characters the line uses up, including the one it breaks at, while width
    // leaves that one out. At 10 pixels each, "ab cd" in 35 reaches 30 with the blank and 40 with
    // the c, so it breaks after the blank: 3 characters, width 20.
    struct {
        const char* text;
        int32 maxWidth;
        int32 result, width;
    } cases[] = {
        {"ab cd", 35, 3, 20},      // breaks after the blank, which is not in the width
        {"ab cd", 50, 5, 50},      // everything fits
        {"abcdef", 35, 3, 30},     // no blank: what fits
        {"ab\ncd", 100, 3, 20},    // the line feed ends the line
        {"\nab", 100, 1, 0},
        {"ab\x01" "cd", 35, 3, 20},  // a control character breaks but takes no room
        {"ab\tcd", 35, 3, 20},
        {"ab ", 25, 3, 20},        // a blank that does not fit still ends the line
        {"abc", 5, 0, 0},
        {"", 100, 0, 0},
    };
    for (const auto& c : cases) {
        // Starts at -1, so a width that was never written cannot pass for the 0 expected of empty
        // text.
        int32 width = -1;
        EXPECT_EQ(c.result, font.FindLineBreak(Text(c.text), c.maxWidth, &width)) << c.text;
        EXPECT_EQ(c.width, width) << c.text;
        // The width is optional; leaving it out must not change where the line breaks.
        EXPECT_EQ(c.result, font.FindLineBreak(Text(c.text), c.maxWidth)) << c.text;
    }
    font.charSpacing = 2;
    int32 width = 0;
    // The spacing is added to every character, the last one included: 3 x 12 = 36 fits into 40,
    // and a fourth would need 48.
    EXPECT_EQ(3, font.FindLineBreak(YString("abcd"), 40, &width));
    EXPECT_EQ(36, width);
}

TEST_F(FontTest, FitCharactersIgnoresBreaks) {
    YFont font;
    LoadMono(font);
    // Blanks count like letters here, so "ab cd" in 35 gives 30 where FindLineBreak gives 20. A
    // line feed stops the count and is not included, a tab takes 10 pixels, and the other control
    // character takes none but is counted. A text exactly as wide as the limit fits.
    struct {
        const char* text;
        int32 maxWidth;
        int32 result, width;
    } cases[] = {
        {"\nab", 100, 0, 0},
        {"ab cd", 35, 3, 30},
        {"a\x01" "bc", 25, 3, 20},
        {"a\tb", 100, 3, 30},
        {"ab\ncd", 100, 2, 20},
        {"abc", 30, 3, 30},
        {"", 10, 0, 0},
    };
    for (const auto& c : cases) {
        int32 width = -1;
        EXPECT_EQ(c.result, font.FitCharacters(Text(c.text), c.maxWidth, &width)) << c.text;
        EXPECT_EQ(c.width, width) << c.text;
    }
}

TEST_F(FontTest, TextWidthAndLineCount) {
    YFont font;
    LoadMono(font);
    EXPECT_EQ(0, font.GetTextWidth(YString()));
    EXPECT_EQ(30, font.GetTextWidth(YString("abc")));
    EXPECT_EQ(50, font.GetTextWidth(YString("a b\tc")));
    font.charSpacing = 1;
    // Three characters of 10 pixels with 1 added to each make 33, not 32: the spacing also follows
    // the last one.
    EXPECT_EQ(33, font.GetTextWidth(YString("abc")));
    font.charSpacing = 0;

    // "ab WWW cd" in 25 makes the lines "ab ", "WW", "W " and "cd". In 15, "ab cd" makes "a", "b
    // ", "c" and "d", since a blank that does not fit still ends its line without starting
    // another.
    struct {
        const char* text;
        int32 maxWidth;
        int32 lines;
    } cases[] = {
        {"", 100, 0},
        {"ab cd", 100, 1},
        {"ab cd", 35, 2},
        {"ab\ncd", 100, 2},
        {"ab WWW cd", 25, 4},
        {"W", 5, 1},
        // Pieces of which nothing fits take a line each, up to their next
        // blank, and the lines after them still count.
        {"WW", 5, 1},
        {"ab cd\nef", 5, 3},
        {"ab cd", 15, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.lines, font.CountLines(Text(c.text), c.maxWidth)) << c.text << " " << c.maxWidth;
}

TEST_F(FontTest, MeasuringAndRenderingThreadsShareAFont) {
    YFont font;
    LoadMono(font);
    YString text;
    // Takes the 567 codes from 33 to 599, so the threads meet many glyphs that are not in the
    // cache yet. Nothing of font has been rendered before they start.
    for (char16 c = 33; c < 600; ++c)
        text.AppendChars(&c, 1);
    YFont reference;
    LoadMono(reference);
    // Worked out by a second font on this thread alone, so the expected figures do not depend on
    // the sharing under test.
    const int32 expectedWidth = reference.GetTextWidth(text);
    const int32 expectedLines = reference.CountLines(text, 200);
    std::vector<std::thread> threads;
    // Sized before the threads start, and each thread writes its own element only, so the results
    // need no lock.
    std::vector<int32> widths(4), lines(4);
    for (int32 t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back([&, t] {
            widths[size_t(t)] = font.GetTextWidth(text);
            lines[size_t(t)] = font.CountLines(text, 200);
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int32 t = 0; t < 4; ++t) {
        EXPECT_EQ(expectedWidth, widths[size_t(t)]);
        EXPECT_EQ(expectedLines, lines[size_t(t)]);
    }
    // Widths could be right while a mask was spoilt by two threads rendering at once, so every
    // 37th character is compared by its pixels as well.
    for (int32 i = 0; i < text.Length(); i += 37)
        EXPECT_EQ(MaskText(reference.GetGlyph(text[i])->mask), MaskText(font.GetGlyph(text[i])->mask));
}

}  // namespace
