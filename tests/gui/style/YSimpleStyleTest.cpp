/*
 * Checks the simple vector style by drawing controls into a recorder and comparing the resulting
 * call strings. The fixture writes a small pack, loads the style from it, and sends each draw
 * through a style drawer that forwards to the recorder. A derived style supplies check box, span
 * and scroll bar values from public fields, so a test sets those fields first, then draws or hit
 * tests. Expected rectangles have inclusive corners: a control 30 wide reaches from 0 to 29.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/window/YDrawerUsingStyle.h"
#include "gui/window/YRenderer_ToWindow.h"
#include "gui/style/YSimpleStyle.h"
#include "tests/gui/style/YRecordingDrawer.h"
#include "tests/gui/style/YStyleFixture.h"

using namespace ystyletest;

namespace {

// A vector style as a module would make it: the caption bar heights, and
// widget values given by the test.
class VectorStyle : public YSimpleStyle_ {
public:
    // Caption types count from 1 and the records from 0, so captionType must be at least 1 here.
    int32 GetCaptionHeight(int32, int32 captionType, bool) override { return captions_[captionType - 1].barHeight; }

    bool ReadCheckBox(YControl*, int32& state, YBitmap*& icon, uint8& alpha) override {
        state = checkState;
        icon = checkIcon;
        // An unusual alpha, so that the a77 in a recorded blit can be traced back to this value.
        alpha = 77;
        // The outputs are filled in either case; only the result tells the style whether there are
        // values to draw.
        return hasValues;
    }
    bool ReadValueSpan(YControl*, double& start, double& end) override {
        start = spanStart;
        end = spanEnd;
        return hasValues;
    }
    bool ReadScrollBar(YControl*, YScrollBarRange& bar) override {
        bar = scrollBar;
        return hasValues;
    }

    bool hasValues = true;
    int32 checkState = 0;
    // Not owned: a test that points this at a local bitmap must keep the bitmap alive through its
    // last draw.
    YBitmap* checkIcon = nullptr;
    double spanStart = 0.0;
    double spanEnd = 0.0;
    YScrollBarRange scrollBar;
};

class SimpleStyleTest : public StyleTest {
protected:
    void SetUp() override {
        StyleTest::SetUp();
        PackSpec spec;
        // Deliberately not a grey: the palette test still expects equal channels, which shows that
        // this entry does not replace the fixed greys.
        spec.root["maincolor0"] = "3060C0FF";
        spec.root["checkboxiconsize"] = "12";
        WritePack(spec, ytest::TempDir() + "/packfiles", PackPath());
        YFileStream file(Text(PackPath()), 1);
        style.LoadResources(file);
        file.Close();
        // Comes after the resources are loaded, so every test starts with both the pack and the
        // renderer in place.
        style.LoadDefinition(nullptr);
    }

    // Draws the control's background in the draw state; returns the calls.
    std::vector<std::string> Draw(YControl& control, uint8 state) {
        // A new recorder for each draw, so the returned list holds this draw's calls alone and its
        // indexes start at 0.
        RecordingDrawer surface;
        YDrawerUsingStyle<YDrawer> drawer(&control, &style, state);
        // Must be set before drawing, since the style only sees the forwarding drawer and the
        // calls reach the recorder through this pointer.
        drawer.target = &surface;
        style.DrawBackground(&control, &drawer);
        return surface.calls;
    }

    VectorStyle style;
};

// Prepares a control for drawing and can be called again on the same one to change its type and
// size. It resets the caption to None, so a test that wants a caption must set it after this call.
YControl* Make(YControl& c, int32 type, int32 w, int32 h) {
    c.controltype = type;
    c.captiontype = YCaptionType::None;
    c.sizex = w;
    c.sizey = h;
    c.SetFlag(YControl::Flag::Collapsed, false);
    return &c;
}

// Braced lists of this type need extra parentheses inside the EXPECT macros, because the
// preprocessor would otherwise split them at their commas.
typedef std::vector<std::string> Calls;

}  // namespace

TEST_F(SimpleStyleTest, LoadingMakesOneWindowRendererThatAlsoMarksTheWindow) {
    YControl control;
    auto* renderer = dynamic_cast<YRenderer_ToWindow*>(style.GetRenderer(&control));
    ASSERT_NE(nullptr, renderer);
    EXPECT_EQ(1, renderer->ForwardToWindow());
    EXPECT_EQ(nullptr, renderer->Owner());
    // A reload keeps the renderer the controls already use.
    style.LoadDefinition(nullptr);
    // The same pointer is required, not just an equal renderer, as controls may still hold the
    // first one.
    EXPECT_EQ(renderer, style.GetRenderer(&control));
}

TEST_F(SimpleStyleTest, ThePaletteIsTheFixedGreys) {
    const uint8 expected[6] = {39, 0, 79, 219, 254, 159};
    for (int32 i = 0; i < 6; ++i) {
        const YColor c = style.PaletteColor(i);
        EXPECT_EQ(expected[i], c.red) << i;
        EXPECT_EQ(expected[i], c.green) << i;
        EXPECT_EQ(expected[i], c.blue) << i;
        EXPECT_EQ(255, c.alpha) << i;
    }
}

TEST_F(SimpleStyleTest, DescriptionAndBorders) {
    const YStyleDescriptor d = style.GetDescription();
    EXPECT_EQ(0, d.version);
    EXPECT_EQ(1, d.textured);
    EXPECT_EQ("YSimpleVectorStyle", ToStd(d.name));
    EXPECT_EQ("Simple vector style designed for performance testing.", ToStd(d.description));
    for (int32 kind : {0, 1}) {
        // Starts from zero so that the 2 can only come from the call.
        int32 x = 0, y = 0;
        style.GetBorderSize(YControlType::Button, kind, x, y);
        EXPECT_EQ(2, x);
        EXPECT_EQ(2, y);
    }
}

TEST_F(SimpleStyleTest, ControlsWithoutBackgroundDrawNothing) {
    YControl c;
    EXPECT_TRUE(Draw(*Make(c, YControlType::NoBackground, 20, 20), 1).empty());
    EXPECT_TRUE(Draw(*Make(c, YControlType::Empty, 20, 20), 1).empty());
    EXPECT_TRUE(Draw(*Make(c, YControlType::Rotator, 20, 20), 1).empty());
}

TEST_F(SimpleStyleTest, FramesTakeTheirColoursFromTheDrawState) {
    YControl c;
    Make(c, YControlType::Button, 30, 20);
    // State 0 takes palette entries 2 and 5 (79 and 159), state 1 entries 0 and 3 (39 and 219),
    // and state 1 | 2 entries 1 and 4 (0 and 254). The fill starts one pixel inside the outline,
    // hence 1,1,28,18 in a 30 by 20 control.
    EXPECT_EQ((Calls{"outline 0,0,29,19 c79/255 op1", "fill 1,1,28,18 c159/255 op1"}), Draw(c, 0));
    EXPECT_EQ((Calls{"outline 0,0,29,19 c39/255 op1", "fill 1,1,28,18 c219/255 op1"}), Draw(c, 1));
    EXPECT_EQ((Calls{"outline 0,0,29,19 c0/255 op1", "fill 1,1,28,18 c254/255 op1"}), Draw(c, 1 | 2));
    // Bit 8 keeps the outline of state 1 but fills with the outline's colour at alpha 100.
    EXPECT_EQ((Calls{"outline 0,0,29,19 c39/255 op1", "fill 1,1,28,18 c39/100 op1"}), Draw(c, 1 | 8));
    Make(c, YControlType::Static, 30, 20);
    EXPECT_EQ((Calls{"fill 0,0,29,19 c219/255 op1"}), Draw(c, 1));
}

TEST_F(SimpleStyleTest, ACaptionedPanelFillsItsBar) {
    YControl c;
    Make(c, YControlType::Panel, 50, 40);
    c.captiontype = YCaptionType::Normal;
    // The bar is painted last, over the frame and the top of the fill. Rows 0 to 24 make it 25
    // pixels high.
    EXPECT_EQ((Calls{"outline 0,0,49,39 c39/255 op1", "fill 1,1,48,38 c219/255 op1", "fill 0,0,49,24 c39/255 op1"}),
              Draw(c, 1));
    // A button has no caption record.
    Make(c, YControlType::Button, 50, 40);
    c.captiontype = YCaptionType::Normal;
    EXPECT_EQ(2u, Draw(c, 1).size());
    // The control type decides here: the caption type is set, yet a button gets no record.
    EXPECT_EQ(nullptr, style.CaptionOf(&c));
    Make(c, YControlType::Menu, 50, 40);
    c.captiontype = YCaptionType::Small;
    ASSERT_NE(nullptr, style.CaptionOf(&c));
    EXPECT_EQ(20, style.CaptionOf(&c)->barHeight);
    EXPECT_EQ(YStdFont::Normal, style.CaptionOf(&c)->font);
    EXPECT_EQ(100, style.CaptionOf(&c)->textColor.alpha);
}

TEST_F(SimpleStyleTest, AProgressBarFillsItsShare) {
    YControl c;
    Make(c, YControlType::ProgressBar, 102, 10);
    style.spanStart = 0.0;
    style.spanEnd = 0.5;
    const Calls calls = Draw(c, 1);
    ASSERT_EQ(6u, calls.size());
    // The first two calls are the control's own frame; the bar adds an outline and three pieces.
    EXPECT_EQ("outline 0,0,101,9 c39/255 op1", calls[2]);
    // The span starts at 0.0, so the piece before it is empty: its right edge 0 lies left of its
    // left edge 1. It is still issued, which keeps the indexes of the later pieces fixed.
    EXPECT_EQ("fill 1,1,0,8 c219/255 op1", calls[3]);
    // A width of 102 less a one pixel border on each side leaves 100 pixels, so 0.5 fills 1 to 50
    // and the rest takes 51 to 100.
    EXPECT_EQ("fill 1,1,50,8 c39/255 op1", calls[4]);
    EXPECT_EQ("fill 51,1,100,8 c219/255 op1", calls[5]);
    // Without values only the frame is drawn.
    style.hasValues = false;
    EXPECT_EQ(2u, Draw(c, 1).size());
}

TEST_F(SimpleStyleTest, ATrackerDrawsItsValueSpan) {
    YControl c;
    Make(c, YControlType::Tracker, 52, 10);
    style.spanStart = 0.2;
    style.spanEnd = 0.6;
    const Calls calls = Draw(c, 1);
    ASSERT_EQ(5u, calls.size());
    EXPECT_EQ("fill 0,0,51,9 c219/255 op1", calls[0]);
    // The three pieces meet without gap or overlap: 1 to 9, 10 to 39 and 40 to 50 cover the 50
    // inner pixels, and the value's share of 0.4 does not set the middle piece's width alone.
    EXPECT_EQ("fill 1,1,9,8 c219/255 op1", calls[2]);
    EXPECT_EQ("fill 10,1,39,8 c39/255 op1", calls[3]);
    EXPECT_EQ("fill 40,1,50,8 c219/255 op1", calls[4]);
}

TEST_F(SimpleStyleTest, ACheckBoxDrawsItsBoxCentred) {
    YControl c;
    Make(c, YControlType::CheckBox, 40, 20);
    style.checkState = YCheckBoxState::Off;
    Calls calls = Draw(c, 1);
    ASSERT_EQ(2u, calls.size());
    // The box is 12 by 12, as the pack's checkboxiconsize says. It is centred only vertically and
    // starts at the left edge; rows 3 to 14 leave 3 above and 5 below.
    EXPECT_EQ("outline 0,3,11,14 c64/255 op1", calls[1]);
    // The box never reaches beyond the control.
    Make(c, YControlType::CheckBox, 8, 6);
    calls = Draw(c, 1);
    EXPECT_EQ("outline 0,0,7,5 c64/255 op1", calls[1]);
    // An icon of the check box's own is fitted into the box instead.
    YBitmap icon(5, 5);
    style.checkIcon = &icon;
    Make(c, YControlType::CheckBox, 40, 20);
    calls = Draw(c, 1);
    // One call for the background and one for the icon, so the box outline is gone.
    ASSERT_EQ(2u, calls.size());
    // Centred in the box, never enlarged.
    EXPECT_EQ("blit 3,6,7,10 w5 from 0,0 a77 op1", calls[1]);
}

TEST_F(SimpleStyleTest, ItemCheckBoxesShowTheirState) {
    YControl c;
    Make(c, YControlType::ListBox, 40, 20);
    RecordingDrawer surface;
    YDrawerUsingStyle<YDrawer> drawer(&c, &style, 1);
    drawer.target = &surface;
    style.DrawItemCheckBox(&c, &drawer, YCheckBoxState::Off, YRect{0, 0, 9, 9});
    EXPECT_EQ((Calls{"outline 0,0,9,9 c64/255 op1"}), surface.calls);
    surface.calls.clear();
    // The extra bit 4 does not stop the cross from being drawn. Its lines stay 2 pixels inside the
    // box, from 2 to 7 in a box of 0 to 9.
    style.DrawItemCheckBox(&c, &drawer, YCheckBoxState::On | 4, YRect{0, 0, 9, 9});
    EXPECT_EQ((Calls{"outline 0,0,9,9 c64/255 op1", "line 2,2,7,7 c64/255 op1", "line 7,2,2,7 c64/255 op1"}),
              surface.calls);
    surface.calls.clear();
    style.DrawItemCheckBox(&c, &drawer, YCheckBoxState::Grayed, YRect{0, 0, 9, 9});
    ASSERT_EQ(4u, surface.calls.size());
    EXPECT_EQ("fill 1,1,8,8 c64/80 op1", surface.calls[1]);
}

TEST_F(SimpleStyleTest, RowsTabsTreesAndSplitters) {
    YControl c;
    Make(c, YControlType::TreeControl, 40, 20);
    RecordingDrawer surface;
    YDrawerUsingStyle<YDrawer> drawer(&c, &style, 1);
    drawer.target = &surface;
    style.DrawListItem(&c, &drawer, YRect{0, 0, 39, 9}, 8, true);
    // Adds nothing to the record, so the two expected calls both belong to the first row.
    style.DrawListItem(&c, &drawer, YRect{0, 10, 39, 19}, 0, false);
    EXPECT_EQ((Calls{"fill 0,0,39,9 c255/255 op1", "outline 0,0,39,9 c64/255 op1"}), surface.calls);
    surface.calls.clear();
    style.DrawTreeExpander(&c, &drawer, YRect{0, 0, 10, 10}, 5, 5, false);
    EXPECT_EQ((Calls{"circle 5,5 r3 c64/255 op1", "line 2,5,7,5 c64/255 op1", "line 5,2,5,7 c64/255 op1"}),
              surface.calls);
    surface.calls.clear();
    style.DrawTreeExpander(&c, &drawer, YRect{0, 0, 10, 10}, 5, 5, true);
    // One call fewer than with false, where a circle and two crossing lines are drawn.
    EXPECT_EQ(2u, surface.calls.size());
    surface.calls.clear();
    style.DrawTreeLine(&c, &drawer, 1, 2, 1, 9);
    style.DrawTabItem(&c, &drawer, 0, 0, 9, 9, true);
    style.DrawMenuBarItem(&c, &drawer, 0, 0, 9, 9, false, false);
    style.DrawSplitterBar(&c, &drawer, 0, 0, 3, 9, 2, true);
    // The entries follow the order of the four operations; the first is the tree line and the last
    // two, 4 pixels wide, are the splitter.
    EXPECT_EQ((Calls{"line 1,2,1,9 c64/255 op1", "outline 0,0,9,9 c39/255 op1", "fill 1,1,8,8 c255/255 op1",
                     "outline 0,0,9,9 c39/255 op1", "outline 0,0,3,9 c39/255 op1", "fill 1,1,2,8 c255/255 op1"}),
              surface.calls);
}

TEST_F(SimpleStyleTest, ScrollBarsDrawAndTestTheirThumb) {
    YControl c;
    Make(c, YControlType::VScrollBar, 10, 102);
    style.scrollBar = YScrollBarRange{0, 99, 0, 100, false, false, 102};
    Calls calls = Draw(c, 1);
    ASSERT_EQ(3u, calls.size());
    EXPECT_EQ("fill 0,1,9,101 c39/255 op1", calls[2]);
    style.scrollBar = YScrollBarRange{0, 99, 50, 10, true, false, 102};
    Make(c, YControlType::HScrollBar, 102, 10);
    calls = Draw(c, 1);
    // The range 0 to 99 has 100 values on 100 inner pixels, one pixel each. The thumb starts at 1
    // + 50 = 51 and ends at 51 + 10 = 61.
    EXPECT_EQ("fill 51,0,61,9 c39/255 op1", calls[2]);
    // The hit test reads the same range as the drawing: 55 lies on the thumb, 20 before it, and 0
    // on the border pixel.
    EXPECT_EQ(9, style.ScrollBarHitTest(&c, 55, 3));
    EXPECT_EQ(0, style.ScrollBarHitTest(&c, 20, 3));
    EXPECT_EQ(4, style.ScrollBarHitTest(&c, 0, 3));
}

TEST_F(SimpleStyleTest, ValueControlGeometry) {
    YControl c;
    Make(c, YControlType::Tracker, 102, 10);
    // The value is (x - 1) / 100 for a width of 102. It is not clamped, so positions just outside
    // the inner area give -0.01 and 1.01.
    EXPECT_DOUBLE_EQ(0.0, style.TrackerValueFromPosition(&c, 1));
    EXPECT_DOUBLE_EQ(0.5, style.TrackerValueFromPosition(&c, 51));
    EXPECT_DOUBLE_EQ(-0.01, style.TrackerValueFromPosition(&c, 0));
    EXPECT_DOUBLE_EQ(1.01, style.TrackerValueFromPosition(&c, 102));
    EXPECT_TRUE(style.GetTrackerValueButtonRect(&c).IsEmpty());
    EXPECT_EQ(0.0, style.RotatorValueFromPoint(&c, 3, 4));
    YRect r{1, 2, 3, 4};
    style.AdjustContentRect(&c, r);
    EXPECT_EQ(1, r.left);
    EXPECT_EQ(4, r.bottom);
}
