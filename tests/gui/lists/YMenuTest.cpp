/*
 * Checks a menu's size arithmetic, arrow drawing, item markup, XML loading and key handling
 * without running an event loop: messages go straight to OnMessage, and the fakes record what the
 * menu draws or asks of the window system. Row makes items of an exact size, and Size measures the
 * menu and prints width, height and column count. Measuring also updates the row height, the
 * column count and HasSubmenus, so a test that depends on these calls Size first. The top menus
 * are locals of the tests and are gone before TearDown deletes the windows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/YEnumNames.h"
#include "gfx/bitmap/YBitmap.h"
#include "gui/lists/YMenu.h"
#include "gui/markup/YSTML.h"
#include "io/YXmlItem.h"
#include "tests/gui/lists/YListFixture.h"

// Menu sizing, drawing and keys over the control base's fakes.

namespace {

using ylisttest::Message;

// A content of a fixed size whatever the width.
class Sized : public YContentObject {
public:
    Sized(int32 w, int32 h) : width(w), height(h) {}
    YContentObject* Clone() const override { return new Sized(width, height); }
    void Draw(YSharedContent*, YDrawer&, const YRect&) override {}
    void Measure(YSharedContent*, YDrawer&, int32& w, int32& h) override {
        w = width;
        h = height;
    }
    bool CanWrap(YSharedContent*) override { return false; }
    int32 WidthForHeight(YSharedContent*, YDrawer&, int32) override { return width; }
    int32 HeightForWidth(YSharedContent*, YDrawer&, int32, int32* used) override {
        if (used != nullptr)
            *used = width;
        return height;
    }
    int32 MinimalWidth(YSharedContent*, YDrawer&) override { return width; }
    int32 MinimalHeight(YSharedContent*, YDrawer&) override { return height; }
    int32 width, height;
};

// A measuring drawer whose style has a "right" icon 9 pixels wide.
class IconDrawer : public ylisttest::StateDrawer {
public:
    IconDrawer() { arrow.Resize(9, 7); }
    YBitmap* GetStdIcon(int32 index) override { return index == YStdIcon::Right ? &arrow : nullptr; }
    void DrawBitmapFitted(const YRect& dst, const YBitmap&, const YRect&, uint8, uint8, uint32) override {
        arrows.push_back(ylisttest::ListStyle::Rect(dst));
    }
    YBitmap arrow;
    std::vector<std::string> arrows;
};

class IconRenderer : public ylisttest::MeasuringRenderer {
public:
    YDrawer* CreateDrawer(YControl*) override { return new IconDrawer(); }
};

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        style = new ylisttest::ListStyle();
        style->ReplaceRenderer(new IconRenderer());
        system = new ykit::TestWindowSystem();
        windows = new YWindows(nullptr, style, system);
        YGlobalWindows = windows;
    }
    void TearDown() override {
        // The global is cleared before the object behind it is deleted. The style and the window
        // system were handed to YWindows and are not deleted here.
        YGlobalWindows = nullptr;
        delete windows;
    }
    // The reference made by Create is released once the item has been built on the content. Zero
    // borders keep the measured size at exactly w by h.
    static YMenuItem* Row(int32 w, int32 h, int32 id = 0) {
        YSharedContent* content = nullptr;
        YSharedContent::Create(content);
        content->data.SetObject(new Sized(w, h), true);
        content->data.SetBorders(0, 0);
        YMenuItem* item = new YMenuItem(content, id);
        YSharedContent::Release(content);
        return item;
    }
    static std::string Size(YMenu& menu) {
        int32 w = 0, h = 0;
        menu.GetMinimalContentSize(w, h);
        return std::to_string(w) + "x" + std::to_string(h) + " c" + std::to_string(menu.columnCount);
    }
    static void Send(YMenu& menu, int32 kind, uint32 key) {
        Message m;
        m.kind = kind;
        m.key = key;
        menu.OnMessage(&m);
    }

    ylisttest::ListStyle* style = nullptr;
    ykit::TestWindowSystem* system = nullptr;
    YWindows* windows = nullptr;
};

// The menu is 4 pixels wider than its widest row (80 + 4), and each row is 2 higher than its
// content (14 + 2), so three rows give 84 by 48.
TEST_F(MenuTest, SizesFromItemsAndTheWorkArea) {
    YMenu menu(nullptr, YString());
    menu.AddItem(Row(50, 14));
    menu.AddItem(Row(80, 14));
    menu.AddItem(Row(60, 14));
    EXPECT_EQ("84x48 c1", Size(menu));
    EXPECT_EQ(16, menu.itemHeight);
    EXPECT_TRUE(menu.HasOption(YListBoxFlags::PixelItemHeight));
    EXPECT_FALSE(menu.HasSubmenus);

    // A submenu adds the arrow's 9 pixels and 12 of space to every column.
    YMenuItem* withSubmenu = menu.GetItem(1);
    withSubmenu->Submenu = new YMenu(nullptr, YString());
    withSubmenu->OwnsSubmenu = true;
    EXPECT_EQ("105x48 c1", Size(menu));
    EXPECT_TRUE(menu.HasSubmenus);
}

TEST_F(MenuTest, OnlyTheRowWithASubmenuShowsTheArrow) {
    YMenu menu(nullptr, YString());
    menu.AddItem(Row(50, 14));
    menu.AddItem(Row(80, 14));
    menu.GetItem(1)->Submenu = new YMenu(nullptr, YString());
    menu.GetItem(1)->OwnsSubmenu = true;
    Size(menu);
    YSharedContent* content = menu.GetItem(0)->Content;
    IconDrawer drawer;
    // Both calls pass the content of row 0, so the arrow can only follow from the last argument,
    // the row index. The column is 105 pixels wide, 0 to 104 inclusive, and the arrow takes the
    // last 9 + 12 = 21 of them, starting at 84.
    menu.DrawItemContent(&drawer, content, YRect{0, 0, 104, 15}, 1, 0);
    menu.DrawItemContent(&drawer, content, YRect{0, 16, 104, 31}, 1, 1);
    EXPECT_EQ((std::vector<std::string>{"{84,16,104,31}"}), drawer.arrows);
}

// Rows are 16 high, so 48 fit in a column and 120 items need 3 columns. They are spread evenly, 40
// to a column, which gives 40 * 16 = 640 high and 3 * 54 = 162 wide.
TEST_F(MenuTest, ManyItemsSpreadOverColumnsThatFitTheScreen) {
    YMenu menu(nullptr, YString());
    for (int32 i = 0; i < 120; ++i)
        menu.AddItem(Row(50, 14));
    EXPECT_EQ("162x640 c3", Size(menu));  // 48 rows fit 768 pixels

    YMenu two(nullptr, YString());
    two.SetColumnCount(2);
    for (int32 i = 0; i < 3; ++i)
        two.AddItem(Row(50, 14));
    // Three items in two columns take two rows: 2 * 16 = 32 high and 2 * 54 = 108 wide.
    EXPECT_EQ("108x32 c2", Size(two));
}

// A row of 902 pixels fits 768 / 902 = 0 times. Counting that as one row keeps a zero out of the
// column calculation and gives each item a column of its own, 2 * 54 = 108 wide.
TEST_F(MenuTest, ARowHigherThanTheScreenCountsAsOneRow) {
    YMenu menu(nullptr, YString());
    menu.AddItem(Row(50, 900));
    menu.AddItem(Row(50, 900));
    EXPECT_EQ("108x902 c2", Size(menu));
}

TEST_F(MenuTest, RowsNeverGetLowerAndAnEmptyMenuHasTheNoCursor) {
    YMenu menu(nullptr, YString());
    menu.AddItem(Row(50, 30));
    Size(menu);
    EXPECT_EQ(32, menu.itemHeight);
    menu.Clear();
    menu.AddItem(Row(50, 10));
    // The new row needs only 10 + 2 = 12, but the 32 of the first measurement is kept even across
    // Clear. The single item still gets the height of two rows, 64.
    EXPECT_EQ("54x64 c1", Size(menu));  // two rows of the earlier height at least
    EXPECT_EQ(YStdCursor::Link, menu.GetCursorAt(5, 5, nullptr));
    menu.Clear();
    EXPECT_EQ(YStdCursor::No, menu.GetCursorAt(5, 5, nullptr));
}

TEST_F(MenuTest, ItemMarkupOfBothForms) {
    EXPECT_EQ(
        "<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX fillalpha=50 padding=3>"
        "<img icon=clipboardcopy align=center valign=center></td><td valign=center>Copy</td></tr>",
        ykit::Ascii(YMenuItem::OneLineMarkup(YString("Copy"), YStdIcon::ClipboardCopy)));
    // With icon -1 the icon cell is still written, only without an img, so the text stays in the
    // second column.
    EXPECT_EQ(
        "<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX fillalpha=50 padding=3>"
        "</td><td valign=center autosize=1><p><b>Title</b><p>Words</td></tr>",
        ykit::Ascii(YMenuItem::TwoLineMarkup(YString("Title"), YString("Words"), -1)));
    YMenuItem one(YString("<b>x</b>"), -1, 7);
    EXPECT_EQ(7, one.Id);
    EXPECT_EQ(0x24, one.Flags);
    ASSERT_NE(nullptr, one.Content);
    EXPECT_NE(nullptr, one.Content->data.document);
    YMenuItem two(YString("t"), YString("d"), YStdIcon::Up, 3);
    EXPECT_NE(nullptr, two.Content->data.document);
}

TEST_F(MenuTest, XmlItemsWithNestedSubmenus) {
    YXmlItem element;
    element.SetAttribute(YString("columncount"), YString("1"));
    YXmlItem* a = element.AddSubItem(YString("item"));
    a->SetAttribute(YString("text"), YString("Open"));
    a->SetAttribute(YString("icon"), YString("load"));
    a->SetAttribute(YString("id"), YString("4"));
    YXmlItem* b = element.AddSubItem(YString("item"));
    YXmlItem* b1 = b->AddSubItem(YString("item"));
    b1->SetAttribute(YString("id"), YString("10"));
    YXmlItem* b2 = b->AddSubItem(YString("item"));
    b2->SetAttribute(YString("id"), YString("11"));
    b2->AddSubItem(YString("item"))->SetAttribute(YString("id"), YString("20"));
    YMenu menu(nullptr, YString());
    // Loading recurses into nested items: the first item has none and gets no submenu, the second
    // has no id, falls back to 0 and opens 10 and 11, and 11 opens a further menu with 20.
    menu.LoadFromXml(element);
    ASSERT_EQ(2, menu.GetCount());
    EXPECT_EQ(4, menu.GetItem(0)->Id);
    EXPECT_EQ(nullptr, menu.GetItem(0)->Submenu);
    EXPECT_EQ(0, menu.GetItem(1)->Id);
    YMenu* sub = static_cast<YMenu*>(menu.GetItem(1)->Submenu);
    ASSERT_NE(nullptr, sub);
    EXPECT_TRUE(menu.GetItem(1)->OwnsSubmenu);
    ASSERT_EQ(2, sub->GetCount());
    EXPECT_EQ(11, sub->GetItem(1)->Id);
    ASSERT_NE(nullptr, sub->GetItem(1)->Submenu);
    EXPECT_EQ(20, static_cast<YMenu*>(sub->GetItem(1)->Submenu)->GetItem(0)->Id);
}

TEST_F(MenuTest, ASeparatorCannotBeChosen) {
    YMenu menu(nullptr, YString());
    menu.AddItem(Row(50, 14, 5));
    menu.AddSeparator();
    EXPECT_EQ(0x20, menu.GetItem(1)->Flags);
    EXPECT_NE(nullptr, menu.GetItem(1)->Content->data.document);
    // Setting current by hand puts the keys on the separator. Neither Return (13) nor space (32)
    // may set ChosenId or end a modal run. Return on row 0 then does choose, which shows that the
    // refusal came from the row.
    menu.current = 1;
    Send(menu, Message::KeyDown, 13);
    Send(menu, Message::KeyDown, 32);
    EXPECT_EQ(-1, menu.ChosenId);
    EXPECT_TRUE(system->Lines("endmodal").empty());
    menu.current = 0;
    Send(menu, Message::KeyDown, 13);
    EXPECT_EQ(5, menu.ChosenId);
}

TEST_F(MenuTest, ATextItemIsALargePlainHeadingThatCannotBeChosen) {
    YMenu menu(nullptr, YString());
    menu.AddItem(Row(50, 14, 5));
    menu.AddTextItem(YString("Recent files"));
    ASSERT_EQ(2, menu.GetCount());
    YMenuItem* heading = menu.GetItem(1);
    // The same flags as a separator's, without the 0x04 that is set in an ordinary item's 0x24.
    EXPECT_EQ(0x20, heading->Flags);
    EXPECT_EQ("Recent files", ykit::Ascii(heading->Content->data.text));
    EXPECT_EQ(8, heading->Content->data.textFlags);
    EXPECT_EQ(int32(YStdFont::Large1), heading->Content->data.font);
    menu.current = 1;
    Send(menu, Message::KeyDown, 13);
    EXPECT_EQ(-1, menu.ChosenId);
    menu.current = 0;
    Send(menu, Message::KeyDown, 13);
    EXPECT_EQ(5, menu.ChosenId);
}

TEST_F(MenuTest, KeyUpsOfTheMenuKeysAreSwallowed) {
    YMenu menu(nullptr, YString());
    menu.AddItem(Row(50, 14));
    Message up;
    up.kind = Message::KeyUp;
    // Return, Escape, Left, Right and space, given as the characters that key messages carry. Each
    // release must be reported as handled.
    for (uint32 key : {13u, 27u, 28u, 29u, 32u}) {
        up.key = key;
        EXPECT_TRUE(menu.OnMessage(&up)) << key;
    }
}

// Records the messages a menu sends it.
class OpenerControl : public YControl {
public:
    OpenerControl() : YControl(nullptr, YString("bar")) {}
    // Notes the message's key, which is 1 after a choice and 2 after a cancel, and adds " menu"
    // when a source window is given, so "1 menu" stands for a choice.
    bool OnMessage(YControlMessage* message) override {
        if (message->kind == kYMenuClosedMessage)
            closes.push_back(std::to_string(message->key) + (message->sourceWindow != nullptr ? " menu" : ""));
        return true;
    }
    std::vector<std::string> closes;
};

TEST_F(MenuTest, AMenuWithAnOpenerTellsItInsteadOfEndingAModalRun) {
    OpenerControl bar;
    YMenu menu(nullptr, YString());
    menu.AddItem(Row(50, 14, 8));
    menu.ShowAt(30, 40, nullptr, &bar);
    EXPECT_EQ(&bar, menu.Opener);
    EXPECT_EQ(-1, menu.ChosenId);
    Send(menu, Message::KeyDown, 13);
    EXPECT_EQ(8, menu.ChosenId);
    EXPECT_EQ((std::vector<std::string>{"1 menu"}), bar.closes);
    EXPECT_TRUE(system->Lines("endmodal").empty());

    // The menu is shown a second time with 8 still chosen from the first round. After Escape,
    // ChosenId must be -1 again and the old choice gone.
    menu.ShowAt(30, 40, nullptr, &bar);
    Send(menu, Message::KeyDown, 27);
    EXPECT_EQ(-1, menu.ChosenId);
    EXPECT_EQ((std::vector<std::string>{"1 menu", "2 menu"}), bar.closes);
    // Losing the activation does not cancel a menu that has an opener.
    Message lost;
    lost.kind = Message::Activate;
    lost.active = 0;
    menu.ShowAt(30, 40, nullptr, &bar);
    menu.OnMessage(&lost);
    EXPECT_EQ(2u, bar.closes.size());
}

}  // namespace
