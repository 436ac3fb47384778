/*
 * Encodes small PNG images with libpng, loads them through the bitmap's PNG functions and compares
 * pixels, indices, palettes or failure messages with known values. Encode turns a PngSpec into a
 * byte string, Load puts such a string into a memory stream and reads it, and Pixels and Indices
 * flatten the bitmap for comparison. Other tests write a bitmap and read it back, or pull single
 * rows through YPNGReader. The last part patches a valid file's header to declare a huge size and
 * runs both readers in a child process with little memory.
 */
#include <png.h>

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YImageFile.h"
#include "io/YMemoryStream.h"
#include "tests/gfx/bitmap/YImageTestUtil.h"
#include "tests/support/YTestSupport.h"

using imagetest::Failure;

namespace {

// A PNG made by libpng itself from rows already in the file's sample layout.
struct PngSpec {
    uint32 width;
    uint32 height;
    int bitDepth;
    int colorType;
    bool interlaced;
    // One vector for each image row, packed as the file packs it: ten 1-bit pixels take two bytes.
    std::vector<std::vector<uint8>> rows;
    std::vector<png_color> palette;
    // Alphas for the leading palette entries. The list may be shorter than the palette, and when
    // empty no tRNS chunk is written.
    std::vector<uint8> alphas;
};

// libpng's write callback. The io pointer is the string that EncodeGuarded hands to
// png_set_write_fn, so the file grows there piece by piece.
void Append(png_structp png, png_bytep data, png_size_t n) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}

void NoFlush(png_structp) {}

bool EncodeGuarded(png_structp png, png_infop info, const PngSpec& spec, std::string* out) {
    // libpng reports an error by jumping back here with a nonzero value, which becomes a false
    // result. Encode then still destroys the structures.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, Append, NoFlush);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The palette and its alphas must be set before png_write_info, which writes the chunks that
    // precede the image data.
    if (!spec.palette.empty())
        png_set_PLTE(png, info, const_cast<png_colorp>(spec.palette.data()), int(spec.palette.size()));
    if (!spec.alphas.empty())
        png_set_tRNS(png, info, const_cast<png_bytep>(spec.alphas.data()), int(spec.alphas.size()), nullptr);
    png_write_info(png, info);
    if (spec.bitDepth == 16)
        png_set_swap(png);  // rows are given little-endian below
    std::vector<png_bytep> rows;
    for (const auto& r : spec.rows)
        rows.push_back(const_cast<png_bytep>(r.data()));
    // This call runs the seven Adam7 passes itself when interlacing is set, so the rows are given
    // whole and in order in both cases.
    png_write_image(png, rows.data());
    png_write_end(png, info);
    return true;
}

std::string Encode(const PngSpec& spec) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const bool ok = EncodeGuarded(png, info, spec, &out);
    // Runs for success and failure alike, ahead of the check, so a failed encode does not leak the
    // libpng structures.
    png_destroy_write_struct(&png, &info);
    EXPECT_TRUE(ok);
    return out;
}

void Load(YBitmap& b, const std::string& bytes) {
    YMemoryStream s;
    imagetest::Fill(s, bytes);
    YReadPNG(b, s);
}

// Lists four bytes per pixel, top row first, in the order red, green, blue, alpha. A bitmap
// without pixels gives an empty list.
std::vector<uint8> Pixels(const YBitmap& b) {
    std::vector<uint8> out;
    for (int32 y = 0; y < b.height; ++y)
        for (int32 x = 0; x < b.width; ++x)
            out.insert(out.end(), b.PixelAt(x, y), b.PixelAt(x, y) + 4);
    return out;
}

// Relies on the index rows lying back to back without padding, so width * height bytes cover the
// image.
std::vector<uint8> Indices(const YBitmap& b) {
    return std::vector<uint8>(b.Indices(), b.Indices() + b.width * b.height);
}

// The pixel (250, 0, 7, 0) is fully transparent yet has colour, so a load that multiplied colour
// by alpha or cleared hidden pixels would change the result.
PngSpec Rgba3x2() {
    return PngSpec{3, 2, 8, PNG_COLOR_TYPE_RGB_ALPHA, false,
                   {{1, 2, 3, 4, 250, 0, 7, 0, 9, 9, 9, 255}, {10, 20, 30, 128, 0, 0, 0, 1, 255, 128, 64, 200}}, {}, {}};
}

