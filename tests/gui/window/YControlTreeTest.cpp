/*
 * Checks what happens to a tree of controls when members are shown, hidden, named, looked up,
 * placed or moved. Hiding either makes room for siblings in a layout or repaints the hole in the
 * parent. Lookup by id uses a snapshot index once BuildIdIndex has run, and a depth-first search
 * otherwise. A window owns its children, so deleting it ends each test, and moving a subtree also
 * changes which window deletes it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "YWindowTestKit.h"
#include "core/YException.h"

using Flag = YControl::Flag;
using ykit::Name;

namespace {

class ControlTreeTest : public ykit::WindowTest {};

// Lists the ids in stored order, since the order inside a bucket is what the caller checks.
std::vector<std::string> BucketNames(const YControlIdIndex& index, int32 bucket) {
    std::vector<std::string> names;
    for (int32 i = 0; i < index.buckets[bucket].count; ++i)
        names.push_back(Name(index.buckets[bucket].items[i]));
    return names;
}

}  // namespace

TEST_F(ControlTreeTest, ShowingAVisibleControlDoesNothing) {
    YControl* window = MakeWindow("w", 100, 100);
    YControl* a = Child(window, "a", 10, 10);
    Layout(window);
    system->log.clear();
    style->Renderer().invalidated.clear();
    a->SetVisible(true);
    EXPECT_TRUE(system->log.empty());
    EXPECT_TRUE(style->Renderer().invalidated.empty());
    delete window;
}

TEST_F(ControlTreeTest, HidingBeforeTheFirstLayoutOnlyChangesFlags) {
    YControl* window = MakeWindow("w", 100, 100);
    YControl* a = Child(window, "a", 10, 10);
    YControl* label = Child(window, "label", 10, 10);
    // The companion follows the visibility of its control in both directions, here without being
    // its child.
    a->companionControl = label;
    a->SetVisible(false);
    EXPECT_FALSE(a->HasFlag(Flag::Visible));
    EXPECT_FALSE(label->HasFlag(Flag::Visible));
    EXPECT_TRUE(system->log.empty());
    // The renderer hears of both controls even though no layout has run; only the native window is
    // left alone.
    EXPECT_TRUE(style->Renderer().hidden.size() == 2);
    a->SetVisible(true);
    EXPECT_TRUE(label->HasFlag(Flag::Visible));
    delete window;
}

TEST_F(ControlTreeTest, HiddenLayoutControlGivesItsPlaceToItsSiblings) {
    YControl* window = MakeWindow("w", 100, 100);
    YLayoutVertical* layout = new YLayoutVertical(window);
    YControl* a = Child(window, "a", 10, 10);
    YControl* b = Child(window, "b", 10, 10);
    YControl* bChild = Child(b, "bchild", 2, 2);
    layout->AddControl(a);
    layout->AddControl(b);
    Layout(window);
    EXPECT_EQ(10, b->posy);
    // Hiding lays the window out again by itself: b moves from 10 to 0 without the test asking for
    // it.
    a->SetVisible(false);
    EXPECT_EQ(0, b->posy);
    b->SetVisible(false);
    // A hidden control is reported before its descendants, and a, already hidden, is not reported
    // again.
    std::vector<std::string> hidden = {"a", "b", "bchild"};
    EXPECT_EQ(hidden, style->Renderer().hidden);
    (void)bChild;
    delete window;
}

TEST_F(ControlTreeTest, HiddenOverlayControlLeavesARepaintedHole) {
    YControl* window = MakeWindow("w", 100, 100);
    YControl* overlay = Child(window, "o", 10, 5);
    overlay->SetFlag(Flag::OverlayControl, true);
    overlay->posx = 30;
    overlay->posy = 40;
    Layout(window);
    system->log.clear();
    style->Renderer().invalidated.clear();
    overlay->SetVisible(false);
    // The hole belongs to the parent, so it is the window that is invalidated, in its own
    // coordinates: 30 + 10 - 1 = 39 and 40 + 5 - 1 = 44. The native rectangle has exclusive edges
    // and ends at 40,45.
    std::vector<std::string> renderer = {"w 30,40,39,44"};
    EXPECT_EQ(renderer, style->Renderer().invalidated);
    std::vector<std::string> native = {"invalidate w 30,40,40,45 1"};
    EXPECT_EQ(native, system->Lines("invalidate"));
    delete window;
}

TEST_F(ControlTreeTest, QualifiedNamesJoinIdsFromTheWindowDown) {
    YControl* window = MakeWindow("window", 100, 100);
    YControl* button = Child(window, "button", 10, 10);
    // The limit applies to each id separately, not to the joined name: "win" and "but" with the
    // underscore make 7 characters.
    YString cut = button->GetQualifiedName(3);
    EXPECT_EQ(0, YString::CompareNoCase(cut, 0, YString("win_but"), 0, 100));
    EXPECT_EQ(7, cut.Length());
    delete window;

    YControl* dialog = MakeWindow("dialog", 100, 100);
    YControl* anonymous = Child(dialog, "x", 10, 10);
    // An empty id is skipped together with its separator, so no double underscore appears.
    anonymous->id = YString();
    YControl* ok = Child(anonymous, "ok", 10, 10);
    YString name = ok->GetQualifiedName();
    EXPECT_EQ(0, YString::CompareNoCase(name, 0, YString("dialog_ok"), 0, 100));
    EXPECT_EQ(9, name.Length());
    anonymous->id = YString("buttons");
    YString full = ok->GetQualifiedName();
    EXPECT_EQ(0, YString::CompareNoCase(full, 0, YString("dialog_buttons_ok"), 0, 100));
    EXPECT_EQ(17, full.Length());
    // "dialog" just fits into six characters and "buttons" loses its last one: 6 + 1 + 6 + 1 + 2 =
    // 16.
    YString six = ok->GetQualifiedName(6);
    EXPECT_EQ(0, YString::CompareNoCase(six, 0, YString("dialog_button_ok"), 0, 100));
    EXPECT_EQ(16, six.Length());
    delete dialog;
}

TEST_F(ControlTreeTest, IdIndexSortsEqualIdsByReverseEntry) {
    YControl* window = MakeWindow("w", 100, 100);
    YControl* upper = Child(window, "Save", 10, 10);
    YControl* a = Child(window, "a", 10, 10);
    YControl* lower = Child(window, "save", 10, 10);
    window->BuildIdIndex();
    ASSERT_NE(nullptr, window->idIndex);
    // The window itself is indexed along with its three children.
    EXPECT_EQ(4, window->idIndex->count);
    // The low four bits of the hash choose one of 16 buckets. The cast to unsigned keeps a
    // negative hash from mattering, and the hash ignores case, so both spellings meet in one
    // bucket.
    int32 saveBucket = static_cast<int32>(static_cast<uint32>(YString::HashNoCase(YString("save"))) & 15);
    int32 upperBucket = static_cast<int32>(static_cast<uint32>(YString::HashNoCase(YString("Save"))) & 15);
    EXPECT_EQ(saveBucket, upperBucket);
    std::vector<std::string> bucket = BucketNames(*window->idIndex, saveBucket);
    auto lowerAt = std::find(bucket.begin(), bucket.end(), "save");
    auto upperAt = std::find(bucket.begin(), bucket.end(), "Save");
    ASSERT_NE(bucket.end(), lowerAt);
    ASSERT_NE(bucket.end(), upperAt);
    // Among equal ids the control added later comes first.
    EXPECT_LT(lowerAt - bucket.begin(), upperAt - bucket.begin());

    EXPECT_EQ(window, window->FindControl(YString("W")));
    EXPECT_EQ(a, window->FindControl(YString("A")));
    YControl* found = window->FindControl(YString("SAVE"));
    // With equal ids the lookup promises one of them, but not which.
    EXPECT_TRUE(found == upper || found == lower);
    EXPECT_EQ(nullptr, window->FindControl(YString("missing")));

    // A snapshot: a later child is not found through the index.
    Child(window, "late", 1, 1);
    EXPECT_EQ(nullptr, window->FindControl(YString("late")));
    window->BuildIdIndex();
    EXPECT_EQ(5, window->idIndex->count);
    EXPECT_NE(nullptr, window->FindControl(YString("late")));
    delete window;
}

TEST_F(ControlTreeTest, FindControlWithoutIndexSearchesDepthFirst) {
    YControl* window = MakeWindow("w", 100, 100);
    YControl* panel = Child(window, "panel", 10, 10);
    YControl* deep = Child(panel, "target", 1, 1);
    Child(window, "target", 1, 1);
    // No index was built, so the tree is searched. The match inside panel is reached before the
    // one directly under the window, because panel's subtree is finished first.
    EXPECT_EQ(deep, window->FindControl(YString("TARGET")));
    EXPECT_EQ(panel, panel->FindControl(YString("panel")));
    // The search begins at the control itself and goes downwards only, so an ancestor is not
    // found.
    EXPECT_EQ(nullptr, deep->FindControl(YString("panel")));
    delete window;
}

TEST_F(ControlTreeTest, PositionInTheParentDependsOnHowTheControlIsPlaced) {
    YControl* window = MakeWindow("w", 100, 100);
    window->layoutRect = {3, 4, 90, 90};
    YControl* c = Child(window, "c", 10, 10);
    c->posx = 10;
    c->posy = 20;
    c->positionOffset = {100, 200};
    // An overlay uses its position alone, even if it is also in a layout. In a layout the offset
    // is added, 10 + 100 = 110, unless noOffset is set. Otherwise the parent's layoutRect counts
    // as well, 10 + 100 + 3 = 113 and 20 + 200 + 4 = 224, and noOffset changes nothing.
    struct Case {
        bool overlay, inLayout, noOffset;
        int32 x, y;
    } cases[] = {
        {true, true, false, 10, 20},
        {false, true, false, 110, 220},
        {false, true, true, 10, 20},
        {false, false, false, 113, 224},
        {false, false, true, 113, 224},
    };
    for (const Case& k : cases) {
        c->SetFlag(Flag::OverlayControl, k.overlay);
        c->SetFlag(Flag::InLayout, k.inLayout);
        c->SetFlag(Flag::NoPositionOffset, k.noOffset);
        EXPECT_EQ(k.x, c->GetWindowX()) << k.overlay << k.inLayout << k.noOffset;
        EXPECT_EQ(k.y, c->GetWindowY()) << k.overlay << k.inLayout << k.noOffset;
    }
    YControl root(nullptr, YString("root"));
    root.posx = 5;
    EXPECT_EQ(5, root.GetWindowX());
    delete window;
}

TEST_F(ControlTreeTest, SetParentMovesTheWholeSubtreeToTheNewWindow) {
    YControl* first = MakeWindow("first", 100, 100);
    YControl* second = MakeWindow("second", 100, 100);
    YControl* panel = Child(first, "panel", 10, 10);
    YControl* leaf = Child(panel, "leaf", 1, 1);
    YControl* target = Child(second, "target", 10, 10);
    panel->SetParent(target);
    EXPECT_EQ(0, first->children.count);
    ASSERT_EQ(1, target->children.count);
    EXPECT_EQ(panel, target->children.items[0]);
    EXPECT_EQ(target, panel->parent);
    EXPECT_EQ(second, panel->ownerWindow);
    // The leaf was not moved itself, so the new window has to be passed down through the subtree.
    EXPECT_EQ(second, leaf->ownerWindow);
    // This window no longer holds the panel, so deleting it must leave the panel and its leaf
    // alive.
    delete first;
    // The moved subtree goes with its new window.
    delete second;
}

TEST_F(ControlTreeTest, SetParentRefusesToMakeACycle) {
    YControl* window = MakeWindow("w", 100, 100);
    YControl* panel = Child(window, "panel", 10, 10);
    YControl* leaf = Child(panel, "leaf", 1, 1);
    // The leaf lies below the panel. The refusal has to come before the panel is detached, so its
    // parent and the window's child count are unchanged afterwards.
    EXPECT_THROW(panel->SetParent(leaf), YException);
    EXPECT_EQ(window, panel->parent);
    EXPECT_EQ(1, window->children.count);
    // Setting the present parent again must not enter the child twice.
    panel->SetParent(window);
    EXPECT_EQ(1, window->children.count);
    delete window;
}

TEST_F(ControlTreeTest, ShowingAWindowAgainRepaintsItWhole) {
    YControl* window = MakeWindow("w", 100, 80);
    Layout(window);
    // Takes the first layout's request, so the repaint below can only come from showing the
    // window.
    window->CollectPaintRects(nullptr);
    style->Renderer().invalidated.clear();
    window->SetVisible(false);
    // A window has no parent in which a hole would need repainting.
    EXPECT_TRUE(style->Renderer().invalidated.empty());
    window->SetVisible(true);
    std::vector<std::string> whole = {"w 0,0,99,79"};
    EXPECT_EQ(whole, style->Renderer().invalidated);
    delete window;
}
