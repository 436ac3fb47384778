/*
 * A zoomer keeps a view, given by position and pageSize, inside the range minimum to maximum, and
 * mirrors it on an inner scroll bar that works in whole numbers up to kScale. The tests change the
 * view through zoom calls, button clicks, the scroll bar, XML or saved state, and compare both
 * sides. Clicks, scroll bar moves and notices travel through the event queue, so
 * windows->ProcessEvents() has to run before their effects are read. Direct calls change the view
 * at once, and their last bool argument says whether a notice is wanted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/YEnumNames.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YScrollBar.h"
#include "gui/widgets/YZoomer.h"
#include "gui/window/YControlXmlLoader.h"
#include "gui/window/YLayout.h"
#include "io/YXmlItem.h"
#include "tests/gui/widgets/YWidgetFixture.h"

using Flag = YControl::Flag;

namespace {

class ZoomerTest : public ywidgettest::WidgetTest {
protected:
    // The window is the zoomer's parent and is deleted in TearDown, so the tests never delete the
    // zoomer themselves.
    YZoomer* MakeZoomer(int32 orientation, double minimum, double maximum, double minimumPage) {
        YZoomer* z = new YZoomer(window, YString("zoomer"), orientation, minimum, maximum, 7, minimumPage);
        z->OnNotify.AddHandler(&log, &EventLog::Notified);
        return z;
    }
};

}  // namespace

TEST_F(ZoomerTest, ZoomingInKeepsTheCentreUntilTheSmallestPage) {
    YZoomer* z = MakeZoomer(2, 0.0, 1.0, 0.1);
    // A step halves the page and moves the position by a quarter of the old page: from 0 and 1 to
    // 0.25 and 0.5, centred on 0.5. The last step would give a page of 0.0625, which is raised to
    // the minimum of 0.1. Its position is still the one for 0.0625, 0.4375 + 0.03125 = 0.46875, so
    // the centre shifts slightly there.
    struct Step {
        double position, page;
    } steps[] = {{0.25, 0.5}, {0.375, 0.25}, {0.4375, 0.125}, {0.46875, 0.1}};
    for (const Step& s : steps) {
        z->ZoomIn(true);
        EXPECT_DOUBLE_EQ(s.position, z->position);
        EXPECT_DOUBLE_EQ(s.page, z->pageSize);
    }
    EXPECT_FALSE(z->zoomInButton->HasFlag(Flag::Enabled));
    EXPECT_TRUE(z->zoomOutButton->HasFlag(Flag::Enabled));
    // The notices are only delivered here. The four calls give four notices, not a merged one, and
    // the step cut short by the minimum page counts too.
    windows->ProcessEvents();
    EXPECT_EQ(4u, log.notices.size());
}

TEST_F(ZoomerTest, TheWholeRangeDisablesZoomingOut) {
    YZoomer* z = MakeZoomer(1, 0.0, 1.0, 0.1);
    // Zooming in first gives ZoomDefault something to undo, so the button states below come from
    // the return to the whole range.
    z->ZoomIn(false);
    z->ZoomDefault(false);
    EXPECT_FALSE(z->zoomOutButton->HasFlag(Flag::Enabled));
    EXPECT_FALSE(z->zoomDefaultButton->HasFlag(Flag::Enabled));
    EXPECT_TRUE(z->zoomInButton->HasFlag(Flag::Enabled));
    EXPECT_EQ(0, z->scrollBar->position);
    EXPECT_EQ(YZoomer::kScale, z->scrollBar->pageSize);
}

TEST_F(ZoomerTest, TheWindowMapsOntoTheScrollBarsFixedScale) {
    YZoomer* z = MakeZoomer(1, 10.0, 20.0, 0.1);
    double start = 0, end = 0;
    z->SetOutputs(&start, &end, false);
    // The view starts halfway along the range, (15 - 10) / 10, and covers 2 / 10 of it; the bar
    // gets the same fractions of kScale. Its increase is 15 percent of the page, cut off rather
    // than rounded. The outputs receive the start and end of the view, 15 and 15 + 2, even though
    // no notice is asked for.
    z->SetRange(10.0, 20.0, 15.0, 2.0, false);
    EXPECT_EQ(YZoomer::kScale / 2, z->scrollBar->position);
    EXPECT_EQ(214748365, z->scrollBar->pageSize) << "a fifth of the scale, rounded half up";
    EXPECT_EQ(int32(0.2 * 0.15 * YZoomer::kScale), z->scrollBar->increase);
    EXPECT_DOUBLE_EQ(15.0, start);
    EXPECT_DOUBLE_EQ(17.0, end);

    z->scrollBar->SetPosition(0, true);  // the user drags the bar to the start
    windows->ProcessEvents();
    EXPECT_DOUBLE_EQ(10.0, z->position);
    EXPECT_DOUBLE_EQ(10.0, start);
}

TEST_F(ZoomerTest, ZoomingAtAPointKeepsThePointInPlace) {
    YZoomer* z = MakeZoomer(1, 0.0, 100.0, 1.0);
    // The point 80 lies at 0.8 of the page and must stay there, so the new position is 80 - 0.8 *
    // 50 = 40. Zooming out reverses this: 80 - 0.8 * 100 = 0.
    z->ZoomInAt(80.0, false);
    EXPECT_DOUBLE_EQ(40.0, z->position);
    EXPECT_DOUBLE_EQ(50.0, z->pageSize);
    z->ZoomOutAt(80.0, false);
    EXPECT_DOUBLE_EQ(0.0, z->position);
    EXPECT_DOUBLE_EQ(100.0, z->pageSize);
    // SetZoom takes the page as a fraction of the range and keeps the centre: 0.2 * 100 = 20
    // around 50 starts at 40.
    z->SetZoom(0.2, false);
    EXPECT_DOUBLE_EQ(40.0, z->position);
    EXPECT_DOUBLE_EQ(20.0, z->pageSize);
}

TEST_F(ZoomerTest, TheButtonsZoomWhenClicked) {
    YZoomer* z = MakeZoomer(1, 0.0, 1.0, 0.1);
    // The order matters: at the whole range the zoom-out button is disabled, so the view has to be
    // zoomed in before that button can be clicked.
    z->zoomInButton->Click(0, 0);
    windows->ProcessEvents();
    EXPECT_DOUBLE_EQ(0.5, z->pageSize);
    z->zoomOutButton->Click(0, 0);
    windows->ProcessEvents();
    EXPECT_DOUBLE_EQ(1.0, z->pageSize);
}

TEST_F(ZoomerTest, AnElementWithoutVerticalMakesAVerticalZoomerWithButtonsAtItsBottom) {
    YXmlItem root;
    YXmlItem* element = root.AddSubItem(YString("zoomer"));
    element->SetAttribute(YString("id"), YString("z"));
    element->SetAttribute(YString("mmax"), YString("8"));
    element->SetAttribute(YString("pagesize"), YString("2"));
    YControl::YXmlLoader::LoadChildren(window, root, false);
    // The cast gives null both when the id is not found and when the element made some other
    // control, so the assertion below covers both cases.
    auto* z = dynamic_cast<YZoomer*>(window->FindControl(YString("z")));
    ASSERT_NE(nullptr, z);
    EXPECT_EQ(YControlType::Empty, z->controltype);
    ASSERT_NE(nullptr, z->scrollBar);
    EXPECT_EQ(YControlType::VScrollBar, z->scrollBar->controltype);
    EXPECT_EQ(z->scrollBar, z->clientControl);
    for (YButton* b : {z->zoomInButton, z->zoomOutButton, z->zoomDefaultButton}) {
        ASSERT_NE(nullptr, b);
        EXPECT_NE(nullptr, dynamic_cast<YLayoutBottom*>(b->placingLayout));
        EXPECT_EQ(YControlType::NoBackground, b->controltype);
    }
    EXPECT_DOUBLE_EQ(2.0, z->pageSize);
    EXPECT_EQ(YStdIcon::ZoomIn, z->zoomInButton->content->data.imageValue.index);
}

TEST_F(ZoomerTest, HelpDescribesTheThreeButtons) {
    YZoomer* z = MakeZoomer(1, 0.0, 1.0, 0.1);
    YXmlItem item;
    z->ExportHelp(item);
    EXPECT_EQ("Zoomer", ykit::Ascii(item.GetAttribute(YString("controlname"), YString())));
    EXPECT_EQ("Zoomer provides a simple way to zoom and move in an enlargeable view. ",
              ykit::Ascii(item.GetAttribute(YString("control"), YString())));
    ASSERT_EQ(3, item.ChildCount());
    EXPECT_EQ("<control>Plus (+) button</control> zooms-in.", ykit::Ascii(item.Child(0)->Text()));
}

TEST_F(ZoomerTest, APageLargerThanTheRangeStaysOnTheScrollBarsScale) {
    YZoomer* z = MakeZoomer(1, 0.0, 1.0, 10.0);
    // The requested page of 5 is raised to the minimum of 10, ten times the range. The bar cannot
    // show that, so its page is held at kScale and its position at 0. The increase would be 0.15 *
    // 10 = 1.5 scales and is held at kScale as well.
    z->SetRange(0.0, 1.0, 0.5, 5.0, false);
    EXPECT_DOUBLE_EQ(10.0, z->pageSize) << "the minimum page wins";
    EXPECT_EQ(0, z->scrollBar->position);
    EXPECT_EQ(YZoomer::kScale, z->scrollBar->pageSize);
    EXPECT_EQ(YZoomer::kScale, z->scrollBar->increase);
}

TEST_F(ZoomerTest, ARangeOfNoWidthShowsTheWholeScale) {
    YZoomer* z = MakeZoomer(1, 0.0, 1.0, 1.0);
    // Equal ends would make the scale factor a division by zero. With the factor taken as 1, the
    // page of 1 fills the bar and the view counts as fully zoomed out.
    z->SetRange(5.0, 5.0, 5.0, 1.0, false);
    EXPECT_EQ(YZoomer::kScale, z->scrollBar->pageSize) << "1 / range taken as 1";
    EXPECT_EQ(0, z->scrollBar->position);
    EXPECT_FALSE(z->zoomOutButton->HasFlag(Flag::Enabled));
}

TEST_F(ZoomerTest, ChangingOnlyTheRangeUpdatesOnlyWhenItDiffers) {
    YZoomer* z = MakeZoomer(1, 0.0, 10.0, 1.0);
    // The range is the one already set, so no notice follows although one is asked for. The next
    // call narrows it to 4, which cuts the page from 10 to 4 and gives one notice.
    z->SetRange(0.0, 10.0, true);
    windows->ProcessEvents();
    EXPECT_TRUE(log.notices.empty());
    z->SetRange(0.0, 4.0, true);
    windows->ProcessEvents();
    EXPECT_EQ(1u, log.notices.size());
    EXPECT_DOUBLE_EQ(4.0, z->pageSize) << "the page shrinks into the new range";
}

TEST_F(ZoomerTest, TheWindowIsSavedWithTwelveDecimalsAndRestored) {
    YZoomer* z = MakeZoomer(1, 0.0, 1.0, 0.1);
    z->SetRange(-2.0, 3.0, 0.5, 1.25, false);
    YXmlItem item;
    EXPECT_TRUE(z->SaveState(item));
    EXPECT_EQ("-2.000000000000", ykit::Ascii(item.GetAttribute(YString("mmin"), YString())));
    EXPECT_EQ("0.500000000000", ykit::Ascii(item.GetAttribute(YString("pos"), YString())));
    EXPECT_EQ("1.250000000000", ykit::Ascii(item.GetAttribute(YString("pagesize"), YString())));

    // The new zoomer starts with the range 0 to 1, too narrow for the saved page of 1.25.
    // Restoring must therefore apply the saved range as well, or the page would be cut to 1.
    YZoomer* fresh = new YZoomer(window, YString("fresh"), 1, 0.0, 1.0, 7, 0.1);
    fresh->OnNotify.AddHandler(&log, &EventLog::Notified);
    fresh->LoadState(item);
    EXPECT_DOUBLE_EQ(-2.0, fresh->minimum);
    EXPECT_DOUBLE_EQ(3.0, fresh->maximum);
    EXPECT_DOUBLE_EQ(0.5, fresh->position);
    EXPECT_DOUBLE_EQ(1.25, fresh->pageSize);

    // With the position kept at 0.5, a page of 2.5 ends exactly at the maximum of 3, so nothing
    // has to be moved to make it fit.
    YXmlItem onlyPage;
    onlyPage.SetAttribute(YString("pagesize"), YString("2.5"));
    fresh->LoadState(onlyPage);
    EXPECT_DOUBLE_EQ(-2.0, fresh->minimum) << "missing attributes keep the current values";
    EXPECT_DOUBLE_EQ(0.5, fresh->position);
    EXPECT_DOUBLE_EQ(2.5, fresh->pageSize);
    // The queue is run first so that a notice still waiting in it would be seen. Loading state
    // must raise none.
    windows->ProcessEvents();
    EXPECT_TRUE(log.notices.empty());
}

TEST_F(ZoomerTest, TheZoomerHasItsOwnHelpContext) {
    EXPECT_EQ(1, MakeZoomer(1, 0.0, 1.0, 0.1)->GetHelpContext());
    EXPECT_EQ(0, window->GetHelpContext());
}