// Wide and high enough that every Adam7 pass has pixels: pixel (x, y) is
// (x, y, x ^ y, 255 - x - y).
PngSpec Interlaced9x9() {
    PngSpec spec{9, 9, 8, PNG_COLOR_TYPE_RGB_ALPHA, true, {}, {}, {}};
    for (uint32 y = 0; y < 9; ++y) {
        std::vector<uint8> row;
        // The first two channels are the coordinates, so a pixel put in the wrong place by a pass
        // shows up in the comparison. Alpha runs from 255 at (0, 0) down to 239 at (8, 8), without
        // wrapping.
        for (uint32 x = 0; x < 9; ++x)
            row.insert(row.end(), {uint8(x), uint8(y), uint8(x ^ y), uint8(255 - x - y)});
        spec.rows.push_back(row);
    }
    return spec;
}

TEST(YImageFilePNG, RGBGetsOpaqueAlpha) {
    YBitmap b;
    Load(b, Encode(PngSpec{2, 2, 8, PNG_COLOR_TYPE_RGB, false, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}, {}, {}}));
    ASSERT_EQ(b.width, 2);
    ASSERT_EQ(b.height, 2);
    EXPECT_EQ(b.palettised, 0);
    EXPECT_EQ(Pixels(b), (std::vector<uint8>{1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}));
    // The clip edges are inclusive: a 2 x 2 image ends at column 1 and row 1.
    EXPECT_EQ(b.clip.right, 1);
    EXPECT_EQ(b.clip.bottom, 1);
}

TEST(YImageFilePNG, RGBAKeepsItsAlphas) {
    YBitmap b;
    Load(b, Encode(Rgba3x2()));
    std::vector<uint8> expected;
    for (const auto& r : Rgba3x2().rows)
        expected.insert(expected.end(), r.begin(), r.end());
    EXPECT_EQ(Pixels(b), expected);
}

TEST(YImageFilePNG, OneBitGreyLoadsIndexedWithGreyRamp) {
    YBitmap b;
    Load(b, Encode(PngSpec{10, 1, 1, PNG_COLOR_TYPE_GRAY, false, {{0xB4, 0x80}}, {}, {}}));
    ASSERT_EQ(b.palettised, 1);
    // Bits are taken from the high end: 0xB4 is 10110100 and the top two bits of 0x80 are 10. A
    // set bit becomes index 255, not 1, so that the grey ramp shows it as white.
    EXPECT_EQ(Indices(b), (std::vector<uint8>{255, 0, 255, 255, 0, 255, 0, 0, 255, 0}));
    for (int32 i : {0, 1, 128, 255})
        EXPECT_EQ(imagetest::Text(YColor::ToText(b.Palette()[i])), imagetest::Text(YColor::ToText(YColor{uint8(i), uint8(i), uint8(i), 255})));
}

TEST(YImageFilePNG, PaletteTakesAlphasFromTRNS) {
    // Three alphas for four colours: the last entry has none in the file and must come out opaque.
    // The indices run backwards so that they differ from the pixel positions.
    PngSpec spec{4, 1, 8, PNG_COLOR_TYPE_PALETTE, false, {{3, 2, 1, 0}}, {{10, 11, 12}, {20, 21, 22}, {30, 31, 32}, {40, 41, 42}}, {0, 100, 200}};
    YBitmap b;
    Load(b, Encode(spec));
    ASSERT_EQ(b.palettised, 1);
    EXPECT_EQ(Indices(b), (std::vector<uint8>{3, 2, 1, 0}));
    const uint8 expected[4][4] = {{10, 11, 12, 0}, {20, 21, 22, 100}, {30, 31, 32, 200}, {40, 41, 42, 255}};
    for (int32 i = 0; i < 4; ++i)
        EXPECT_EQ(std::memcmp(&b.Palette()[i], expected[i], 4), 0) << i;
}

