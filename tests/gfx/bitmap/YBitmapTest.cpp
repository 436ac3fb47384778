/*
 * Checks how a YBitmap handles its pixel block, palette, clip rectangle and attachments through
 * resizing, copying, sharing and failure, along with the in-place pixel operations. Number and
 * MakePalettised fill a bitmap with values that tell where each pixel came from, and Show turns
 * pixels and rectangles into text so that a failed comparison prints them. Counted reports its own
 * destruction, which shows who owns an attachment and when it dies. Each test builds its own
 * bitmaps.
 */
#include "gfx/bitmap/YBitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/YException.h"
#include "gfx/bitmap/YAlphaMask.h"

namespace {

// Reads four bytes from p. Palette entries are shown by passing the address of their red member,
// which relies on green, blue and alpha following it in that order.
std::string Show(const uint8* p) {
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ", " +
           std::to_string(p[3]) + ")";
}

// Right and bottom are inclusive, so the full clip of a 10 x 20 bitmap reads 0,0,9,19 and that of
// an empty one 0,0,-1,-1.
std::string Show(const YRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Pixel (x, y) = (x, y, x + y, 255) so that moves are visible.
void Number(YBitmap& b) {
    for (int32 y = 0; y < b.height; ++y)
        for (int32 x = 0; x < b.width; ++x) {
            const uint8 v[4] = {uint8(x), uint8(y), uint8(x + y), 255};
            std::memcpy(b.PixelAt(x, y), v, 4);
        }
}

// A palettised bitmap with palette entry i = (i, 0, 0, 255 - i) and index
// byte (x, y) = y * width + x.
void MakePalettised(YBitmap& b, int32 w, int32 h) {
    // The resize must come first, because it makes the block that holds both the palette and the
    // indices.
    b.ResizePalettised(w, h);
    for (int32 i = 0; i < 256; ++i)
        b.Palette()[i] = YColor{uint8(i), 0, 0, uint8(255 - i)};
    // Indices are packed without padding between rows, so w * h bytes cover the whole bitmap.
    for (int32 i = 0; i < w * h; ++i)
        b.Indices()[i] = uint8(i);
}

// Adds one to the caller's counter on destruction. The counter is not owned and must outlive
// whatever holds the object.
struct Counted : YObject {
    int* deletions;
    explicit Counted(int* d) : deletions(d) {}
    ~Counted() override { ++*deletions; }
};

TEST(Bitmap, NonPositiveSizesGiveAnEmptyBitmap) {
    const int32 sizes[][2] = {{0, 5}, {5, 0}, {-3, 4}, {0, 0}};
    for (const auto& s : sizes) {
        YBitmap b(s[0], s[1]);
        // One bad dimension clears both: -3 x 4 ends as 0 x 0, not as 0 x 4.
        EXPECT_EQ(0, b.width);
        EXPECT_EQ(0, b.height);
        EXPECT_EQ(nullptr, b.pixels);
        EXPECT_EQ("0,0,-1,-1", Show(b.clip));
        EXPECT_FALSE(b.IsValid());
    }
    // The cast gives the null pointer its type and so selects the palette constructor. With an
    // empty size the missing palette does not throw.
    YBitmap p(0, 3, static_cast<const YColor*>(nullptr));
    EXPECT_FALSE(p.IsValid());
    EXPECT_EQ(0, p.palettised);
}

TEST(Bitmap, ResizeKeepsTheBlockOnlyForTheSameDirectSize) {
    YBitmap b(10, 10);
    Number(b);
    uint8* block = b.pixels;
    b.Resize(10, 10);
    EXPECT_EQ(block, b.pixels);
    EXPECT_EQ("(3, 4, 7, 255)", Show(b.PixelAt(3, 4)));

    b.SetClipRect(YRect{2, 2, 3, 3});
    // A new size resets the clip to the whole bitmap, so a caller that needs a narrower clip has
    // to set it again.
    b.Resize(11, 10);
    EXPECT_EQ(11, b.width);
    EXPECT_EQ("0,0,10,9", Show(b.clip));

    YBitmap p;
    MakePalettised(p, 10, 10);
    // An equal size is not enough to keep the block: a palettised one has another layout, so it is
    // replaced by a direct one.
    p.Resize(10, 10);
    EXPECT_EQ(0, p.palettised);
    EXPECT_EQ(10, p.width);
    EXPECT_TRUE(p.IsValid());

    b.Resize(0, 10);
    EXPECT_FALSE(b.IsValid());
    EXPECT_EQ(nullptr, b.pixels);
}

TEST(Bitmap, PalettisedResizes) {
    YColor grey[256];
    for (int32 i = 0; i < 256; ++i)
        grey[i] = YColor{uint8(i), uint8(i), uint8(i), 255};
    // The block holds 256 x 4 = 1024 bytes of palette, then a pointer to the indices, then one
    // byte for each pixel. With 8-byte pointers the 12 indices of this bitmap start at byte 1032.
    YBitmap b(4, 3, grey);
    EXPECT_EQ(1, b.palettised);
    EXPECT_EQ("0,0,3,2", Show(b.clip));
    // The index pointer points just past itself, at the block's own bytes.
    EXPECT_EQ(b.pixels + 1024 + sizeof(uint8*), b.Indices());
    EXPECT_EQ("(9, 9, 9, 255)", Show(&b.Palette()[9].red));

    // Same size, already palettised: the palette is not replaced.
    YColor red[256];
    for (YColor& c : red)
        c = YColor{255, 0, 0, 255};
    b.ResizePalettisedWithPalette(4, 3, red);
    EXPECT_EQ("(9, 9, 9, 255)", Show(&b.Palette()[9].red));
    b.ResizePalettised(4, 3);
    EXPECT_EQ("(9, 9, 9, 255)", Show(&b.Palette()[9].red));

    // A new size may take the bitmap's own palette, which is released on the way.
    b.ResizePalettisedWithPalette(5, 2, b.Palette());
    EXPECT_EQ(5, b.width);
    EXPECT_EQ("(9, 9, 9, 255)", Show(&b.Palette()[9].red));

    YBitmap d(2, 2);
    // The size is unchanged, but the direct bitmap must still be given a palettised block.
    d.ResizePalettised(2, 2);
    EXPECT_EQ(1, d.palettised);
    // A missing palette is refused before anything is released.
    EXPECT_THROW(d.ResizePalettisedWithPalette(3, 3, nullptr), YException);
    EXPECT_EQ(2, d.width);
    d.ResizePalettisedWithPalette(0, 2, red);
    EXPECT_FALSE(d.IsValid());
}

TEST(Bitmap, ClipRectangles) {
    struct {
        YRect given;
        const char* clip;
    } cases[] = {
        {{-5, -5, 100, 100}, "0,0,9,19"},
        {{12, 0, 15, 5}, "12,0,9,5"},
        {{2, 3, 4, 5}, "2,3,4,5"},
    };
    // Left and top are only raised to 0, and right and bottom only lowered to 9 and 19. A
    // rectangle lying wholly to the right therefore keeps left 12 against right 9, which means an
    // empty clip.
    YBitmap b(10, 20);
    for (const auto& c : cases) {
        b.SetClipRect(c.given);
        EXPECT_EQ(c.clip, Show(b.clip));
    }
    b.SetClipRect(YRect{2, 3, 4, 5});
    YRect outside{6, 0, 9, 9};
    // True means that nothing is left: the rectangle starts at 6, right of the clip's last column
    // 4.
    EXPECT_TRUE(b.ClipRect(outside));
    YRect overlapping{0, 4, 3, 30};
    // The argument is cut in place: left becomes max(0, 2), top max(4, 3), right min(3, 4) and
    // bottom min(30, 5).
    EXPECT_FALSE(b.ClipRect(overlapping));
    EXPECT_EQ("2,4,3,5", Show(overlapping));
    b.ResetClip();
    EXPECT_EQ("0,0,9,19", Show(b.clip));
}

TEST(Bitmap, FillAndSetAlphaChangeThePaletteOfAPalettisedBitmap) {
    YBitmap p;
    MakePalettised(p, 3, 2);
    // A palettised fill rewrites all 256 entries and leaves the index bytes alone, so the image
    // can still be given new colours through the palette.
    p.Fill(YColor{1, 2, 3, 4});
    for (int32 i = 0; i < 256; ++i)
        ASSERT_EQ("(1, 2, 3, 4)", Show(&p.Palette()[i].red));
    for (int32 i = 0; i < 6; ++i)
        EXPECT_EQ(i, p.Indices()[i]);
    p.SetAlpha(9);
    EXPECT_EQ("(1, 2, 3, 9)", Show(&p.Palette()[255].red));

    YBitmap d(3, 2);
    d.Fill(YColor{5, 6, 7, 8});
    d.SetClipRect(YRect{0, 0, 0, 0});
    // SetAlpha ignores the clip: pixel (2, 1) lies outside it and changes all the same.
    d.SetAlpha(1);
    EXPECT_EQ("(5, 6, 7, 1)", Show(d.PixelAt(2, 1)));
}

TEST(Bitmap, Flips) {
    YBitmap column(1, 3);
    Number(column);
    // Rows swap in pairs from the outside in, so with an odd height the middle row stays put.
    column.FlipVertical();
    EXPECT_EQ("(0, 2, 2, 255)", Show(column.PixelAt(0, 0)));
    EXPECT_EQ("(0, 1, 1, 255)", Show(column.PixelAt(0, 1)));
    EXPECT_EQ("(0, 0, 0, 255)", Show(column.PixelAt(0, 2)));

    YBitmap row(3, 2);
    Number(row);
    row.FlipHorizontal();
    EXPECT_EQ("(2, 0, 2, 255)", Show(row.PixelAt(0, 0)));
    EXPECT_EQ("(1, 1, 2, 255)", Show(row.PixelAt(1, 1)));
    EXPECT_EQ("(0, 1, 1, 255)", Show(row.PixelAt(2, 1)));

    YBitmap p;
    MakePalettised(p, 3, 2);  // indices 0 1 2 / 3 4 5
    // Both flips together reverse the index order. Only indices move; the palette keeps its order,
    // so entry 7 is still (7, 0, 0, 248).
    p.FlipHorizontal();
    p.FlipVertical();
    const uint8 want[] = {5, 4, 3, 2, 1, 0};
    EXPECT_EQ(0, std::memcmp(want, p.Indices(), 6));
    EXPECT_EQ("(7, 0, 0, 248)", Show(&p.Palette()[7].red));

    YBitmap empty;
    // An empty bitmap has a null pixel pointer, so the flips must do nothing here.
    empty.FlipHorizontal();
    empty.FlipVertical();
}

TEST(Bitmap, Greyscale) {
    YBitmap b(4, 1);
    const uint8 colours[4][4] = {{255, 0, 0, 1}, {0, 255, 0, 2}, {0, 0, 255, 3}, {255, 255, 255, 4}};
    for (int32 x = 0; x < 4; ++x)
        std::memcpy(b.PixelAt(x, 0), colours[x], 4);
    // The weights favour green, and alpha passes through. White gives 254, the sum of the three
    // single results 76 + 149 + 29, so full brightness is not quite kept.
    b.Greyscale();
    EXPECT_EQ("(76, 76, 76, 1)", Show(b.PixelAt(0, 0)));
    EXPECT_EQ("(149, 149, 149, 2)", Show(b.PixelAt(1, 0)));
    EXPECT_EQ("(29, 29, 29, 3)", Show(b.PixelAt(2, 0)));
    EXPECT_EQ("(254, 254, 254, 4)", Show(b.PixelAt(3, 0)));
}

TEST(Bitmap, CopiesOwnTheirPixels) {
    YBitmap a(3, 2);
    Number(a);
    int deletions = 0;
    a.attachments.AddObject(0x49485449, new Counted(&deletions));
    a.penX = 7;
    a.SetClipRect(YRect{1, 1, 1, 1});

    // A copy takes the pixels but neither the clip nor the attachments. If it took the attachment
    // too, two bitmaps would delete the same object.
    YBitmap b(a);
    EXPECT_NE(a.pixels, b.pixels);
    EXPECT_EQ("(2, 1, 3, 255)", Show(b.PixelAt(2, 1)));
    EXPECT_EQ("0,0,2,1", Show(b.clip));
    EXPECT_EQ(-1, b.attachments.Find(0x49485449));

    // Recreate replaces the old block; recreating from itself keeps the pixels.
    YBitmap c(8, 8);
    c.Recreate(a);
    EXPECT_EQ(3, c.width);
    EXPECT_EQ("(1, 0, 1, 255)", Show(c.PixelAt(1, 0)));
    // The source is the bitmap itself, so its block must not be released before the pixels have
    // been read.
    c.Recreate(c);
    EXPECT_EQ("(1, 0, 1, 255)", Show(c.PixelAt(1, 0)));
    // Assign onto a bitmap that holds a block releases that block.
    c.Assign(b);
    EXPECT_EQ("(2, 1, 3, 255)", Show(c.PixelAt(2, 1)));

    YBitmap empty;
    c.Recreate(empty);
    EXPECT_FALSE(c.IsValid());
    // The attached object still belongs to a, which is alive, so none of the copying may have
    // deleted it.
    EXPECT_EQ(0, deletions);
}

TEST(Bitmap, PalettisedCopyReadsIndicesWhereverTheSourcePoints) {
    YBitmap source;
    MakePalettised(source, 2, 2);
    // A source whose index pointer points outside its block.
    uint8 outside[4] = {9, 8, 7, 6};
    uint8* elsewhere = outside;
    // Overwrites the index pointer stored right after the 1024 palette bytes. The copy must follow
    // that pointer to read 9, 8, 7, 6, yet store them in its own block and point there.
    std::memcpy(source.pixels + 1024, &elsewhere, sizeof elsewhere);
    YBitmap copy(source);
    EXPECT_EQ(1, copy.palettised);
    EXPECT_EQ(copy.pixels + 1024 + sizeof(uint8*), copy.Indices());
    EXPECT_EQ(0, std::memcmp(outside, copy.Indices(), 4));
    EXPECT_EQ("(3, 0, 0, 252)", Show(&copy.Palette()[3].red));
}

TEST(Bitmap, ShareRefersToOneBlock) {
    YBitmap a(2, 2);
    Number(a);
    YBitmap b;
    // Sharing copies no pixels: a write through either bitmap shows in both, and the clip starts
    // as the whole bitmap.
    b.Share(a);
    EXPECT_EQ(a.pixels, b.pixels);
    EXPECT_EQ("0,0,1,1", Show(b.clip));
    b.PixelAt(1, 1)[0] = 42;
    EXPECT_EQ(42, a.PixelAt(1, 1)[0]);
    // Only one of the two may release it.
    b.Reset();
    EXPECT_EQ(nullptr, b.pixels);
    EXPECT_FALSE(b.IsValid());
}

TEST(Bitmap, OwnedAttachmentsDieWithTheBitmap) {
    int deletions = 0;
    {
        YBitmap b(1, 1);
        b.attachments.AddObject(0x4D41534B, new Counted(&deletions));
        b.attachments.Add(0x4B455931, 1, 12345);
        // Neither a resize nor Free touches the attachments; only the destructor at the end of the
        // scope deletes the object.
        b.Resize(5, 5);
        b.Free();
        EXPECT_EQ(0, deletions);
        EXPECT_NE(-1, b.attachments.Find(0x4D41534B));
    }
    EXPECT_EQ(1, deletions);
    {
        YAlphaMask m(3, 3);
        m.attachments.SetObject(7, new Counted(&deletions));
    }
    EXPECT_EQ(2, deletions);
    YBaseBitmap* base = new YBitmap(2, 2);
    base->attachments.AddObject(1, new Counted(&deletions));
    // Deleting through the base pointer must still run the full destructor, or the attachment and
    // the block would leak.
    delete base;
    EXPECT_EQ(3, deletions);
}

TEST(Bitmap, TooLargeForMemoryIsRefusedAndLeavesAnEmptyBitmap) {
    YBitmap b(2, 2);
    try {
        // 70000 x 70000 is 4.9 billion pixels, more than 32 bits can count.
        b.Resize(70000, 70000);
        FAIL() << "a 70000 x 70000 bitmap was made";
    } catch (const YException& e) {
        std::string text;
        for (int32 i = 0; i < e.Message().Length(); ++i)
            text += char(e.Message().CharAt(i));
        EXPECT_EQ("Image of 70000 x 70000 pixels is too large.", text);
    }
    // The old 2 x 2 block is gone although the resize failed, unlike the refusal of a missing
    // palette, which keeps the bitmap. A caller that catches this must not expect its former
    // pixels.
    EXPECT_FALSE(b.IsValid());
    EXPECT_EQ(nullptr, b.pixels);
    EXPECT_EQ("0,0,-1,-1", Show(b.clip));
    // The product overflows 32 bits; it is computed in 64.
    EXPECT_THROW(b.ResizePalettised(65536, 65537), YException);
    EXPECT_EQ(0, b.palettised);
    // The pixel count, about 4.6 x 10^18, still fits a signed 64-bit number, but four times that
    // does not.
    EXPECT_THROW(YBitmap(0x7FFFFFFF, 0x7FFFFFFF), YException);
}

TEST(Bitmap, ExtractAlphaMask) {
    YBitmap b(20, 18);
    b.Fill(YColor{200, 100, 50, 0});
    YAlphaMask mask;
    b.ExtractAlphaMask(mask);
    EXPECT_EQ(20, mask.width);
    EXPECT_EQ(18, mask.height);
    ASSERT_EQ(2, mask.tilesAcross);
    ASSERT_EQ(2, mask.tilesDown);
    // A tile of uniform alpha stores just the value and needs no block.
    for (int32 i = 0; i < 4; ++i) {
        EXPECT_EQ(0, mask.tiles[i].value);
        EXPECT_EQ(nullptr, mask.tiles[i].block);
    }
    EXPECT_EQ(nullptr, mask.spans);

    b.PixelAt(17, 3)[3] = 7;
    // The mask is used again, so extraction has to replace its earlier tiles. The one odd pixel
    // lies in the right-hand tile of the top row, and only that tile gets a block.
    b.ExtractAlphaMask(mask);
    int32 blocks = 0;
    for (int32 i = 0; i < 4; ++i)
        blocks += mask.tiles[i].block != nullptr;
    EXPECT_EQ(1, blocks);
    ASSERT_NE(nullptr, mask.tiles[1].block);
    for (int32 y = 0; y < 18; ++y)
        for (int32 x = 0; x < 20; ++x)
            ASSERT_EQ(x == 17 && y == 3 ? 7 : 0, mask.GetCoverage(x, y)) << x << "," << y;

    // Palettised: the alpha of the entry each index names.
    YBitmap p;
    MakePalettised(p, 2, 2);
    // Pixel (1, 1) has index 3, whose entry has alpha 255 - 3 = 252.
    p.ExtractAlphaMask(mask);
    EXPECT_EQ(255, mask.GetCoverage(0, 0));
    EXPECT_EQ(252, mask.GetCoverage(1, 1));
}

}  // namespace
