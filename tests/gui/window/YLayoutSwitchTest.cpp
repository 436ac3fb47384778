/*
 * Checks a layout that stacks several pages in one rectangle and places the first visible one, and
 * a layout that only reserves margins around the remaining area. Most tests build a layout on the
 * fixture's window, call Place with a rectangle and compare the rectangle handed back, which is
 * what a following layout would get to work with. Rectangles hold inclusive pixel coordinates, so
 * {0, 0, 199, 99} is 200 by 100 and a right edge below the left one means empty. The measuring
 * tests pass sizes in and compare what comes out.
 */
#include <gtest/gtest.h>

#include "YLayoutFixture.h"
#include "core/YException.h"
#include "gui/window/YLayoutOccupyBorder.h"
#include "gui/window/YLayoutSwitch.h"
#include "io/YXmlItem.h"

using Flag = YControl::Flag;

namespace {

using SwitchTest = ykit::LayoutFixture;
using OccupyBorderTest = ykit::LayoutFixture;

}  // namespace

TEST_F(SwitchTest, TheFirstVisiblePageIsPlacedAndAWeightedOneLeavesNothing) {
    YLayoutSwitch* pages = new YLayoutSwitch(owner);
    YControl* hidden = Add(pages, "hidden", 10, 10, 100, 100);
    YControl* shown = Add(pages, "shown", 10, 10, 100, 100);
    // The hidden page comes first in the list, so the switch has to skip it rather than take the
    // first entry.
    hidden->SetFlag(Flag::Visible, false);
    YRect rest = pages->Place(owner, {0, 0, 199, 99});
    EXPECT_EQ("0,0,199,99", Where(shown));
    // The page that was passed over keeps its own size; only the placed one is resized.
    EXPECT_EQ("10,10", std::to_string(hidden->sizex) + "," + std::to_string(hidden->sizey));
    EXPECT_TRUE(rest.IsEmpty());
    EXPECT_EQ("0,0,-1,-1", Text(rest));
}

TEST_F(SwitchTest, AFixedPageLeavesTheAreaBesideAndBelowItBeyondOneSpacing) {
    style->layoutSpace = 4;
    YLayoutSwitch* pages = new YLayoutSwitch(owner);
    YControl* page = Add(pages, "page", 50, 20);
    YRect rest = pages->Place(owner, {0, 0, 199, 99});
    EXPECT_EQ("0,0,49,19", Where(page));
    // The rest starts one spacing past the page on both axes: 50 + 4 = 54 and 20 + 4 = 24.
    EXPECT_EQ("54,24,199,99", Text(rest));

    // Fixed on one axis only: the rest lies beside it, the page fills the height.
    page->layoutratioy = 100;
    // With a weight on the height, nothing is cut off vertically, so top stays 0 and no spacing is
    // added there.
    rest = pages->Place(owner, {0, 0, 199, 99});
    EXPECT_EQ("0,0,49,99", Where(page));
    EXPECT_EQ("54,0,199,99", Text(rest));
}

TEST_F(SwitchTest, APageWiderThanTheRectangleLeavesItsLastColumn) {
    YLayoutSwitch* pages = new YLayoutSwitch(owner);
    YControl* page = Add(pages, "page", 300, 20);
    page->layoutplacement = 5;
    YRect rest = pages->Place(owner, {0, 0, 199, 99});
    // The page would push the left edge to 300, but it stops at 199, so the rest is one column
    // wide and not empty. Below the page it starts at 20.
    EXPECT_EQ("199,20,199,99", Text(rest));
    EXPECT_EQ(0, page->posx);
}

TEST_F(SwitchTest, NoVisiblePageLeavesTheRectangle) {
    YLayoutSwitch* pages = new YLayoutSwitch(owner);
    Add(pages, "a")->SetFlag(Flag::Visible, false);
    EXPECT_EQ("1,2,3,4", Text(pages->Place(owner, {1, 2, 3, 4})));
}

