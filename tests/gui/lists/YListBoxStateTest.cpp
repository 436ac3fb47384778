/*
 * Tests how a list box exchanges data with XML: building it and its items from a layout, reading
 * its attributes, exporting help, and saving and restoring its state. The tests build small XML
 * trees by hand, pass them to the box and compare its fields, item flags and posted events. Saved
 * items are matched by their text and not by their index, so restoring also works in a list with
 * another order. The last test uses a row type that takes part in clearing but not in restoring.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "core/YTranslation.h"
#include "gui/window/YControlXmlLoader.h"
#include "io/YXmlItem.h"
#include "tests/gui/lists/YListFixture.h"

using namespace ylisttest;
using Strings = std::vector<std::string>;
using Attributes = std::initializer_list<std::pair<const char*, const char*>>;

namespace {

// Returns the new child, so that a caller can nest further items below it.
YXmlItem* Add(YXmlItem& parent, const char* name, Attributes attributes) {
    YXmlItem* child = parent.AddSubItem(YString(name));
    for (const auto& a : attributes)
        child->SetAttribute(YString(a.first), YString(a.second));
    return child;
}

// A missing attribute reads as "-", which keeps it apart from one that is present but empty.
std::string Attribute(YXmlItem& item, const char* name) {
    return ykit::Ascii(item.GetAttribute(YString(name), YString("-")));
}

// "id:check:selected" per saved item.
std::string SavedItems(YXmlItem& state) {
    std::string out;
    for (int32 i = 0; i < state.ChildCount(); ++i) {
        YXmlItem& c = *state.Child(i);
        if (ykit::Ascii(c.Name()) != "item")
            continue;  // the control base's own children
        // An item with a selection but no saved check gives "Two:-:1 ", for example.
        out += Attribute(c, "id") + ":" + Attribute(c, "check") + ":" + Attribute(c, "selected") + " ";
    }
    return out;
}

}  // namespace

TEST_F(ListTest, TheLoaderBuildsAListBoxWithItsItems) {
    YXmlItem root;
    // The index 2 refers to items that are read from the children, so it can be applied no earlier
    // than after them.
    YXmlItem* list = Add(root, "listbox", {{"id", "files"}, {"selected", "2"}, {"itemchecks", "1"}});
    Add(*list, "item", {{"text", "alpha"}});
    // The upper-case element name is accepted like "item".
    Add(*list, "ITEM", {{"text", "beta"}, {"check", "6"}, {"enabled", "0"}});
    Add(*list, "item", {{"text", "gamma"}, {"hascheckbox", "0"}, {"selected", "1"}, {"alignment", "right,top"}});
    Add(*list, "item", {{"text", "delta"}, {"check", "3"}});
    YControl::YXmlLoader::LoadChildren(window, root, false);
    auto* box = dynamic_cast<YListBox*>(window->FindControl(YString("files")));
    ASSERT_NE(nullptr, box);
    // The loader made this box and not Make, so the handler has to be attached by hand before
    // Events runs the queue.
    box->OnSelect.AddHandler(&log, &EventLog::Selected);
    ASSERT_EQ(4, box->GetCount());
    EXPECT_EQ(2, box->current) << "selected once the items exist";
    EXPECT_TRUE(Events().empty()) << "silently";
    EXPECT_TRUE(box->HasOption(YListBoxFlags::ItemChecks));
    EXPECT_TRUE(box->HasOption(YListBoxFlags::OwnsItems));
    // Bit 4 means enabled, 8 selected, 0x20 a check box, and the low two bits hold the check.
    // Without attributes an item gets 0x24. Beta loses the 4 and stores 6 & 3 = 2, which gives
    // 0x22; gamma loses 0x20 and gains 8, which gives 0x0C; delta adds 3 and becomes 0x27.
    const uint8 flags[] = {0x24, 0x22, 0x0C, 0x27};
    for (int32 i = 0; i < 4; ++i)
        EXPECT_EQ(flags[i], box->GetItem(i)->flags) << i;
    YContentData& first = box->GetItem(0)->content->data;
    EXPECT_EQ("alpha", ykit::Ascii(first.text));
    EXPECT_NE(0, first.textFlags & 0x10) << "one line";
    EXPECT_EQ(YAlignment::LeftCenter, first.alignment);
    EXPECT_EQ(YAlignment::RightTop, box->GetItem(2)->content->data.alignment);
    box->ToggleCheck(3, false);
    EXPECT_EQ(0, box->GetItem(3)->flags & 3) << "a check of 3 toggles to off";
}

TEST_F(ListTest, ListBoxAttributesReadAsDecimalIntegers) {
    struct Case {
        const char* key;
        const char* value;
        uint16 option;
        bool on;
    } cases[] = {
        {"multiselect", "true", YListBoxFlags::MultiSelect, false},
        {"multiselect", "1", YListBoxFlags::MultiSelect, true},
        {"multiselect", "-3", YListBoxFlags::MultiSelect, true},
        {"selectonmove", "1", YListBoxFlags::SelectOnMove, true},
        {"itemmovable", "2x", YListBoxFlags::ItemMovable, true},
        {"itemchecks", "0", YListBoxFlags::ItemChecks, false},
    };
    // A value counts as its leading decimal integer, and a nonzero one turns the option on: "true"
    // reads as 0, "-3" is nonzero and "2x" reads as 2.
    for (const Case& c : cases) {
        Box* box = Make(100, 80);
        // Starting from the opposite state makes sure that the attribute itself has set the
        // option; an ignored attribute would fail the test.
        box->SetOption(c.option, !c.on);
        YXmlItem item;
        item.SetAttribute(YString(c.key), YString(c.value));
        box->LoadFromXml(item);
        EXPECT_EQ(c.on, box->HasOption(c.option)) << c.key << "=" << c.value;
        delete box;
    }
    Box* box = Make(100, 80);
    YXmlItem empty;
    box->LoadFromXml(empty);
    // The 20 comes from ListStyle, which answers the row height metric with its rowHeight.
    EXPECT_EQ(20, box->itemHeight) << "missing: the style's default stays";
    YXmlItem item;
    // An item height of 0 is a valid setting and must not be taken for a missing attribute.
    for (const auto& a : {std::pair<const char*, const char*>{"itemheight", "0"}, {"columncount", "3"},
                          {"columnwidth", "40"}, {"minvisiblerows", "5"}, {"selected", "5"}})
        item.SetAttribute(YString(a.first), YString(a.second));
    box->LoadFromXml(item);
    EXPECT_EQ(0, box->itemHeight) << "variable rows";
    EXPECT_EQ(3, box->columnCount);
    EXPECT_EQ(40, box->columnWidth);
    EXPECT_EQ(5, box->minVisibleRows);
    EXPECT_EQ(0, box->current) << "no items yet: \"selected\" does nothing";
}

TEST_F(ListTest, AColumnCountFromXmlWaitsWhileComputingColumnsRelayoutsAShownWindow) {
    Box* box = Make(250, 80);
    Fill(box, 6);
    LayOut(box);
    window->SetFlag(YControl::Flag::Shown, true);
    YXmlItem columns;
    columns.SetAttribute(YString("columncount"), YString("2"));
    box->LoadFromXml(columns);
    // The box was laid out with one column across its client width of 250. The unchanged width
    // shows that the new count has not reached the layout yet.
    EXPECT_EQ(250, box->columnWidth) << "stored only";
    YXmlItem compute;
    compute.SetAttribute(YString("columnwidth"), YString("100"));
    compute.SetAttribute(YString("computecolumncount"), YString("1"));
    // The client width of 250 holds two whole columns of 100.
    box->LoadFromXml(compute);
    EXPECT_EQ(2, box->columnCount) << "laid out at once";
}

TEST_F(ListTest, HelpListsTheWaysToUseTheListBox) {
    struct Case {
        uint16 options;
        const char* name;
        std::vector<int> lines;
    } cases[] = {
        {0, "Listbox", {1, 3, 4, 5, 6}},
        {YListBoxFlags::MultiSelect | YListBoxFlags::ItemMovable, "Multi-selection listbox", {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    // The empty first entry lets the line numbers in the cases start at 1.
    const char* texts[] = {
        "",
        "<control>Left mouse button</control> selects an item. If you click on a check-box, the item will be "
        "checked/unchecked.",
        "<control>Left mouse button drag</control> changes the order of items by moving selected item(s).",
        "<control>Mouse-wheel</control> scrolls the view.",
        "<control>Arrow keys</control>, <control>page-up</control> and <control>page-down</control> move the "
        "selection.",
        "<control>Space</control> checks or unchecks selected item(s).",
        "<control>Home</control> key selects the first item, <control>End</control> selects the last one.",
        "<control>Click with Ctrl</control> switches items selection state.",
        "<control>Click with Shift</control> selects all items from the clicked one to the selected one.",
    };
    for (const Case& c : cases) {
        Box* box = Make(100, 80);
        box->listFlags |= c.options;
        YXmlItem help;
        // The element is not empty beforehand: the export must append after the existing child but
        // replace the old control name.
        help.AddSubItem(YString("earlier"));
        help.SetAttribute(YString("controlname"), YString("old"));
        box->ExportHelp(help);
        EXPECT_EQ(c.name, Attribute(help, "controlname"));
        // One more than the help lines, for the child "earlier" that stays in front.
        ASSERT_EQ(c.lines.size() + 1, size_t(help.ChildCount()));
        EXPECT_EQ("earlier", ykit::Ascii(help.Child(0)->Name()));
        for (size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ("controlitem", ykit::Ascii(help.Child(int32(i) + 1)->Name()));
            EXPECT_EQ(texts[c.lines[i]], ykit::Ascii(help.Child(int32(i) + 1)->Text()));
        }
        delete box;
    }
}

TEST_F(ListTest, HelpTextsPassThroughTheTranslationsOfTheEmptyContext) {
    auto* table = new YTranslationTable();
    // A key holds the source text, its context and the translation. The second key below has the
    // context "Other", so its translation must not be used.
    table->Add(new YTranslationKey{YString("Listbox"), YString(), YString("Liste")});
    table->Add(new YTranslationKey{YString("<control>Mouse-wheel</control> scrolls the view."), YString("Other"),
                                   YString("wrong context")});
    table->Add(new YTranslationKey{YString("<control>Space</control> checks or unchecks selected item(s)."),
                                   YString(), YString("Leertaste")});
    YTranslationTable::Install(table);
    Box* box = Make(100, 80);
    YXmlItem help;
    box->ExportHelp(help);
    // The table is installed globally, so it is removed before the checks: a failing ASSERT leaves
    // the test at once and would otherwise carry the table into later tests.
    YTranslationTable::Shutdown();
    EXPECT_EQ("Liste", Attribute(help, "controlname"));
    ASSERT_EQ(5, help.ChildCount());
    EXPECT_EQ("<control>Mouse-wheel</control> scrolls the view.", ykit::Ascii(help.Child(1)->Text()));
    EXPECT_EQ("Leertaste", ykit::Ascii(help.Child(3)->Text()));
}

TEST_F(ListTest, SavedStateNamesTheCurrentItemAndTheCheckedOrSelectedOnes) {
    Box* box = Make(100, 80);
    box->listFlags |= YListBoxFlags::ItemChecks | YListBoxFlags::MultiSelect;
    box->AddItem(Text("One"));
    box->AddItem(Text("Two"));
    box->AddItem(Text(""));
    box->AddItem(Text("Four"));
    LayOut(box);
    box->Select(1, false);
    box->SelectAll(false, false);
    // Sets the check bits directly, which posts no event and needs no toggling through the other
    // states.
    box->GetItem(0)->flags |= 2;
    box->SetItemSelected(1, true, false);
    box->GetItem(2)->flags |= 1;  // no text: not saved
    YXmlItem state;
    EXPECT_TRUE(box->SaveState(state));
    EXPECT_EQ("Two", Attribute(state, "selected"));
    // "One" has a check but no selection and "Two" the reverse; a value of zero is left out.
    // "Four" has neither and gets no entry at all.
    EXPECT_EQ("One:2:- Two:-:1 ", SavedItems(state));

    box->SetOption(YListBoxFlags::ItemChecks | YListBoxFlags::MultiSelect, false);
    box->Select(2, false);
    YXmlItem plain;
    box->SaveState(plain);
    EXPECT_EQ("-", Attribute(plain, "selected")) << "the current item has no text";
    EXPECT_EQ("", SavedItems(plain)) << "neither checks nor multi-selection: no items";
}

TEST_F(ListTest, RestoringFindsItemsByTextWithoutRegardToCase) {
    Box* box = Make(100, 80);
    box->listFlags |= YListBoxFlags::ItemChecks | YListBoxFlags::MultiSelect;
    for (const char* t : {"readme.txt", "Notes", "README.TXT", "Plain", "Other"})
        box->AddItem(Text(t));
    // Overwrites the whole flags byte, so the check box bit that new items have is gone.
    box->GetItem(3)->flags = YListItemFlags::Enabled;  // no check box
    LayOut(box);
    // Gives item 4 a check and a selection that the saved state does not mention, to show that
    // loading clears old marks first.
    box->GetItem(4)->flags |= 1;
    box->SetItemSelected(4, true, false);
    Events();
    YXmlItem state;
    state.SetAttribute(YString("selected"), YString("NOTES"));
    // This id equals items 0 and 2 apart from case, and just item 0 may take the values.
    Add(state, "item", {{"id", "Readme.TXT"}, {"check", "2"}, {"selected", "1"}});
    Add(state, "item", {{"id", "notes"}, {"check", "5"}});
    // The 256 does not fit into eight bits: its low byte is 0, which means not selected.
    Add(state, "item", {{"id", "plain"}, {"check", "1"}, {"selected", "256"}});
    // No item has this text, so the entry is skipped without an event.
    Add(state, "item", {{"id", "missing"}, {"check", "1"}});
    box->LoadState(state);
    EXPECT_EQ(1, box->current);
    EXPECT_EQ(2, box->GetItem(0)->flags & 3) << "the first of two equal texts";
    EXPECT_EQ(0, box->GetItem(2)->flags & 3);
    EXPECT_EQ(1, box->GetItem(1)->flags & 3) << "5 stores its low two bits";
    EXPECT_EQ(0, box->GetItem(3)->flags & 3) << "no check box: the check is not restored";
    EXPECT_EQ(0, box->GetItem(4)->flags & 3) << "reset first";
    EXPECT_EQ("10000", Selected(box)) << "256 reads as not selected";
    // The events follow the order of restoring: first the current item, then entry by entry the
    // check and the selection. The entries "plain" and "missing" change nothing and post nothing.
    EXPECT_EQ((Strings{"select", "check readme.txt", "select", "check Notes"}), Events());

    box->GetItem(1)->flags |= 1;
    YXmlItem again;
    // Without a "selected" attribute the current item stays, so a select event would be an error
    // here.
    Add(again, "item", {{"id", "notes"}, {"check", "5"}});
    box->LoadState(again);
    EXPECT_EQ(Strings{"check Notes"}, Events()) << "5 differs from 1 even when the item was reset to 0 first";

    YXmlItem gone;
    gone.SetAttribute(YString("selected"), YString("vanished"));
    box->GetItem(0)->flags |= 1;
    box->LoadState(gone);
    EXPECT_EQ(1, box->current) << "a saved current item that is gone leaves the current one";
    EXPECT_EQ(0, box->GetItem(0)->flags & 3) << "but every check is cleared";
}

TEST_F(ListTest, AStateSavedByOneListComesBackInAnotherWhoseTextsDifferInCase) {
    const uint16 options = YListBoxFlags::ItemChecks | YListBoxFlags::MultiSelect;
    Box* from = Make(100, 80);
    from->listFlags |= options;
    for (const char* t : {"Alpha", "Beta", "Gamma", "Delta"})
        from->AddItem(Text(t));
    LayOut(from);
    from->Select(2, false);
    from->SelectAll(false, false);
    // Selects the current item and one more, so the current item and the selection can be told
    // apart after loading.
    from->SetItemSelected(2, true, false);
    from->SetItemSelected(3, true, false);
    from->SetCheck(0, 2, false);
    from->SetCheck(3, 1, false);
    YXmlItem state;
    ASSERT_TRUE(from->SaveState(state));

    Box* to = Make(100, 80);
    to->listFlags |= options;
    // The order is reversed and the case changed, so matching by index or by exact spelling would
    // give other results.
    for (const char* t : {"DELTA", "gamma", "beta", "alpha", "ALPHA"})
        to->AddItem(Text(t));
    LayOut(to);
    to->LoadState(state);
    EXPECT_EQ(1, to->current) << "gamma";
    EXPECT_EQ("11000", Selected(to));
    // "Delta" was saved with 1 and now stands at index 0; "Alpha" was saved with 2 and goes to
    // index 3, while "ALPHA" at index 4 stays at 0.
    const int32 checks[] = {1, 0, 0, 2, 0};
    for (int32 i = 0; i < 5; ++i)
        EXPECT_EQ(checks[i], to->GetItem(i)->flags & 3) << i << ": the first of the equal texts only";
}

TEST_F(ListTest, WithoutChecksOrMultiSelectionOnlyTheCurrentItemIsRestored) {
    Box* box = Make(100, 80);
    for (const char* t : {"a", "b"})
        box->AddItem(Text(t));
    LayOut(box);
    YXmlItem state;
    state.SetAttribute(YString("selected"), YString("A"));
    // Item "b" exists and has a check box, so its check stays 0 just because the box has neither
    // of the two options.
    Add(state, "item", {{"id", "b"}, {"check", "1"}});
    box->LoadState(state);
    EXPECT_EQ(0, box->GetItem(1)->flags & 3);
    EXPECT_TRUE(Events().empty()) << "already current: nothing posted";
}

namespace {

// A row kept by its owner whose saved state is only ever cleared, as the
// menus' and the combo edit's rows are.
struct MenuLikeRow {
    // With no traits specialization for this row, the list takes the restore mode, content and
    // text from the row's own members.
    static constexpr YListStateRestore kListRestore = YListStateRestore::ClearOnly;
    // The usual 0x24 of a new item plus a check of 1, so that there is something to clear.
    uint8 flags = 0x25;
    YSharedContent* content = nullptr;
    // The row creates its content here and releases it in its destructor, so the pointer is valid
    // for as long as the row lives.
    MenuLikeRow() { YSharedContent::Create(content); }
    ~MenuLikeRow() { YSharedContent::Release(content); }
    YSharedContent* GetListContent(YControl*, bool) { return content; }
    YString GetListText() const { return YNamedItem::GetName(content); }
};

}  // namespace

TEST_F(ListTest, MenuAndComboListsOnlyClearTheirStatesOnRestore) {
    using MenuList = YListBoxT<YList<MenuLikeRow, YItemType::Owned>>;
    auto* menu = ykit::Overlay(new MenuList(window, YString("menu")), 0, 0, 100, 80);
    menu->listFlags |= YListBoxFlags::ItemChecks;
    for (int i = 0; i < 3; ++i) {
        auto* row = new MenuLikeRow();
        row->content->data.SetText(YString::FromText(i == 0 ? "zero" : "other"));
        // Adds the selected bit, which makes the flags 0x2D before loading.
        row->flags |= 8;
        menu->AddItem(row);
    }
    menu->Select(1, false);
    YXmlItem state;
    // Names item 0 while item 1 is current. A full restore would move the current item and check
    // "zero".
    state.SetAttribute(YString("selected"), YString("zero"));
    Add(state, "item", {{"id", "zero"}, {"check", "1"}});
    menu->LoadState(state);
    EXPECT_EQ(1, menu->current);
    // Check and selection are cleared in 0x2D, which leaves 0x24 in the three rows, "zero"
    // included.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(0x24, menu->GetItem(i)->flags) << i;
}
