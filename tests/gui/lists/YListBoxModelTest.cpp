/*
 * Tests the list box as a container of items: index checks, deleting, the current item, check and
 * selection bits, text lookup and the ownership of the item list. Most tests make a box, fill it
 * and then compare its fields, item flags and posted events directly. LayOut throws away pending
 * events, so an event list compared after it holds just what the later steps posted. One test runs
 * the box template over a row type of its own, which reaches the list through a traits
 * specialization.
 */
#include <gtest/gtest.h>

#include "core/YException.h"
#include "tests/gui/lists/YListFixture.h"

using namespace ylisttest;
using Strings = std::vector<std::string>;

TEST_F(ListTest, GetItemRefusesAnIndexOutsideTheItems) {
    Box* box = Make(100, 80);
    EXPECT_THROW(box->GetItem(0), YException) << "no list at all";
    Fill(box, 2);
    for (int32 bad : {-1, 2}) {
        try {
            box->GetItem(bad);
            ADD_FAILURE() << bad;
        } catch (const YException& e) {
            EXPECT_EQ("Index out of range.", ykit::Ascii(e.Message()));
        }
    }
    EXPECT_TRUE(box->IsValidIndex(1));
    EXPECT_FALSE(box->IsValidIndex(2));
}

TEST_F(ListTest, DeletingAndClearingKeepCurrentAnchorAndTopInsideTheList) {
    Box* box = Make(100, 40);
    Fill(box, 6);
    LayOut(box);
    box->Select(5, false);
    // A client height of 40 shows two rows of 20, so bringing item 5 into view puts item 4 on top.
    EXPECT_EQ(4, box->topIndex);
    EXPECT_EQ(Strings{"scroll"}, Events());
    box->DeleteItem(5);
    EXPECT_EQ(4, box->current) << "on the new last item";
    EXPECT_EQ(4, box->anchor);
    // Five items are left and two rows fit, so the highest top index is 5 - 2 = 3.
    EXPECT_EQ(3, box->topIndex);
    YListBoxItem stranger;
    // Neither an item that is not in the list nor the index -1 removes anything, which the count
    // of five confirms.
    box->DeleteItem(&stranger);
    box->DeleteItem(-1);
    EXPECT_EQ(5, box->GetCount());
    box->DeleteItem(box->GetItem(0));
    EXPECT_EQ("1 2 3 4 ", Texts(box));
    box->Clear();
    EXPECT_EQ(0, box->current);
    EXPECT_EQ(0, box->anchor);
    EXPECT_EQ(0, box->topIndex);
    EXPECT_NE(nullptr, box->items) << "the list stays";
    // This includes the top index, which went from 4 to 3 and then to 0 without a scroll event.
    EXPECT_TRUE(Events().empty()) << "deleting posts nothing";
}

TEST_F(ListTest, SelectPostsOnlyWhenTheCurrentItemChangesAndOnlyWhenAsked) {
    Box* box = Make(100, 80);
    Fill(box, 3);
    LayOut(box);
    // Item 0 is current already, and -1 and 3 lie outside the three items, so nothing changes even
    // though posting is asked for.
    for (int32 i : {0, -1, 3})
        box->Select(i, true);
    EXPECT_TRUE(Events().empty());
    box->Select(2, false);
    EXPECT_EQ(2, box->current);
    EXPECT_EQ(2, box->anchor);
    EXPECT_TRUE(Events().empty());
    box->Select(1, true);
    EXPECT_EQ(Strings{"select"}, Events());
}