TEST_F(SwitchTest, TheMinimalSizeCoversEveryPageShownOrNot) {
    YLayoutSwitch* pages = new YLayoutSwitch(owner);
    YControl* wide = Add(pages, "wide", 50, 20);
    Add(pages, "tall", 30, 40);
    wide->SetFlag(Flag::Visible, false);
    // Gives each value a different number, so that a mix-up of fields or axes shows in the
    // results.
    ykit::Sizes in;
    in.W = 3;
    in.H = 4;
    in.w = 10;
    in.h = 60;
    in.L = 1, in.T = 2, in.R = 3, in.B = 4;
    ykit::Sizes s = MeasureCurrent(pages, owner, in);
    EXPECT_EQ(3, s.W);
    EXPECT_EQ(4, s.H);
    // The inner size becomes the largest of what came in and what the pages need: 10, 50 and 30
    // give 50, while 60, 20 and 40 give 60. The hidden page supplies the 50.
    EXPECT_EQ(50, s.w);
    EXPECT_EQ(60, s.h);
    // The edge values 1 to 4 passed in are cleared, while W and H above come through unchanged.
    EXPECT_EQ(0, s.L + s.T + s.R + s.B);
}

TEST_F(SwitchTest, StretchFlagsComeFromEveryPage) {
    YLayoutSwitch* pages = new YLayoutSwitch(owner);
    Add(pages, "plain");
    EXPECT_EQ(0, pages->GetStretchFlags());
    ykit::ResizableControl* grows = new ykit::ResizableControl(owner, "grows");
    grows->layoutratiox = 0;
    grows->layoutratioy = 0;
    // The page is hidden and has no weight on either axis, yet both direction bits, 1 and 2, must
    // still be reported.
    grows->SetFlag(Flag::Visible, false);
    pages->AddControl(grows);
    EXPECT_EQ(3, pages->GetStretchFlags());
}

TEST_F(SwitchTest, ShowControlsShowsTheChosenPageOnlyAndRelayoutsOnceWhenAsked) {
    YLayoutSwitch* pages = new YLayoutSwitch(owner);
    YControl* a = Add(pages, "a", 10, 10, 100, 100);
    YControl* b = Add(pages, "b", 10, 10, 100, 100);
    Layout(owner);
    // Empties the log after the first layout, so the relayout counts below cover the ShowControls
    // calls alone.
    system->log.clear();

    pages->ShowControls(b, false);
    EXPECT_FALSE(a->HasFlag(Flag::Visible));
    EXPECT_TRUE(b->HasFlag(Flag::Visible));
    // Painting must be enabled again on return, with or without a relayout.
    EXPECT_TRUE(owner->HasFlag(Flag::PaintEnabled));
    EXPECT_TRUE(system->Lines("relayout").empty());

    pages->ShowControls(a, true);
    EXPECT_TRUE(a->HasFlag(Flag::Visible));
    EXPECT_FALSE(b->HasFlag(Flag::Visible));
    EXPECT_EQ(1u, system->Lines("relayout").size());
    EXPECT_EQ("0,0,199,99", Where(a));
    EXPECT_TRUE(owner->HasFlag(Flag::PaintEnabled));

    // A null page matches none of the pages, so all of them end up hidden.
    pages->ShowControls(nullptr, false);
    EXPECT_FALSE(a->HasFlag(Flag::Visible));
    EXPECT_FALSE(b->HasFlag(Flag::Visible));
}

TEST_F(SwitchTest, ShowControlsKeepsAWindowThatDoesNotPaintFromPainting) {
    YLayoutSwitch* pages = new YLayoutSwitch(owner);
    YControl* a = Add(pages, "a");
    owner->SetFlag(Flag::PaintEnabled, false);
    // A relayout is asked for, but a window that does not paint gets none, and its flag must not
    // be switched on as a side effect.
    pages->ShowControls(a, true);
    EXPECT_FALSE(owner->HasFlag(Flag::PaintEnabled));
    EXPECT_TRUE(system->Lines("relayout").empty());
    // A switch with neither window nor pages must get through the call; returning from it is the
    // whole check.
    YLayoutSwitch empty(nullptr);
    empty.ShowControls(nullptr, true);
}

