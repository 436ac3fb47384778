/*
 * Exercises the helpers with which a YControl builds, clears and fills its own layouts, finds its
 * screen work area and drops a help button that has nothing to show. Each layout test hangs
 * children on one 200 by 100 owner window, calls a helper, then reads the owner's layouts list and
 * each child's placingLayout, which have to agree. Where positions matter, Layout runs afterwards
 * and turns those assignments into coordinates. The fixture swaps in a window system that records
 * the points it is asked for, so the work area tests can check the question as well as the answer.
 */
#include <gtest/gtest.h>

#include "YLayoutFixture.h"
#include "core/YException.h"
#include "gui/style/YCaptionButton.h"
#include "gui/window/YLayoutGrid.h"

using Flag = YControl::Flag;

namespace {

// Remembers the point the work area was asked for.
class PointWindowSystem : public ykit::TestWindowSystem {
public:
    // The answer is the same for every point, so a wrong point shows up in asked and not in the
    // returned rectangle. The points are kept as "x,y" text to compare in one go.
    YRect GetScreenWorkArea(Point point) override {
        asked.push_back(std::to_string(point.x) + "," + std::to_string(point.y));
        return {0, 20, 1279, 799};
    }
    std::vector<std::string> asked;
};

class HelpersTest : public ykit::LayoutFixture {
protected:
    // Builds the whole environment itself without calling the base SetUp, because the window
    // system has to be the recording one from the start. points and system are the same object;
    // points keeps the derived type so that asked can be read. The owner is made last, once
    // YGlobalWindows is set.
    void SetUp() override {
        style = new ykit::TestStyle();
        points = new PointWindowSystem();
        system = points;
        windows = new YWindows(nullptr, style, system);
        YGlobalWindows = windows;
        owner = MakeWindow("owner", 200, 100);
    }

    PointWindowSystem* points = nullptr;
};

// Has no help text, so a help button that stays on it can be due to ProvidesOwnHelp and nothing
// else.
class OwnHelp : public YControl {
public:
    explicit OwnHelp(YControl* parent) : YControl(parent, YString("ownhelp")) {}
    bool ProvidesOwnHelp() override { return true; }
};

}  // namespace

TEST_F(HelpersTest, ClearLayoutsDeletesEveryLayoutAndReleasesItsControls) {
    YLayoutTop* top = new YLayoutTop(owner);
    YControl* a = Add(top, "a");
    YLayoutGrid* grid = new YLayoutGrid(owner, 2, 0);
    YControl* b = Add(grid, "b");
    // Both layouts have to go, the strip and the grid. Their controls must lose the InLayout flag
    // and the placingLayout pointer too, or they would go on pointing at deleted layouts.
    owner->ClearLayouts();
    EXPECT_EQ(0, owner->layouts.count);
    for (YControl* c : {a, b}) {
        EXPECT_FALSE(c->HasFlag(Flag::InLayout));
        EXPECT_EQ(nullptr, c->placingLayout);
    }
}

TEST_F(HelpersTest, StackChildrenTopGivesEachFreeChildItsOwnStripFromFirstOn) {
    YControl* before = Child("before", 10, 10);
    YControl* held = Child("held", 10, 10);
    YLayoutLeft* left = new YLayoutLeft(owner);
    left->AddControl(held);
    YControl* client = Child("client", 10, 10);
    owner->SetClientControl(client);
    YControl* one = Child("one", 30, 10);
    YControl* two = Child("two", 30, 12);
    // The argument is the index of the first child to take. Index 0 (before) is skipped, held
    // stays in its left layout, and the client control is passed over, so one and two each get a
    // strip: 1 + 2 = 3 layouts.
    owner->StackChildrenTop(1);
    ASSERT_EQ(3, owner->layouts.count);
    EXPECT_EQ(left, held->placingLayout);
    EXPECT_EQ(nullptr, before->placingLayout);
    EXPECT_EQ(nullptr, client->placingLayout);
    EXPECT_EQ(owner->layouts.items[1], one->placingLayout);
    EXPECT_EQ(owner->layouts.items[2], two->placingLayout);
    EXPECT_NE(nullptr, dynamic_cast<YLayoutTop*>(owner->layouts.items[2]));
    Layout(owner);
    EXPECT_EQ(0, one->posy);
    // The strips stack in child order, so two begins where the 10 rows of one end.
    EXPECT_EQ(10, two->posy);
}

