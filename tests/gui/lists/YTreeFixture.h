/*
 * Supplies what the tree control tests share: a style and a drawer that turn drawing calls into
 * strings, helpers that build, search, parse and print items and XML, and a test class with a
 * window to put trees in. A test builds items with Add, places a tree with Make, hands it the root
 * and calls LayOut; then it acts on the tree and compares names, drawn strings or recorded events.
 * Events processes the pending window events before it reads the log, so a test calls it both to
 * check events and to throw old ones away.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/YEventParams.h"
#include "app/YEventTarget.h"
#include "core/YEnumNames.h"
#include "gui/lists/YTreeControl.h"
#include "gui/widgets/YScrollBar.h"
#include "gui/window/YControlMessage.h"
#include "io/YMemoryStream.h"
#include "io/YXmlItem.h"
#include "tests/gui/lists/YListFixture.h"

namespace ytreetest {

using Item = YTreeControlItem;
using Tree = YTreeControl;
using Message = YControlMessage;
using ylisttest::ListStyle;

inline std::string R(const YRect& r) { return ListStyle::Rect(r); }

// Rows of 20 and check boxes of 11, and a record of what the style drew.
class TreeStyle : public ykit::TestStyle {
public:
    TreeStyle() { ReplaceRenderer(new ylisttest::MeasuringRenderer()); }
    int32 GetMetric(int32 metric) override {
        // The two tree metrics are fixed here, the rest come from the base style. A test can
        // change rowHeight to get other rows.
        if (metric == YStdMetric::DefaultTreeItemHeight)
            return rowHeight;
        if (metric == YStdMetric::TreeItemCheckBoxSize)
            return 11;
        return TestStyle::GetMetric(metric);
    }
    // Nothing is painted. Each call becomes one string, and drawn keeps them in call order, so a
    // test can check the order as well as the place.
    void DrawListItem(YControl*, YDrawer* drawer, const YRect& r, int32 rowState, bool current) override {
        drawn.push_back("row " + R(r) + " f" + std::to_string(rowState) + (current ? " current" : "") + " d" +
                        std::to_string(drawer->GetDrawState()));
    }
    void DrawItemCheckBox(YControl*, YDrawer*, int32 state, const YRect& r) override {
        // Keeps just the check state, so other item flags passed along do not show up in the
        // record.
        drawn.push_back("box " + R(r) + " s" + std::to_string(state & 3));
    }
    void DrawTreeLine(YControl*, YDrawer*, int32 x1, int32 y1, int32 x2, int32 y2) override {
        drawn.push_back("line " + std::to_string(x1) + "," + std::to_string(y1) + "-" + std::to_string(x2) + "," +
                        std::to_string(y2));
    }
    void DrawTreeExpander(YControl*, YDrawer*, const YRect& r, int32 x, int32 y, bool open) override {
        drawn.push_back("expander " + R(r) + " at " + std::to_string(x) + "," + std::to_string(y) +
                        (open ? " open" : " closed"));
    }
    int32 rowHeight = 20;
    std::vector<std::string> drawn;
};

// Keeps clip and draw state, and records the texts written with the font
// number asked for them.
class TextDrawer : public ylisttest::StateDrawer {
public:
    // Returns no font and remembers the number. AlignedTextOut records the last number asked for,
    // so the font has to be asked for before the text that uses it.
    YFont* GetStdFont(int32 index) override {
        font = index;
        return nullptr;
    }
    void AlignedTextOut(YFont*, int32 x1, int32, int32, int32, const YString& text, uint8 flags, const YColor&,
                        uint32) override {
        // Of the text's box just the left edge is recorded; the number after d is the drawer's
        // state at that moment.
        texts.push_back("text " + ykit::Ascii(text) + " x" + std::to_string(x1) + " font" + std::to_string(font) +
                        " flags" + std::to_string(flags) + " d" + std::to_string(state));
    }
    // Shows up in the record when a text is written before any font was asked for.
    int32 font = -99;
    std::vector<std::string> texts;
};

// Null gets a name too, so a test can compare a pointer that may be null without checking it
// first.
inline std::string Name(Item* item) { return item == nullptr ? "null" : ykit::Ascii(item->GetTreeName()); }

// Without a parent the item stays detached, which is how roots are made. The given flags replace
// those the constructor set.
inline Item* Add(Item* parent, const char* name, uint8 flags = YTreeItemFlags::NewItem) {
    Item* item = new Item();
    item->content->data.SetText(YString::FromText(name));
    item->flags = flags;
    if (parent != nullptr)
        Item::Append(parent, item);
    return item;
}

// The first item of the subtree named name.
inline Item* Find(Item* top, const char* name) {
    // Null in gives null out. The search goes depth first and starts with top itself, so of
    // several items with one name the first from the top is found. Upper and lower case differ
    // here, unlike in the ids of a saved state.
    if (top == nullptr)
        return nullptr;
    if (Name(top) == name)
        return top;
    for (Item* child : top->children) {
        if (Item* found = Find(child, name))
            return found;
    }
    return nullptr;
}

// A document parsed from text.
inline void Parse(YXmlItem& item, const char* text) {
    YMemoryStream stream;
    stream.Write(text, int32(std::strlen(text)));
    // Writing leaves the position at the end; without going back, Load would have nothing to read.
    stream.Seek(0, 0);
    item.Load(stream);
}

// An element as text: name, sorted attributes, children.
inline std::string Dump(const YXmlItem& item) {
    // Values are printed without quotes and the element's text is left out, so a test that cares
    // about the text must ask for it itself.
    std::string s = "<" + ykit::Ascii(item.Name());
    for (int32 i = 0; i < item.AttributeCount(); ++i)
        s += " " + ykit::Ascii(item.Attribute(i)->name) + "=" + ykit::Ascii(item.Attribute(i)->value);
    if (item.ChildCount() == 0)
        return s + "/>";
    s += ">";
    for (int32 i = 0; i < item.ChildCount(); ++i)
        s += Dump(*item.Child(i));
    return s + "</" + ykit::Ascii(item.Name()) + ">";
}

// A window of 300 x 200 with a tree placed at (10, 5): its client area is
// the tree minus the scroll bar's 10 pixels on the right.
class TreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        style = new TreeStyle();
        system = new ykit::TestWindowSystem();
        windows = new YWindows(nullptr, style, system);
        // Set before the first control is made and reset after window is deleted, so controls find
        // it during their whole life.
        YGlobalWindows = windows;
        window = new YControl(nullptr, YString("w"));
        window->windowLock = new YERWLock();
        window->SetFlag(YControl::Flag::NativeWindow, true);
        window->sizex = 300;
        window->sizey = 200;
        windows->windows.Add(window);
    }
    void TearDown() override {
        delete window;
        YGlobalWindows = nullptr;
        delete windows;
    }

    template <class C>
    C* Place(C* tree, int32 width, int32 height) {
        // The extra 10 is the scroll bar: Make(100, 100) gives a control of 110 x 100 with a
        // client area of 100 x 100.
        ykit::Overlay(tree, 10, 5, width + 10, height);
        // The width is set by hand and its detection turned off, so the client area does not
        // depend on what the scroll bar would measure.
        tree->scrollBar->minclientsizex = 10;
        tree->scrollBar->SetFlag(YControl::Flag::AutoDetectMinimalSize, false);
        tree->OnSelect.AddHandler(&log, &EventLog::Selected);
        tree->OnScroll.AddHandler(&log, &EventLog::Scrolled);
        return tree;
    }
    // A tree whose client area is width x height.
    Tree* Make(int32 width, int32 height) {
        Tree* tree = Place(new Tree(window, YString("tree")), width, height);
        // Select and scroll are already hooked by Place.
        tree->OnCheck.AddHandler(&log, &EventLog::Checked);
        tree->OnExpand.AddHandler(&log, &EventLog::Expanded);
        return tree;
    }
    // Root > A (A1, A2), B closed (B1), C.
    static Item* Standard() {
        Item* root = Add(nullptr, "Root");
        Item* a = Add(root, "A");
        Add(a, "A1");
        Add(a, "A2");
        // B keeps the other default flags and loses Open, so B1 exists but has no row.
        Item* b = Add(root, "B", YTreeItemFlags::NewItem & ~YTreeItemFlags::Open);
        Add(b, "B1");
        Add(root, "C");
        return root;
    }
    // n leaves below the root.
    static Item* Flat(int32 n) {
        Item* root = Add(nullptr, "Root");
        for (int32 i = 0; i < n; ++i)
            Add(root, ("i" + std::to_string(i)).c_str());
        return root;
    }
    void LayOut() {
        // Set before the layout, so that the window stays at 300 x 200.
        window->SetFlag(YControl::Flag::KeepWindowSize, true);
        window->LayoutWindow();
        // Drops what was recorded so far, so a test starts with an empty log.
        Events();
    }
    // The displayed items' names from the first visible one.
    template <class C>
    static std::string Shown(C* tree) {
        std::string s;
        int32 n = 0;
        // Stops after visibleRows items or at the end of the tree, whichever comes first.
        for (Item* p = tree->GetFirstVisible(); p != nullptr && n < tree->visibleRows; p = tree->GetNextItem(p), ++n)
            s += (s.empty() ? "" : " ") + Name(p);
        return s;
    }
    std::vector<std::string> Events() {
        windows->ProcessEvents();
        std::vector<std::string> seen;
        // Taking the list empties the log, so each call returns what came in since the one before.
        seen.swap(log.seen);
        return seen;
    }
    // A message at a point of the tree (own coordinates).
    static Message At(int32 kind, int32 x, int32 y) {
        Message m;
        m.kind = kind;
        // Adds the position used by Place: At(kind, 0, 0) gives (10, 5), the tree's top left
        // corner in the window. The two places must change together.
        m.x = x + 10;
        m.y = y + 5;
        return m;
    }
    static Message Key(int32 kind, uint32 key) {
        Message m;
        m.kind = kind;
        m.key = key;
        return m;
    }

    struct EventLog : YEventTarget {
        void Selected(YOnNotifyParams*) { seen.push_back("select"); }
        void Scrolled(YOnNotifyParams*) { seen.push_back("scroll"); }
        void Checked(YOnItemParams<Item*>* p) { seen.push_back("check " + Name(p->item)); }
        void Expanded(YOnItemParams<Item*>* p) { seen.push_back("expand " + Name(p->item)); }
        std::vector<std::string> seen;
    };

    TreeStyle* style = nullptr;
    ykit::TestWindowSystem* system = nullptr;
    YWindows* windows = nullptr;
    YControl* window = nullptr;
    // Handlers in the trees point to it. As a member it lives until after TearDown has deleted
    // window.
    EventLog log;
};

}  // namespace ytreetest
