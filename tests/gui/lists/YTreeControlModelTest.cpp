/*
 * Tests the tree's item logic apart from layout and painting: walking in display order, finding
 * children, selecting, checking, opening, and replacing the root. None of these tests lays out the
 * window, so they rely only on item flags and links and on the tree's current and first visible
 * pointers. Most use the standard tree of Root, A with A1 and A2, a closed B with B1, and C.
 * Events returns what was logged since its last call, so each check of it also clears the log for
 * the next step.
 */
#include "tests/gui/lists/YTreeFixture.h"

namespace ytreetest {
namespace {


// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class TreeModelTest : public TreeTest {};

// Display order with the root shown and hidden; the previous item of the
// hidden root's first child is the root itself.
TEST_F(TreeModelTest, NavigatesInDisplayOrder) {
    struct Case {
        bool showRoot;
        const char* order;     // GetFirstItem along GetNextItem
        const char* previous;  // GetPreviousItem of each of them
        const char* last;
    } cases[] = {
        {true, "Root A A1 A2 B C", "null Root A A1 A2 B", "C"},
        {false, "A A1 A2 B C", "Root A A1 A2 B", "C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.showRoot);
        Tree* tree = Make(100, 100);
        tree->SetOption(YTreeOptions::ShowRoot, c.showRoot);
        tree->SetRoot(Standard());
        std::string order, previous;
        int32 index = 0;
        // One walk checks three functions against each other: the nth item reached by GetNextItem
        // must have display index n, and looking up n must give that item back.
        for (Item* p = tree->GetFirstItem(); p != nullptr; p = tree->GetNextItem(p), ++index) {
            order += (order.empty() ? "" : " ") + Name(p);
            previous += (previous.empty() ? "" : " ") + Name(tree->GetPreviousItem(p));
            EXPECT_EQ(tree->GetDisplayIndex(p), index);
            EXPECT_EQ(tree->GetItemAtIndex(index), p);
        }
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(previous, c.previous);
        EXPECT_EQ(Name(tree->GetLastItem()), c.last);
        // After the walk index equals the number of displayed items, 6 with the root and 5
        // without, and so lies one past the last valid index.
        EXPECT_EQ(tree->GetItemAtIndex(index), nullptr);
        EXPECT_EQ(tree->GetDisplayIndex(Find(tree->root, "B1")), -1);  // below a closed item
        EXPECT_EQ(tree->IsDisplayed(tree->root), c.showRoot);
        delete tree;
    }
}

TEST_F(TreeModelTest, HiddenRootShowsItsChildrenEvenWhenClosed) {
    Tree* tree = Make(100, 100);
    tree->SetOption(YTreeOptions::ShowRoot, false);
    Item* root = Standard();
    // A hidden root has no row on which it could be opened, so its Open flag must not decide
    // whether its children are displayed.
    root->flags &= ~YTreeItemFlags::Open;
    tree->SetRoot(root);
    EXPECT_EQ(Name(tree->GetFirstItem()), "A");
    EXPECT_EQ(Name(tree->GetNextItem(root)), "A");
    EXPECT_TRUE(tree->IsDisplayed(Find(root, "C")));
}

TEST_F(TreeModelTest, EmptyTreesGiveNothing) {
    Tree* tree = Make(100, 100);
    EXPECT_EQ(tree->GetFirstItem(), nullptr);
    EXPECT_EQ(tree->GetLastItem(), nullptr);
    EXPECT_EQ(tree->GetItemAtIndex(0), nullptr);
    EXPECT_EQ(tree->CountDisplayed(), 0);
    // The second kind of empty tree: a root exists, but it is hidden and has no children, so there
    // is still nothing to display.
    tree->SetOption(YTreeOptions::ShowRoot, false);
    tree->SetRoot(Add(nullptr, "Root"));
    EXPECT_EQ(tree->GetFirstItem(), nullptr);
    EXPECT_EQ(tree->CountDisplayed(), 0);
}

TEST_F(TreeModelTest, FindsChildrenByNameIgnoringCase) {
    Tree* tree = Make(100, 100);
    Item* root = Add(nullptr, "Root");
    Add(root, "");
    Add(root, "Presets");
    Add(root, "PRESETS");
    tree->SetRoot(root);
    // Both spellings match, and the first in child order wins: index 1, not 2. A name that is not
    // found gives -1, as does searching an item without children.
    EXPECT_EQ(tree->FindChild(root, YString("presets")), 1);
    EXPECT_EQ(tree->FindChild(root, YString("")), -1);
    EXPECT_EQ(tree->FindChild(root, YString("other")), -1);
    EXPECT_EQ(tree->FindChild(Find(root, "Presets"), YString("x")), -1);
}

TEST_F(TreeModelTest, SelectFiresOnlyForAChange) {
    Tree* tree = Make(100, 100);
    tree->SetRoot(Standard());
    Item* a = Find(tree->root, "A");
    tree->Select(a, true);
    EXPECT_EQ(Events(), std::vector<std::string>{"select"});
    tree->Select(a, true);
    // This does change the current item, but the second argument turns the notification off.
    tree->Select(Find(tree->root, "C"), false);
    EXPECT_TRUE(Events().empty());
    // Null is a valid selection. Going from C to no item counts as a change and is reported.
    tree->Select(nullptr, true);
    EXPECT_EQ(tree->current, nullptr);
    EXPECT_EQ(Events(), std::vector<std::string>{"select"});
}

TEST_F(TreeModelTest, TogglesChecksOfEnabledItemsOnly) {
    struct Case {
        // The check state sits in the low bits. State 0 becomes 1, and 1, 2 and 3 all go back to
        // 0. The last case has Open but not Enabled, so its state 1 stays and no event is sent.
        uint8 flags;
        uint8 after;
        bool fired;
    } cases[] = {
        {YTreeItemFlags::NewItem | 0, YTreeItemFlags::NewItem | 1, true},
        {YTreeItemFlags::NewItem | 1, YTreeItemFlags::NewItem, true},
        {YTreeItemFlags::NewItem | 2, YTreeItemFlags::NewItem, true},
        {YTreeItemFlags::NewItem | 3, YTreeItemFlags::NewItem, true},
        {YTreeItemFlags::Open | 1, YTreeItemFlags::Open | 1, false},
    };
    Tree* tree = Make(100, 100);
    Item* root = Add(nullptr, "Root");
    Item* parent = Add(root, "P");
    Item* child = Add(parent, "X");
    tree->SetRoot(root);
    for (const Case& c : cases) {
        child->flags = c.flags;
        // Reset for every case, so that a change reaching the parent would show up in that same
        // case.
        parent->flags = YTreeItemFlags::NewItem;
        tree->ToggleCheck(child);
        EXPECT_EQ(child->flags, c.after);
        EXPECT_EQ(parent->flags, uint8(YTreeItemFlags::NewItem));  // checks do not spread
        EXPECT_EQ(Events(), c.fired ? std::vector<std::string>{"check X"} : std::vector<std::string>{});
    }
}

TEST_F(TreeModelTest, ClosingAnAncestorOfTheCurrentItemMakesItCurrentSilently) {
    Tree* tree = Make(100, 100);
    tree->SetRoot(Standard());
    Item* a = Find(tree->root, "A");
    tree->Select(Find(tree->root, "A2"), false);
    // Closing A hides the current A2, so A takes over. Only the expand event is sent; there is no
    // select event, although the current item changed.
    tree->ToggleOpen(a);
    EXPECT_EQ(tree->current, a);
    EXPECT_EQ(a->flags & YTreeItemFlags::Open, 0);
    EXPECT_EQ(Events(), std::vector<std::string>{"expand A"});
    tree->ToggleOpen(a);
    EXPECT_NE(a->flags & YTreeItemFlags::Open, 0);
    EXPECT_EQ(Events(), std::vector<std::string>{"expand A"});
    // Without children there is nothing to open or close, so no event is sent.
    tree->ToggleOpen(Find(tree->root, "C"));  // a leaf
    EXPECT_TRUE(Events().empty());
}

TEST_F(TreeModelTest, OpensAncestorsAndResetsSubtrees) {
    Tree* tree = Make(100, 100);
    tree->SetRoot(Standard());
    Item* b1 = Find(tree->root, "B1");
    // With true this opens B and Root, the ancestors of B1, which makes B1 displayed.
    tree->OpenAncestors(b1, true);
    EXPECT_TRUE(tree->IsDisplayed(b1));
    // Gives A1 a check state, so that the reset has something to clear below A as well as A's own
    // Open flag.
    Find(tree->root, "A1")->flags |= 2;
    tree->ResetItemStates(Find(tree->root, "A"));
    EXPECT_EQ(Find(tree->root, "A")->flags, YTreeItemFlags::Enabled | YTreeItemFlags::HasCheckBox);
    EXPECT_EQ(Find(tree->root, "A1")->flags, YTreeItemFlags::Enabled | YTreeItemFlags::HasCheckBox);
    EXPECT_NE(Find(tree->root, "B")->flags & YTreeItemFlags::Open, 0);  // outside the subtree
    // With false the same walk closes the ancestors, up to and including the root.
    tree->OpenAncestors(b1, false);
    EXPECT_EQ(tree->root->flags & YTreeItemFlags::Open, 0);
}

// Counts its deletions.
struct Watch : YObject {
    explicit Watch(int32* deleted) : count(deleted) {}
    ~Watch() override { ++*count; }
    // Belongs to the test and must outlive the watch, whose destructor writes through it.
    int32* count;
};

TEST_F(TreeModelTest, SetRootDeletesAnOwnedTreeOnce) {
    int32 deleted = 0;
    Tree* tree = Make(100, 100);
    Item* first = Standard();
    // The attachment is handed over with ownership, so it dies with B1. As B1 is two levels down,
    // the count shows that the whole tree was deleted, not just its root.
    Find(first, "B1")->SetAttachment(new Watch(&deleted), true);
    tree->SetRoot(first);
    // Setting the same root again must not delete the tree that is about to be shown.
    tree->SetRoot(first);
    EXPECT_EQ(deleted, 0);
    tree->SetRoot(Standard());
    EXPECT_EQ(deleted, 1);
}

// A hidden window keeps current and first visible item only when they lie
// in the new tree; pointers into the replaced tree are cleared, also when
// that tree was not deleted.
TEST_F(TreeModelTest, SetRootOnAHiddenWindowDropsPointersIntoTheOldTree) {
    Tree* tree = Make(100, 100);
    // The tree no longer deletes replaced items, so old stays valid after the switch and the test
    // deletes both trees itself at the end.
    tree->SetOption(YTreeOptions::OwnsItems, false);
    Item* old = Standard();
    tree->SetRoot(old);
    tree->current = Find(old, "A1");
    tree->firstVisible = Find(old, "A");
    Item* other = Standard();
    tree->SetRoot(other);
    EXPECT_EQ(tree->current, nullptr);
    EXPECT_EQ(tree->firstVisible, nullptr);

    tree->current = Find(other, "A1");
    tree->firstVisible = Find(other, "A");
    Item* a = Find(other, "A");
    // A1 and A both lie within the new root's subtree, so both pointers are kept.
    tree->SetRoot(a);  // a subtree of the shown tree
    EXPECT_EQ(Name(tree->current), "A1");
    EXPECT_EQ(Name(tree->firstVisible), "A");
    // Detaches the items before they are deleted below, so the control is not left pointing at
    // freed memory.
    tree->SetRoot(nullptr);
    EXPECT_EQ(tree->current, nullptr);
    delete old;
    delete other;
}

}  // namespace
}  // namespace ytreetest