TEST_F(ListTest, ChecksToggleEnabledItemsAndFollowTheSelection) {
    Box* box = Make(100, 80);
    Fill(box, 4);
    LayOut(box);
    // The low two bits hold the check state: 0 is off, 1 on and 2 grayed. The Enabled bit is left
    // out here, which disables the item.
    box->GetItem(1)->flags = YListItemFlags::HasCheckBox | 2;  // disabled, grayed
    box->SetCheck(0, 1, true);
    box->SetCheck(0, 1, true);
    EXPECT_EQ(Strings{"check item0"}, Events()) << "once: the second changes nothing";
    box->ToggleCheck(1, true);
    EXPECT_EQ(2, box->GetItem(1)->flags & 3) << "a disabled item is left alone";
    box->GetItem(1)->flags |= YListItemFlags::Enabled;
    box->ToggleCheck(1, true);
    EXPECT_EQ(0, box->GetItem(1)->flags & 3) << "grayed toggles to off";
    // Discards what the toggle posted, so that the next comparison starts from an empty log.
    Events();

    box->SetOption(YListBoxFlags::MultiSelect, true);
    box->SelectAll(false, false);
    box->SetItemSelected(0, true, false);
    box->SetItemSelected(2, true, false);
    box->SetItemSelected(3, true, false);
    box->GetItem(3)->flags &= ~YListItemFlags::Enabled;
    // Item 2 goes from 0 to 1, and the other selected items take over that new value instead of
    // being toggled one by one. Item 0 has been 1 since SetCheck above, so it posts nothing.
    box->ToggleCheck(2, true);
    EXPECT_EQ(Strings{"check item2"}, Events()) << "item 0 is on already: the selection follows item 2 to on";
    box->ToggleCheck(2, true);
    // Now both items change, and the events come in item order, not with the toggled item first.
    EXPECT_EQ((Strings{"check item0", "check item2"}), Events()) << "and back to off";
    EXPECT_EQ(0, box->GetItem(3)->flags & 3) << "the disabled selected item stays";
}

TEST_F(ListTest, SelectionBitsAndTheirResetKeepTheOtherFlags) {
    Box* box = Make(100, 80);
    Fill(box, 3);
    LayOut(box);
    box->SetItemSelected(1, true, true);
    box->SelectAll(true, true);
    EXPECT_EQ("000", Selected(box)) << "without MultiSelect the bits stay clear";
    EXPECT_TRUE(Events().empty());
    box->SetOption(YListBoxFlags::MultiSelect, true);
    box->SelectAll(true, true);
    EXPECT_EQ("111", Selected(box));
    EXPECT_EQ(0, box->GetFirstSelected());
    // The item holds 0x24 plus the selected bit 8, that is 0x2C, and these bits make it 0x3E. The
    // reset clears the check bits 3 and the selected bit 8, which leaves 0x34.
    box->GetItem(2)->flags |= 0x10 | 2;
    box->ResetItemStates();
    EXPECT_EQ("000", Selected(box));
    EXPECT_EQ(0x34, box->GetItem(2)->flags);
    box->UpdateLayout();
    EXPECT_EQ("100", Selected(box)) << "a multi-selection without selection selects its current item";
    // The log was last emptied before MultiSelect was set, so this one event is all that
    // SelectAll, the reset and the layout post together.
    EXPECT_EQ(Strings{"select"}, Events());
}

TEST_F(ListTest, FindItemByTextIgnoresCaseAndTakesTheFirst) {
    Box* box = Make(100, 80);
    EXPECT_EQ(-1, box->FindItemByText(YString("x")));
    box->AddItem(Text("Readme.txt"));
    box->AddItem(Text("README.TXT"));
    // The two texts differ in case alone, so the lower index wins. The whole text has to match:
    // the beginning "readme" finds nothing.
    EXPECT_EQ(0, box->FindItemByText(YString("readme.TXT")));
    EXPECT_EQ(-1, box->FindItemByText(YString("readme")));
    EXPECT_EQ(-1, box->FindItemByText(YString()));
}

TEST_F(ListTest, IndexOfTextFindsTheFirstEqualTextAnEmptyOneIncluded) {
    Box* box = Make(100, 80);
    EXPECT_EQ(-1, box->IndexOfText(YString("x"))) << "no items";
    EXPECT_EQ(-1, box->IndexOfText(YString()));
    box->AddItem(Text("Readme.txt"));
    box->AddItem(Text(""));
    box->AddItem(Text("README.TXT"));
    EXPECT_EQ(0, box->IndexOfText(YString("readme.TXT")));
    EXPECT_EQ(-1, box->IndexOfText(YString("readme")));
    // An empty text is an ordinary search value here and matches the item whose own text is empty.
    EXPECT_EQ(1, box->IndexOfText(YString()));
}

