/*
 * Builds a resource pack with the same picture as PNG and TGA, plain and compressed, and checks
 * that images read from its entries match the original pixels. The fixture writes the image files
 * and the XML list, packs them and loads the pack into a library; each test then looks up entries
 * by id and passes them to the resource readers. Further tests cover a TGA with an image ID inside
 * a compressed entry and an entry given to the wrong reader.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YImageFile.h"
#include "io/YResourceLibrary.h"
#include "tests/gfx/bitmap/YImageTestUtil.h"
#include "tests/support/YTestSupport.h"

using imagetest::Failure;

namespace {

YString Path(const std::string& relative) {
    return YString::FromText((ytest::TempDir() + "/" + relative).c_str());
}

std::vector<uint8> Pixels(const YBitmap& b) {
    std::vector<uint8> out;
    for (int32 y = 0; y < b.height; ++y)
        for (int32 x = 0; x < b.width; ++x)
            out.insert(out.end(), b.PixelAt(x, y), b.PixelAt(x, y) + 4);
    return out;
}

// A pack holding one 2 x 2 picture as PNG and as TGA, each stored plain and
// compressed.
class YImageResourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        YBitmap picture(2, 2);
        // Four distinct pixels, among them alphas 128, 0 and 6, so a swapped channel, a flipped
        // row order or a lost alpha changes the result.
        const uint8 bytes[16] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 9, 8, 7, 6};
        std::memcpy(picture.pixels, bytes, sizeof bytes);
        expected_ = Pixels(picture);
        ytest::WriteFile("pack/pack.xml",
                         "<pack><resources>"
                         "<resource id=\"png\" filename=\"picture.png\"/>"
                         "<resource id=\"pngz\" filename=\"picture.png\" compressed=\"1\"/>"
                         "<resource id=\"tga\" filename=\"picture.tga\"/>"
                         "<resource id=\"tgaz\" filename=\"picture.tga\" compressed=\"1\"/>"
                         "<resource id=\"named\" filename=\"named.tga\" compressed=\"1\"/>"
                         "</resources></pack>");
        YWritePNGFile(picture, Path("pack/picture.png"));
        picture.SaveTGAFile(Path("pack/picture.tga"));
        // A 1 x 1 top-first 24-bit TGA with a 3-byte image ID, which the
        // reader skips in the inflated stream.
        std::string named(18, '\0');
        named[0] = 3;
        named[2] = 2;
        named[12] = 1;
        named[14] = 1;
        named[16] = 24;
        named[17] = 0x20;
        ytest::WriteFile("pack/named.tga", named + "IDs" + std::string{char(30), char(20), char(10)});
        // Building comes after the files named in the XML are written, since their contents go
        // into the pack, and loading needs the finished pack.
        YResourceLibrary::BuildPack(Path("pack/pack.xml"), Path("pack.bin"));
        YLoadResourcePackFromFile(library_, Path("pack.bin"));
    }

    YResourceLibrary library_;
    std::vector<uint8> expected_;
};

TEST_F(YImageResourceTest, EntriesLoadLikeFiles) {
    struct Case {
        const char* id;
        // Both readers share this signature, so one loop covers the two formats.
        void (*read)(YBitmap&, YResourceEntry&);
    };
    const Case cases[] = {
        {"png", YReadPNGResource},
        {"pngz", YReadPNGResource},
        {"tga", YReadTGAResource},
        {"tgaz", YReadTGAResource},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        YResourceEntry& entry = library_.FindResource(YString(c.id));
        // Begins with another size, so the load has to resize the bitmap and not just fill it.
        YBitmap b(5, 5);
        c.read(b, entry);
        ASSERT_EQ(b.width, 2);
        ASSERT_EQ(b.height, 2);
        EXPECT_EQ(Pixels(b), expected_);
        // The same entry again, without a new lookup, reads from its start.
        YBitmap again;
        // The first read has consumed the entry's data; this one passes only if the reader goes
        // back to the beginning, for compressed entries too.
        c.read(again, entry);
        EXPECT_EQ(Pixels(again), expected_);
    }
}

TEST_F(YImageResourceTest, ImageIdIsSkippedInACompressedEntry) {
    YBitmap b;
    YReadTGAResource(b, library_.FindResource(YString("named")));
    // The stored bytes 30, 20, 10 are blue, green, red. Had the three ID bytes been taken as the
    // pixel, their letters would appear here.
    EXPECT_EQ(Pixels(b), (std::vector<uint8>{10, 20, 30, 255}));
}

TEST_F(YImageResourceTest, WrongFormatIsReported) {
    YBitmap b;
    // The PNG reader does not fall back to TGA for an entry, and reports the same message and code
    // 0 as for a bad stream.
    const auto failure = Failure([&] { YReadPNGResource(b, library_.FindResource(YString("tga"))); });
    EXPECT_EQ(failure.first, "Error loading a PNG file.");
    EXPECT_EQ(failure.second, 0);
}

}  // namespace
