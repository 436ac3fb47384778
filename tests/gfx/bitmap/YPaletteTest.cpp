/*
 * Checks colour lookup in a palette, the two generated palettes and the reading of 768 raw bytes
 * into 256 colours. Each test fills its own local arrays, so none depends on another. The stream
 * class serves a byte string from a moving position, which lets a test end the data one byte
 * early. Colours of the generated and loaded palettes are compared as text, so a failure prints
 * the four channels.
 */
#include "gfx/bitmap/YPalette.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/YException.h"
#include "io/YStream.h"

namespace {

// Reads from a byte string, fewer bytes at the end.
class BytesStream : public YStream {
public:
    explicit BytesStream(std::string bytes) : bytes_(std::move(bytes)) {}
    int32 Read(void* data, int32 count) override {
        // position_ never passes the end, so the unsigned difference cannot wrap; once the bytes
        // are used up, Read returns 0.
        const int32 n = int32(std::min<size_t>(size_t(count), bytes_.size() - position_));
        std::memcpy(data, bytes_.data() + position_, size_t(n));
        position_ += size_t(n);
        return n;
    }

private:
    std::string bytes_;
    size_t position_ = 0;
};

std::string Show(const YColor& c) {
    return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " + std::to_string(c.blue) + ", " +
           std::to_string(c.alpha) + ")";
}

TEST(Palette, Find) {
    YColor palette[256];
    YMakeGreyPalette(palette);
    palette[200] = YColor{1, 2, 3, 4};
    palette[201] = YColor{1, 2, 3, 4};
    EXPECT_EQ(200, YPaletteFind(palette, YColor{1, 2, 3, 4}));
    EXPECT_EQ(17, YPaletteFind(palette, YColor{17, 17, 17, 255}));
    EXPECT_EQ(-1, YPaletteFind(palette, YColor{17, 17, 17, 254}));
}

TEST(Palette, NearestEntries) {
    YColor palette[256];
    for (YColor& c : palette)
        c = YColor{0, 0, 0, 0};
    palette[3] = YColor{100, 100, 100, 255};
    palette[5] = YColor{120, 100, 100, 255};
    palette[9] = YColor{110, 110, 110, 0};
    // (110, 100, 100, 255) lies 10 from 3 and from 5: the lower index wins.
    EXPECT_EQ(3, YPaletteNearestRGBA(palette, YColor{110, 100, 100, 255}));
    EXPECT_EQ(3, YFindNearestPaletteIndexRGB(palette, YColor{110, 100, 100, 255}));
    // Alpha counts in the four-channel search only.
    EXPECT_EQ(9, YFindNearestPaletteIndexRGB(palette, YColor{110, 110, 110, 255}));
    // Entries 3 and 5 both differ by 10 in red, green and blue and by 0 in alpha, while entry 9 is
    // 255 away in alpha; the tie goes to 3.
    EXPECT_EQ(3, YPaletteNearestRGBA(palette, YColor{110, 110, 110, 255}));
    EXPECT_EQ(9, YPaletteNearestRGBA(palette, YColor{110, 110, 110, 0}));
    // An exact match stops the search.
    palette[250] = YColor{120, 100, 100, 255};
    EXPECT_EQ(5, YPaletteNearestRGBA(palette, YColor{120, 100, 100, 255}));
    // Alpha 99 is ignored, so entry 0 is an exact match and comes before the other black entries.
    EXPECT_EQ(0, YFindNearestPaletteIndexRGB(palette, YColor{0, 0, 0, 99}));
}

TEST(Palette, StandardPalettes) {
    YColor grey[256], cube[256];
    YMakeGreyPalette(grey);
    YMakeColorCubePalette(cube);
    EXPECT_EQ("(0, 0, 0, 255)", Show(grey[0]));
    EXPECT_EQ("(128, 128, 128, 255)", Show(grey[128]));
    EXPECT_EQ("(0, 0, 0, 255)", Show(cube[0]));
    EXPECT_EQ("(0, 0, 51, 255)", Show(cube[1]));
    EXPECT_EQ("(0, 51, 0, 255)", Show(cube[6]));
    EXPECT_EQ("(51, 0, 0, 255)", Show(cube[36]));
    // Blue runs fastest, then green, then red, in steps of 51: 199 = 5 * 36 + 3 * 6 + 1 gives 255,
    // 153, 51.
    EXPECT_EQ("(255, 153, 51, 255)", Show(cube[199]));
    EXPECT_EQ("(255, 255, 255, 255)", Show(cube[215]));
    // The cube takes 6 * 6 * 6 = 216 entries; the remaining 40 are opaque white.
    for (int32 i = 216; i < 256; ++i)
        EXPECT_EQ("(255, 255, 255, 255)", Show(cube[i]));
}

TEST(Palette, ReadPalette256) {
    std::string bytes;
    // 251 is no multiple of 3, so the pattern shifts against the triples: byte 765 holds 765 - 3 *
    // 251 = 12, the value that entry 4 starts with.
    for (int32 i = 0; i < 768; ++i)
        bytes += char(i % 251);
    YColor palette[256];
    BytesStream whole(bytes + "more");
    YReadPalette256(palette, &whole);
    EXPECT_EQ("(0, 1, 2, 255)", Show(palette[0]));
    EXPECT_EQ("(12, 13, 14, 255)", Show(palette[4]));
    EXPECT_EQ("(12, 13, 14, 255)", Show(palette[255]));  // bytes 765..767

    // A short read throws and leaves the palette as it was.
    BytesStream shortStream(bytes.substr(0, 767));
    YColor kept[256];
    YMakeGreyPalette(kept);
    try {
        YReadPalette256(kept, &shortStream);
        FAIL() << "767 bytes made a palette";
    } catch (const YException& e) {
        EXPECT_EQ(256, e.Code());
        std::string text;
        for (int32 i = 0; i < e.Message().Length(); ++i)
            text += char(e.Message().CharAt(i));
        EXPECT_EQ("Could not read required data from stream.", text);
    }
    // Had colours been stored before the failure, entry 5 would hold bytes 15 to 17 instead of its
    // grey.
    EXPECT_EQ("(5, 5, 5, 255)", Show(kept[5]));
    EXPECT_THROW(YReadPalette256(kept, nullptr), YException);
}

}  // namespace
