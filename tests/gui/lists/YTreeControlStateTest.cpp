/*
 * Checks how a tree control is built from XML, how it writes its state into an XML element and
 * reads it back, and what help text it exports. Many tests take a small prepared tree, change
 * flags or options on it, then compare the saved element as text, or restore from text and inspect
 * the items. Saving and restoring share one format: the element itself stands for the root, nested
 * item elements carry open and check, and two path elements lead from below the root to the
 * current and the first visible item.
 */
#include "gui/window/YControlXmlLoader.h"
#include "tests/gui/lists/YTreeFixture.h"

namespace ytreetest {
namespace {

// Flags of an item that is not open and has check state 0. Tests add 1, 2 or 3 to set the check
// state, which sits in the low two bits.
constexpr uint8 kClosed = YTreeItemFlags::Enabled | YTreeItemFlags::HasCheckBox;

class TreeStateTest : public TreeTest {
protected:
    // Root > A > B, as the saved-state example has it: root and A open, B
    // checked and current. The scroll bar's own state is left out.
    Tree* Example() {
        Tree* tree = Make(100, 100);
        tree->SetFlag(YControl::Flag::SaveSubControlState, false);
        tree->SetOption(YTreeOptions::ItemChecks, true);
        Item* root = Add(nullptr, "Root");
        Item* a = Add(root, "A");
        Add(a, "B", kClosed | 1);
        tree->SetRoot(root);
        tree->Select(Find(root, "B"), false);
        // Comes last, so that the events caused by selecting and laying out are dropped before the
        // test looks at any.
        LayOut();
        return tree;
    }
    std::string Saved(Tree* tree) {
        // A fresh local element hides the member of the same name, so a state given to Restore
        // stays untouched.
        YXmlItem state;
        state.SetName(YString("tree"));
        saved = tree->SaveState(state);
        return Dump(state);
    }
    // Restores the state given as text into tree.
    void Restore(Tree* tree, const char* text) {
        // Restore can run several times in one test, and LoadState may add elements to state, so
        // the previous content has to go first.
        state.Clear();
        Parse(state, text);
        tree->LoadState(state);
    }
    YXmlItem state;
    bool saved = false;
};

TEST_F(TreeStateTest, TheLoaderBuildsNestedItemsAndSelectsTheLastMarkedOneSilently) {
    YXmlItem root;
    Parse(root,
          "<ui><treecontrol id=\"t\" showroot=\"0\" itemchecks=\"1\" itemheight=\"18\" minvisiblerows=\"3\">"
          "<item text=\"Top\"><item text=\"A\" selected=\"1\" check=\"5\">"
          "<item text=\"A1\" open=\"0\"><item text=\"deep\"/></item></item>"
          "<item text=\"B\" selected=\"1\" enabled=\"0\" hascheckbox=\"0\"/></item>"
          "<item text=\"ignored\"/></treecontrol></ui>");
    YControl::YXmlLoader::LoadChildren(window, root, false);
    auto* tree = dynamic_cast<Tree*>(window->FindControl(YString("t")));
    ASSERT_NE(tree, nullptr);
    tree->OnSelect.AddHandler(&log, &EventLog::Selected);
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(Name(tree->root), "Top");
    // A and B are both marked as selected; the later one in the text wins.
    EXPECT_EQ(Name(tree->current), "B");
    EXPECT_FALSE(tree->HasOption(YTreeOptions::ShowRoot));
    EXPECT_TRUE(tree->HasOption(YTreeOptions::ItemChecks));
    EXPECT_TRUE(tree->HasOption(YTreeOptions::OwnsItems));
    EXPECT_EQ(tree->itemHeight, 18);
    EXPECT_EQ(tree->minVisibleRows, 3);
    // Of check="5" just the low two bits are kept: 5 & 3 = 1.
    EXPECT_EQ(Find(tree->root, "A")->flags, YTreeItemFlags::NewItem | 1);
    EXPECT_EQ(Find(tree->root, "A1")->flags, kClosed);
    // The two attributes set to 0 clear their bits, which leaves Open, on by default, as the sole
    // flag.
    EXPECT_EQ(Find(tree->root, "B")->flags, YTreeItemFlags::Open);
    Item* deep = Find(tree->root, "deep");
    ASSERT_NE(deep, nullptr);
    // Levels count from the root: Top 0, A 1, A1 2, deep 3.
    EXPECT_EQ(deep->level, 3);
    EXPECT_EQ(Name(deep->parent), "A1");
    EXPECT_EQ(Name(Find(tree->root, "A")->next), "B");
    EXPECT_EQ(Name(Find(tree->root, "B")->previous), "A");
    // A tree has one root, so a second item directly under the control is skipped.
    EXPECT_EQ(Find(tree->root, "ignored"), nullptr);
    YContentData& content = Find(tree->root, "A")->content->data;
    // A new content starts with text flags 8, so this bit was set while the item was built.
    EXPECT_NE(content.textFlags & 0x10, 0);
    EXPECT_EQ(content.alignment, YAlignment::LeftCenter);
}

TEST_F(TreeStateTest, ADescriptionWithoutItemsGetsAnEmptyRoot) {
    YXmlItem description;
    Parse(description, "<treecontrol showroot=\"true\"/>");
    Tree* tree = Make(100, 100);
    tree->LoadFromXml(description);
    ASSERT_NE(tree->root, nullptr);
    EXPECT_EQ(Name(tree->root), "");
    EXPECT_EQ(tree->root->children.count, 0);
    EXPECT_FALSE(tree->HasOption(YTreeOptions::ShowRoot));  // "true" reads as 0
    // Loading also writes the item it had to make up back into the description.
    EXPECT_EQ(Dump(description), "<treecontrol showroot=true><item/></treecontrol>");
}

TEST_F(TreeStateTest, SavesTheExampleState) {
    Tree* tree = Example();
    // The tree element stands for the root, so neither path names it: B is reached as A, B, and a
    // first visible root gives an empty path. A check state of 0 and a closed state are left out,
    // so A has no check and B no open.
    EXPECT_EQ(Saved(tree),
              "<tree open=1><selected><item id=A/><item id=B/></selected><firstvisible/>"
              "<item id=A open=1><item check=1 id=B/></item></tree>");
    EXPECT_TRUE(saved);
}

TEST_F(TreeStateTest, SavingEmptiesTheElementFirst) {
    Tree* tree = Example();
    YXmlItem state;
    Parse(state, "<tree stale=\"1\">text<old/></tree>");
    tree->SaveState(state);
    EXPECT_EQ(Dump(state).find("stale"), std::string::npos);
    EXPECT_EQ(Dump(state).find("old"), std::string::npos);
    // Dump leaves out an element's text, so the text is checked separately.
    EXPECT_EQ(ykit::Ascii(state.Text()), "");
}

TEST_F(TreeStateTest, WithoutItemChecksClosedSubtreesAndChecksAreLeftOut) {
    Tree* tree = Example();
    tree->SetOption(YTreeOptions::ItemChecks, false);
    // With A closed and checks ignored, nothing below the root is left to write.
    Find(tree->root, "A")->flags = kClosed;
    tree->Select(tree->root, false);
    tree->SetFirstVisible(tree->root);
    EXPECT_EQ(Saved(tree), "<tree open=1><selected/><firstvisible/></tree>");
    EXPECT_TRUE(saved);  // the open root alone keeps the state
    // Now the root is closed too and both paths are empty, so SaveState reports that there is
    // nothing to keep.
    tree->root->flags = kClosed;
    Saved(tree);
    EXPECT_FALSE(saved);
}

TEST_F(TreeStateTest, ItemsWithoutANameAreNotSaved) {
    Tree* tree = Example();
    Item* a = Find(tree->root, "A");
    // The content may be shared, so it is fetched through Writable, which copies a shared one
    // first.
    YSharedContent::Writable(a->content).SetText(YString());
    // The path just skips the nameless A, but the item list drops A together with its subtree, so
    // the check of B is not saved.
    EXPECT_EQ(Saved(tree), "<tree open=1><selected><item id=B/></selected><firstvisible/></tree>");
}

TEST_F(TreeStateTest, AHiddenRootIsSavedOpen) {
    Tree* tree = Example();
    tree->SetOption(YTreeOptions::ShowRoot, false);
    // Closed by hand to show that this flag is not what gets written while the root is hidden.
    tree->root->flags = kClosed;
    // With no stored first item, the path comes from the item displayed first, which is A under a
    // hidden root.
    tree->firstVisible = nullptr;
    EXPECT_EQ(Saved(tree),
              "<tree open=1><selected><item id=A/><item id=B/></selected><firstvisible><item id=A/></firstvisible>"
              "<item id=A open=1><item check=1 id=B/></item></tree>");
}

// Grayed used to be written as 1 and came back on.
TEST_F(TreeStateTest, AGrayedItemSurvivesSaveAndRestore) {
    Tree* tree = Example();
    Item* b = Find(tree->root, "B");
    b->flags = kClosed | 2;
    YXmlItem state;
    state.SetName(YString("tree"));
    tree->SaveState(state);
    EXPECT_NE(Dump(state).find("<item check=2 id=B/>"), std::string::npos);
    b->flags = kClosed | 3;  // drawn like on, and saved so
    EXPECT_NE(Saved(tree).find("<item check=1 id=B/>"), std::string::npos);
    // The item holds 3 by now, so reading 2 afterwards proves that the value came from the element
    // saved earlier.
    tree->LoadState(state);
    EXPECT_EQ(b->flags & YTreeItemFlags::CheckState, 2);
}

TEST_F(TreeStateTest, RestoresItemStatesPathsAndChecks) {
    Tree* tree = Example();
    Events();
    // The ids "a" and "b" differ in case from the names and still match. The item called gone has
    // no counterpart in the tree and is passed over.
    Restore(tree,
            "<tree open=\"1\"><selected><item id=\"a\"/><item id=\"b\"/></selected>"
            "<firstvisible><item id=\"A\"/></firstvisible>"
            "<item id=\"A\" open=\"1\"><item id=\"b\" check=\"5\"/><item id=\"gone\" open=\"1\"/></item></tree>");
    EXPECT_EQ(Name(tree->current), "B");
    EXPECT_EQ(Name(tree->firstVisible), "A");
    EXPECT_EQ(Find(tree->root, "B")->flags, kClosed | 1);
    // One select is reported although B was current before, and the first visible item moves from
    // the root to A without a scroll event.
    EXPECT_EQ(Events(), std::vector<std::string>{"select"});
}

TEST_F(TreeStateTest, APathThatBreaksOffSelectsTheDeepestMatch) {
    // The walk stops at the first id without a match: A then gone ends at A, while gone then B
    // ends at the root, as B is not looked for elsewhere. An empty path, or no path element at
    // all, means the root too.
    struct Case {
        const char* path;
        const char* selected;
    } cases[] = {
        {"<selected><item id=\"A\"/><item id=\"gone\"/></selected>", "A"},
        {"<selected><item id=\"gone\"/><item id=\"B\"/></selected>", "Root"},
        {"<selected/>", "Root"},
        {"", "Root"},
    };
    Tree* tree = Example();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Restore(tree, ("<tree open=\"1\">" + std::string(c.path) + "</tree>").c_str());
        EXPECT_EQ(Name(tree->current), c.selected);
    }
}

// "open" counts by its low eight bits; without it the item closes.
TEST_F(TreeStateTest, OpenIsReadFromItsLowEightBits) {
    // 256 has 0 in its low eight bits and so counts as closed, while 2 counts as open. Text that
    // is no number counts as closed.
    struct Case {
        const char* attribute;
        bool open;
    } cases[] = {
        {" open=\"256\"", false}, {" open=\"2\"", true}, {" open=\"1\"", true},
        {" open=\"0\"", false},   {"", false},           {" open=\"yes\"", false},
    };
    Tree* tree = Example();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        Restore(tree, ("<tree open=\"1\"><item id=\"A\"" + std::string(c.attribute) + "/></tree>").c_str());
        EXPECT_EQ((Find(tree->root, "A")->flags & YTreeItemFlags::Open) != 0, c.open);
    }
}

