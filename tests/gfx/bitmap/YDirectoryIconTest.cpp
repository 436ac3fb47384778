/*
 * Checks how a folder's icon is found: the search climbs from the given path towards the root and
 * takes the nearest .directoryicon that loads. The tests build small folder trees in the temporary
 * folder and tell the icons apart by the red value of their single pixel.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YImageFile.h"
#include "io/YFile.h"
#include "tests/support/YTestSupport.h"

namespace {

YString Path(const std::string& relative, std::string& keep) {
    keep = ytest::TempDir() + "/" + relative;
    return YString(keep.c_str());
}

void WriteIcon(const std::string& folder, uint8 red) {
    YBitmap icon(1, 1);
    const uint8 p[4] = {red, 0, 0, 255};
    std::memcpy(icon.pixels, p, 4);
    std::string keep;
    YWritePNGFile(icon, Path(folder + "/.directoryicon", keep));
}

TEST(YFileFindDirectoryIcon, WalksTowardsTheRoot) {
    ytest::WriteFile("top/middle/inner/file.txt", "x");
    WriteIcon("top", 10);
    std::string keep;

    // The nearest icon that loads wins: inner has none, middle's is broken.
    ytest::WriteFile("top/middle/.directoryicon", "not an image");
    // Starts at 2 by 2, so a width of 1 afterwards can only come from a loaded icon.
    YBitmap icon(2, 2);
    YFile::FindDirectoryIcon(Path("top/middle/inner", keep), icon);
    ASSERT_EQ(icon.width, 1);
    EXPECT_EQ(icon.pixels[0], 10);

    WriteIcon("top/middle/inner", 30);
    YFile::FindDirectoryIcon(Path("top/middle/inner", keep), icon);
    EXPECT_EQ(icon.pixels[0], 30);
}

TEST(YFileFindDirectoryIcon, NothingFoundLeavesTheBitmap) {
    ytest::WriteFile("plain/sub/file.txt", "x");
    ytest::WriteFile("plain/.directoryicon", "broken");
    std::string keep;
    for (const char* path : {"plain/sub", "plain/sub/file.txt", "missing"}) {
        SCOPED_TRACE(path);
        // The size and the marker 77 match no icon written here, so both surviving shows the
        // bitmap was neither replaced nor cleared.
        YBitmap icon(2, 3);
        icon.pixels[0] = 77;
        YFile::FindDirectoryIcon(Path(path, keep), icon);
        EXPECT_EQ(icon.width, 2);
        EXPECT_EQ(icon.pixels[0], 77);
    }
}

}  // namespace
