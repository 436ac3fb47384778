/*
 * Drives a menu bar with synthesized mouse and key events and checks its layout, its menu mode and
 * the events it posts. Make fills the bar with entries of fixed size, so the expected pixels can
 * be worked out by hand from the fixture's own style. Mouse and ClickEntry settle the event loop
 * before they return, and the bar's choices arrive in log. The bar belongs to the fixture: a test
 * that deletes it must also null the pointer, because TearDown deletes what is still there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/YEnumNames.h"
#include "gui/lists/YMenu.h"
#include "gui/lists/YMenuBar.h"
#include "gui/markup/YContentData.h"
#include "gui/style/YDefaultStyle.h"
#include "gui/window/YControlMessage.h"
#include "gui/window/YPanel.h"
#include "gui/window/YWindowSystem.h"
#include "io/YXmlItem.h"
#include "platform/YCarbon.h"
#include "platform/YCarbonAutomation.h"
#include "tests/gui/window/YWindowTestKit.h"
#include "tests/support/YUiWindowTest.h"

namespace {

using Item = YMenuBar::Item;

// A content of a fixed size that wraps to the height it is given.
class Box : public YContentObject {
public:
    Box(int32 w, int32 h, bool wraps) : w_(w), h_(h), wraps_(wraps) {}
    YContentObject* Clone() const override { return new Box(w_, h_, wraps_); }
    void Draw(YSharedContent*, YDrawer&, const YRect&) override {}
    void Measure(YSharedContent*, YDrawer&, int32& width, int32& height) override {
        width = w_;
        height = h_;
    }
    bool CanWrap(YSharedContent*) override { return wraps_; }
    // Area divided by height, with 7 added to tell the result from a bare quotient: a 30 by 10 box
    // asked for height 11 answers 300 / 11 + 7 = 34. The max keeps a height of 0 from dividing by
    // zero.
    int32 WidthForHeight(YSharedContent*, YDrawer&, int32 height) override { return w_ * h_ / std::max(height, 1) + 7; }
    int32 HeightForWidth(YSharedContent*, YDrawer&, int32, int32*) override { return h_; }
    int32 MinimalWidth(YSharedContent*, YDrawer&) override { return w_; }
    int32 MinimalHeight(YSharedContent*, YDrawer&) override { return h_; }

private:
    int32 w_, h_;
    bool wraps_;
};

// The caller receives the reference made by Create and must release it once an Item has been built
// on the content. With zero borders the content measures exactly the box's size, which the pixel
// sums in the tests count on.
YSharedContent* BoxContent(int32 w, int32 h, bool wraps = false) {
    YSharedContent* c = nullptr;
    YSharedContent::Create(c);
    c->data.SetObject(new Box(w, h, wraps), true);
    c->data.SetBorders(0, 0);
    return c;
}

// The built-in style with the bar's sizes 6, 6 and 4, noting the entries it
// draws by their left edge ("*" for the current one).
class BarStyle : public YBuiltinStyle {
public:
    // Pins the sizes that enter the layout: an entry is its content plus 6 + 6 pixels wide and
    // starts 4 pixels before the previous one ends. Other metrics still come from the built-in
    // style.
    int32 GetMetric(int32 metric) override {
        switch (metric) {
            case YStdMetric::MenuBarLeftSize: return 6;
            case YStdMetric::MenuBarRightSize: return 6;
            case YStdMetric::MenuBarOverlapSize: return 4;
            default: return YBuiltinStyle::GetMetric(metric);
        }
    }
    void DrawMenuBarItem(YControl* control, YDrawer* drawer, int32 x1, int32 y1, int32 x2, int32 y2, bool current,
                         bool enabled) override {
        drawn.push_back(std::to_string(x1) + (current ? "*" : ""));
        YBuiltinStyle::DrawMenuBarItem(control, drawer, x1, y1, x2, y2, current, enabled);
    }
    std::vector<std::string> drawn;
};

YMenu* MenuOf(std::vector<int32> ids) {
    auto* menu = new YMenu(nullptr, YString());
    for (int32 id : ids)
        menu->AddItem(new YMenuItem(YString("entry"), -1, id));
    return menu;
}

class MenuBarTest : public ytest::UiWindowTest {
protected:
    void SetUp() override {
        UiWindowTest::SetUp();
        barStyle.LoadDefinition(windows);
        window->SetStyle(&barStyle);
    }
    void TearDown() override {
        // The bar goes first, while its window and style are still in place, and the window lets
        // go of barStyle before the base class tears down. If a test has already deleted the bar,
        // this is null and the delete does nothing.
        delete bar;
        bar = nullptr;
        window->SetStyle(nullptr);
        UiWindowTest::TearDown();
    }
    // Entries of the widths, the first two with menus (the bar owns them).
    YMenuBar* Make(std::vector<int32> widths, bool menus) {
        bar = ykit::Overlay(new YMenuBar(window, YString("bar")), 10, 10, 300, 24);
        for (size_t i = 0; i < widths.size(); ++i) {
            YSharedContent* c = BoxContent(widths[i], 12);
            // Entry 0 gets the ids 1 and 2, entry 1 gets 11 and 12. Later entries have no menu,
            // although they carry OwnsMenu as well.
            YMenu* menu = menus && i < 2 ? MenuOf({int32(10 * i + 1), int32(10 * i + 2)}) : nullptr;
            bar->AddItem(new Item(c, menu, YMenuBar::OwnsMenu | YMenuBar::Enabled));
            YSharedContent::Release(c);
        }
        bar->OnMenu.AddHandler(&log, &Log::OnMenu);
        return bar;
    }
    // Takes x and y relative to the bar and adds the window's screen position and the bar's offset
    // in the window.
    void Mouse(uint32_t kind, int32 x, int32 y) {
        const YRect bounds = YControl::GetWindowSystem()->GetWindowBounds(window);
        YCarbon::SynthesizeMouse(kind, bounds.left + bar->windowOffset.x + x, bounds.top + bar->windowOffset.y + y);
        ui.Settle();
    }
    int32 EntryX(int32 index) {
        const YRect r = bar->GetItemRect(index);
        return (r.left + r.right) / 2;
    }
    void ClickEntry(int32 index) {
        Mouse(YCarbon::kEventMouseDown, EntryX(index), 12);
        Mouse(YCarbon::kEventMouseUp, EntryX(index), 12);
    }
    struct Log : YEventTarget {
        void OnMenu(YOnMenuParams* p) { events.push_back(p); menus.push_back(p->menu); items.push_back(p->item); }
        std::vector<YOnMenuParams*> events;
        std::vector<YMenu*> menus;
        std::vector<YObject*> items;
    } log;
    BarStyle barStyle;
    YMenuBar* bar = nullptr;
};

}  // namespace

// Each entry is its content plus 12 wide, and each after the first steps back by 4: 42 pixels from
// 0 end at 41, 52 from 38 end at 89, 62 from 86 end at 147. Right edges are inclusive, so the
// total is 148 and offset 148 already misses. Offset 39 lies in entries 0 and 1, and the left one
// wins.
TEST_F(MenuBarTest, EntriesOverlapByTheStylesSizeAndAnOverlapHitsTheLeftOne) {
    Make({30, 40, 50}, false);
    Open();
    int32 w = 0, h = 0;
    bar->GetMinimalContentSize(w, h);
    EXPECT_EQ(148, w);
    EXPECT_EQ(12, h);
    const int32 left = bar->GetClientRect().left;
    const struct {
        int32 left, right;
    } expected[] = {{0, 41}, {38, 89}, {86, 147}};
    for (int32 i = 0; i < 3; ++i) {
        const YRect r = bar->GetItemRect(i);
        EXPECT_EQ(left + expected[i].left, r.left) << i;
        EXPECT_EQ(left + expected[i].right, r.right) << i;
    }
    const int32 y = bar->GetClientRect().top;
    EXPECT_EQ(0, bar->HitTest(left + 39, y));
    EXPECT_EQ(1, bar->HitTest(left + 42, y));
    EXPECT_EQ(-1, bar->HitTest(left + 148, y));

    YMenuBar empty(window, YString("empty"));
    int32 ew = 5, eh = 5;
    empty.GetMinimalContentSize(ew, eh);
    EXPECT_EQ(0, ew);
    EXPECT_EQ(0, eh);
    EXPECT_EQ(-1, empty.HitTest(0, 0));
}

// The box is 30 by 10. At height 20 wrapping would need only 300 / 20 + 7 = 22, so the natural 30
// stays; at 11 it needs 34, which is wider and is taken. At 5 the content is already higher, so
// the wrapped width of 67 is not used and the height stays 10.
TEST_F(MenuBarTest, AWrappingContentTakesTheWidthForTheBarsHeight) {
    bar = ykit::Overlay(new YMenuBar(window, YString("bar")), 10, 10, 300, 24);
    YSharedContent* c = BoxContent(30, 10, true);
    bar->AddItem(new Item(c, nullptr, YMenuBar::Enabled));
    YSharedContent::Release(c);
    bar->MeasureItems(20);
    EXPECT_EQ(30, bar->Items.items[0]->Width) << "the wider of the two";
    EXPECT_EQ(20, bar->Items.items[0]->Height);
    bar->MeasureItems(11);
    EXPECT_EQ(30 * 10 / 11 + 7, bar->Items.items[0]->Width);
    EXPECT_EQ(11, bar->Items.items[0]->Height);
    bar->MeasureItems(5);
    EXPECT_EQ(30, bar->Items.items[0]->Width);
    EXPECT_EQ(10, bar->Items.items[0]->Height) << "already higher than asked";
}

TEST_F(MenuBarTest, MenuModeOpensMovesKeepsTheEntryOnEscapeAndPostsOneChoice) {
    Make({30, 40, 50}, true);
    Open();
    YMenu* file = bar->Items.items[0]->Menu;
    YMenu* edit = bar->Items.items[1]->Menu;
    ClickEntry(0);
    EXPECT_TRUE(bar->MenuMode);
    EXPECT_EQ(0, bar->Current);
    EXPECT_TRUE(file->IsWindowVisible());
    EXPECT_EQ(bar, file->Opener);
    Mouse(YCarbon::kEventMouseMoved, EntryX(1), 12);
    EXPECT_EQ(1, bar->Current);
    EXPECT_FALSE(file->IsWindowVisible());
    EXPECT_TRUE(edit->IsWindowVisible());
    ui.Key("Escape");
    EXPECT_FALSE(bar->MenuMode);
    EXPECT_EQ(1, bar->Current) << "a cancel keeps the entry";
    EXPECT_FALSE(edit->IsWindowVisible());
    EXPECT_TRUE(log.events.empty());

    // Escape ended menu mode but left Current at 1, so this click has to open the menu of an entry
    // that is already current.
    ClickEntry(1);
    ASSERT_TRUE(edit->IsWindowVisible());
    const YRect bounds = YControl::GetWindowSystem()->GetWindowBounds(edit);
    const YRect row = edit->GetItemRect(1);
    YCarbon::SynthesizeMouse(YCarbon::kEventMouseDown, bounds.left + 5, bounds.top + (row.top + row.bottom) / 2);
    YCarbon::SynthesizeMouse(YCarbon::kEventMouseUp, bounds.left + 5, bounds.top + (row.top + row.bottom) / 2);
    ui.Settle();
    ASSERT_EQ(1u, log.events.size());
    EXPECT_EQ(edit, log.menus[0]);
    EXPECT_EQ(edit->items->items[1], log.items[0]);
    EXPECT_EQ(-1, bar->Current);
    EXPECT_FALSE(bar->MenuMode);
    EXPECT_FALSE(edit->IsWindowVisible());
}

// Entry 2 comes after the two that Make gives menus. Its click is seen both by the item's OnClick
// and by the bar's OnMenu, where the menu is null and the item is the entry itself.
TEST_F(MenuBarTest, AnEntryWithoutMenuPostsItsClickAndTheBarsMenuEvent) {
    Make({30, 40, 50}, true);
    Open();
    struct Clicks : YEventTarget {
        int32 count = 0;
        void On(YOnNotifyParams*) { ++count; }
    } clicks;
    Item* help = bar->Items.items[2];
    help->OnClick.AddHandler(&clicks, &Clicks::On);
    ClickEntry(2);
    EXPECT_EQ(1, clicks.count);
    ASSERT_EQ(1u, log.events.size());
    EXPECT_EQ(nullptr, log.menus[0]);
    EXPECT_EQ(help, log.items[0]);
    EXPECT_EQ(-1, bar->Current);
    EXPECT_FALSE(bar->MenuMode);
}

TEST_F(MenuBarTest, TheCurrentEntryIsPaintedLast) {
    Make({30, 40, 50}, false);
    Open();
    // Entry 0 would come first in index order, so finding it last shows that the current entry is
    // held back. The list is cleared after opening, so that only entries drawn from here on are
    // counted.
    bar->Current = 0;
    barStyle.drawn.clear();
    bar->Invalidate();
    window->RenderWindowNow();
    ui.Settle();
    ASSERT_EQ(3u, barStyle.drawn.size());
    EXPECT_EQ(std::to_string(bar->GetItemRect(0).left) + "*", barStyle.drawn.back());
}

// Both menus are borrowed, without OwnsMenu, so the test deletes them itself: one before its entry
// and one after. The second order has no expectation; a write into the freed entry would show only
// as a crash or in a memory checker.
TEST_F(MenuBarTest, AMenuDestroyedElsewhereLeavesItsEntryWithout) {
    Make({30}, false);
    YMenu* borrowed = MenuOf({1});
    YSharedContent* c = BoxContent(20, 12);
    Item* entry = new Item(c, borrowed, YMenuBar::Enabled);
    YSharedContent::Release(c);
    bar->AddItem(entry);
    delete borrowed;
    EXPECT_EQ(nullptr, entry->Menu);
    // A menu that outlives its entry is not written to afterwards.
    YMenu* kept = MenuOf({2});
    c = BoxContent(20, 12);
    bar->AddItem(new Item(c, kept, YMenuBar::Enabled));
    YSharedContent::Release(c);
    delete bar;
    bar = nullptr;
    delete kept;
}

TEST_F(MenuBarTest, XmlItemsWithNestedItemsGetTheirOwnMenus) {
    YXmlItem element;
    element.SetName(YString("menubar"));
    YXmlItem* file = element.AddSubItem(YString("item"));
    file->SetAttribute(YString("text"), YString("File"));
    file->AddSubItem(YString("item"))->SetAttribute(YString("id"), YString("7"));
    element.AddSubItem(YString("item"))->SetAttribute(YString("text"), YString("About"));
    bar = new YMenuBar(window, YString("bar"));
    bar->LoadFromXml(element);
    ASSERT_EQ(2, bar->Items.count);
    ASSERT_NE(nullptr, bar->Items.items[0]->Menu);
    EXPECT_EQ(7, bar->Items.items[0]->Menu->items->items[0]->Id);
    EXPECT_EQ(nullptr, bar->Items.items[1]->Menu);
    EXPECT_EQ(YMenuBar::OwnsMenu | YMenuBar::Enabled, bar->Items.items[0]->MenuBarItemFlags);
    EXPECT_EQ("About", ykit::Ascii(bar->Items.items[1]->Content->data.text));
}
