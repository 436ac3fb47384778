/*
 * Installs three font files and checks the rows, lazily made previews and saved state of a font
 * list box. The box fills itself from the system fonts as it is constructed, so the fonts must be
 * in place before it. Draw asks for a row's content as painting would, and the first call for a
 * row creates the bitmap that the item then keeps. Tests that remove font files depend on whether
 * that first call has already happened.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YFont.h"
#include "gui/lists/YFontListBox.h"
#include "gui/markup/YContentData.h"
#include "gui/window/YPanel.h"
#include "io/YXmlItem.h"
#include "tests/gui/lists/YSystemFontFixture.h"
#include "tests/gui/window/YWindowTestKit.h"
#include "tests/support/YTestSupport.h"
#include "tests/support/YUiWindowTest.h"

namespace {

class FontListBoxTest : public ytest::UiWindowTest {
protected:
    void SetUp() override {
        ytest::UiWindowTest::SetUp();
        // "DejaVu Serif" comes as an italic and a bold file, one after the other.
        folder = ylisttest::InstallSystemFonts({"DejaVuSerif-Italic.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSansMono.ttf"});
        list = new YFontListBox(window, YString("fonts"), true);
    }
    // One line per row, as face, bold mark, italic mark and flags. A mark of 255 says that the
    // face has such a file, 0 that it has none.
    std::string Rows() {
        std::string out;
        for (int32 i = 0; i < list->GetCount(); ++i) {
            YFontListBoxItem* item = list->GetItem(i);
            out += ykit::Ascii(item->faceName) + "|" + std::to_string(item->bold) + "|" + std::to_string(item->italic) +
                   "|" + std::to_string(item->flags) + "\n";
        }
        return out;
    }
    YSharedContent* Draw(int32 index) { return YListItemTraits<YFontListBoxItem>::Content(list->GetItem(index), list, false); }

    std::string folder;
    YFontListBox* list = nullptr;
};

}  // namespace

// The two Serif files share a face name and merge into one row with both marks set, so three files
// give two rows. FindFace ignores case but needs the whole name, hence -1 for "DejaVu".
// FindItemByText finds nothing even for an exact face name.
TEST_F(FontListBoxTest, ConsecutiveFilesOfAFaceMakeOneRowWithTheirMarks) {
    EXPECT_EQ("DejaVu Sans Mono Book|0|0|36\nDejaVu Serif|255|255|36\n", Rows());
    EXPECT_EQ(24, list->itemHeight);
    EXPECT_EQ(1, list->FindFace(YString("dejavu serif")));
    EXPECT_EQ(0, list->FindFace(YString("DEJAVU SANS MONO BOOK")));
    EXPECT_EQ(-1, list->FindFace(YString("DejaVu")));
    EXPECT_EQ(-1, list->FindItemByText(YString("DejaVu Serif")));
}

TEST_F(FontListBoxTest, APreviewIsMadeAtTheFirstDrawingAndKept) {
    YFontListBoxItem* item = list->GetItem(1);
    EXPECT_EQ(nullptr, item->preview);
    YSharedContent* first = Draw(1);
    ASSERT_NE(nullptr, item->preview);
    YBitmap* preview = item->preview;
    EXPECT_EQ(24, preview->height);
    EXPECT_GT(preview->width, 40);
    EXPECT_EQ(preview, first->data.imageValue.bitmap);
    // Some pixel carries the text, the corner stays transparent.
    int32 inked = 0;
    // Counts the pixels whose alpha is not zero.
    for (int32 y = 0; y < preview->height; ++y)
        for (int32 x = 0; x < preview->width; ++x)
            inked += preview->PixelAt(x, y)[3] != 0;
    EXPECT_GT(inked, 20);
    EXPECT_EQ(0, preview->PixelAt(0, 0)[3]);
    // The face is not loaded again: even without its files the row shows it.
    std::filesystem::remove(folder + "/DejaVuSerif-Italic.ttf");
    std::filesystem::remove(folder + "/DejaVuSerif-Bold.ttf");
    // The same pointer as before proves that the kept bitmap is used, as the font files no longer
    // exist.
    YSharedContent* second = Draw(1);
    EXPECT_EQ(preview, item->preview);
    EXPECT_EQ(preview, second->data.imageValue.bitmap);
}

TEST_F(FontListBoxTest, AFaceThatCannotBeDrawnShowsItsNameAsCentredText) {
    // The file has to go before the first Draw, because a preview made earlier would be kept and
    // hide the failure.
    std::filesystem::remove(folder + "/DejaVuSansMono.ttf");
    YSharedContent* shown = Draw(0);
    EXPECT_EQ(nullptr, list->GetItem(0)->preview);
    EXPECT_EQ("DejaVu Sans Mono Book", ykit::Ascii(shown->data.GetText(shown)));
    EXPECT_EQ(25, shown->data.textFlags);
    EXPECT_EQ(nullptr, shown->data.imageValue.bitmap);

    // A nameless face has no width, so no preview.
    list->items->Add(new YFontListBoxItem(YString(), 0, 0));
    YSharedContent* nameless = Draw(2);
    EXPECT_EQ(nullptr, list->GetItem(2)->preview);
    EXPECT_EQ("", ykit::Ascii(nameless->data.GetText(nameless)));
}

// Saving writes no "selected" attribute although row 1 is current. Loading that state strips the
// marks set by hand, which brings the flags of row 0 back to 36, and leaves the current row alone.
TEST_F(FontListBoxTest, TheListSavesNoSelectionAndARestoreClearsItsMarks) {
    list->Select(1, false);
    list->GetItem(0)->flags |= YListItemFlags::Selected | 1;
    YXmlItem state;
    state.SetName(YString("state"));
    list->SaveState(state);
    EXPECT_FALSE(state.HasAttribute(YString("selected")));
    list->LoadState(state);
    EXPECT_EQ(36, list->GetItem(0)->flags);
    EXPECT_EQ(1, list->current);
}
