/*
 * Assembles TGA files byte by byte, loads them and checks the pixels, palettes and messages, then
 * checks the bytes that the bitmap's own TGA writer produces. A test fills in a Header, Tga lays
 * it out as the 18 header bytes followed by the given body, and Load reads the result through a
 * memory stream. Malformed and oversized files must fail with an exact message, the oversized ones
 * in a child process with little memory. The last test goes through files on disk and shows how an
 * image is chosen by extension with TGA as the fallback.
 */
#include <gtest/gtest.h>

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

const std::string kContents = "Invalid file contents. ";

// The defaults describe an uncompressed 24-bit image without a colour map, stored bottom row
// first. Tests change just the fields they need, and width and height are signed so that negative
// sizes can be written.
struct Header {
    uint8 idLength = 0;
    uint8 mapType = 0;
    uint8 imageType = 2;
    uint16 mapLength = 0;
    uint8 mapEntryBits = 0;
    int16 width = 0;
    int16 height = 0;
    uint8 pixelBits = 24;
    uint8 descriptor = 0;
};

// Takes ints so that byte values above 127 need no casts, and keeps zero bytes, at which a string
// literal would end.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s += char(uint8(v));
    return s;
}

std::string Tga(const Header& h, const std::string& body) {
    // Starts from zeros, so the fields not set below, the first map index and the image origin,
    // are 0. Two-byte fields go low byte first: a map length of 300 is stored as 0x2C, 0x01.
    std::string s(18, '\0');
    s[0] = char(h.idLength);
    s[1] = char(h.mapType);
    s[2] = char(h.imageType);
    s[5] = char(h.mapLength & 0xFF);
    s[6] = char(h.mapLength >> 8);
    s[7] = char(h.mapEntryBits);
    // The cast to unsigned gives a negative size its plain 16-bit pattern: -3 is 0xFFFD and is
    // stored as FD, FF.
    s[12] = char(uint16(h.width) & 0xFF);
    s[13] = char(uint16(h.width) >> 8);
    s[14] = char(uint16(h.height) & 0xFF);
    s[15] = char(uint16(h.height) >> 8);
    s[16] = char(h.pixelBits);
    s[17] = char(h.descriptor);
    return s + body;
}

void Load(YBitmap& b, const std::string& bytes) {
    YMemoryStream s;
    imagetest::Fill(s, bytes);
    YReadTGA(b, s);
}

std::vector<uint8> Pixels(const YBitmap& b) {
    std::vector<uint8> out;
    for (int32 y = 0; y < b.height; ++y)
        for (int32 x = 0; x < b.width; ++x)
            out.insert(out.end(), b.PixelAt(x, y), b.PixelAt(x, y) + 4);
    return out;
}

// Expects one byte per pixel with no gap between rows.
std::vector<uint8> Indices(const YBitmap& b) {
    return std::vector<uint8>(b.Indices(), b.Indices() + b.width * b.height);
}

// Two rows of 24-bit pixels as stored: blue, green, red.
const std::string kRowA = Bytes({3, 2, 1, 6, 5, 4});
const std::string kRowB = Bytes({9, 8, 7, 12, 11, 10});

TEST(YImageFileTGA, RowOrderFollowsTheDescriptor) {
    Header h;
    h.width = 2;
    h.height = 2;
    YBitmap b;
    Load(b, Tga(h, kRowA + kRowB));
    // Bottom row first: the file's last row is the bitmap's top.
    EXPECT_EQ(Pixels(b), (std::vector<uint8>{7, 8, 9, 255, 10, 11, 12, 255, 1, 2, 3, 255, 4, 5, 6, 255}));
    EXPECT_EQ(b.clip.right, 1);
    EXPECT_EQ(b.clip.bottom, 1);
    // This flag marks the top row as stored first. The same bytes go into the same bitmap, so just
    // the row order may change, and the second load must replace the first picture.
    h.descriptor = 0x20;
    Load(b, Tga(h, kRowA + kRowB));
    EXPECT_EQ(Pixels(b), (std::vector<uint8>{1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}));
}

TEST(YImageFileTGA, PixelSizesConvert) {
    struct Case {
        uint8 bits;
        std::string pixel;
        std::vector<uint8> expected;
    };
    // The two bytes of a 16-bit pixel form a low-byte-first number with five bits each for red,
    // green and blue under the alpha bit. 0x801F has blue 31, which moves up three bits to 0xF8,
    // and its top bit becomes alpha 128. 0x7FE0 has red and green 31 and a clear top bit, so alpha
    // is 0. The 8-bit value is used for all three colours.
    const Case cases[] = {
        {32, Bytes({30, 20, 10, 77}), {10, 20, 30, 77}},
        {24, Bytes({30, 20, 10}), {10, 20, 30, 255}},
        {16, Bytes({0x1F, 0x80}), {0, 0, 0xF8, 128}},   // blue, alpha bit
        {16, Bytes({0xE0, 0x7F}), {0xF8, 0xF8, 0, 0}},  // red, green
        {8, Bytes({99}), {99, 99, 99, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.bits));
        Header h;
        h.width = 1;
        h.height = 1;
        h.pixelBits = c.bits;
        YBitmap b;
        Load(b, Tga(h, c.pixel));
        EXPECT_EQ(Pixels(b), c.expected);
    }
}

