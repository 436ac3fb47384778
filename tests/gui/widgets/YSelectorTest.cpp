/*
 * Exercises an option selector from several sides: how its width is divided, how its selection is
 * linked to an outside int32 or to a value object, how the mouse, keys and saved XML change it,
 * and what it paints. Make builds a selector over the fixture's window and connects it to the
 * fixture's log, so a test can count notices once windows->ProcessEvents() has run. Tests that
 * attach a value construct the selector themselves, because the options then come from the steps
 * of that value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/YEnumNames.h"
#include "gui/markup/YContentData.h"
#include "gfx/draw/YDrawer.h"
#include "gui/values/YValueList.h"
#include "gui/values/YValueNumber.h"
#include "gui/widgets/YSelector.h"
#include "tests/gui/widgets/YWidgetFixture.h"

using Message = YControlMessage;

namespace {

using ListValue = YValueList<char const*, char const* const*, int>;
const char* const kItems[] = {"Preview", "Attack", "Release"};

class SelectorTest : public ywidgettest::WidgetTest {
protected:
    // Options "a" to "e" (count of them), laid out at (10, 10) 103 x 20.
    YSelector* Make(int32 count) {
        YSelector* s = ykit::Overlay(new YSelector(window, YString("sel"), nullptr, false), 10, 10, 103, 20);
        static const char* const kNames[] = {"a", "b", "c", "d", "e"};
        // count must not exceed 5, the length of kNames.
        for (int32 i = 0; i < count; ++i) {
            YSharedContent* c = nullptr;
            YSharedContent::Create(c);
            c->data.SetText(YString(kNames[i]));
            s->AddOption(c);
            // Gives back the local count from Create; c is not used after this point.
            YSharedContent::Release(c);
        }
        s->OnNotify.AddHandler(&log, &EventLog::Notified);
        return s;
    }
};

}  // namespace

TEST_F(SelectorTest, OptionsShareTheWidthWithTheWiderOnesLast) {
    YSelector* s = Make(5);
    LayOut();
    // Rectangles include their right and bottom edges, so this client area is 103 pixels wide and
    // 20 high whatever the layout produced.
    s->clientRect = {0, 0, 102, 19};
    std::vector<int32> widths;
    for (int32 i = 0; i < 5; ++i) {
        const YRect r = s->GetOptionRect(i);
        widths.push_back(r.right - r.left + 1);
    }
    // 103 pixels over 5 options is 20 each with 3 left over, and the last three options take one
    // extra pixel each: 2 * 20 + 3 * 21 = 103.
    EXPECT_EQ((std::vector<int32>{20, 20, 21, 21, 21}), widths);
    EXPECT_TRUE(s->GetOptionRect(5).IsEmpty());
    // The options start at x 0, 20 and 40, and the third is 21 wide, so x 45 falls into index 2.
    // In the next check y 25 lies below the bottom edge at 19, which gives -1.
    EXPECT_EQ(2, s->HitTest(45, 5));
    EXPECT_EQ(-1, s->HitTest(45, 25));
    EXPECT_EQ(YStdCursor::Link, s->GetCursorAt(0, 0, nullptr));
}

TEST_F(SelectorTest, BindingMarksTheSelectorChangedEvenWhenNothingElseHappens) {
    YSelector* s = Make(3);
    int32 outside = 7;
    // Three options allow indexes 0 to 2, so the bound 7 is clamped and the clamped value is
    // written back into the outside variable.
    s->SetSelection(YLink<int32>::Bind(&outside), false);
    EXPECT_EQ(2, outside) << "clamped to the options";
    s->Changed = 0;
    // The variable already holds a valid 2, so the only thing left that can set Changed here is
    // the binding itself.
    s->SetSelection(YLink<int32>::Bind(&outside), false);
    EXPECT_EQ(1, s->Changed);
    // A link holding a plain number writes through the binding made earlier, which is why outside
    // changes. The empty link in the next call drops that binding and returns the selector to its
    // own storage.
    s->SetSelection(YLink<int32>(0), false);
    EXPECT_EQ(0, outside);
    s->SetSelection(YLink<int32>(), false);
    EXPECT_EQ(&s->OwnValue, s->ValuePointer);
}

TEST_F(SelectorTest, AValuesStepsBecomeTheOptionsAndFollowTheSelection) {
    struct Case {
        int32 index;
        double normalized;
        int32 selected;
    } cases[] = {{2, 1.0, 2}, {1, 0.5, 1}};
    for (const Case& c : cases) {
        // Three items give the steps 0, 1 and 2, so index 1 lies at 1 / 2 = 0.5 and index 2 at
        // 1.0.
        auto* value = new ListValue(YLink<int32>(c.index), kItems, 3);
        YSelector* s = new YSelector(window, YString("sel"), value, true);
        ASSERT_EQ(3, s->Options.count);
        EXPECT_EQ("Attack", ykit::Ascii(s->Options.items[1]->data.text));
        EXPECT_EQ(YAlignment::CenterCenter, s->Options.items[1]->data.alignment);
        EXPECT_DOUBLE_EQ(c.normalized, value->GetNormalized());
        EXPECT_EQ(c.selected, s->GetValue());
        s->SetSelection(YLink<int32>(0), false);
        EXPECT_DOUBLE_EQ(0.0, value->GetNormalized()) << "the value follows";
        delete s;  // deletes the value it owns
    }
}

TEST_F(SelectorTest, ClicksAndArrowKeysSelectAndNotifyOnlyOnChange) {
    YSelector* s = Make(3);
    LayOut();
    // With three options over about 103 pixels the last one starts near x 69, so x 80 hits index
    // 2.
    Message press = Msg(Message::LeftDown, s->windowOffset.x + 80, s->windowOffset.y + 5);
    EXPECT_TRUE(s->OnMessage(&press));
    EXPECT_EQ(2, s->GetValue());
    EXPECT_EQ(2, s->Hover);
    Message right = Msg(Message::KeyDown, 0, 0, 29), left = Msg(Message::KeyDown, 0, 0, 28);
    EXPECT_TRUE(s->OnMessage(&right)) << "handled even at the last option";
    EXPECT_EQ(2, s->GetValue());
    EXPECT_TRUE(s->OnMessage(&left));
    EXPECT_EQ(1, s->GetValue());
    Message leave = Msg(Message::MouseLeave, 0, 0);
    s->OnMessage(&leave);
    EXPECT_EQ(-1, s->Hover);
    windows->ProcessEvents();
    // The two notices belong to the click and the left key. The right key was handled at the last
    // option but changed nothing, and leaving only resets Hover.
    EXPECT_EQ(2u, log.notices.size());
}

TEST_F(SelectorTest, TheSelectionIsSavedAndRestoredWithinTheOptionsWithoutNotice) {
    YSelector* s = Make(5);
    s->SetSelection(YLink<int32>(3), false);
    YXmlItem item;
    EXPECT_TRUE(s->SaveState(item));
    EXPECT_EQ("3", ykit::Ascii(item.GetAttribute(YString("selected"), YString())));

    // A saved index is clamped to the options present: 3 with two options becomes 1, and -4
    // becomes 0. Without the attribute the selection made before loading, 4, stays.
    struct Case {
        const char* saved;
        int32 options;
        int32 selected;
    } cases[] = {{"3", 5, 3}, {"3", 2, 1}, {"-4", 5, 0}, {nullptr, 5, 4}};
    for (const Case& c : cases) {
        YSelector* fresh = Make(c.options);
        fresh->SetSelection(YLink<int32>(4), false);
        YXmlItem in;
        if (c.saved != nullptr)
            in.SetAttribute(YString("selected"), YString(c.saved));
        fresh->LoadState(in);
        EXPECT_EQ(c.selected, fresh->GetValue()) << (c.saved ? c.saved : "missing") << " of " << c.options;
        delete fresh;
    }
    // Pending events are handled before the log is read, so that an empty log is not just a matter
    // of timing.
    windows->ProcessEvents();
    EXPECT_TRUE(log.notices.empty());

    auto* value = new ListValue(YLink<int32>(0), kItems, 3);
    YSelector* withValue = new YSelector(window, YString("v"), value, true);
    YXmlItem last;
    last.SetAttribute(YString("selected"), YString("2"));
    withValue->LoadState(last);
    EXPECT_DOUBLE_EQ(1.0, value->GetNormalized()) << "an attached value follows";
}

TEST_F(SelectorTest, AValuesPositionPicksTheNearestOptionHalvesUp) {
    // 0..2 in whole steps: three options; 1.5 lies at 0.75.
    auto* value = new YValueNumber<double, double, 0>(YLink<double>(1.5), 0.0, 2.0);
    YSelector* s = new YSelector(window, YString("sel"), value, true);
    ASSERT_EQ(3, s->Options.count);
    // Attaching the selector does not snap the value to a step: it stays at 1.5 / 2 = 0.75. The
    // selector picks its index from 0.75 * 2 = 1.5, which goes up to 2.
    EXPECT_DOUBLE_EQ(0.75, value->GetNormalized());
    EXPECT_EQ(2, s->GetValue());
    YXmlItem item;
    item.SetAttribute(YString("selected"), YString("9"));
    s->LoadState(item);
    EXPECT_EQ(2, s->GetValue());
}

namespace {

// Notes the alpha of every fill.
class FillLog : public YDrawer {
public:
    void FillRectangle(int32, int32, int32, int32, const YColor& color, uint32) override {
        alphas.push_back(color.alpha);
    }
    // Returns whatever clip was set last, so painting code can narrow the clip and put the old one
    // back. It starts as the full 90 x 20 area of the selector under test.
    YRect GetClipRect() override { return clip; }
    void SetClipRect(const YRect& r) override { clip = r; }
    std::vector<int32> alphas;
    YRect clip{0, 0, 89, 19};
};

}  // namespace

TEST_F(SelectorTest, TheFocusSelectionAndHoverAreShadedByTheExactFractions) {
    // Options without text: only the shading is drawn.
    YSelector* s = ykit::Overlay(new YSelector(window, YString("sel"), nullptr, false), 10, 10, 90, 20);
    for (int32 i = 0; i < 3; ++i) {
        YSharedContent* c = nullptr;
        YSharedContent::Create(c);
        s->AddOption(c);
        YSharedContent::Release(c);
    }
    LayOut();
    s->SetSelection(YLink<int32>(0), false);
    // Hover is set directly, on a different option than the selection, so that each gets a fill of
    // its own.
    s->Hover = 2;
    s->SetFocus();
    FillLog drawer;
    const int32 alpha = drawer.GetStdColor(1).alpha;
    s->Paint(&drawer);
    // The comparison covers the order of the fills as well as their strength. All divisions are
    // whole-number ones; a style alpha of 255 would give 3840 / 256 = 15, then 90, then 30.
    EXPECT_EQ((std::vector<int32>{(alpha * 15 + 15) / 256, (alpha + 1) * 90 / 256, (alpha + 1) * 30 / 256}),
              drawer.alphas);
}
