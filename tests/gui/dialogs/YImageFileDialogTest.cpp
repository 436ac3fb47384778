/*
 * Runs YFileDialog::LoadImageFile on two real images and two files that only carry an image
 * extension. The call blocks until its dialog, and an error box if there is one, has been closed.
 * A test therefore calls Choose and, if needed, ReadError first; they queue the user's steps and
 * store what those steps see in types and error.
 */
#include <gtest/gtest.h>

#include <string>

#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YImageFile.h"
#include "gui/dialogs/YFileDialog.h"
#include "gui/widgets/YButton.h"
#include "gui/window/YPanel.h"
#include "tests/gui/window/YWindowTestKit.h"
#include "tests/support/YTestSupport.h"
#include "tests/support/YUiWindowTest.h"

namespace {

// A 2 x 1 uncompressed 32-bit TGA, rows from the top: blue, then red.
std::string TwoPixelTga() {
    // The 18-byte TGA header. Byte 2 is the type, uncompressed true colour; bytes 12 and 14 are
    // the low bytes of width and height; byte 16 is the pixel size. In byte 17, 0x20 means rows
    // from the top and 8 is the number of alpha bits.
    std::string tga(18, '\0');
    tga[2] = 2;
    tga[12] = 2;
    tga[14] = 1;
    tga[16] = 32;
    tga[17] = 0x28;
    // The length is needed because the data holds zero bytes; without it the string would end
    // after the first byte. Pixels are stored as blue, green, red, alpha.
    tga += std::string("\xFF\x00\x00\xFF\x00\x00\xFF\xFF", 8);
    return tga;
}

class ImageFileDialogTest : public ytest::UiWindowTest {
protected:
    void SetUp() override {
        ytest::UiWindowTest::SetUp();
        ytest::WriteFile(ytest::TempDir() + "/images/photo.TGA", TwoPixelTga());
        ytest::WriteFile(ytest::TempDir() + "/images/broken.png", "not an image");
        ytest::WriteFile(ytest::TempDir() + "/images/shot.jpg", "\xFF\xD8\xFF\xE0 jfif");
        YBitmap png(3, 2);
        png.Fill(YColor{10, 20, 30, 255});
        YWritePNGFile(png, YString::FromText((ytest::TempDir() + "/images/picture.png").c_str()));
        Open();
    }
    // Queues choosing the file in the dialog, then the button.
    void Choose(const char* name, const char* button = "ok") {
        // The step runs after Choose has returned and keeps only the pointer, so name has to
        // outlive it; the tests pass string literals.
        ui.ThenWaitForWindow("standardloadimage").Then([this, name] {
            auto& dialog = dynamic_cast<YFileDialog&>(ui.Get("standardloadimage"));
            types = ui.Text("standardloadimage_filter");
            // The + 1 drops the leading slash of the absolute path.
            dialog.SetPathAndFileName(YString::FromText((ytest::TempDir() + "/images").c_str() + 1),
                                      YString::FromText(name), true);
        });
        ui.ThenClick(std::string("standardloadimage_") + button);
    }
    // Queues reading and closing the error box.
    void ReadError() {
        ui.ThenWaitForWindow("messagebox").Then([this] { error = ui.Text("messagebox_Info"); });
        ui.ThenClick("messagebox_Button1");
    }
    std::string Path(const char* name) { return ytest::TempDir() + "/images/" + name; }

    std::string types;
    // Stays "none" as long as no error box has been read.
    std::string error = "none";
};

}  // namespace

TEST_F(ImageFileDialogTest, APngIsReadIntoTheBitmap) {
    Choose("picture.png");
    YBitmap bitmap;
    EXPECT_TRUE(YFileDialog::LoadImageFile(window, &bitmap, YString("Image")));
    EXPECT_EQ(3, bitmap.width);
    EXPECT_EQ(2, bitmap.height);
    EXPECT_EQ(20, bitmap.PixelAt(2, 1)[1]);
    EXPECT_EQ("none", error);
}

TEST_F(ImageFileDialogTest, ATgaOfAnyCaseGoesToTheTgaReader) {
    Choose("photo.TGA");
    YBitmap bitmap;
    EXPECT_TRUE(YFileDialog::LoadImageFile(window, &bitmap, YString("Image")));
    EXPECT_EQ(2, bitmap.width);
    EXPECT_EQ(1, bitmap.height);
    // Bitmap pixels are red first, so blue is at index 2. The file has it first, so this also
    // checks the swap.
    EXPECT_EQ(255, bitmap.PixelAt(0, 0)[2]);
    EXPECT_EQ(255, bitmap.PixelAt(1, 0)[0]);
}

TEST_F(ImageFileDialogTest, FilesThatCannotBeReadAreReportedWithTheirType) {
    struct Case {
        const char* name;
        const char* type;
    } cases[] = {{"broken.png", "PNG"}, {"shot.jpg", "JPG"}};
    for (const Case& c : cases) {
        Choose(c.name);
        ReadError();
        YBitmap bitmap;
        EXPECT_FALSE(YFileDialog::LoadImageFile(window, &bitmap, YString("Image")));
        // The type is given in capitals and the path in full, with the leading slash that Choose
        // left out.
        EXPECT_EQ(std::string("Error loading ") + c.type + " file \"" + Path(c.name) + "\".", error);
        EXPECT_TRUE(ui.Done());
    }
    EXPECT_EQ("Supported image files (jpg;png;tga)", types);
}

TEST_F(ImageFileDialogTest, WithoutABitmapOnlyTheChoiceCountsAndCancelReadsNothing) {
    Choose("broken.png");
    // The file is not an image, but without a bitmap it is not read, so no error box needs an
    // answer.
    EXPECT_TRUE(YFileDialog::LoadImageFile(window, nullptr, YString("Image")));
    Choose("picture.png", "cancel");
    YBitmap bitmap;
    EXPECT_FALSE(YFileDialog::LoadImageFile(window, &bitmap, YString("Image")));
    // The bitmap still has the width of an empty one, though the chosen picture was valid.
    EXPECT_EQ(0, bitmap.width);
    EXPECT_EQ("none", error);
}