TEST(YImageFileTGA, RunLengthPacketsFillPixels) {
    Header h;
    h.imageType = 10;
    h.width = 128;
    h.height = 1;
    h.descriptor = 0x20;
    YBitmap b;
    // The high bit of a packet byte marks a run and the low seven bits hold the count less one:
    // 0xFF repeats the pixel that follows 128 times, the longest run possible.
    Load(b, Tga(h, Bytes({0xFF, 3, 2, 1})));
    for (int32 x = 0; x < 128; ++x)
        ASSERT_EQ(std::memcmp(b.PixelAt(x, 0), Bytes({1, 2, 3, 255}).data(), 4), 0) << x;

    // A run and a raw packet, both crossing the end of a row.
    h.width = 3;
    h.height = 2;
    // 0x83 repeats one pixel four times, three in the first row and one in the second, so packets
    // must be counted over the image and not per row. 0x01 then introduces two literal pixels,
    // which complete the six.
    Load(b, Tga(h, Bytes({0x83, 3, 2, 1, 0x01, 6, 5, 4, 9, 8, 7})));
    EXPECT_EQ(Pixels(b), (std::vector<uint8>{1, 2, 3, 255, 1, 2, 3, 255, 1, 2, 3, 255,
                                             1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255}));
}

TEST(YImageFileTGA, ColourMappedImagesLoadPalettised) {
    Header h;
    h.mapType = 1;
    h.imageType = 1;
    h.mapLength = 3;
    h.mapEntryBits = 24;
    h.width = 2;
    h.height = 2;
    h.pixelBits = 8;
    h.descriptor = 0x20;
    // Two ID bytes stand between header and colour map. If they were not skipped, each map entry
    // would be read two bytes off.
    h.idLength = 2;
    const std::string map = Bytes({30, 20, 10, 60, 50, 40, 90, 80, 70});
    YBitmap b;
    Load(b, Tga(h, Bytes({'i', 'd'}) + map + Bytes({2, 1, 0, 2})));
    ASSERT_EQ(b.palettised, 1);
    EXPECT_EQ(Indices(b), (std::vector<uint8>{2, 1, 0, 2}));
    EXPECT_EQ(std::memcmp(&b.Palette()[1], Bytes({40, 50, 60, 255}).data(), 4), 0);

    // Run-length packets carry indices here: 0x82 gives index 1 three times, across the row end,
    // and 0x00 one literal 2. The 32-bit map entries bring their own alpha, whereas the 24-bit
    // ones above came out opaque.
    h.imageType = 9;
    h.mapEntryBits = 32;
    h.idLength = 0;
    Load(b, Tga(h, Bytes({30, 20, 10, 5, 60, 50, 40, 6, 90, 80, 70, 7}) + Bytes({0x82, 1, 0x00, 2})));
    EXPECT_EQ(Indices(b), (std::vector<uint8>{1, 1, 1, 2}));
    EXPECT_EQ(std::memcmp(&b.Palette()[2], Bytes({70, 80, 90, 7}).data(), 4), 0);
}

TEST(YImageFileTGA, EmptySizeGivesEmptyBitmap) {
    // A zero or negative width is no error: the load succeeds without pixel data and empties the
    // bitmap, which held 2 x 2 pixels before.
    for (int16 w : {0, -3}) {
        Header h;
        h.width = w;
        h.height = 5;
        YBitmap b(2, 2);
        Load(b, Tga(h, ""));
        EXPECT_FALSE(b.IsValid());
        EXPECT_EQ(b.width, 0);
    }
}

