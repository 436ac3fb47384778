/*
 * Checks how a control counts the shared record it shows, when a change of record repaints, and
 * how a highlighted control fills its background. Each test starts with one record held twice,
 * once by the fixture and once by the control, so its count tells who still holds it. Repaints are
 * read from the renderer's list of invalidated areas, which set-up leaves empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "YWindowTestKit.h"
#include "gui/window/YControlContent.h"
#include "io/YXmlItem.h"

using Flag = YControl::Flag;

namespace {

// A drawer that answers a fixed shape colour and alpha and records fills.
class FillRecorder : public YDrawer {
public:
    YColor GetStdColor(int32) override { return {10, 20, 30, 255}; }
    uint8 GetControlAlpha() override { return 128; }
    // Corners, colour and operation go into one string, such as "0,0,39,19 245,235,225,128 op1",
    // so a test compares a whole fill at once.
    void FillRectangle(int32 x1, int32 y1, int32 x2, int32 y2, const YColor& c, uint32 op) override {
        fills.push_back(std::to_string(x1) + "," + std::to_string(y1) + "," + std::to_string(x2) + "," +
                        std::to_string(y2) + " " + std::to_string(c.red) + "," + std::to_string(c.green) + "," +
                        std::to_string(c.blue) + "," + std::to_string(c.alpha) + " op" + std::to_string(op));
    }
    std::vector<std::string> fills;
};

class ControlContentTest : public ykit::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window = MakeWindow("w", 100, 50);
        YSharedContent::Create(shown);
        shown->data.SetText(YString("shown"));
        control = ykit::Overlay(new YControlContent(window, YString("c"), shown), 5, 5, 40, 20);
        Layout(window);
        window->CollectPaintRects(nullptr);
        // Areas invalidated during set-up are dropped, so a test can expect an empty list or
        // exactly one entry.
        style->Renderer().invalidated.clear();
    }
    void TearDown() override {
        delete window;
        YSharedContent::Release(shown);
        WindowTest::TearDown();
    }

    YControl* window = nullptr;
    YControlContent* control = nullptr;
    YSharedContent* shown = nullptr;
};

}  // namespace

TEST_F(ControlContentTest, GetContentCountsUpForTheCaller) {
    EXPECT_EQ(2, shown->count.load());
    YSharedContent* got = control->GetContent();
    EXPECT_EQ(shown, got);
    EXPECT_EQ(3, shown->count.load());
    // The caller owns the count GetContent added and has to give it back: 3 goes down to 2.
    YSharedContent::Release(got);
    EXPECT_EQ(2, shown->count.load());
}

TEST_F(ControlContentTest, SetContentRepaintsAndSetContentUnlockedDoesNot) {
    YSharedContent* other = nullptr;
    YSharedContent::Create(other);
    control->SetContentUnlocked(other);
    EXPECT_TRUE(style->Renderer().invalidated.empty());
    EXPECT_EQ(other, control->content);
    EXPECT_EQ(1, shown->count.load()) << "the old record lost the control's count";

    control->SetContent(shown);
    EXPECT_EQ(1u, style->Renderer().invalidated.size());
    EXPECT_EQ(shown, control->content);
    YSharedContent::Release(other);
}

TEST_F(ControlContentTest, SettingTheShownRecordAgainKeepsItAlive) {
    YSharedContent* only = nullptr;
    YSharedContent::Create(only);
    only->data.SetText(YString("only"));
    control->SetContent(only);
    YSharedContent::Release(only);  // the control's count is the last one
    // The control holds the only count, so releasing the old record before counting the new one
    // would destroy the record being set. A count of 1 afterwards shows that no extra one was left
    // behind either.
    control->SetContent(control->content);
    EXPECT_EQ(1, control->content->count.load());
    EXPECT_EQ("only", ykit::Ascii(control->content->data.text));
}

TEST_F(ControlContentTest, AHighlightedControlFillsItselfWithTheInvertedShapeColour) {
    FillRecorder drawer;
    control->SetFlag(Flag::Highlighted, true);
    // The 40 by 20 control is filled up to its last column 39 and last row 19.
    control->PaintBackground(&drawer);
    // 255 - each colour byte; alpha 128 * (255 + 1) / 256.
    EXPECT_EQ(std::vector<std::string>{"0,0,39,19 245,235,225,128 op1"}, drawer.fills);
}
