/*
 * Tests a row of tabs with one page each: sharing or scrolling the width, selecting by mouse, key
 * and menu, painting order, saved state and loading from XML. Make builds the tabs and hooks up a
 * counter, and Mouse turns positions inside a control into screen events and waits until they have
 * been handled. Expected positions come from the tab set's own rectangles and the style's metrics
 * instead of fixed pixels. SetSelected with false as its second argument changes the selection
 * without a notice, so the counter reflects only what the user input did.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/YEnumNames.h"
#include "gui/lists/YMenu.h"
#include "gui/lists/YTabSet.h"
#include "gui/markup/YContentData.h"
#include "gui/style/YDefaultStyle.h"
#include "gui/widgets/YButton.h"
#include "gui/window/YControlMessage.h"
#include "gui/window/YPanel.h"
#include "gui/window/YWindowSystem.h"
#include "io/YXmlItem.h"
#include "platform/YCarbon.h"
#include "platform/YCarbonAutomation.h"
#include "tests/gui/window/YWindowTestKit.h"
#include "tests/support/YUiWindowTest.h"

namespace {

// The built-in style that notes the tabs it draws: "left:selected".
class TabLogStyle : public YBuiltinStyle {
public:
    // The log keeps the order of the calls, and the left edge tells the tabs apart. Drawing is
    // then passed on to the built-in style, so the window looks as usual.
    void DrawTabItem(YControl* control, YDrawer* drawer, int32 x1, int32 y1, int32 x2, int32 y2,
                     bool selected) override {
        drawn.push_back(std::to_string(x1) + (selected ? ":selected" : ""));
        YBuiltinStyle::DrawTabItem(control, drawer, x1, y1, x2, y2, selected);
    }
    std::vector<std::string> drawn;
};

class TabSetTest : public ytest::UiWindowTest {
protected:
    // Tabs "One", "Two", "Three" of the content widths given (0: measured),
    // each with a page of its own.
    YTabSet* Make(bool fit, std::vector<int32> widths, int32 width) {
        auto* t = ykit::Overlay(new YTabSet(window, YString("tabs"), fit), 10, 10, width, 24);
        // There are four names, so widths may have at most four entries.
        const char* names[] = {"One", "Two", "Three", "Four"};
        for (size_t i = 0; i < widths.size(); ++i) {
            YSharedContent* c = nullptr;
            YSharedContent::Create(c);
            c->data.SetText(YString(names[i]));
            auto* page = ykit::Overlay(new YPanel(window, YString::FromText(("page" + std::to_string(i)).c_str()), false), 10,
                                       40, 100, 50);
            t->AddTab(c, page, widths[i]);
            // Gives up this function's own reference; the tab keeps the content it was given.
            YSharedContent::Release(c);
        }
        t->ComputeMinimalSizeRecursive();
        t->OnNotify.AddHandler(&counter, &Counter::On);
        return t;
    }
    // Reads the left, right and overlap sizes of a tab from the style in effect, so the sums in
    // the tests hold for other metrics as well.
    void Metrics(int32& l, int32& r, int32& o) {
        YStyle* s = window->GetEffectiveStyle();
        l = s->GetMetric(YStdMetric::TabSetLeftSize);
        r = s->GetMetric(YStdMetric::TabSetRightSize);
        o = s->GetMetric(YStdMetric::TabSetOverlapSize);
    }
    // Takes x and y relative to the control and adds its offset and the window's position.
    // Settling after each event means that the caller sees its effects on return.
    void Mouse(uint32_t kind, YControl* c, int32 x, int32 y, uint16_t button = YCarbon::kEventMouseButtonPrimary) {
        const YRect bounds = YControl::GetWindowSystem()->GetWindowBounds(window);
        YCarbon::SynthesizeMouse(kind, bounds.left + c->windowOffset.x + x, bounds.top + c->windowOffset.y + y,
                                 button);
        ui.Settle();
    }
    void ClickAt(YControl* c, int32 x, int32 y) {
        Mouse(YCarbon::kEventMouseDown, c, x, y);
        Mouse(YCarbon::kEventMouseUp, c, x, y);
    }
    struct Counter : YEventTarget {
        int32 count = 0;
        void On(YOnNotifyParams*) { ++count; }
    } counter;
};

}  // namespace

TEST_F(TabSetTest, FitModeSharesTheWidthAndAnOverlapBelongsToTheLeftTab) {
    int32 l = 0, r = 0, o = 0;
    Metrics(l, r, o);
    // What each tab after the first adds beside its content: both edges less the overlap with its
    // neighbour. Three tabs therefore take their contents plus l + r + 2 * h.
    const int32 h = l + r - o;
    // The client rectangle leaves 100 pixels of content width.
    YTabSet* t = Make(true, {0, 0, 0}, 100 + l + r + 2 * h + 1);
    Open();
    const YRect c = t->GetClientRect();
    // The right edge is inclusive, so the difference is one less than the width; the + 1 passed to
    // Make makes up for that.
    ASSERT_EQ(100, c.right - c.left - l - r - 2 * h);
    std::vector<int32> widths;
    for (int32 i = 0; i < 3; ++i) {
        const YRect content = t->GetTabContentRect(t->GetTabRect(i));
        widths.push_back(content.right - content.left);
    }
    // 100 does not divide by three: each tab gets 33 and the last one takes the remaining pixel.
    EXPECT_EQ((std::vector<int32>{33, 33, 34}), widths);
    EXPECT_EQ(c.right, t->GetTabRect(2).right);
    // Everything fits by design in this mode, so there is nothing to scroll and both buttons are
    // hidden.
    EXPECT_FALSE(t->downButton->HasFlag(YControl::Flag::Visible));
    EXPECT_FALSE(t->upButton->HasFlag(YControl::Flag::Visible));
    // The first pixel of tab 1 is also the last ones of tab 0.
    const int32 shared = t->GetTabRect(1).left;
    EXPECT_LE(shared, t->GetTabRect(0).right);
    EXPECT_EQ(0, t->HitTest(shared, c.top));
    // Moves the selection away from tab 0 first, so that the click on the shared pixel has to
    // bring it back.
    t->SetSelected(YLink<int32>(2), false);
    ClickAt(t, shared, c.top + 2);
    EXPECT_EQ(0, t->GetSelected());
    // No menu in fit mode: the right click is only swallowed.
    Mouse(YCarbon::kEventMouseDown, t, shared, c.top + 2, YCarbon::kEventMouseButtonSecondary);
    Mouse(YCarbon::kEventMouseUp, t, shared, c.top + 2, YCarbon::kEventMouseButtonSecondary);
    EXPECT_EQ(nullptr, dynamic_cast<YMenu*>(YControl::GetWindowSystem()->GetActiveWindow()));
}

TEST_F(TabSetTest, AClickWritesABoundIntegerShowsTheTabsPageAndNotifiesOnlyOfAChange) {
    YTabSet* t = Make(false, {40, 40, 40}, 300);
    Open();
    int32 outside = 1;
    // From here on the selection lives in the test's variable: it is read from there at once, and
    // clicks and keys write to it.
    t->SetSelected(YLink<int32>::Bind(&outside), false);
    EXPECT_EQ(1, t->GetSelected());
    const YRect third = t->GetTabRect(2);
    const int32 y = t->GetClientRect().top + 2;
    ClickAt(t, (third.left + third.right) / 2, y);
    EXPECT_EQ(2, outside);
    EXPECT_TRUE(t->tabs[2]->page->HasFlag(YControl::Flag::Visible));
    EXPECT_FALSE(t->tabs[1]->page->HasFlag(YControl::Flag::Visible));
    // A second click on the tab already selected must not add a notice.
    ClickAt(t, (third.left + third.right) / 2, y);
    t->SetFocus();
    ui.Key("Right");
    EXPECT_EQ(2, outside) << "right of the last tab: nothing";
    ui.Key("Left");
    EXPECT_EQ(1, outside);
    // One for the first click and one for Left; the repeated click and the Right at the end
    // changed nothing.
    EXPECT_EQ(2, counter.count);
    // This also ends the link to outside, which goes out of scope with the test while the tab set
    // is still in the window.
    t->SetSelected(YLink<int32>(), false);
    EXPECT_EQ(&t->selection.value, t->selection.target) << "unbound, back to its own storage";
}

TEST_F(TabSetTest, TheSelectedTabIsPaintedLastAndTheHoverGoesWithThePointer) {
    TabLogStyle logStyle;
    logStyle.LoadDefinition(windows);
    window->SetStyle(&logStyle);
    YTabSet* t = Make(false, {40, 40, 40}, 300);
    t->SetSelected(YLink<int32>(1), false);
    Open();
    // Opening the window has already painted the tabs; only the paint below should count.
    logStyle.drawn.clear();
    t->Invalidate();
    ui.Settle();
    window->RenderWindowNow();
    ASSERT_EQ(3u, logStyle.drawn.size());
    // Tab 1 sits in the middle but comes last, so it covers both neighbours where they overlap.
    EXPECT_EQ(std::to_string(t->GetTabRect(1).left) + ":selected", logStyle.drawn.back());
    const YRect first = t->GetTabRect(0);
    Mouse(YCarbon::kEventMouseMoved, t, first.left + 5, t->GetClientRect().top + 2);
    EXPECT_EQ(0, t->hover);
    // At y 100 the pointer is well below the tab set, which is 24 high.
    Mouse(YCarbon::kEventMouseMoved, t, 5, 100);
    EXPECT_EQ(-1, t->hover) << "nothing stays lit once the pointer left";
    // Both the tab set and the window's link to the style have to go before logStyle, a local, is
    // destroyed.
    delete t;
    window->SetStyle(nullptr);
}

TEST_F(TabSetTest, TheTabMenuSelectsAndAlwaysNotifies) {
    YTabSet* t = Make(false, {40, 40, 40}, 300);
    Open();
    const YRect first = t->GetTabRect(0);
    // Starting from tab 0, the first two picks change the selection and the third chooses the tab
    // that is already selected. Three notices in the end show that the menu reports this one too,
    // unlike a click on a tab.
    for (int32 row : {2, 0, 0}) {
        // Queued before the right click, as it has to run while the menu is open. The row is
        // captured by value because the step runs later.
        ui.Then([row] {
            YWindowSystem* system = YControl::GetWindowSystem();
            auto* menu = dynamic_cast<YMenu*>(system->GetActiveWindow());
            ASSERT_NE(nullptr, menu);
            const YRect bounds = system->GetWindowBounds(menu);
            const YRect r = menu->GetItemRect(row);
            YCarbon::SynthesizeMouse(YCarbon::kEventMouseDown, bounds.left + (r.left + r.right) / 2,
                                     bounds.top + (r.top + r.bottom) / 2);
            YCarbon::SynthesizeMouse(YCarbon::kEventMouseUp, bounds.left + (r.left + r.right) / 2,
                                     bounds.top + (r.top + r.bottom) / 2);
        });
        Mouse(YCarbon::kEventMouseDown, t, first.left + 5, 5, YCarbon::kEventMouseButtonSecondary);
        Mouse(YCarbon::kEventMouseUp, t, first.left + 5, 5, YCarbon::kEventMouseButtonSecondary);
        EXPECT_TRUE(ui.Done());
        EXPECT_EQ(row, t->GetSelected());
    }
    EXPECT_EQ(3, counter.count) << "the tab already selected tells too";
}

TEST_F(TabSetTest, ScrollingAlignsAWideTabsLeftEdgeAndNeverLeavesAGapAfterTheLast) {
    YTabSet* t = Make(false, {30, 600, 30}, 340);
    Open();
    const YRect c = t->GetClientRect();
    // The last tab has to be narrower than the client, or aligning its right edge would not show
    // all of it.
    ASSERT_GT(c.right - c.left, t->GetTabRect(2).right - t->GetTabRect(2).left);
    t->SetSelected(YLink<int32>(1), false);
    EXPECT_EQ(c.left, t->GetTabRect(1).left) << "wider than the client: its left edge shows";
    t->SetSelected(YLink<int32>(2), false);
    // The scroll stops where the last tab meets the client's right edge. Only the way back is
    // left, so downButton is enabled and upButton is not.
    EXPECT_EQ(c.right, t->GetTabRect(2).right);
    EXPECT_TRUE(t->downButton->IsEnabledInTree());
    EXPECT_FALSE(t->upButton->IsEnabledInTree());
    t->SetSelected(YLink<int32>(0), false);
    EXPECT_EQ(0, t->scroll);
}

TEST_F(TabSetTest, TheSelectionIsSavedAndRestoredClampedWithoutNotice) {
    YTabSet* empty = new YTabSet(window, YString("empty"), false);
    // Starting from 5 shows that the call writes both sizes, even without a tab.
    int32 w = 5, h = 5;
    empty->GetMinimalContentSize(w, h);
    EXPECT_EQ(0, w);
    EXPECT_EQ(0, h);
    YXmlItem saved;
    empty->SaveState(saved);
    // With no tabs the selection is still written, as 0.
    EXPECT_EQ("0", ykit::Ascii(saved.GetAttribute(YString("selected"), YString())));

    YTabSet* t = Make(false, {40, 40, 40}, 300);
    const struct {
        const char* saved;
        // With three tabs the valid range is 0 to 2: "9" comes down to 2 and "-3" up to 0. A null
        // leaves the attribute out, which gives 0.
        int32 selected;
    } cases[] = {{"1", 1}, {"9", 2}, {"-3", 0}, {nullptr, 0}};
    for (const auto& c : cases) {
        YXmlItem item;
        if (c.saved != nullptr)
            item.SetAttribute(YString("selected"), YString(c.saved));
        t->LoadState(item);
        EXPECT_EQ(c.selected, t->GetSelected()) << (c.saved ? c.saved : "missing");
    }
    // Lets queued notices arrive first; without this a late one would escape the count.
    ui.Settle();
    EXPECT_EQ(0, counter.count);
}

TEST_F(TabSetTest, XmlItemsWithoutASizeAreMeasured) {
    YXmlItem item;
    item.SetName(YString("tabset"));
    item.SetAttribute(YString("fitallbuttons"), YString("1"));
    YXmlItem* items = item.AddSubItem(YString("items"));
    YXmlItem* a = items->AddSubItem(YString("item"));
    a->SetAttribute(YString("text"), YString("Alpha"));
    YXmlItem* b = items->AddSubItem(YString("item"));
    b->SetAttribute(YString("text"), YString("Beta"));
    b->SetAttribute(YString("size"), YString("70"));
    // Built with fit off, so that the mode found below can only come from the XML attribute.
    auto* t = new YTabSet(window, YString("tabs"), false);
    t->LoadFromXml(item);
    EXPECT_TRUE(t->FitAllButtons());
    ASSERT_EQ(2u, t->tabs.size());
    // Alpha has no size and is measured from its text, so only a positive width can be expected;
    // Beta keeps its 70 as given.
    EXPECT_GT(t->tabs[0]->width, 0);
    EXPECT_EQ(70, t->tabs[1]->width);
    EXPECT_EQ("Alpha", ykit::Ascii(t->tabs[0]->content->data.text));
}

TEST_F(TabSetTest, KeysReachTheShortcutsOfTheSelectedTabsPageOnly) {
    YTabSet* t = Make(false, {40, 40}, 300);
    // Notes who sent each shortcut, which shows both how many fired and from where.
    struct Shortcuts : YEventTarget {
        std::vector<YObject*> senders;
        void On(YOnKeyboardShortcutParams* p) { senders.push_back(p->sender); }
    } shortcuts;
    // F on the second page, with Command among the modifiers.
    t->tabs[1]->page->keyboardShortcuts.AddHandler(&shortcuts, &Shortcuts::On, 'F', YControlMessage::Command, true,
                                                   0, 0, 0);
    Open();
    YControlMessage key;
    key.kind = YControlMessage::KeyDown;
    key.key = 'F';
    // Shift and the mouse button come on top of Command. The shortcut asks only that Command be
    // among them, so it still matches.
    key.flags = YControlMessage::Command | YControlMessage::Shift | YControlMessage::LeftButton;
    EXPECT_FALSE(t->DispatchMessage(nullptr, &key)) << "the first page has no shortcut";
    t->SetSelected(YLink<int32>(1), false);
    EXPECT_TRUE(t->DispatchMessage(nullptr, &key));
    key.kind = YControlMessage::KeyUp;
    key.flags = YControlMessage::Command;
    // Used without firing: just one sender is logged at the end. Shift alone, tried next, lacks
    // Command and is not used at all.
    EXPECT_TRUE(t->DispatchMessage(nullptr, &key)) << "the key-up is only swallowed";
    key.kind = YControlMessage::KeyDown;
    key.flags = YControlMessage::Shift;
    EXPECT_FALSE(t->DispatchMessage(nullptr, &key));
    // The shortcut's notice is delivered by the event loop, so the log is read only after
    // settling.
    ui.Settle();
    ASSERT_EQ(1u, shortcuts.senders.size());
    // The handler sits on the page, yet the sender is the tab set that passed the key on.
    EXPECT_EQ(t, shortcuts.senders[0]);
}