// Layouts that are converted to the two that the bitmap holds.
TEST(YImageFilePNG, WiderLayoutsAreConverted) {
    struct Case {
        const char* name;
        PngSpec spec;
        bool indexed;
        std::vector<uint8> expected;  // pixels, or indices when indexed
    };
    // Both bytes of every 16-bit sample are equal, so the 8-bit result is that byte whether the
    // reader scales or drops the low half: 0x8080 gives 128. In the 2-bit case 0x1B is 00 01 10
    // 11, giving indices 0 to 3, and the top bits of 0x80 give 2. Palette indices stay as they
    // are, whereas grey samples become ramp positions.
    const Case cases[] = {
        {"16-bit RGB", {2, 1, 16, PNG_COLOR_TYPE_RGB, false, {{0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x80, 0x01, 0x01, 0x00, 0x00}}, {}, {}}, false,
         {255, 255, 0, 255, 128, 1, 0, 255}},
        {"grey with alpha", {2, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, false, {{7, 50, 200, 255}}, {}, {}}, false,
         {7, 7, 7, 50, 200, 200, 200, 255}},
        {"16-bit grey", {2, 1, 16, PNG_COLOR_TYPE_GRAY, false, {{0xFF, 0xFF, 0x00, 0x00}}, {}, {}}, true, {255, 0}},
        {"2-bit palette", {5, 1, 2, PNG_COLOR_TYPE_PALETTE, false, {{0x1B, 0x80}}, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}}, {}}, true,
         {0, 1, 2, 3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YBitmap b;
        Load(b, Encode(c.spec));
        ASSERT_EQ(b.palettised != 0, c.indexed);
        EXPECT_EQ(c.indexed ? Indices(b) : Pixels(b), c.expected);
    }
}

TEST(YImageFilePNG, InterlacedImageLoadsWhole) {
    const PngSpec spec = Interlaced9x9();
    YBitmap b;
    Load(b, Encode(spec));
    std::vector<uint8> expected;
    for (const auto& r : spec.rows)
        expected.insert(expected.end(), r.begin(), r.end());
    EXPECT_EQ(Pixels(b), expected);
}

TEST(YImageFilePNG, WriteThenReadGivesTheSamePixels) {
    YBitmap loaded;
    Load(loaded, Encode(Rgba3x2()));
    YMemoryStream s;
    YWritePNG(loaded, s);
    // One stream serves for writing and reading, so it must go back to its start before the reader
    // takes it.
    s.Seek(0, YStream::kBegin);
    YBitmap again;
    YReadPNG(again, s);
    EXPECT_EQ(Pixels(again), Pixels(loaded));
}

TEST(YImageFilePNG, PalettisedWriteKeepsPaletteAndAlphas) {
    YBitmap b;
    b.ResizePalettised(3, 2);
    // Each entry has its own red value, so a shifted or reordered palette is noticed. Entry 5
    // alone is translucent, which makes the writer store alphas as well as colours.
    for (int32 i = 0; i < 256; ++i)
        b.Palette()[i] = YColor{uint8(i), uint8(255 - i), uint8(i / 2), uint8(i == 5 ? 17 : 255)};
    const uint8 indices[6] = {5, 0, 255, 7, 5, 128};
    std::memcpy(b.Indices(), indices, 6);
    YMemoryStream s;
    YWritePNG(b, s);
    s.Seek(0, YStream::kBegin);
    YBitmap again;
    YReadPNG(again, s);
    ASSERT_EQ(again.palettised, 1);
    EXPECT_EQ(Indices(again), Indices(b));
    // 256 entries of four bytes each; the whole table is compared, including entries that no pixel
    // uses.
    EXPECT_EQ(std::memcmp(again.Palette(), b.Palette(), 1024), 0);
}

TEST(YImageFilePNG, FilesRoundTrip) {
    YBitmap b;
    Load(b, Encode(Rgba3x2()));
    const std::string file = ytest::TempDir() + "/picture.png";
    const YString path(file.c_str());
    YWritePNGFile(b, path);
    YBitmap again;
    YReadPNGFile(again, path);
    EXPECT_EQ(Pixels(again), Pixels(b));
}