TEST_F(HelpersTest, ArrangeChildrenClientPutsTheFreeChildrenIntoOneClientLayout) {
    YControl* held = Child("held", 10, 10);
    YLayoutTop* top = new YLayoutTop(owner);
    top->AddControl(held);
    YControl* a = Child("a", 10, 10, 0, 100);
    YControl* b = Child("b", 10, 10, 0, 100);
    // The first argument is the child index to start at, the second becomes the direction of the
    // new layout. held already has a layout and is left where it is.
    owner->ArrangeChildrenClient(0, 1);
    ASSERT_EQ(2, owner->layouts.count);
    YLayoutClient* client = dynamic_cast<YLayoutClient*>(owner->layouts.items[1]);
    ASSERT_NE(nullptr, client);
    EXPECT_EQ(1, client->direction);
    EXPECT_EQ(2, client->controls.count);
    EXPECT_EQ(client, a->placingLayout);
    EXPECT_EQ(client, b->placingLayout);
    EXPECT_EQ(top, held->placingLayout);
    Layout(owner);
    // held takes 10 of the 100 rows at the top. The 90 that remain are split evenly between a and
    // b, 45 each, so b starts at 10 + 45 = 55.
    EXPECT_EQ(10, a->posy);
    EXPECT_EQ(45, a->sizey);
    EXPECT_EQ(55, b->posy);
}

TEST_F(HelpersTest, ArrangeChildrenInGridCyclesThroughTheColumnsOfTheLastLine) {
    YControl* a = Child("a", 10, 10);
    YControl* b = Child("b", 10, 10);
    YControl* c = Child("c", 10, 10);
    // Without a grid of the caller's a new one with a single line is made. Three children in two
    // columns wrap around on that line: a goes to column 0, b to column 1, then c to column 0
    // again, which pushes a out of the layout.
    YLayoutGrid* grid = owner->ArrangeChildrenInGrid(0, 2, nullptr);
    ASSERT_NE(nullptr, grid);
    EXPECT_EQ(grid, owner->layouts.items[owner->layouts.count - 1]);
    EXPECT_EQ(2, grid->columns);
    EXPECT_EQ(1, grid->lines.count);
    EXPECT_EQ(c, grid->GetCell(0, 0));
    EXPECT_EQ(b, grid->GetCell(1, 0));
    EXPECT_FALSE(a->HasFlag(Flag::InLayout));

    // A grid of the caller's: its last line is filled, held children move.
    YLayoutGrid* other = new YLayoutGrid(owner, 3, 2);
    EXPECT_EQ(other, owner->ArrangeChildrenInGrid(1, 3, other));
    EXPECT_EQ(b, other->GetCell(0, 1));
    EXPECT_EQ(c, other->GetCell(1, 1));
    EXPECT_EQ(nullptr, other->GetCell(0, 0));
    EXPECT_EQ(other, c->placingLayout);
}

TEST_F(HelpersTest, ArrangeChildrenInGridRefusesColumnsTheGridCannotHave) {
    Child("a", 10, 10);
    YLayoutGrid* grid = new YLayoutGrid(owner, 2, 0);
    int32 layouts = owner->layouts.count;
    // The count has to be refused before anything is built or moved. The checks below see to it
    // that no layout was added and that the caller's grid gained neither line nor control. Three
    // columns are fine for a new grid but too many for one that has two.
    for (int32 columns : {0, -2, 33})
        EXPECT_THROW(owner->ArrangeChildrenInGrid(0, columns, nullptr), YException) << columns;
    EXPECT_THROW(owner->ArrangeChildrenInGrid(0, 3, grid), YException);
    EXPECT_EQ(layouts, owner->layouts.count);
    EXPECT_EQ(0, grid->lines.count);
    EXPECT_EQ(0, grid->controls.count);
}

TEST_F(HelpersTest, TheWorkAreaIsAskedForTheCentreOfTheWindow) {
    owner->posx = 100;
    owner->posy = 50;
    YControl* inside = Child("inside", 10, 10);
    YRect area = inside->GetScreenWorkArea();
    EXPECT_EQ(20, area.top);
    EXPECT_EQ(799, area.bottom);
    owner->SetFlag(Flag::Collapsed, true);
    owner->collapsedSize = {0, 20};
    owner->GetScreenWorkArea();
    YControl lone;
    lone.GetScreenWorkArea();
    // The child asks for its window, whose centre is rounded down: 100 + 199 / 2 = 199 and 50 + 99
    // / 2 = 99. Collapsed, the height is 20, so y is 50 + 19 / 2 = 59, while the zero collapsed
    // width leaves x at 199. A control without a window asks for 0,0.
    EXPECT_EQ(std::vector<std::string>({"199,99", "199,59", "0,0"}), points->asked);
}