TEST_F(SwitchTest, SetVisibleAllShowsOrHidesEachControlOfAList) {
    YList<YControl*> list;
    list.Add(Child("a", 10, 10));
    list.Add(Child("b", 10, 10));
    YControl::SetVisibleAll(list, false);
    EXPECT_FALSE(list.items[0]->HasFlag(Flag::Visible));
    EXPECT_FALSE(list.items[1]->HasFlag(Flag::Visible));
    YControl::SetVisibleAll(list, true);
    EXPECT_TRUE(list.items[0]->HasFlag(Flag::Visible));
    EXPECT_TRUE(list.items[1]->HasFlag(Flag::Visible));
}

TEST_F(OccupyBorderTest, MarginsFromXmlNarrowTheRectangleAndTheBottomFollowsTheTop) {
    YXmlItem element;
    element.SetAttribute(YString("x1"), YString("10"));
    element.SetAttribute(YString("y1"), YString("5"));
    element.SetAttribute(YString("x2"), YString("10"));
    element.SetAttribute(YString("layoutspace"), YString("2"));
    // Starts from zero margins, so the values checked below come from the XML. There is no y2
    // attribute, and the bottom margin takes the 5 of y1.
    YLayoutOccupyBorder* border = new YLayoutOccupyBorder(owner, 0, 0, 0, 0);
    border->LoadFromXml(element);
    EXPECT_EQ(2, border->layoutSpace);
    EXPECT_EQ(5, border->bottomMargin);
    // 99 - 10 = 89 and 99 - 5 = 94; the layout spacing of 2 does not enter the result.
    EXPECT_EQ("10,5,89,94", Text(border->Place(owner, {0, 0, 99, 99})));
}

TEST_F(OccupyBorderTest, ARectangleSmallerThanTheMarginsGivesOnePixelNotLess) {
    YLayoutOccupyBorder border(nullptr, 10, 10, 10, 10);
    // The right edge would be 9 - 10 = -1, left of the new left edge 10, so it is raised to 10.
    // With inclusive coordinates that is one pixel.
    EXPECT_EQ("10,10,10,10", Text(border.Place(owner, {0, 0, 9, 9})));
}

TEST_F(OccupyBorderTest, MeasureAddsTheMarginsAndRequiresThemInside) {
    YLayoutOccupyBorder border(nullptr, 10, 5, 10, 5);
    ykit::Sizes in;
    in.w = 15;
    in.h = 3;
    in.L = 4, in.B = 4;
    ykit::Sizes s = MeasureCurrent(&border, owner, in);
    // Both margins of an axis count towards the outer size: 10 + 10 = 20 and 5 + 5 = 10.
    EXPECT_EQ(20, s.W);
    EXPECT_EQ(10, s.H);
    EXPECT_EQ(0, s.w);
    EXPECT_EQ(10, s.h);
    EXPECT_EQ(0, s.L + s.B);
}

TEST_F(OccupyBorderTest, AddingAControlIsNotOffered) {
    YLayoutOccupyBorder* border = new YLayoutOccupyBorder(owner, 1, 1, 1, 1);
    YControl* c = Child("c", 10, 10);
    try {
        border->AddControl(c);
        FAIL();
    } catch (const YException& e) {
        EXPECT_EQ(YException::kNotImplemented, e.Code());
        EXPECT_EQ(0, YString::CompareNoCase(e.Message(), 0,
                                            YString("Service \"add control to occupy-space layout\" is not implemented."),
                                            0, 0x7FFFFFFF));
    }
    // The refusal must leave no trace: the list stays empty and the control is not marked as
    // belonging to a layout.
    EXPECT_EQ(0, border->controls.count);
    EXPECT_FALSE(c->HasFlag(Flag::InLayout));
}
