#include "tests/gui/lists/YTreeFixture.h"

// A preset folder as the preset windows give it to their trees.
struct PresetNode {
    uint8 flags = YTreeItemFlags::NewItem;
    PresetNode* parent = nullptr;
    PresetNode* next = nullptr;
    PresetNode* previous = nullptr;
    int32 level = 0;
    YList<PresetNode, YItemType::Owned> children;
    YString name;
};

template <>
struct YTreeItemTraits<PresetNode> : YPresetTreeItemTraits<PresetNode> {};

template class YTreeControlT<PresetNode>;

namespace ytreetest {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// What the style drew, cut into rows at each background.
Rows SplitRows(const std::vector<std::string>& drawn) {
    Rows rows;
    for (const std::string& s : drawn) {
        if (s.rfind("row ", 0) == 0 || rows.empty())
            rows.emplace_back();
        rows.back().push_back(s);
    }
    return rows;
}

class TreePaintTest : public TreeTest {
protected:
    // The standard tree with B open, seven rows, check boxes on, inside a
    // frame of 3 pixels: the client area starts at (3, 3).
    template <class C>
    C* Framed(C* tree, bool showRoot) {
        style->border = 3;
        tree->SetOption(YTreeOptions::ItemChecks, true);
        tree->SetOption(YTreeOptions::ShowRoot, showRoot);
        return tree;
    }
    Tree* Standard7(bool showRoot) {
        Tree* tree = Framed(Make(200, 146), showRoot);
        Item* root = Standard();
        Find(root, "B")->flags |= YTreeItemFlags::Open;
        tree->SetRoot(root);
        LayOut();
        return tree;
    }
    // Rows as drawn, the right edge of the rows written RR.
    template <class C>
    Rows PaintAll(C* tree) {
        style->drawn.clear();
        drawer.clip = YRect{0, 0, 400, 400};
        tree->Paint(&drawer);
        const std::string right = "," + std::to_string(tree->clientRect.right - 2) + ",";
        for (std::string& s : style->drawn) {
            const size_t at = s.find(right);
            if (s.rfind("row ", 0) == 0 && at != std::string::npos)
                s.replace(at, right.size(), ",RR,");
        }
        return SplitRows(style->drawn);
    }
    // Text placed where the content starts (a measured alignment would
    // need real fonts).
    static void Unaligned(Item* item) { YSharedContent::Writable(item->content).alignment = 5; }
    TextDrawer drawer;
};

TEST_F(TreePaintTest, DrawsLinesExpandersAndCheckBoxesAtTheirColumns) {
    struct Case {
        bool showRoot;
        int32 row;
        std::vector<std::string> drawn;
    } cases[] = {
        {true, 0,
         {"row {5,3,RR,22} f60 current d1", "line 10,3-10,12", "line 10,12-15,12",
          "expander {6,8,15,17} at 10,12 open", "box {19,8,29,18} s0"}},
        // A2: the last child of A, below A which has a next sibling.
        {true, 3,
         {"row {5,63,RR,82} f52 d1", "line 38,63-38,72", "line 38,72-43,72", "line 24,63-24,82",
          "box {47,68,57,78} s0"}},
        {true, 5,
         {"row {5,103,RR,122} f52 d1", "line 38,103-38,112", "line 38,112-43,112", "line 24,103-24,122",
          "box {47,108,57,118} s0"}},
        // Without the root the first level takes its place, and nothing is
        // drawn for the hidden root.
        {false, 0,
         {"row {5,3,RR,22} f60 current d1", "line 10,3-10,22", "line 10,12-15,12",
          "expander {6,8,15,17} at 10,12 open", "box {19,8,29,18} s0"}},
        {false, 1,
         {"row {5,23,RR,42} f52 d1", "line 24,23-24,42", "line 24,32-29,32", "line 10,23-10,42",
          "box {33,28,43,38} s0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.showRoot << " row " << c.row);
        Tree* tree = Standard7(c.showRoot);
        ASSERT_EQ(tree->clientRect.left, 3);
        Rows rows = PaintAll(tree);
        ASSERT_EQ(int32(rows.size()), c.showRoot ? 7 : 6);
        EXPECT_EQ(rows[c.row], c.drawn);
        delete tree;
    }
}

TEST_F(TreePaintTest, TheContentFollowsTheCheckBoxOrTheColumn) {
    Tree* tree = Standard7(true);
    Find(tree->root, "A")->flags &= ~YTreeItemFlags::HasCheckBox;
    Unaligned(tree->root);
    Unaligned(Find(tree->root, "A"));
    PaintAll(tree);
    ASSERT_GE(drawer.texts.size(), 2u);
    EXPECT_EQ(drawer.texts[0], "text Root x33 font-1 flags24 d1");  // box right 29 + gap 4
    EXPECT_EQ(drawer.texts[1], "text A x33 font-1 flags24 d1");     // no box: the column
}

TEST_F(TreePaintTest, AClosedItemShowsAClosedExpanderAndLinesCanBeOff) {
    Tree* tree = Standard7(true);
    Find(tree->root, "B")->flags &= ~YTreeItemFlags::Open;
    Find(tree->root, "A2")->flags |= YTreeItemFlags::Open;  // open without children: no expander
    Rows rows = PaintAll(tree);
    EXPECT_EQ(rows[4][3], "expander {20,88,29,97} at 24,92 closed");
    EXPECT_EQ(rows[3].size(), 5u);
    tree->drawLines = 0;
    rows = PaintAll(tree);
    for (const auto& row : rows)
        EXPECT_EQ(row.size(), 2u);  // background and check box
}

// A disabled current item gets the current look without the selected bit,
// and its row and text are drawn with the enabled bit cleared.
TEST_F(TreePaintTest, ADisabledCurrentItemIsNotDrawnSelected) {
    Tree* tree = Standard7(true);
    tree->root->flags &= ~YTreeItemFlags::Enabled;
    Unaligned(tree->root);
    drawer.state = 9;
    Rows rows = PaintAll(tree);
    EXPECT_EQ(rows[0][0], "row {5,3,RR,22} f48 current d0");
    ASSERT_FALSE(drawer.texts.empty());
    EXPECT_EQ(drawer.texts[0], "text Root x33 font-1 flags24 d0");
    EXPECT_EQ(drawer.state, 9);  // given back
}

TEST_F(TreePaintTest, APartialClipRepaintsOnlyItsRow) {
    Tree* tree = Standard7(true);
    style->drawn.clear();
    drawer.clip = YRect{40, 27, 60, 35};
    tree->Paint(&drawer);
    Rows rows = SplitRows(style->drawn);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "row {5,23," + std::to_string(tree->clientRect.right - 2) + ",42} f52 d1");
    ASSERT_FALSE(drawer.clips.empty());
    EXPECT_EQ(R(drawer.clips[0]), "{40,27,60,35}");
    EXPECT_EQ(R(drawer.clip), "{40,27,60,35}");
}

TEST_F(TreePaintTest, HitZonesCoverTheCheckBoxAndTheIndentationColumn) {
    struct Case {
        int32 x;
        int32 y;
        const char* box;
        const char* expander;
    } cases[] = {
        // A: column 33, check box 33..43 (hit up to 44), expander column 19..33.
        {32, 23, "null", "A"}, {33, 23, "A", "A"}, {44, 42, "A", "null"}, {45, 30, "null", "null"},
        {18, 30, "null", "null"}, {19, 30, "null", "A"},
        // A1 is a leaf: no expander.
        {33, 50, "null", "null"}, {47, 50, "A1", "null"},
        // Below the last row.
        {20, 145, "null", "null"},
    };
    Tree* tree = Standard7(true);
    tree->drawLines = 0;  // the hit tests do not look at it
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(Name(tree->HitCheckBox(c.x, c.y)), c.box);
        EXPECT_EQ(Name(tree->HitExpander(c.x, c.y)), c.expander);
        const bool hit = std::string(c.box) != "null" || std::string(c.expander) != "null";
        YCursor* cursor = nullptr;
        if (hit)
            EXPECT_EQ(tree->GetCursorAt(c.x, c.y, &cursor), YStdCursor::Link);
        else
            EXPECT_NE(tree->GetCursorAt(c.x, c.y, &cursor), YStdCursor::Link);
    }
    tree->SetOption(YTreeOptions::ItemChecks, false);
    EXPECT_EQ(tree->HitCheckBox(33, 23), nullptr);
    tree->SetOption(YTreeOptions::ItemChecks, true);
    Find(tree->root, "A")->flags &= ~YTreeItemFlags::HasCheckBox;
    EXPECT_EQ(tree->HitCheckBox(33, 23), nullptr);
}

PresetNode* AddPreset(PresetNode* parent, const char* name) {
    PresetNode* node = new PresetNode();
    node->name = YString::FromText(name);
    if (parent != nullptr)
        YTreeControlT<PresetNode>::AppendChild(parent, node);
    return node;
}

// The preset trees draw the same geometry; the root row reads "Default" in
// italics while the root node's name stays empty.
TEST_F(TreePaintTest, PresetRowsLabelTheRootDefault) {
    using PresetTree = YTreeControlT<PresetNode>;
    PresetTree* tree = Framed(Place(new PresetTree(window, YString("presets")), 200, 66), true);
    PresetNode* root = AddPreset(nullptr, "");
    PresetNode* factory = AddPreset(root, "Factory");
    AddPreset(factory, "Bass");
    AddPreset(root, "User")->flags &= ~YTreeItemFlags::HasCheckBox;
    factory->flags &= ~YTreeItemFlags::Open;
    tree->SetRoot(root);
    LayOut();
    Rows rows = PaintAll(tree);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"row {5,3,RR,22} f60 current d1", "line 10,3-10,12",
                                                 "line 10,12-15,12", "expander {6,8,15,17} at 10,12 open",
                                                 "box {19,8,29,18} s0"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"row {5,23,RR,42} f36 d1", "line 24,23-24,42", "line 24,32-29,32",
                                                 "expander {20,28,29,37} at 24,32 closed", "box {33,28,43,38} s0"}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"row {5,43,RR,62} f20 d1", "line 24,43-24,52",
                                                 "line 24,52-29,52"}));
    EXPECT_EQ(drawer.texts, (std::vector<std::string>{"text Default x33 font2 flags8 d1",
                                                      "text Factory x47 font-1 flags8 d1",
                                                      "text User x33 font-1 flags8 d1"}));
    EXPECT_EQ(root->name.Length(), 0);
}

}  // namespace
}  // namespace ytreetest