TEST(YImageFileTGA, MalformedFilesAreRefused) {
    Header plain;
    plain.width = 2;
    plain.height = 2;
    // The headers below are copies of a well-formed one with few fields changed, so a case fails
    // for the reason in its name and not for some other defect.
    Header mapped = plain;
    mapped.mapType = 1;
    mapped.imageType = 1;
    mapped.mapLength = 2;
    mapped.mapEntryBits = 24;
    mapped.pixelBits = 8;
    const std::string map2 = Bytes({1, 2, 3, 4, 5, 6});
    Header runs = plain;
    runs.imageType = 10;
    Header longMap = mapped;
    longMap.mapLength = 300;
    Header narrowMap = mapped;
    narrowMap.mapEntryBits = 16;
    Header oddBits = plain;
    oddBits.pixelBits = 12;
    Header mappedRuns = mapped;
    mappedRuns.imageType = 9;

    struct Case {
        const char* name;
        std::string bytes;
        std::string message;
        int32 code;
    };
    // The plain image needs 12 bytes and gets 8; the mapped one needs four indices and gets two.
    // The packets 0x84 and 0x04 both ask for five pixels where the image has four, once as a run
    // and once as literals. With a two-entry map, index 2 is the first one out of range.
    const Case cases[] = {
        {"no header", std::string(10, '\0'), kContents + "No TGA header present.", 256},
        {"colour map too long", Tga(longMap, ""), kContents + "Invalid TGA header.", 256},
        {"colour map too narrow", Tga(narrowMap, ""), kContents + "Invalid TGA header.", 256},
        {"unknown pixel size", Tga(oddBits, std::string(8, '\0')), kContents + "Invalid TGA header.", 256},
        {"pixels cut short", Tga(plain, kRowA + "ab"), "Could not read required data from stream.", 256},
        {"colour map cut short", Tga(mapped, Bytes({1, 2, 3})), "Could not read required data from stream.", 256},
        {"indices cut short", Tga(mapped, map2 + Bytes({0, 1})), "Could not read required data from stream.", 256},
        {"packet cut short", Tga(runs, Bytes({0x80})), "Could not read required data from stream.", 256},
        {"run past the last pixel", Tga(runs, Bytes({0x84, 1, 2, 3})),
         kContents + "TGA run-length packet overruns the image.", 256},
        {"raw packet past the last pixel", Tga(mappedRuns, map2 + Bytes({0x04, 0, 0, 0, 0, 0})),
         kContents + "TGA run-length packet overruns the image.", 256},
        {"index beyond the map", Tga(mapped, map2 + Bytes({0, 1, 2, 0})),
         kContents + "TGA colour index lies beyond the colour map.", 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YBitmap b;
        EXPECT_EQ(Failure([&] { Load(b, c.bytes); }), std::make_pair(c.message, c.code));
    }
}

// An 18-byte header may declare up to 32767 x 32767 pixels; data that cannot
// hold them is refused before the bitmap exists.
TEST(YImageFileTGA, DeclaredSizeBeyondTheDataAllocatesNothing) {
    // 20000 x 20000 pixels of three bytes are 1.2 GB, against six bytes of data.
    Header plain;
    plain.width = 20000;
    plain.height = 20000;
    Header largest = plain;
    // At four bytes a pixel this comes to 4294705156 bytes, beyond the signed 32-bit range, so the
    // size check must count in something wider.
    largest.width = 32767;
    largest.height = 32767;
    largest.pixelBits = 32;
    // Run-length data may be much smaller than the image, but a packet yields at most 128 pixels,
    // so four bytes still cannot describe 400 million.
    Header runs = plain;
    runs.imageType = 10;
    Header mapped = plain;
    mapped.mapType = 1;
    mapped.imageType = 1;
    mapped.mapLength = 2;
    mapped.mapEntryBits = 24;
    mapped.pixelBits = 8;
    const std::string files[] = {Tga(plain, kRowA), Tga(largest, ""), Tga(runs, Bytes({0xFF, 1, 2, 3})),
                                 Tga(mapped, Bytes({1, 2, 3, 4, 5, 6, 0, 1}))};
    for (const std::string& bytes : files) {
        const std::string result = ytest::RunWithMemoryLimit([&] {
            YBitmap b;
            return Failure([&] { Load(b, bytes); }).first;
        });
        EXPECT_EQ(result, "Could not read required data from stream.");
    }
}

TEST(YImageFileTGA, WriterHeaderAndBytes) {
    YBitmap b(2, 1);
    std::memcpy(b.PixelAt(0, 0), Bytes({1, 2, 3, 4, 5, 6, 7, 8}).data(), 8);
    YMemoryStream s;
    b.WriteTGA(s);
    const std::string bytes = imagetest::Contents(s);
    // Pixels are written as 32-bit, top row first, with red and blue swapped: 1, 2, 3, 4 becomes
    // 3, 2, 1, 4.
    EXPECT_EQ(bytes, Bytes({0, 0, 2, 0, 0, 0, 0, 32, 0, 0, 0, 0, 2, 0, 1, 0, 32, 0x20}) +
                         Bytes({3, 2, 1, 4, 7, 6, 5, 8}));

    YBitmap p;
    p.ResizePalettised(3, 2);
    for (int32 i = 0; i < 256; ++i)
        p.Palette()[i] = YColor{uint8(i), 1, 2, 3};
    std::memcpy(p.Indices(), Bytes({9, 0, 255, 4, 5, 6}).data(), 6);
    YMemoryStream ps;
    p.WriteTGA(ps);
    const std::string pbytes = imagetest::Contents(ps);
    ASSERT_EQ(pbytes.size(), 18u + 1024u + 6u);
    // A palettised bitmap becomes image type 1 with a full map: the bytes 0, 1 are a length of
    // 256, with 32 bits for each entry.
    EXPECT_EQ(pbytes.substr(0, 18), Bytes({0, 1, 1, 0, 0, 0, 1, 32, 0, 0, 0, 0, 3, 0, 2, 0, 8, 0x20}));
    // Entry 9 is red 9, green 1, blue 2, alpha 3 and is stored in the order blue, green, red,
    // alpha.
    EXPECT_EQ(pbytes.substr(18 + 9 * 4, 4), Bytes({2, 1, 9, 3}));
    EXPECT_EQ(pbytes.substr(18 + 1024), Bytes({9, 0, 255, 4, 5, 6}));
}

TEST(YImageFileTGA, WrittenFilesReadBack) {
    YBitmap b(3, 2);
    // 24 bytes are 3 x 2 pixels of four; the largest value, 230, still fits a byte, so they are
    // all different.
    for (int32 i = 0; i < 24; ++i)
        b.pixels[i] = uint8(i * 10);
    const std::string file = ytest::TempDir() + "/image.tga";
    const YString path(file.c_str());
    b.SaveTGAFile(path);
    YBitmap again;
    YReadTGAFile(again, path);
    EXPECT_EQ(Pixels(again), Pixels(b));

    YBitmap p;
    p.ResizePalettised(2, 2);
    for (int32 i = 0; i < 256; ++i)
        p.Palette()[i] = YColor{uint8(i), uint8(i / 2), 7, uint8(255 - i)};
    std::memcpy(p.Indices(), Bytes({4, 3, 2, 200}).data(), 4);
    p.SaveTGAFile(path);
    // The target still holds the true-colour picture, so this load must also switch it to
    // palettised storage.
    YReadTGAFile(again, path);
    ASSERT_EQ(again.palettised, 1);
    EXPECT_EQ(Indices(again), Indices(p));
    EXPECT_EQ(std::memcmp(again.Palette(), p.Palette(), 1024), 0);
}

TEST(YImageFileTGA, WriterRefusesWhatTheHeaderCannotHold) {
    YMemoryStream s;
    YBitmap empty;
    EXPECT_EQ(Failure([&] { empty.WriteTGA(s); }),
              std::make_pair(std::string("Empty image cannot be saved to TGA."), 0));
    // 70000 exceeds 65535, the most a 16-bit field can store.
    YBitmap wide(70000, 1);
    EXPECT_EQ(Failure([&] { wide.WriteTGA(s); }),
              std::make_pair(std::string("Image of 70000 x 1 pixels is too large for TGA."), 0));
    // Just above what the reader takes as a positive size.
    YBitmap tall(1, 32768);
    EXPECT_EQ(Failure([&] { tall.WriteTGA(s); }),
              std::make_pair(std::string("Image of 1 x 32768 pixels is too large for TGA."), 0));
    // None of the three refused writes has put a byte into the shared stream.
    EXPECT_EQ(s.GetLength(), 0);
}

TEST(YImageFileTGA, ImageFilesLoadByExtensionWithTGAFallback) {
    Header h;
    h.width = 1;
    h.height = 1;
    // One TGA is stored under a PNG name in capitals and under a third extension; both must load
    // through the fallback. The text in broken.png is valid in neither format.
    const std::string tga = Tga(h, Bytes({30, 20, 10}));
    ytest::WriteFile("capital.PNG", tga);
    ytest::WriteFile("picture.bmp", tga);
    ytest::WriteFile("broken.png", "nothing");
    YBitmap png(1, 1);
    png.pixels[0] = 5;
    png.pixels[3] = 6;
    const std::string pngFile = ytest::TempDir() + "/real.png";
    YWritePNGFile(png, YString(pngFile.c_str()));

    for (const char* name : {"capital.PNG", "picture.bmp"}) {
        SCOPED_TRACE(name);
        const std::string file = ytest::TempDir() + "/" + name;
        YBitmap b;
        YReadImageFile(b, YString(file.c_str()));
        EXPECT_EQ(Pixels(b), (std::vector<uint8>{10, 20, 30, 255}));
    }
    YBitmap b;
    YReadImageFile(b, YString(pngFile.c_str()));
    EXPECT_EQ(Pixels(b), Pixels(png));

    const std::string broken = ytest::TempDir() + "/broken.png";
    // When both attempts fail, the caller gets one message naming the path, not the error of
    // either reader.
    EXPECT_EQ(Failure([&] { YReadImageFile(b, YString(broken.c_str())); }),
              std::make_pair("Could not load image \"" + broken + "\".", 0));
}

}  // namespace