TEST_F(HelpersTest, TheWorkAreaNeedsAWindowSystem) {
    YGlobalWindows = nullptr;
    EXPECT_THROW(owner->GetScreenWorkArea(), YException);
    // Put back before the fixture is torn down.
    YGlobalWindows = windows;
}

TEST_F(HelpersTest, TheHelpButtonGoesOnlyWhenThereIsNoHelpToShow) {
    YCaptionButton withHelp(YString("a"), nullptr, YString("Explains"));
    // Passing kEnabled alone leaves the button hidden, and the help text of a hidden button does
    // not count.
    YCaptionButton hiddenWithHelp(YString("b"), nullptr, YString("Explains"), YCaptionButton::kEnabled);
    YCaptionButton withoutHelp(YString("c"), nullptr);
    struct Case {
        const char* what;
        int32 captiontype;
        uint8 flags;
        bool useParentHelp;
        bool helpFromSubtree;
        const char* helpText;
        int32 child;  // 0 none, 1 visible with help, 2 hidden with help, 3 visible grouping
        YCaptionButton* button;
        uint8 expected;
    };
    // The help button is the bit with value 8 in captionFlags, so 15 turns into 7 when it is
    // dropped and the other three bits have to survive. A control without a caption is left alone
    // even though it has no help.
    const Case cases[] = {
        {"no help at all", 2, 15, false, false, "", 0, nullptr, 7},
        {"no caption", 0, 15, false, false, "", 0, nullptr, 15},
        {"no help button", 2, 7, false, false, "", 0, nullptr, 7},
        {"the parent's help", 2, 15, true, false, "", 0, nullptr, 15},
        {"own help text", 1, 8, false, false, "Explains", 0, nullptr, 8},
        {"a child with help", 2, 15, false, false, "", 1, nullptr, 15},
        {"a hidden child with help", 2, 15, false, false, "", 2, nullptr, 7},
        {"a grouping child", 2, 15, false, false, "", 3, nullptr, 15},
        {"grouping: children not asked", 2, 15, false, true, "", 1, nullptr, 7},
        {"a caption button with help", 2, 15, false, false, "", 0, &withHelp, 15},
        {"a hidden caption button with help", 2, 15, false, false, "", 0, &hiddenWithHelp, 7},
        {"a caption button without help", 2, 15, false, false, "", 0, &withoutHelp, 7},
    };
    for (const Case& k : cases) {
        YControl* c = Child("c", 10, 10);
        c->captiontype = k.captiontype;
        c->captionFlags = k.flags;
        c->SetFlag(Flag::UseParentHelp, k.useParentHelp);
        c->SetFlag(Flag::HelpFromSubtree, k.helpFromSubtree);
        c->helpText = YString(k.helpText);
        if (k.child != 0) {
            YControl* inner = WindowTest::Child(c, "inner", 5, 5);
            inner->helpText = YString(k.child == 3 ? "" : "Inner help");
            // The grouping child has no text of its own; the flag by itself counts as help. Set on
            // the control being asked, the same flag has the opposite effect, as its children are
            // then not consulted.
            inner->SetFlag(Flag::HelpFromSubtree, k.child == 3);
            inner->SetFlag(Flag::Visible, k.child != 2);
        }
        if (k.button != nullptr)
            c->captionButtons.Add(k.button);
        c->DropUnusedHelpButton();
        EXPECT_EQ(k.expected, c->captionFlags) << k.what;
        // The buttons are locals shared by the cases, so the list is emptied before its control is
        // deleted.
        c->captionButtons.Clear();
        delete c;
    }
    OwnHelp* own = new OwnHelp(owner);
    own->captiontype = 2;
    own->DropUnusedHelpButton();
    EXPECT_EQ(15, own->captionFlags);
}

TEST_F(HelpersTest, TheClientAreaPassDropsAnUnusedHelpButton) {
    owner->captiontype = 2;
    YControl* helped = Child("helped", 10, 10);
    helped->captiontype = 1;
    helped->helpText = YString("Help");
    (new YLayoutTop(owner))->AddControl(helped);
    Layout(owner);
    EXPECT_EQ(15, owner->captionFlags);
    // Once hidden, the child no longer counts as a source of help, and the next layout pass takes
    // the owner's button away. The child's own flags stay at 15.
    helped->SetFlag(Flag::Visible, false);
    owner->RecalculateLayout();
    EXPECT_EQ(7, owner->captionFlags);
    EXPECT_EQ(15, helped->captionFlags);
}