TEST_F(TreeStateTest, RestoringAddsTheMissingPathElements) {
    Tree* tree = Example();
    Restore(tree, "<tree/>");
    EXPECT_EQ(tree->current, tree->root);
    // LoadState creates the path elements it misses in the element it was given, so the caller's
    // XML changes.
    EXPECT_EQ(Dump(state), "<tree><selected/><firstvisible/></tree>");
    EXPECT_EQ(tree->root->flags & YTreeItemFlags::Open, 0);  // no "open": closed
}

TEST_F(TreeStateTest, AHiddenRootNeverBecomesTheFirstVisibleItem) {
    Tree* tree = Example();
    tree->SetOption(YTreeOptions::ShowRoot, false);
    Restore(tree, "<tree><firstvisible/></tree>");
    // The empty path means the root, which has no row here. The field stays null and
    // GetFirstVisible works out A.
    EXPECT_EQ(tree->firstVisible, nullptr);
    EXPECT_EQ(Name(tree->GetFirstVisible()), "A");
}

TEST_F(TreeStateTest, ChecksAreRestoredOnlyWithItemChecks) {
    Tree* tree = Example();
    tree->SetOption(YTreeOptions::ItemChecks, false);
    // A asks for a check, and B still has the one from Example but is not mentioned here; both
    // must end at 0.
    Restore(tree, "<tree open=\"1\"><item id=\"A\" check=\"1\" open=\"1\"/></tree>");
    EXPECT_EQ(Find(tree->root, "A")->flags & YTreeItemFlags::CheckState, 0);
    EXPECT_EQ(Find(tree->root, "B")->flags & YTreeItemFlags::CheckState, 0);  // reset first
}

