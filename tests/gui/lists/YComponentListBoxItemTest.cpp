/*
 * Covers list rows made from markup: component rows that build it from a name and a description,
 * and a row given finished markup. A component row starts without content, builds it when the list
 * first has to measure it, and keeps it from then on. The component list saves neither selection
 * nor rows, and loading a state clears the checks. The last test follows the reference count of a
 * content shared by two rows and the ownership of the data attached to them.
 */
#include <gtest/gtest.h>

#include "core/YException.h"
#include "gui/lists/YComponentListBoxItem.h"
#include "gui/markup/YSTML.h"
#include "io/YXmlItem.h"
#include "tests/gui/lists/YListFixture.h"

using namespace ylisttest;

namespace {

// Records how often and for what its markup was asked.
class CountingComponent : public YComponentListBoxItem {
public:
    using YComponentListBoxItem::YComponentListBoxItem;
    // Notes the selected argument of each call and leaves the building to the base class, so the
    // length of asked is the number of builds.
    YSTML* BuildMarkup(YControl* list, bool selected) override {
        asked.push_back(selected);
        return YComponentListBoxItem::BuildMarkup(list, selected);
    }
    std::vector<bool> asked;
};

using ComponentList = YComponentListBox;

}  // namespace

TEST_F(ListTest, AComponentRowBuildsItsMarkupOnceOnFirstNeed) {
    // On the stack and still owned by the test: the row only points to it.
    YXmlItem element;
    auto* item = new CountingComponent(&element, YString("Core"), YString("The program itself."));
    EXPECT_EQ(0x24, item->flags);
    EXPECT_EQ(nullptr, item->content);
    auto* list = ykit::Overlay(new ComponentList(window, YString("components")), 0, 0, 200, 100);
    list->listFlags |= YListBoxFlags::ItemChecks;
    // With no fixed height the list has to measure the row during LayOut, and measuring needs the
    // markup.
    list->itemHeight = 0;
    list->AddItem(item);
    LayOut(list);
    ASSERT_NE(nullptr, item->content) << "measured for the variable-height layout";
    EXPECT_EQ(std::vector<bool>{false}, item->asked) << "not selected while measuring";
    // A rebuild would show as another address here, or as a second entry in asked.
    YSharedContent* built = item->content;
    EXPECT_NE(0, built->data.flags & YContentData::kMarkup);
    ASSERT_NE(nullptr, built->data.document);
    list->SetItemSelected(0, true, false);
    list->UpdateLayout();
    EXPECT_EQ(built, item->content) << "kept, never rebuilt";
    EXPECT_EQ(1u, item->asked.size());
    EXPECT_EQ(&element, item->element);
}

TEST_F(ListTest, TheComponentMarkupIsTheBoldNameOverTheJustifiedDescription) {
    YComponentListBoxItem item(nullptr, YString("Docs"), YString("Manuals"));
    // The caller owns what BuildMarkup returns, and the call works without a list.
    std::unique_ptr<YSTML> made(item.BuildMarkup(nullptr, true));
    YSTML expected;
    expected.ParseText(YString("<b>Docs</b><justify>Manuals"));
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(expected.items.count, made->items.count);
}

TEST_F(ListTest, TheComponentListKeepsOnlyTheControlsOwnState) {
    auto* list = ykit::Overlay(new ComponentList(window, YString("components")), 0, 0, 200, 100);
    list->listFlags |= YListBoxFlags::ItemChecks | YListBoxFlags::MultiSelect;
    list->itemHeight = 20;
    for (const char* name : {"Core", "Docs"})
        list->AddItem(new YComponentListBoxItem(nullptr, YString::FromText(name), YString()));
    LayOut(list);
    // Two different check states, both held in the low two flag bits that are read back after
    // LoadState.
    list->SetCheck(0, 1, false);
    list->SetCheck(1, 2, false);
    YXmlItem state;
    list->SaveState(state);
    EXPECT_FALSE(state.HasAttribute(YString("selected")));
    EXPECT_EQ(nullptr, state.FindSubItem(YString("item")));
    EXPECT_EQ(-1, list->FindItemByText(YString("Core"))) << "component rows have no text to find";
    YXmlItem saved;
    // Names the second row, yet current stays 0 after loading because the selection is not
    // restored.
    saved.SetAttribute(YString("selected"), YString("Docs"));
    list->LoadState(saved);
    EXPECT_EQ(0, list->GetItem(0)->flags & 3) << "every check cleared, nothing restored";
    EXPECT_EQ(0, list->GetItem(1)->flags & 3);
    EXPECT_EQ(0, list->current);
}

TEST_F(ListTest, TheUpdateRowShowsItsMarkupWithACheckBox) {
    std::unique_ptr<YListBoxItem> row(YListBoxItem::FromMarkup(
        YString("<tr><td valign=center width=140><center>12kB<center><i>1.2.2026 3:04:05</i></td>"
                "<td><justify><b>Fix</b></justify>Text</td></tr>")));
    EXPECT_EQ(0x24, row->flags);
    EXPECT_NE(nullptr, row->content->data.document);
    EXPECT_EQ(1, row->content->count.load());
}

TEST_F(ListTest, ARowReleasesItsSharedContentAndOwnedData) {
    struct Watched : YObject {
        explicit Watched(bool* gone_) : gone(gone_) {}
        ~Watched() override { *gone = true; }
        bool* gone;
    };
    YSharedContent* shared = nullptr;
    YSharedContent::Create(shared);
    bool owned = false, borrowedGone = false;
    Watched borrowed(&borrowedGone);
    {
        // The count goes from 1 to 3 with two rows, to 2 when the first takes its private copy,
        // and back to 1 when the rows end with this block.
        YListBoxItem a(shared), b(shared);
        EXPECT_EQ(3, shared->count.load());
        // With true the row deletes the data when it goes; with false the data stays with the
        // test, here on the stack.
        a.SetData(new Watched(&owned), true);
        b.SetData(&borrowed, false);
        YXmlItem element;
        element.SetAttribute(YString("text"), YString("own"));
        a.LoadFromXml(element);
        EXPECT_NE(shared, a.content) << "a shared content is copied before it changes";
        EXPECT_EQ(2, shared->count.load());
    }
    EXPECT_TRUE(owned);
    EXPECT_FALSE(borrowedGone);
    EXPECT_EQ(1, shared->count.load());
    YSharedContent::Release(shared);
}