TEST(YImageFilePNG, FailuresAreReported) {
    const std::string good = Encode(Rgba3x2());
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The last 20 bytes are the IEND chunk (12), the checksum of the image data (4) and the final
    // four bytes of the compressed data, so the header of the cut file stays intact.
    const Case cases[] = {
        {"not a PNG", "GIF89a and some more bytes here"},
        {"cut in the image data", good.substr(0, good.size() - 20)},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts out as a valid 4 x 4 bitmap, so the check below shows that a failed load leaves
        // it empty instead of keeping the old picture.
        YBitmap b(4, 4);
        EXPECT_EQ(Failure([&] { Load(b, c.bytes); }), std::make_pair(std::string("Error loading a PNG file."), 0));
        EXPECT_FALSE(b.IsValid());
    }
    YBitmap empty;
    YMemoryStream s;
    EXPECT_EQ(Failure([&] { YWritePNG(empty, s); }),
              std::make_pair(std::string("Empty image cannot be saved to PNG."), 0));
    // The refusal comes before any output, so the stream holds no partial file.
    EXPECT_EQ(s.GetLength(), 0);
}

// A stream whose reads fail after a number of bytes.
class FailingStream : public YMemoryStream {
public:
    // Byte budget shared by reads and writes. A request larger than what is left throws before
    // moving data and leaves the budget as it was; a smaller or equal one is subtracted.
    int32 allowed = 0;
    int32 Read(void* data, int32 count) override {
        if (count > allowed)
            throw YException(YString(), YString("disk gone"), 0x100);
        allowed -= count;
        return YMemoryStream::Read(data, count);
    }
    void Write(const void* data, int32 count) override {
        if (allowed < count)
            throw YException(YString(), YString("disk full"), 0x100);
        allowed -= count;
        YMemoryStream::Write(data, count);
    }
};

TEST(YImageFilePNG, StreamFailurePassesThroughLibpng) {
    const std::string bytes = Encode(Rgba3x2());
    FailingStream in;
    // Filling may draw on the same budget, so it is ample here and is cut down just before the
    // read under test.
    in.allowed = 1 << 20;
    imagetest::Fill(in, bytes);
    // Enough for the signature (8) and the IHDR chunk (25), but the 7 bytes left do not cover the
    // next chunk's 8-byte length and type. The stream's own message and code must reach the
    // caller, not the general PNG message.
    in.allowed = 40;
    YBitmap b;
    EXPECT_EQ(Failure([&] { YReadPNG(b, in); }), std::make_pair(std::string("disk gone"), 0x100));

    FailingStream out;
    // After the 8-byte signature 22 bytes remain, less than the 25 of the IHDR chunk, so writing
    // fails inside the header.
    out.allowed = 30;
    YBitmap source;
    Load(source, bytes);
    EXPECT_EQ(Failure([&] { YWritePNG(source, out); }), std::make_pair(std::string("disk full"), 0x100));
}

