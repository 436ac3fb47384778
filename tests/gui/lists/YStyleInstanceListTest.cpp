/*
 * Checks a list box that shows style instance records as small marked-up documents, from the
 * content of one row up to clicks, notices and ownership. The fixture swaps in a renderer with a
 * real font, so row heights follow from actual line wrapping. Records live in the fixture and are
 * lent to the list. Notices go into a shared log, which Happened drains after running the pending
 * events, so each check sees only what came since the last one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/lists/YStyleInstanceList.h"
#include "gui/markup/YSTML.h"
#include "io/YXmlItem.h"
#include "tests/gui/lists/YListFixture.h"
#include "tests/gui/markup/YMarkupFixture.h"

using namespace ylisttest;
using Strings = std::vector<std::string>;

namespace {

// Scope 1 is shown as "user" and 0 as "global" in the row's first paragraph.
YStyleInstance* Record(const char* name, const char* style, const std::string& data, uint8 scope) {
    auto* instance = new YStyleInstance();
    instance->name = YString::FromText(name);
    instance->style = YString::FromText(style);
    instance->datapath = YString::FromText(data.c_str());
    instance->scope = scope;
    return instance;
}

// The texts of the document's paragraphs, "|" between paragraphs.
std::string Paragraphs(YSTML& document) {
    std::string out;
    for (YSTMLItem* item : document.items) {
        // Items that are not paragraphs are skipped and leave no separator.
        auto* paragraph = dynamic_cast<YSTMLParagraph*>(item);
        if (paragraph == nullptr)
            continue;
        // The separator depends on text already gathered, so an empty paragraph at the start adds
        // no "|".
        if (!out.empty())
            out += "|";
        for (YSTMLRun* run : paragraph->runs)
            out += ykit::Ascii(run->text);
    }
    return out;
}

// The markup fixture's drawer without spacing around paragraphs.
class TightDrawer : public ymarkuptest::StyleDrawer {
public:
    using StyleDrawer::StyleDrawer;
    int32 GetStdValue(int32 index) override { return index == 10 || index == 11 ? StyleDrawer::GetStdValue(index) : 0; }
};

// Measures markup with a real font (19-pixel lines, 10 pixels a
// character); one drawer serves every request.
class FontRenderer : public ykit::TestRenderer {
public:
    FontRenderer() : canvas(Canvas()), drawer(&canvas) {}
    YDrawer* CreateDrawer(YControl*) override { return &drawer; }
    // Does nothing on purpose: the drawer is a member of the renderer, and CreateDrawer hands out
    // the same object each time, so it must not be deleted.
    void DeleteDrawer(YControl*, YDrawer*) override {}

private:
    static YBitmap Canvas() {
        YBitmap b;
        b.Resize(300, 200);
        return b;
    }
    // Must be declared before drawer, which takes its address: members are constructed in the
    // order of their declaration.
    YBitmap canvas;
    TightDrawer drawer;
};

class InstanceListTest : public ListTest {
protected:
    void SetUp() override {
        // The font engine is started before the base fixture sets up and shut down after the base
        // has torn down, so it is running for as long as anything the base makes might measure
        // text.
        YStartFontEngine();
        ListTest::SetUp();
        style->ReplaceRenderer(new FontRenderer());
        records.Add(Record("Dark", "Plain", "/looks/dark.yrf", 1));
        records.Add(Record("Light", "Plain", "/looks/light.yrf", 0));
        // The path has 1 + 60 + 1 + 60 + 4 = 126 characters, about 1260 pixels at 10 a character,
        // so it has to wrap in a list 280 wide.
        records.Add(Record("Long", "Grain", "/" + std::string(60, 'x') + "/" + std::string(60, 'y') + ".yrf", 0));
    }
    void TearDown() override {
        ListTest::TearDown();
        YShutdownFontEngine();
    }
    // Shows the records as the style manager does: not owned, rows as high
    // as their markup.
    YStyleInstanceListBox* MakeList(int32 width, uint16 options) {
        // The 10 added to the width matches the scroll bar's minimal width, pinned below with its
        // automatic detection off, so the rows keep the width asked for.
        auto* list = ykit::Overlay(new YStyleInstanceListBox(window, YString("instances")), 10, 5, width + 10, 190);
        list->scrollBar->minclientsizex = 10;
        list->scrollBar->SetFlag(YControl::Flag::AutoDetectMinimalSize, false);
        list->SetItemList(&records, false);
        list->SetItemHeight(0);
        // Options are added to the default flags before the layout, so the first layout already
        // takes them into account.
        list->listFlags |= options;
        list->OnSelect.AddHandler(&seen, &Seen::Selected);
        list->OnCheck.AddHandler(&seen, &Seen::Checked);
        LayOut(list);
        return list;
    }
    // Presses and releases in the middle of the row's height, at x in the list's own coordinates.
    // The result tells only whether the press was used; the release is sent either way, so the
    // list is not left in the middle of a click.
    bool Click(YStyleInstanceListBox* list, int32 row, int32 x, uint8 flags = 0) {
        const YRect r = list->GetItemRect(row);
        Message down = At(Message::LeftDown, x, (r.top + r.bottom) / 2, flags);
        Message up = At(Message::LeftUp, x, (r.top + r.bottom) / 2, flags);
        const bool used = list->OnMessage(&down);
        list->OnMessage(&up);
        return used;
    }
    // Runs pending events first so that queued notices reach the log, then swaps the log out,
    // which leaves it empty for the next check.
    Strings Happened() {
        windows->ProcessEvents();
        Strings out;
        out.swap(seen.events);
        return out;
    }

    // Keeps the notices in order of arrival. A check names its record, while a selection is logged
    // without its row, so tests read that from the list.
    struct Seen : YEventTarget {
        void Selected(YOnNotifyParams*) { events.push_back("select"); }
        void Checked(YOnItemParams<YStyleInstance*>* p) { events.push_back("check " + ykit::Ascii(p->item->name)); }
        Strings events;
    } seen;
    YStyleRepository::InstanceList records;
};

}  // namespace

TEST_F(InstanceListTest, ARowShowsNameScopeImplementationAndData) {
    struct Case {
        int32 index;
        const char* shown;
    } cases[] = {
        {0, "Dark (user)|Implementation : Plain|Data : /looks/dark.yrf"},
        {1, "Light (global)|Implementation : Plain|Data : /looks/light.yrf"},
        // Typed names and folder names are shown as they stand, not as markup.
        {3, "a<b & <i>c</i> (user)|Implementation : &lt;|Data : /Rock & <Roll>/x.yrf"},
    };
    // Comes after the three records of SetUp and so gets index 3, as the last case expects. Its
    // style is an entity typed as plain text and must be shown as those four characters, not
    // turned into "<".
    records.Add(Record("a<b & <i>c</i>", "&lt;", "/Rock & <Roll>/x.yrf", 1));
    for (const Case& c : cases) {
        YSharedContent* content = YStyleInstanceRowContent(*records[c.index]);
        ASSERT_NE(nullptr, content->data.document);
        EXPECT_EQ(c.shown, Paragraphs(*content->data.document));
        // The count has to be read before Release gives up the caller's reference.
        EXPECT_EQ(1, content->count.load()) << "the caller's alone";
        YSharedContent::Release(content);
    }
}

// Each row is as high as its markup at the list's width.
TEST_F(InstanceListTest, RowsTakeTheHeightOfTheirMarkupAtTheListsWidth) {
    YStyleInstanceListBox* wide = MakeList(280, 0);
    const int32 shortRow = wide->MeasureItemHeight(0);
    EXPECT_GT(shortRow, 1);
    EXPECT_EQ(shortRow, wide->MeasureItemHeight(1));
    EXPECT_GT(wide->MeasureItemHeight(2), shortRow) << "a long data path wraps";
    const YRect first = wide->GetItemRect(0);
    // Rectangles include their bottom pixel, hence the + 1.
    EXPECT_EQ(shortRow, first.bottom - first.top + 1);
    const int32 longAtWide = wide->MeasureItemHeight(2);
    // The right edge is inclusive too: 139 makes the client 140 pixels wide, half of before.
    // Heights are measured from the client rectangle as it stands, so no new layout is needed.
    wide->clientRect.right = wide->clientRect.left + 139;
    EXPECT_GT(wide->MeasureItemHeight(2), longAtWide) << "narrower, taller";
    // With check boxes the markup has the width beside the box.
    wide->clientRect.right = wide->clientRect.left + 279;
    wide->listFlags |= YListBoxFlags::ItemChecks;
    // Not strictly greater, because a slightly narrower column may still break into the same
    // number of lines.
    EXPECT_GE(wide->MeasureItemHeight(2), longAtWide);
    // Narrower than the check column: still a row to click.
    wide->clientRect.right = wide->clientRect.left + 5;
    EXPECT_GT(wide->MeasureItemHeight(0), 1);
}

// The records keep no flags: every row is enabled and checkable, unchecked
// and unselected, whatever is written to it.
TEST_F(InstanceListTest, RowsAlwaysReadAsEnabledUncheckedAndUnselected) {
    YStyleInstanceListBox* list = MakeList(280, YListBoxFlags::ItemChecks);
    // Drops what was drawn earlier, so that the indexes below count from the start of this one
    // paint.
    style->drawn.clear();
    StateDrawer drawer;
    list->Paint(&drawer);
    ASSERT_GE(style->drawn.size(), 4u);
    // The log alternates: entry 0 is the first row, entry 1 its check box, entry 2 the second row.
    // Only the first row is current, and its flags read 44 against 36 for the next.
    EXPECT_NE(std::string::npos, style->drawn[0].find(" f44 current")) << style->drawn[0];
    EXPECT_NE(std::string::npos, style->drawn[1].find(" s0")) << style->drawn[1];
    EXPECT_NE(std::string::npos, style->drawn[2].find(" f36")) << style->drawn[2];
    // Called only to throw away notices from the setup.
    Happened();

    // Clicking a box reports a check every time; the box stays empty.
    for (int pass = 0; pass < 2; ++pass) {
        // At x 8 the click lands on the check box. Since the check is not stored, the second pass
        // finds the same empty box and reports the same thing again.
        EXPECT_TRUE(Click(list, 1, 8));
        EXPECT_EQ(Strings{"check Light"}, Happened());
    }
    list->SetCheck(1, 0, true);
    EXPECT_EQ(Strings{}, Happened()) << "state 0 does nothing";
    list->SetCheck(1, 2, true);
    EXPECT_EQ(Strings{"check Light"}, Happened());
    const YRect box = list->GetCheckBoxRect(1);
    EXPECT_EQ(YStdCursor::Link, list->GetCursorAt((box.left + box.right) / 2, (box.top + box.bottom) / 2, nullptr));

    // A multi-selection marks nothing, but still reports.
    list->listFlags |= YListBoxFlags::MultiSelect;
    // Rows read as unselected even after this, so selecting one counts as a change and is
    // reported, while deselecting it below has nothing to change and stays silent.
    list->SetItemSelected(2, true, true);
    EXPECT_EQ(Strings{"select"}, Happened());
    list->SetItemSelected(2, false, true);
    EXPECT_EQ(Strings{}, Happened());
    list->SelectAll(true, true);
    EXPECT_EQ(Strings{"select"}, Happened());
    EXPECT_EQ(-1, list->GetFirstSelected());
    // The record named Dark is in the list, yet the list's search by text does not find it.
    EXPECT_EQ(-1, list->FindItemByText(YString("Dark")));
}

TEST_F(InstanceListTest, ClickingARowIsNeverRefusedAsDisabled) {
    // With this option a row that read as disabled could not be chosen; the records have no flags
    // of their own, so the click must go through.
    YStyleInstanceListBox* list = MakeList(280, YListBoxFlags::EnabledItemsOnly);
    EXPECT_TRUE(Click(list, 2, 100));
    EXPECT_EQ(2, list->current);
    EXPECT_EQ(Strings{"select"}, Happened());
}

TEST_F(InstanceListTest, TheListLeavesTheRecordsToTheirOwner) {
    YStyleInstanceListBox* list = MakeList(280, 0);
    YXmlItem state;
    // Makes a row current first, so that SaveState would have a selection to write.
    list->Select(1, false);
    list->SaveState(state);
    EXPECT_FALSE(state.HasAttribute(YString("selected")));
    // The list goes before the records are read: had it freed them, neither the count nor the name
    // could be relied on.
    delete list;
    EXPECT_EQ(3, records.count);
    EXPECT_EQ("Light", ykit::Ascii(records[1]->name));
}