TEST_F(TreeStateTest, ATreeWithoutRootRestoresOnlyTheBase) {
    Tree* tree = Make(100, 100);
    Restore(tree, "<tree><selected><item id=\"A\"/></selected></tree>");
    EXPECT_EQ(tree->current, nullptr);
    // Unlike with a root, no firstvisible element is added and the given path stays as it was:
    // without items the paths are not processed.
    EXPECT_EQ(Dump(state), "<tree><selected><item id=A/></selected></tree>");
    EXPECT_TRUE(Events().empty());
}

TEST_F(TreeStateTest, ExportsTheHelpLinesAfterExistingChildren) {
    Tree* tree = Make(100, 100);
    YXmlItem help;
    help.AddSubItem(YString("before"));
    tree->ExportHelp(help);
    // One child from before plus five help lines, which is why the loop below reads from index 1.
    ASSERT_EQ(help.ChildCount(), 6);
    EXPECT_EQ(ykit::Ascii(help.GetAttribute(YString("controlname"), YString())), "Tree-control");
    EXPECT_FALSE(help.HasAttribute(YString("info")));
    const char* lines[] = {
        "<control>Left mouse button</control> selects an item. If you click on a check-box, the item will be "
        "checked/unchecked.",
        "<control>Mouse-wheel</control>, <control>up</control> and <control>down</control> arrow keys, "
        "<control>page-up</control> and <control>page-down</control> move the selection.",
        "<control>Enter</control> opens/closes selected item.",
        "<control>Space</control> checks or unchecks selected item.",
        "<control>Home</control> key selects the topmost item, <control>End</control> selects the last one.",
    };
    EXPECT_EQ(ykit::Ascii(help.Child(0)->Name()), "before");
    for (int32 i = 0; i < 5; ++i) {
        EXPECT_EQ(ykit::Ascii(help.Child(i + 1)->Name()), "controlitem");
        // The angle brackets are plain characters of the text, not child elements.
        EXPECT_EQ(ykit::Ascii(help.Child(i + 1)->Text()), lines[i]);
    }
}

}  // namespace
}  // namespace ytreetest
