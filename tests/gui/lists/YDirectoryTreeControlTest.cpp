/*
 * Runs the directory tree against real folders in the temporary directory and checks which ones it
 * reads, when it reads them and where its pointers end up when nodes go away. Nodes are loaded on
 * access and dropped on closing, so current and firstVisible must leave a branch that is closed,
 * reset or removed. Tests compare the tree as strings from Names, which loads a node, and Order,
 * which walks the rows shown. Armed file faults prove that a folder was left alone: a fault that
 * can still be taken was not met.
 */
#include <unistd.h>

#include <cerrno>

#include "gui/lists/YDirectoryTreeControl.h"
#include "gfx/bitmap/YImageFile.h"
#include "gui/window/YControlXmlLoader.h"
#include "io/YFile.h"
#include "io/YXmlItem.h"
#include "platform/YFileFaults.h"
#include "tests/gui/lists/YTreeFixture.h"
#include "tests/support/YTestSupport.h"

namespace ytreetest {
namespace {

using Node = YDirectoryTreeDynamic;

std::string Sandbox(const std::string& relative) { return ytest::TempDir() + "/tree/" + relative; }
void Folder(const std::string& relative) { YFile::CreatePath(YString::FromText(Sandbox(relative).c_str())); }

// tree/ holds Alpha/ (One/, Two/), beta/ (empty), Gamma/ (x/) and the
// files zz.txt and a.txt.
class DirectoryTreeTest : public TreeTest {
protected:
    void SetUp() override {
        TreeTest::SetUp();
        // CreatePath makes the folders on the way too, so Alpha and Gamma need no entry of their
        // own.
        for (const char* f : {"Alpha/One", "Alpha/Two", "beta", "Gamma/x"})
            Folder(f);
        // Written in the reverse of their sorted order, so the order of creation cannot pass for
        // sorting.
        ytest::WriteFile(Sandbox("zz.txt"), "z");
        ytest::WriteFile(Sandbox("a.txt"), "a");
    }
    YDirectoryTreeControl* MakeTree(bool showFiles = false, bool showIcons = false) {
        // The slash at the end is cut off because the tests append "/Gamma/x" to the root path:
        // "dir/tree/" becomes "dir/tree".
        auto* tree = new YDirectoryTreeControl(window, YString("tree"),
                                               YString::FromText(Sandbox("").substr(0, Sandbox("").size() - 1).c_str()),
                                               showFiles, showIcons);
        // The root's folders as the first look at the tree reads them.
        tree->root->LoadOnAccess();
        return Place(tree, 100, 100);
    }
    static std::string Names(Node* node) {
        // This reads a folder that was not read yet, so a check of loaded has to come before a
        // call of Names.
        node->LoadOnAccess();
        std::string s;
        for (Node* child : node->children)
            s += (s.empty() ? "" : " ") + ykit::Ascii(child->name) + (child->isFile ? "(f)" : "");
        return s;
    }
    // The OnSelect events posted since the last look.
    int Selections() {
        int n = 0;
        for (const std::string& e : Events())
            n += e == "select" ? 1 : 0;
        return n;
    }
    static std::string Order(YDirectoryTreeControl* tree) {
        std::string s;
        // The walk follows the displayed rows, so nothing inside a closed folder appears. The root
        // gets a fixed word in place of its name.
        for (Node* p = tree->GetFirstItem(); p != nullptr; p = tree->GetNextItem(p))
            s += (s.empty() ? "" : " ") + (p == tree->root ? std::string("<root>") : ykit::Ascii(p->name));
        return s;
    }
};

TEST(DirectoryTreeNodeTest, ANodeMadeWithoutArgumentsIsAnEmptyClosedDecoratingFolder) {
    Node node;
    EXPECT_EQ(node.name.Length(), 0);
    EXPECT_EQ(node.GetPath().Length(), 0);
    EXPECT_FALSE(node.isFile);
    EXPECT_FALSE(node.showFiles);
    EXPECT_TRUE(node.showIcons);
    EXPECT_EQ(node.flags, 0x24);
    EXPECT_FALSE(node.loaded);
    EXPECT_FALSE(node.leafKnown);
    EXPECT_EQ(node.children.count, 0);
    EXPECT_EQ(node.parent, nullptr);
    EXPECT_EQ(node.next, nullptr);
    EXPECT_EQ(node.previous, nullptr);
    EXPECT_EQ(node.level, 0);
    EXPECT_EQ(node.decoration.font, -1);
    EXPECT_EQ(node.decoration.icon.width, 0);
    EXPECT_EQ(node.decoration.icon.height, 0);
}

TEST_F(DirectoryTreeTest, FoldersAreReadOnFirstAccessAndDroppedWhenClosed) {
    YDirectoryTreeControl* tree = MakeTree();
    Node* root = tree->root;
    // Folders only, sorted with the case folded.
    EXPECT_EQ("<root> Alpha beta Gamma", Order(tree));
    Node* alpha = root->children.items[0];
    Node* beta = root->children.items[1];
    // Before opening: not read, yet an expander is shown for Alpha only.
    EXPECT_FALSE(alpha->loaded);
    EXPECT_FALSE(alpha->IsLeaf());
    EXPECT_TRUE(beta->IsLeaf());
    // Finding out whether there is anything to expand must not load the node; the leaf answer and
    // the loaded children are kept apart.
    EXPECT_FALSE(alpha->loaded);

    tree->ToggleOpen(alpha);
    EXPECT_EQ("One Two", Names(alpha));
    EXPECT_EQ("<root> Alpha One Two beta Gamma", Order(tree));

    // Closing drops the children; reopening reads the changed disk.
    tree->ToggleOpen(alpha);
    EXPECT_FALSE(alpha->loaded);
    EXPECT_EQ(0, alpha->children.count);
    Folder("Alpha/Three");
    tree->ToggleOpen(alpha);
    EXPECT_EQ("One Three Two", Names(alpha));
    delete tree;
}

TEST_F(DirectoryTreeTest, FilesFollowTheFoldersWhenShown) {
    YDirectoryTreeControl* tree = MakeTree(true);
    EXPECT_EQ("Alpha beta Gamma a.txt(f) zz.txt(f)", Names(tree->root));
    EXPECT_TRUE(tree->root->children.items[3]->IsLeaf());
    delete tree;
}

TEST_F(DirectoryTreeTest, ALinkToItsOwnParentIsNotFollowed) {
    // The target is relative to the link's folder, so Alpha/up leads to tree/, which holds Alpha
    // again. Following it would never end: Alpha/up/Alpha/up and on. A tree of folders leaves the
    // link out, and one with files lists it as a file without children.
    ASSERT_EQ(0, symlink("..", Sandbox("Alpha/up").c_str()));
    YDirectoryTreeControl* folders = MakeTree(false);
    folders->ToggleOpen(folders->root->children.items[0]);
    EXPECT_EQ("One Two", Names(folders->root->children.items[0]));
    delete folders;
    YDirectoryTreeControl* files = MakeTree(true);
    Node* alpha = files->root->children.items[0];
    files->ToggleOpen(alpha);
    EXPECT_EQ("One Two up(f)", Names(alpha));
    EXPECT_TRUE(alpha->children.items[2]->IsLeaf());
    delete files;
}

TEST_F(DirectoryTreeTest, PathsOfNodesAndSelectingAPath) {
    YDirectoryTreeControl* tree = MakeTree();
    const YString base = tree->GetRootPath();
    // GetNodePath is relative to the root and empty for the root and for null, while GetItemPath
    // puts the root path in front and gives just that for null.
    EXPECT_EQ("", ykit::Ascii(tree->GetNodePath(tree->root)));
    EXPECT_EQ("", ykit::Ascii(tree->GetNodePath(nullptr)));
    EXPECT_EQ(ykit::Ascii(base), ykit::Ascii(tree->GetItemPath(nullptr)));

    // Case is folded; the folders on the way are read and opened.
    EXPECT_TRUE(tree->SelectPath(YString("/gamma/X"), false));
    Node* x = tree->current;
    ASSERT_NE(nullptr, x);
    EXPECT_EQ("Gamma/x", ykit::Ascii(tree->GetNodePath(x)));
    EXPECT_EQ(ykit::Ascii(base) + "/Gamma/x", ykit::Ascii(tree->GetItemPath(x)));
    // An index of 0 or more means the row is displayed: Gamma was opened on the way to x.
    EXPECT_GE(tree->GetDisplayIndex(x), 0);
    EXPECT_EQ(0, Selections());

    // Closest against exact: the deepest existing folder on the way.
    EXPECT_EQ(nullptr, tree->FindNodeByPath(YString("Alpha/missing"), false));
    // Without the closest flag a missing part gives null; with it the search stops at the last
    // folder that matched.
    EXPECT_EQ("Alpha", ykit::Ascii(tree->FindNodeByPath(YString("Alpha/missing"), true)->name));
    EXPECT_TRUE(tree->SelectPath(YString("Alpha/missing"), true));
    EXPECT_EQ("Alpha", ykit::Ascii(tree->current->name));
    EXPECT_EQ(1, Selections());
    // Selecting the current node again posts nothing.
    EXPECT_TRUE(tree->SelectPath(YString("alpha"), true));
    EXPECT_EQ(0, Selections());

    EXPECT_TRUE(tree->SelectPath(YString("Alpha/Two"), true));
    EXPECT_EQ("Two", ykit::Ascii(tree->current->name));
    EXPECT_EQ(1, Selections());
    EXPECT_TRUE(tree->SelectPath(YString(""), false));
    EXPECT_EQ(tree->root, tree->current);
    delete tree;
}

TEST_F(DirectoryTreeTest, ClosingTheFolderOfTheFirstVisibleRowMakesItTheFirstVisible) {
    YDirectoryTreeControl* tree = MakeTree();
    Node* alpha = tree->root->children.items[0];
    tree->ToggleOpen(alpha);
    Node* two = alpha->children.items[1];
    // Both pointers are set to a node that closing Alpha deletes, so ToggleOpen has to move them
    // to Alpha or they would dangle.
    tree->firstVisible = two;
    tree->current = two;
    tree->ToggleOpen(alpha);
    EXPECT_EQ(alpha, tree->firstVisible);
    EXPECT_EQ(alpha, tree->current);
    EXPECT_EQ(0, alpha->children.count);
    delete tree;
}

TEST_F(DirectoryTreeTest, ResettingAnItemRereadsItsFoldersAndKeepsNoRowBelowIt) {
    YDirectoryTreeControl* tree = MakeTree();
    EXPECT_EQ(1, tree->GetHelpContext());
    Node* alpha = tree->root->children.items[0];
    tree->ToggleOpen(alpha);
    Node* one = alpha->children.items[0];
    EXPECT_EQ(ykit::Ascii(tree->GetItemPath(alpha)), ykit::Ascii(tree->GetParentPath(one)));
    EXPECT_EQ(ykit::Ascii(tree->GetRootPath()), ykit::Ascii(tree->GetParentPath(alpha)));
    EXPECT_EQ("", ykit::Ascii(tree->GetParentPath(nullptr)));

    tree->current = one;
    tree->firstVisible = one;
    Folder("Alpha/Zero");
    // Alpha itself survives the reset at the same address; its children are deleted, and with them
    // One, which current and firstVisible pointed to.
    tree->ResetTreeItem(alpha);
    EXPECT_EQ(alpha, tree->current);
    EXPECT_EQ(alpha, tree->firstVisible);
    EXPECT_EQ("One Two Zero", Names(alpha)) << "read again";
    delete tree;
}

// Alpha/ is bold and has an icon of 2 x 2, Alpha/Two/ its own of 3 x 3;
// beta/ names an unknown font, Gamma/ holds settings that do not parse.
class DecoratedTreeTest : public DirectoryTreeTest {
protected:
    void SetUp() override {
        DirectoryTreeTest::SetUp();
        // Font names match without regard to case, so BOLD gives YStdFont::Bold. The name of the
        // root element does not matter, as beta shows with s.
        ytest::WriteFile(Sandbox("Alpha/.dirsettings"), "<settings font=\"BOLD\" colour=\"red\"/>");
        ytest::WriteFile(Sandbox("beta/.dirsettings"), "<s font=\"huge\"/>");
        ytest::WriteFile(Sandbox("Gamma/.dirsettings"), "<s font=");
        Icon("Alpha", 2);
        Icon("Alpha/Two", 3);
    }
    static void Icon(const std::string& folder, int32 size) {
        YWritePNGFile(YBitmap(size, size), YString::FromText(Sandbox(folder + "/.directoryicon").c_str()));
    }
};

TEST_F(DecoratedTreeTest, FoldersTakeTheirFontFromTheirOwnSettingsAndTheNearestIcon) {
    YDirectoryTreeControl* tree = MakeTree(true, true);
    EXPECT_EQ(20, tree->itemHeight);
    Node* alpha = tree->root->children.items[0];
    tree->ToggleOpen(alpha);
    // The font has three outcomes: the one named, Normal for a name that is unknown, and -1 where
    // settings are absent or do not parse. The icon passes down from the folder above unless a
    // folder has its own, so One gets 2 and Two gets 3.
    const struct {
        Node* node;
        int32 font;
        int32 icon;
    } cases[] = {
        {alpha, YStdFont::Bold, 2},
        {alpha->children.items[0], -1, 2},  // One: the parent's icon, not its settings
        {alpha->children.items[1], -1, 3},  // Two: its own icon
        {tree->root->children.items[1], YStdFont::Normal, 0},  // beta: unknown font
        {tree->root->children.items[2], -1, 0},                // Gamma: broken settings
        {tree->root->children.items[3], -1, 0},                // a.txt: a file
        {tree->root, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ykit::Ascii(c.node->name));
        EXPECT_EQ(c.font, c.node->decoration.font);
        EXPECT_EQ(c.icon, c.node->decoration.icon.width);
    }
    YSharedContent* row = YTreeItemTraits<Node>::RowContent(alpha, tree);
    EXPECT_EQ(YStdFont::Bold, row->data.font);
    EXPECT_EQ(YContentData::kImageBitmap, row->data.imageKind);
    // The row borrows the bitmap inside the node by address, so the content must not be used after
    // the node is gone; it is released before the tree is deleted.
    EXPECT_EQ(&alpha->decoration.icon, row->data.imageValue.bitmap);
    YSharedContent::Release(row);
    row = YTreeItemTraits<Node>::RowContent(tree->root->children.items[2], tree);
    EXPECT_EQ(-1, row->data.font) << "the tree's own";
    EXPECT_EQ(0, row->data.flags & YContentData::kImage);
    YSharedContent::Release(row);
    delete tree;
}

TEST_F(DecoratedTreeTest, ATreeWithoutIconsOpensNeitherFile) {
    for (const char* file : {"Alpha/.dirsettings", "Alpha/.directoryicon", "Alpha/Two/.directoryicon"})
        YPlatform::FailFileOperation(Sandbox(file), EIO, YPlatform::FileOp::Open);
    YDirectoryTreeControl* tree = MakeTree(false, false);
    Node* alpha = tree->root->children.items[0];
    tree->ToggleOpen(alpha);
    ASSERT_EQ("One Two", Names(alpha));
    EXPECT_EQ(-1, alpha->decoration.font);
    EXPECT_EQ(0, alpha->children.items[1]->decoration.icon.width);
    // Every rule is still armed: nothing was touched.
    for (const char* file : {"Alpha/.dirsettings", "Alpha/.directoryicon", "Alpha/Two/.directoryicon"})
        EXPECT_EQ(EIO, YPlatform::CheckFileFault(Sandbox(file), YPlatform::FileOp::Open)) << file;
    YPlatform::ClearFileFaults();
    delete tree;
}

TEST_F(DirectoryTreeTest, TheLoaderMakesADecoratedTreeOfTheFileSystemRoot) {
    YXmlItem root;
    YXmlItem* element = root.AddSubItem(YString("directorytree"));
    // The element carries only an id and showroot, so the path, icons and files checked below are
    // defaults: root "/", icons on, files off.
    element->SetAttribute(YString("id"), YString("folders"));
    element->SetAttribute(YString("showroot"), YString("0"));
    YControl::YXmlLoader::LoadChildren(window, root, false);
    auto* tree = dynamic_cast<YDirectoryTreeControl*>(window->FindControl(YString("folders")));
    ASSERT_NE(nullptr, tree);
    EXPECT_EQ("/", ykit::Ascii(tree->GetRootPath()));
    EXPECT_TRUE(tree->showIcons);
    EXPECT_FALSE(tree->showFiles);
    EXPECT_FALSE(tree->HasOption(YTreeOptions::ShowRoot));
}

TEST_F(DirectoryTreeTest, RemovingTheCurrentNodeSelectsThePreviousSiblingsLastRowOrTheParent) {
    YDirectoryTreeControl* tree = MakeTree();
    Node* alpha = tree->root->children.items[0];
    tree->ToggleOpen(alpha);
    Node* beta = tree->root->children.items[1];
    tree->Select(beta, false);
    tree->firstVisible = beta;
    // Discards the events posted so far, so that Selections counts the removal alone.
    Events();
    // The sibling above beta is Alpha, which is open with One and Two, so its last row Two becomes
    // current. The second argument decides whether the select event is posted: one here, none for
    // the removal of One below.
    tree->RemoveItem(beta, true);
    EXPECT_EQ("Two", ykit::Ascii(tree->current->name)) << "Alpha's last loaded row";
    EXPECT_NE(beta, tree->firstVisible);
    EXPECT_EQ("<root> Alpha One Two Gamma", Order(tree));
    EXPECT_EQ(1, Selections());

    // Removing an ancestor of the current node; no previous sibling: the parent.
    Node* one = alpha->children.items[0];
    // One is Alpha's first child, so there is no sibling above it and current goes to the parent.
    // Two then becomes the first child and loses its previous link.
    tree->Select(one, false);
    tree->RemoveItem(one, false);
    EXPECT_EQ(alpha, tree->current);
    EXPECT_EQ(nullptr, alpha->children.items[0]->previous);
    EXPECT_EQ(0, Selections());
    // A node that is not current leaves the current one alone.
    tree->RemoveItem(tree->root->children.items[1], true);
    EXPECT_EQ(alpha, tree->current);
    EXPECT_EQ("<root> Alpha Two", Order(tree));

    tree->RemoveItem(tree->root, true);
    EXPECT_EQ(nullptr, tree->root);
    EXPECT_EQ(nullptr, tree->current);
    EXPECT_EQ("", ykit::Ascii(tree->GetRootPath()));
    EXPECT_EQ(1, Selections());
    delete tree;
}

TEST_F(DirectoryTreeTest, ARestoredStateMeetsTheDiskAsItIsNow) {
    YDirectoryTreeControl* tree = MakeTree();
    ASSERT_TRUE(tree->SelectPath(YString("Alpha/Two"), false));
    YXmlItem state;
    tree->SaveState(state);
    // Two vanishes between saving and loading, so the saved current row can be matched only as far
    // as Alpha.
    YFile::DeleteTree(YString::FromText(Sandbox("Alpha/Two").c_str()));
    // Gamma/x is never listed: restoring reads only what the state opens.
    YPlatform::FailFileOperation(Sandbox("Gamma/x"), EIO, YPlatform::FileOp::List);

    tree->LoadState(state);
    EXPECT_EQ("Alpha", ykit::Ascii(tree->GetNodePath(tree->current))) << "the deepest folder that still exists";
    EXPECT_EQ("<root> Alpha One beta Gamma", Order(tree));
    EXPECT_EQ(EIO, YPlatform::CheckFileFault(Sandbox("Gamma/x"), YPlatform::FileOp::List));
    delete tree;
}

TEST_F(DirectoryTreeTest, SavingChecksReadsNoFolderThatWasNotShown) {
    YDirectoryTreeControl* tree = MakeTree();
    tree->SetOption(YTreeOptions::ItemChecks, true);
    Node* gamma = tree->root->children.items[2];
    ASSERT_FALSE(gamma->loaded);
    tree->ToggleCheck(gamma);
    // Saving has to write Gamma's check without listing the folder; a listing would use up this
    // fault and the check at the end would find it gone.
    YPlatform::FailFileOperation(Sandbox("Gamma"), EIO, YPlatform::FileOp::List);
    YXmlItem state;
    tree->SaveState(state);
    YXmlItem* saved = state.FindSubItemByAttribute(YString("item"), YString("id"), YString("Gamma"));
    ASSERT_NE(nullptr, saved);
    EXPECT_EQ("1", ykit::Ascii(saved->GetAttribute(YString("check"), YString())));
    EXPECT_EQ(0, saved->CountSubItems(YString("item")));
    EXPECT_EQ(EIO, YPlatform::CheckFileFault(Sandbox("Gamma"), YPlatform::FileOp::List));
    delete tree;
}

TEST_F(DirectoryTreeTest, OpeningAllReadsEveryFolderAndALinkLoopEndsIt) {
    // From Alpha/One the target is Alpha, so opening everything through the link would go round as
    // One/back/One/back. The link gets a row of its own and is not opened.
    ASSERT_EQ(0, symlink("..", Sandbox("Alpha/One/back").c_str()));
    YDirectoryTreeControl* tree = MakeTree(true);
    tree->SetOpenAll(nullptr, true);
    EXPECT_EQ("<root> Alpha One back Two beta Gamma x a.txt zz.txt", Order(tree));
    ASSERT_TRUE(tree->SelectPath(YString("Alpha/One"), false));
    tree->firstVisible = tree->current;

    // One, the current and first visible row, lies inside Alpha and goes away when Alpha closes,
    // so both pointers climb to Alpha. The root stays open, since its children are still listed.
    tree->SetOpenAll(nullptr, false);
    EXPECT_EQ("<root> Alpha beta Gamma a.txt zz.txt", Order(tree));
    EXPECT_EQ("Alpha", ykit::Ascii(tree->current->name)) << "no row is left inside a closed folder";
    EXPECT_EQ(tree->current, tree->firstVisible);
    delete tree;
}

TEST_F(DirectoryTreeTest, AnUnreadableFolderShowsEmpty) {
    YDirectoryTreeControl* tree = MakeTree();
    // The path names no folder: reading it yields no children, and the tree keeps a root that
    // counts as a leaf.
    tree->SetRootPath(YString::FromText(Sandbox("missing").c_str()));
    EXPECT_EQ("<root>", Order(tree));
    EXPECT_TRUE(tree->root->IsLeaf());
    delete tree;
}

TEST_F(DirectoryTreeTest, ANewRootPathReplacesTheWholeTreeEvenWhenItDoesNotOwnItsItems) {
    YDirectoryTreeControl* tree = MakeTree();
    // The nodes are the tree's own: none may be left behind or freed twice.
    tree->SetOption(YTreeOptions::OwnsItems, false);
    ASSERT_TRUE(tree->SelectPath(YString("Alpha/Two"), false));
    tree->firstVisible = tree->current;
    YSharedContent* mine = nullptr;
    YSharedContent::Create(mine);
    mine->data.SetText(YString("Mine"));
    tree->SetRootContent(mine);
    YSharedContent::Release(mine);

    tree->SetRootPath(YString::FromText(Sandbox("Alpha").c_str()));
    EXPECT_EQ(Sandbox("Alpha"), ykit::Ascii(tree->GetRootPath()));
    // Both pointed into the old nodes, which are gone, and nothing in the new tree takes their
    // place until something is selected.
    EXPECT_EQ(nullptr, tree->current);
    EXPECT_EQ(nullptr, tree->firstVisible);
    EXPECT_EQ("<root> One Two", Order(tree)) << "the new root is open";
    EXPECT_EQ("Root", ykit::Ascii(tree->rootLabel->data.GetText(tree->rootLabel))) << "a fresh label";
    EXPECT_EQ(8, tree->rootLabel->data.textFlags);
    EXPECT_EQ(YStdFont::Italic, tree->rootLabel->data.font);

    // A tree without a root must accept a new path, whether the root went through DeleteTree or
    // through RemoveItem.
    tree->DeleteTree();
    EXPECT_EQ(nullptr, tree->root);
    EXPECT_EQ("", ykit::Ascii(tree->GetRootPath()));
    tree->SetRootPath(YString::FromText(Sandbox("Gamma").c_str()));
    EXPECT_EQ("<root> x", Order(tree));
    tree->RemoveItem(tree->root, false);
    EXPECT_EQ(nullptr, tree->root);
    // Ends with a live root, so the destructor has nodes to free although OwnsItems is off.
    tree->SetRootPath(YString::FromText(Sandbox("Alpha").c_str()));
    delete tree;
}

TEST_F(DirectoryTreeTest, SettingTheShownRootLabelAgainKeepsItAlive) {
    YDirectoryTreeControl* tree = MakeTree();
    YSharedContent* label = tree->rootLabel;
    // The tree already holds this content. Releasing the old label before taking the new one could
    // drop the last reference and free the content it is about to keep.
    tree->SetRootContent(label);
    EXPECT_EQ(label, tree->rootLabel);
    EXPECT_EQ("Root", ykit::Ascii(label->data.GetText(label)));
    delete tree;
}

TEST_F(DirectoryTreeTest, ANewItemHeightDropsCurrentAndFirstVisibleOnlyInAShownWindow) {
    struct Case {
        bool shown;
        int32 height;
        bool cleared;
    };
    // Both conditions have to hold: a new height in a hidden window keeps the pointers, 20 to 30
    // in a shown one clears them, and 20 to 20 in a shown one changes nothing.
    for (const Case& c : {Case{false, 30, false}, Case{true, 30, true}, Case{true, 20, false}}) {
        YDirectoryTreeControl* tree = MakeTree();
        window->SetFlag(YControl::Flag::Shown, c.shown);
        tree->SetItemHeight(20);
        ASSERT_TRUE(tree->SelectPath(YString("Alpha/One"), false));
        Node* one = tree->current;
        tree->firstVisible = one;
        tree->SetItemHeight(c.height);
        EXPECT_EQ(c.height, tree->itemHeight);
        EXPECT_EQ(c.cleared ? nullptr : one, tree->current) << c.shown << " " << c.height;
        EXPECT_EQ(c.cleared ? nullptr : one, tree->firstVisible) << c.shown << " " << c.height;
        // The flag goes back so that the next round builds its tree in a window that is not shown.
        window->SetFlag(YControl::Flag::Shown, false);
        delete tree;
    }
}

}  // namespace
}  // namespace ytreetest