TEST(YImageFilePNG, ReaderDeliversRows) {
    struct Case {
        const char* name;
        PngSpec spec;
    };
    const Case cases[] = {{"plain", Rgba3x2()}, {"interlaced", Interlaced9x9()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YMemoryStream s;
        imagetest::Fill(s, Encode(c.spec));
        YPNGReader reader;
        EXPECT_FALSE(reader.IsOpen());
        reader.Open(s);
        ASSERT_TRUE(reader.IsOpen());
        EXPECT_TRUE(reader.IsTrueColor());
        EXPECT_EQ(reader.GetBitDepth(), 8);
        EXPECT_EQ(reader.GetSize().width, int32(c.spec.width));
        ASSERT_EQ(reader.GetRowSize(), int32(c.spec.width * 4));
        // The interlaced case expects the same finished rows, top to bottom, as the plain one; the
        // caller sees nothing of the passes.
        for (const auto& expected : c.spec.rows) {
            std::vector<uint8> row(size_t(reader.GetRowSize()));
            reader.ReadRow(row.data());
            EXPECT_EQ(row, expected);
        }
        // One row more than the image has must fail with a message instead of returning data, and
        // the reader must still close normally afterwards.
        std::vector<uint8> extra(size_t(reader.GetRowSize()));
        EXPECT_EQ(Failure([&] { reader.ReadRow(extra.data()); }).first, "Error loading a PNG file.");
        reader.Close();
        EXPECT_FALSE(reader.IsOpen());
    }
}

TEST(YImageFilePNG, ReaderReportsErrorsWhileReadingRows) {
    const std::string bytes = Encode(PngSpec{2, 2, 8, PNG_COLOR_TYPE_PALETTE, false, {{0, 1}, {1, 0}}, {{9, 8, 7}, {6, 5, 4}}, {}});
    YMemoryStream s;
    // The header survives; the image data is cut.
    imagetest::Fill(s, bytes.substr(0, bytes.size() - 25));
    YPNGReader reader;
    reader.Open(s);
    ASSERT_TRUE(reader.IsIndexed());
    YColor palette[256];
    reader.GetPalette(palette);
    EXPECT_EQ(palette[1].red, 6);
    // The file has no tRNS chunk, so the palette entries are opaque.
    EXPECT_EQ(palette[1].alpha, 255);
    uint8 row[2];
    // Both reads sit in one guarded call because the test does not fix which of them meets the
    // missing data.
    EXPECT_EQ(Failure([&] {
                  reader.ReadRow(row);
                  reader.ReadRow(row);
              }).first,
              "Error loading a PNG file.");
}

// Reads through to another stream and cannot tell its size or position.
class SizelessStream : public YStream {
public:
    explicit SizelessStream(YStream& source) : source_(source) {}
    int32 Read(void* data, int32 count) override { return source_.Read(data, count); }

private:
    // Borrowed, not owned: the wrapped stream must outlive this object.
    YStream& source_;
};

// The bitwise CRC-32 that PNG chunks use, low bit first, with the register inverted at start and
// end. Empty input gives 0.
uint32 Crc32(const std::string& bytes) {
    uint32 crc = 0xFFFFFFFF;
    for (char c : bytes) {
        crc ^= uint8(c);
        // The term 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the
        // constant is mixed in without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// PNG stores numbers with the high byte first: 1000000 is 0x000F4240 and becomes 00 0F 42 40.
std::string Big32(uint32 v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// A small valid PNG whose header is changed to declare width x height.
std::string WithDeclaredSize(std::string bytes, uint32 width, uint32 height) {
    // Signature (8), IHDR length (4), "IHDR" (4), then width, height.
    bytes.replace(16, 8, Big32(width) + Big32(height));
    // The checksum covers the chunk type (4) and its 13 data bytes, 17 from offset 12, and is
    // stored right behind them at 29. Left stale, it would get the file refused for the checksum
    // and not for its size.
    bytes.replace(29, 4, Big32(Crc32(bytes.substr(12, 17))));
    return bytes;
}

// What the whole-image reader and the row reader say about the bytes, in a
// child with little memory; through a stream that cannot tell its size when
// asked.
std::string ReadBothUnderLimit(const std::string& bytes, bool sizeless) {
    return ytest::RunWithMemoryLimit([&] {
        std::string out;
        // Each pass builds a fresh stream, since the previous reader has consumed its own. The
        // result is two messages, whole-image reader first, each closed by a bar.
        for (bool rows : {false, true}) {
            YMemoryStream memory;
            imagetest::Fill(memory, bytes);
            SizelessStream wrapped(memory);
            YStream& s = sizeless ? static_cast<YStream&>(wrapped) : memory;
            YBitmap bitmap;
            YPNGReader reader;
            out += Failure([&] {
                       if (!rows) {
                           YReadPNG(bitmap, s);
                           return;
                       }
                       reader.Open(s);
                       std::vector<uint8> row(size_t(reader.GetRowSize()));
                       reader.ReadRow(row.data());
                   }).first +
                   "|";
        }
        return out;
    });
}

// Tiny files declaring more pixels than their data can hold, or than the
// bitmap's cap allows, are refused before anything of that size exists.
TEST(YImageFilePNG, HugeDeclaredSizeIsRefusedBeforeAllocating) {
    PngSpec tiny{1, 1, 8, PNG_COLOR_TYPE_RGB_ALPHA, true, {{1, 2, 3, 4}}, {}, {}};
    const std::string huge = WithDeclaredSize(Encode(tiny), 1000000, 1000000);
    EXPECT_LT(huge.size(), 100u);
    const std::string readError = "Could not read required data from stream.|";
    EXPECT_EQ(ReadBothUnderLimit(huge, false), readError + readError);
    // Within the size cap, but more than the compressed data can hold.
    EXPECT_EQ(ReadBothUnderLimit(WithDeclaredSize(Encode(tiny), 20000, 20000), false), readError + readError);
    // Where the stream cannot tell its size, the bitmap's cap still holds.
    const std::string tooLarge = "Image of 1000000 x 1000000 pixels is too large.|";
    EXPECT_EQ(ReadBothUnderLimit(huge, true), tooLarge + tooLarge);
}

}  // namespace
