/*
 * Paints a real list box into a headless window and reads pixels back to see which rows are drawn
 * as selected. The fixture writes a resource pack with an opaque red highlight, loads it into the
 * style and starts the window with it. A test then makes the list, shows the window and compares
 * one pixel per row with that red.
 */
#include <gtest/gtest.h>

#include "gui/lists/YListBox.h"
#include "gui/style/YSimpleStyle.h"
#include "io/YFileStream.h"
#include "tests/gui/style/YStyleFixture.h"
#include "tests/gui/widgets/YWidgetFixture.h"
#include "tests/gui/window/YHeadlessWindowTest.h"

// A list box in a headless window under the simple style: what it paints
// ends up in the window's pixels.

using namespace ystyletest;

namespace {

// Clears the low byte, the alpha, so that colors compare by red, green and blue alone.
uint32 Rgb(uint32 rgba) { return rgba & 0xFFFFFF00u; }

class ListWindowTest : public ykit::HeadlessWindowTest {
protected:
    // The order matters: the pack must be written before the style loads it, and the style must be
    // loaded before the window starts with it.
    void SetUp() override {
        YStartFontEngine();
        PackSpec spec;  // highlight: opaque red
        spec.root["defaultlistboxitemheight"] = "20";
        const std::string pack = ytest::TempDir() + "/pack.yrf";
        WritePack(spec, ytest::TempDir() + "/packfiles", pack);
        simple = new ywidgettest::StyleProbe();
        YFileStream file(Text(pack), 1);
        simple->LoadResources(file);
        file.Close();
        Start(simple);
        window->controltype = YControlType::Window;
        window->captiontype = YCaptionType::None;
    }
    void TearDown() override {
        ykit::HeadlessWindowTest::TearDown();
        // Stops last, in reverse order of SetUp, after the window is gone.
        YShutdownFontEngine();
    }
    YListBox* MakeList(uint16 options) {
        YListBox* box = ykit::Overlay(new YListBox(window, YString("list")), 20, 10, 150, 80);
        box->captiontype = YCaptionType::None;
        box->listFlags |= options;
        box->itemHeight = 20;
        box->SetOption(YListBoxFlags::PixelItemHeight, true);
        for (const char* text : {"a", "b", "c"}) {
            YListBoxItem* item = new YListBoxItem();
            item->content->data.SetText(YString::FromText(text));
            box->AddItem(item);
        }
        // Row 1 is current in both tests, and a height of 80 shows the three rows of 20 without
        // scrolling.
        box->Select(1, false);
        return box;
    }
    // A pixel near the right end of row `row`, away from its text and frame.
    uint32 RowPixel(YListBox* box, int32 row) {
        // The row rectangle is relative to the box, so the box's window offset is added. It
        // depends on the layout, so call this after Show.
        const YRect r = box->GetItemRect(row);
        return Rgb(Pixel(box->windowOffset.x + r.right - 6, box->windowOffset.y + r.top + 10));
    }

    ywidgettest::StyleProbe* simple = nullptr;
};

}  // namespace

TEST_F(ListWindowTest, TheCurrentRowOfASingleSelectionListIsDrawnSelected) {
    YListBox* box = MakeList(0);
    Show("List");
    // An empty rectangle would make RowPixel sample a point outside the row.
    ASSERT_FALSE(box->GetItemRect(1).IsEmpty());
    const uint32 red = Rgb(ykit::Rgba(ykit::kRed));
    EXPECT_EQ(red, RowPixel(box, 1));
    EXPECT_NE(red, RowPixel(box, 0));
    EXPECT_EQ(RowPixel(box, 0), RowPixel(box, 2));
}

TEST_F(ListWindowTest, InAMultiSelectionOnlySelectedRowsAreDrawnSelected) {
    YListBox* box = MakeList(YListBoxFlags::MultiSelect);
    box->SelectAll(false, false);
    // Selects a row other than the current one; a multi-selection without a selection would get
    // its current row selected by the layout.
    box->SetItemSelected(2, true, false);
    Show("List");
    const uint32 red = Rgb(ykit::Rgba(ykit::kRed));
    EXPECT_NE(red, RowPixel(box, 1)) << "current but not selected";
    EXPECT_EQ(red, RowPixel(box, 2));
}
