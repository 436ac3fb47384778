/*
 * Checks a scroll bar's arithmetic and its input: how positions and pages are kept within the
 * range, how wheel, keys and mouse move the bar, and how it is loaded from and saved to XML. Most
 * tests work on one vertical bar made by the fixture, set its position directly, send it messages
 * and read its public fields. The highest position is the maximum less the page plus 1, and many
 * expected numbers rest on that. Notices go to a log shared with the fixture, which is read after
 * the window system has processed its events.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/YEnumNames.h"
#include "gui/style/YSimpleStyle.h"
#include "gui/widgets/YScrollBar.h"
#include "gui/window/YControlXmlLoader.h"
#include "io/YXmlItem.h"
#include "tests/gui/widgets/YWidgetFixture.h"

using Flag = YControl::Flag;
using Message = YControlMessage;

namespace {

// A vertical bar 10 x 100 at (10, 0): 0..99, page 10, increase 3.
class ScrollBarTest : public ywidgettest::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // After the name come the orientation (2 is vertical, 1 horizontal), minimum, maximum,
        // position, page and increase, the first four of the range in the order that SetRange also
        // takes.
        bar = ykit::Overlay(new YScrollBar(window, YString("bar"), 2, 0, 99, 0, 10, 3), 10, 0, 10, 100);
        bar->OnNotify.AddHandler(&log, &EventLog::Notified);
        LayOut();
    }
    // A message at a point along the bar (own coordinates).
    Message Along(int32 kind, int32 y) { return Msg(kind, bar->windowOffset.x + 2, bar->windowOffset.y + y); }

    YScrollBar* bar = nullptr;
};

}  // namespace

TEST_F(ScrollBarTest, PositionsStayWithinTheRangeLessOnePage) {
    EXPECT_EQ(YControlType::VScrollBar, bar->controltype);
    EXPECT_FALSE(bar->HasFlag(Flag::TabStop));
    EXPECT_TRUE(bar->HasFlag(Flag::UseParentHelp));
    // The highest position is 99 - 10 + 1 = 90, so 95 is cut to 90 while 90 itself stays.
    struct Case {
        int32 to, position;
    } cases[] = {{95, 90}, {-5, 0}, {42, 42}, {90, 90}};
    for (const Case& c : cases) {
        bar->SetPosition(c.to, false);
        EXPECT_EQ(c.position, bar->position) << c.to;
    }
    EXPECT_TRUE(bar->HasFlag(Flag::Enabled));
}

TEST_F(ScrollBarTest, ARangeSmallerThanAPageShrinksThePageAndDisablesTheBar) {
    // The range 0 to 9 holds 10 units, so the page of 20 shrinks to 10. One page then covers the
    // range, the last position is 9 - 10 + 1 = 0, and the requested 5 becomes 0.
    bar->SetRange(0, 9, 5, 20, false);
    EXPECT_EQ(10, bar->pageSize);
    EXPECT_EQ(0, bar->position);
    EXPECT_FALSE(bar->HasFlag(Flag::Enabled));
    // The last argument asks for a notice. The first SetRange passed false, so exactly one entry
    // may be in the log.
    bar->SetRange(0, 99, 50, 10, true);
    EXPECT_TRUE(bar->HasFlag(Flag::Enabled));
    windows->ProcessEvents();
    EXPECT_EQ(std::vector<std::string>{"bar"}, log.notices);
}

TEST_F(ScrollBarTest, RangesOverTheWholeIntegerSpanDoNotWrap) {
    // This range holds 2^32 units, more than 32 bits can count, so the number of units must be
    // computed in a wider type or avoided.
    bar->SetRange(INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, false);
    EXPECT_EQ(INT32_MAX, bar->pageSize);
    EXPECT_EQ(1, bar->position) << "the last page starts at INT32_MAX - page + 1";
    bar->SetRange(0, 99, 90, 10, false);
    // A step of this size from 90 would overflow if it were added in 32 bits before being limited;
    // the bar has to stay at its last position.
    bar->increase = INT32_MAX;
    bar->LineDown();
    EXPECT_EQ(90, bar->position);
}

TEST_F(ScrollBarTest, TheWheelMovesByTheIncreaseRoundedHalfUp) {
    bar->SetPosition(50, false);
    Message wheel = Msg(Message::Wheel, 0, 0);
    // A delta of 120 is worth one whole increase of 3, so 50 becomes 47. Half of it is worth 1.5,
    // which rounds to 2 and gives 45.
    wheel.wheelDelta = 120;
    EXPECT_TRUE(bar->OnMessage(&wheel));
    EXPECT_EQ(47, bar->position) << "a vertical bar moves up";
    wheel.wheelDelta = 60;
    bar->OnMessage(&wheel);
    EXPECT_EQ(45, bar->position) << "1.5 rounds to 2";
    // Turning the bar keeps its position of 45 and swaps the stretching to the horizontal axis;
    // the same delta now adds 3.
    bar->SetOrientation(1);
    EXPECT_EQ(100, bar->layoutratiox);
    EXPECT_EQ(0, bar->layoutratioy);
    wheel.wheelDelta = 120;
    bar->OnMessage(&wheel);
    EXPECT_EQ(48, bar->position) << "a horizontal bar moves right";
}

TEST_F(ScrollBarTest, TheNavigationKeysStepAndTheirReleasesAreConsumed) {
    // The page is 10, the increase 3 and the last position 90. From 50, keys 1 and 4 go to the two
    // ends, 11 and 12 move by a page, 28 and 31 add the increase, and 29 and 30 subtract it.
    struct Case {
        uint32 key;
        int32 from, to;
    } cases[] = {{1, 50, 0}, {4, 50, 90}, {11, 50, 40}, {12, 50, 60},
                 {28, 50, 53}, {31, 50, 53}, {29, 50, 47}, {30, 50, 47}};
    for (const Case& c : cases) {
        bar->SetPosition(c.from, false);
        Message down = Msg(Message::KeyDown, 0, 0, c.key), up = Msg(Message::KeyUp, 0, 0, c.key);
        EXPECT_TRUE(bar->OnMessage(&down));
        EXPECT_EQ(c.to, bar->position) << c.key;
        EXPECT_TRUE(bar->OnMessage(&up));
    }
    // For the release of a key that it does not use, the bar must answer as its window does.
    Message letter = Msg(Message::KeyUp, 0, 0, 'A');
    EXPECT_EQ(window->OnMessage(&letter), bar->OnMessage(&letter));
}

TEST_F(ScrollBarTest, TheMouseStepsOnArrowsPagesOnTheTrackAndDragsTheThumb) {
    // Arrows of 1 pixel; the thumb of 0..9 of 100 units spans 1..11.
    bar->ComputeThumb(1, 8);
    // The two arrows leave 98 of the 100 pixels for the track. A page of 10 out of 100 units takes
    // 9.8 of them, about 10 pixels, starting after the first arrow.
    EXPECT_EQ(1, bar->thumbStart);
    EXPECT_EQ(11, bar->thumbEnd);

    bar->SetPosition(50, false);
    Message m = Along(Message::LeftDown, 0);
    bar->MouseAction(1, &m);
    EXPECT_EQ(47, bar->position) << "first arrow";
    // The point 250 lies far past the bar's length of 100 and still steps forward, from 47 back to
    // 50.
    m = Along(Message::LeftUp, 250);
    bar->MouseAction(1, &m);
    EXPECT_EQ(50, bar->position) << "beyond the end counts as the second arrow";

    bar->SetPosition(0, false);
    // The thumb is computed again after the move, so that thumbStart and thumbEnd fit position 0
    // before the press is judged against them.
    bar->ComputeThumb(1, 8);
    m = Along(Message::LeftDown, 60);
    bar->MouseAction(1, &m);
    EXPECT_EQ(10, bar->position) << "the track after the thumb pages down";
    EXPECT_EQ(-1, bar->dragOffset);

    bar->SetPosition(0, false);
    bar->ComputeThumb(1, 8);
    m = Along(Message::LeftDown, 5);
    bar->MouseAction(1, &m);
    EXPECT_TRUE(bar->thumbDragActive);
    // The offset is the distance from the thumb's start to the press, 5 - 1 = 4. It keeps the
    // thumb from jumping under the pointer; -1 means that no drag is going on.
    EXPECT_EQ(4, bar->dragOffset);
    m = Along(Message::MouseMove, 54);
    bar->MouseAction(1, &m);
    // Taking off the offset and the first arrow leaves 49 of the track's 98 pixels, which is half
    // of the 100 units.
    EXPECT_EQ(50, bar->position) << "0 + 100 * (54 - 4 - 1) / 98";
    m = Along(Message::LeftUp, 54);
    bar->MouseAction(1, &m);
    EXPECT_FALSE(bar->thumbDragActive);
    EXPECT_EQ(-1, bar->dragOffset);
}

TEST_F(ScrollBarTest, TheSimpleStyleReadsTheBarAndHandsItTheMouse) {
    ywidgettest::StyleProbe probe;
    YScrollBarRange range;
    ASSERT_TRUE(probe.ReadScrollBar(bar, range));
    EXPECT_EQ(99, range.maximum);
    EXPECT_EQ(10, range.page);
    EXPECT_EQ(100, range.length);
    EXPECT_FALSE(range.horizontal);
    EXPECT_FALSE(probe.ReadScrollBar(window, range));

    // No ComputeThumb call is needed before this press, because the style places the thumb itself.
    Message m = Along(Message::LeftDown, 80);
    probe.ScrollBarMouse(bar, &m);
    EXPECT_EQ(10, bar->position) << "paged down past the thumb the style placed";
}

TEST_F(ScrollBarTest, TheLoaderBuildsAVerticalBarUnlessToldOtherwise) {
    YXmlItem root;
    YXmlItem* one = root.AddSubItem(YString("scrollbar"));
    one->SetAttribute(YString("id"), YString("one"));
    // 500 lies above the maximum of 100 that the bar gets by default. The loader does not limit
    // it, unlike SetPosition.
    one->SetAttribute(YString("position"), YString("500"));
    YXmlItem* two = root.AddSubItem(YString("scrollbar"));
    two->SetAttribute(YString("id"), YString("two"));
    two->SetAttribute(YString("vertical"), YString("0"));
    two->SetAttribute(YString("mmax"), YString("7"));
    YXmlItem* three = root.AddSubItem(YString("scrollbar"));
    three->SetAttribute(YString("id"), YString("three"));
    three->SetAttribute(YString("sizey"), YString("77"));
    // A style that gives every bar 16 x 50.
    struct FixedSize : ykit::TestStyle {
        void GetDefaultSize(YControl*, int32& width, int32& height) override {
            width = 16;
            height = 50;
        }
    } fixed;
    // The style lives on this function's stack, so the window must let go of it before the
    // function ends. It is reset right after loading, ahead of the ASSERTs that could return
    // early.
    window->style = &fixed;
    YControl::YXmlLoader::LoadChildren(window, root, false);
    window->style = nullptr;
    auto* a = dynamic_cast<YScrollBar*>(window->FindControl(YString("one")));
    auto* b = dynamic_cast<YScrollBar*>(window->FindControl(YString("two")));
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(YControlType::VScrollBar, a->controltype);
    EXPECT_EQ(500, a->position) << "stored as it stands";
    EXPECT_EQ(100, a->maximum);
    EXPECT_EQ(10, a->pageSize);
    EXPECT_EQ(1, a->increase);
    EXPECT_EQ(YControlType::HScrollBar, b->controltype);
    EXPECT_EQ(7, b->maximum);
    auto* c = dynamic_cast<YScrollBar*>(window->FindControl(YString("three")));
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(77, c->sizey) << "the element's size stays";
    EXPECT_EQ(50, a->sizey);
}

TEST_F(ScrollBarTest, TheRangeAndPositionAreSavedAndAppliedWithoutNotice) {
    bar->SetRange(-5, 200, 50, 20, false);
    YXmlItem item;
    EXPECT_TRUE(bar->SaveState(item));
    // The saved position is called "pos", while the loader's description of a bar calls it
    // "position".
    struct Attribute {
        const char* name;
        const char* value;
    } attributes[] = {{"mmin", "-5"}, {"mmax", "200"}, {"pos", "50"}, {"pagesize", "20"}};
    for (const Attribute& a : attributes)
        EXPECT_EQ(a.value, ykit::Ascii(item.GetAttribute(YString(a.name), YString()))) << a.name;

    auto* fresh = new YScrollBar(window, YString("fresh"), 2, 0, 99, 0, 10, 3);
    fresh->OnNotify.AddHandler(&log, &EventLog::Notified);
    fresh->LoadState(item);
    EXPECT_EQ(-5, fresh->minimum);
    EXPECT_EQ(200, fresh->maximum);
    EXPECT_EQ(50, fresh->position);
    EXPECT_EQ(20, fresh->pageSize);

    YXmlItem onlyPosition;
    onlyPosition.SetAttribute(YString("pos"), YString("300"));
    // With the kept maximum of 200 and page of 20, the last position is 200 - 20 + 1 = 181, so 300
    // is cut to that.
    fresh->LoadState(onlyPosition);
    EXPECT_EQ(-5, fresh->minimum) << "missing attributes keep the current values";
    EXPECT_EQ(20, fresh->pageSize);
    EXPECT_EQ(181, fresh->position) << "the position is kept within the range less one page";
    // Events are processed before the log is read, so that a notice still under way would be seen.
    // Both bars write to this log.
    windows->ProcessEvents();
    EXPECT_TRUE(log.notices.empty());
}