TEST_F(ListTest, AnOwnerThatKeepsItsListGetsItBackWhole) {
    auto* list = new YList<YListBoxItem, YItemType::Owned>();
    list->Add(Text("kept"));
    Box* box = Make(100, 80);
    // Passing false leaves the list with the caller, so it must survive the box. The list owns its
    // rows, and deleting it at the end frees them.
    box->SetItemList(list, false);
    LayOut(box);
    EXPECT_EQ(1, box->GetCount());
    delete box;
    EXPECT_EQ(1, list->count);
    delete list;
}

namespace {

// A row with a shown name and a second text it stands for.
struct PairItem {
    PairItem(const char* name, const char* value) : name(YString::FromText(name)), value(YString::FromText(value)) {}
    uint8 flags = YListItemFlags::NewItem;
    YString name;
    YString value;
};

}  // namespace

// The list box template reaches a row through these static functions, so PairItem needs no base
// class or list methods of its own.
template <>
struct YListItemTraits<PairItem> {
    static uint8& Flags(PairItem* item) { return item->flags; }
    // Rows without content are enough here, because the test neither lays out nor draws the box.
    static YSharedContent* Content(PairItem*, YControl*, bool) { return nullptr; }
    static YString Text(PairItem* item) { return item->name; }
    static YString SecondText(PairItem* item) { return item->value; }
    static constexpr YListStateRestore kRestore = YListStateRestore::Full;
};

// The presence of SecondText is detected at compile time, so a row type without it, such as
// YListBoxItem, can still be used in a list box.
static_assert(YHasSecondText<YListItemTraits<PairItem>>::value, "");
static_assert(!YHasSecondText<YListItemTraits<YListBoxItem>>::value, "");

TEST_F(ListTest, SecondTextsAreFoundAndReadForTheCurrentItem) {
    using PairBox = YListBoxT<YList<PairItem, YItemType::Owned>>;
    auto* box = ykit::Overlay(new PairBox(window, YString("pairs")), 10, 5, 110, 80);
    // Nothing listed (no list at all, then an empty one).
    EXPECT_EQ(-1, box->IndexOfSecondText(YString("2")));
    EXPECT_EQ("", ykit::Ascii(box->GetCurrentSecondText()));
    // With no current item this getter falls back to "0", while the one above gives an empty text.
    EXPECT_EQ("0", ykit::Ascii(box->GetSelectedSecondText()));
    box->EnsureItems();
    EXPECT_EQ(-1, box->IndexOfSecondText(YString()));
    EXPECT_EQ("0", ykit::Ascii(box->GetSelectedSecondText()));

    box->AddItem(new PairItem("Low", "q-low"));
    box->AddItem(new PairItem("q-HIGH", "Q-High"));
    box->AddItem(new PairItem("Best", "q-high"));
    struct Case {
        const char* text;
        int32 index;
    };
    // "Q-HIGH" equals the second texts of items 1 and 2 apart from case and gives the first. "Low"
    // is a shown name, not a second text, and "q-hig" is just a beginning, so neither is found.
    for (const Case& c : {Case{"Q-HIGH", 1}, Case{"q-low", 0}, Case{"q-hig", -1}, Case{"Low", -1}, Case{"", -1}})
        EXPECT_EQ(c.index, box->IndexOfSecondText(YString::FromText(c.text))) << c.text;

    // Items 1 and 2 have second texts that differ in case, so the lower-case result shows that
    // item 2 itself is read and not the first match.
    box->Select(2, false);
    EXPECT_EQ("q-high", ykit::Ascii(box->GetCurrentSecondText()));
    EXPECT_EQ("q-high", ykit::Ascii(box->GetSelectedSecondText()));
    // A current index left beyond the items reads nothing.
    box->current = 7;
    EXPECT_EQ("", ykit::Ascii(box->GetCurrentSecondText()));
    EXPECT_EQ("0", ykit::Ascii(box->GetSelectedSecondText()));
}

TEST_F(ListTest, CopyTextCopiesATextAndGivesAnEmptyOneForNone) {
    Box* box = Make(100, 80);
    YString text("kept");
    YString copy = box->CopyText(&text);
    // The source changes after the copy was taken, so the copy must hold a text of its own.
    text = YString("changed");
    EXPECT_EQ("kept", ykit::Ascii(copy));
    EXPECT_EQ("", ykit::Ascii(box->CopyText(nullptr)));
}
