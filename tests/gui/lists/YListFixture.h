/*
 * Provides the common ground of the list tests: a window of 300 x 200 without a real screen, a
 * style with fixed measures and a log of events. SetUp builds style, window system and window. A
 * test then calls Make, adds items and calls LayOut, which also empties the log. After that it
 * acts on the box and calls Events, which runs the queued events through the handlers and hands
 * over what they recorded. Drawing is recorded as strings, so tests can compare rows without
 * pixels.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/YEventParams.h"
#include "app/YEventTarget.h"
#include "core/YEnumNames.h"
#include "gui/lists/YListBox.h"
#include "gui/widgets/YScrollBar.h"
#include "gui/window/YControlMessage.h"
#include "tests/gui/window/YWindowTestKit.h"

namespace ylisttest {

// Gives every drawer asked for measuring; the contents here need no more.
class MeasuringRenderer : public ykit::TestRenderer {
public:
    // Each drawer is a new object that belongs to the caller until it comes back through
    // DeleteDrawer.
    YDrawer* CreateDrawer(YControl*) override { return new YDrawer(); }
    void DeleteDrawer(YControl*, YDrawer* drawer) override { delete drawer; }
};

// Keeps its clip rectangle and draw state; draws nothing.
class StateDrawer : public YDrawer {
public:
    YRect GetClipRect() override { return clip; }
    void SetClipRect(const YRect& r) override {
        clip = r;
        clips.push_back(r);
    }
    uint8 GetDrawState() override { return state; }
    void SetDrawState(uint8 s) override { state = s; }
    // Starts as the whole window of 300 x 200, with right and bottom as the last pixels inside.
    YRect clip = {0, 0, 299, 199};
    // Keeps each clip rectangle set, in order, so a test can also check those that were replaced
    // later.
    std::vector<YRect> clips;
    uint8 state = 0;
};

// Row height 20 and check boxes of 13, and a record of the rows drawn.
class ListStyle : public ykit::TestStyle {
public:
    ListStyle() { ReplaceRenderer(new MeasuringRenderer()); }
    // Answers just the two measures that the list tests calculate with; the rest comes from the
    // base style.
    int32 GetMetric(int32 metric) override {
        if (metric == YStdMetric::DefaultListBoxItemHeight)
            return rowHeight;
        if (metric == YStdMetric::ListBoxItemCheckBoxSize)
            return 13;
        return TestStyle::GetMetric(metric);
    }
    // Writes a row as "row {0,20,99,39} f1 current", for example. The clip rectangle is stored in
    // the same call, so rowClips has one entry per drawn row.
    void DrawListItem(YControl*, YDrawer* drawer, const YRect& r, int32 rowState, bool focused) override {
        rowClips.push_back(Rect(drawer->GetClipRect()));
        drawn.push_back("row " + Rect(r) + " f" + std::to_string(rowState) + (focused ? " current" : ""));
    }
    // Keeps the low two bits, the check state, and drops the other item flags.
    void DrawItemCheckBox(YControl*, YDrawer*, int32 state, const YRect& r) override {
        drawn.push_back("box " + Rect(r) + " s" + std::to_string(state & 3));
    }
    static std::string Rect(const YRect& r) {
        return "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom) + "}";
    }
    // Can be changed by a test; the box asks for it through GetMetric.
    int32 rowHeight = 20;
    std::vector<std::string> drawn;
    std::vector<std::string> rowClips;
};

// A content of a fixed height whatever the width.
class FixedHeight : public YContentObject {
public:
    explicit FixedHeight(int32 h) : height(h) {}
    YContentObject* Clone() const override { return new FixedHeight(height); }
    void Draw(YSharedContent*, YDrawer&, const YRect&) override {}
    // The size ignores the text and the drawer, so expected row positions can be worked out by
    // hand.
    void Measure(YSharedContent*, YDrawer&, int32& w, int32& h) override {
        w = 10;
        h = height;
    }
    bool CanWrap(YSharedContent*) override { return false; }
    int32 WidthForHeight(YSharedContent*, YDrawer&, int32) override { return 10; }
    int32 HeightForWidth(YSharedContent*, YDrawer&, int32, int32*) override { return height; }
    int32 MinimalWidth(YSharedContent*, YDrawer&) override { return 10; }
    int32 MinimalHeight(YSharedContent*, YDrawer&) override { return height; }
    int32 height;
};

using Box = YListBox;
using Message = YControlMessage;

// A window of 300 x 200 with a list box placed at (10, 5): its client area
// is the list box minus the scroll bar's 10 pixels on the right.
class ListTest : public ::testing::Test {
protected:
    void SetUp() override {
        style = new ListStyle();
        // Style and system are handed to YWindows below, and the fixture does not delete them
        // itself.
        system = new ykit::TestWindowSystem();
        windows = new YWindows(nullptr, style, system);
        YGlobalWindows = windows;
        window = new YControl(nullptr, YString("w"));
        window->windowLock = new YERWLock();
        window->SetFlag(YControl::Flag::NativeWindow, true);
        window->sizex = 300;
        window->sizey = 200;
        windows->windows.Add(window);
    }
    void TearDown() override {
        // The window goes first, while YWindows and the global pointer to it still exist.
        delete window;
        YGlobalWindows = nullptr;
        delete windows;
    }

    // A list box whose client area is width x height.
    Box* Make(int32 width, int32 height) {
        // The scroll bar takes 10 pixels of the width, so Make(100, 80) places a box 110 wide
        // whose client area is 100 x 80.
        Box* box = ykit::Overlay(new Box(window, YString("list")), 10, 5, width + 10, height);
        box->scrollBar->minclientsizex = 10;
        // Detection is turned off so that the width of 10 set above stays in force.
        box->scrollBar->SetFlag(YControl::Flag::AutoDetectMinimalSize, false);
        box->OnSelect.AddHandler(&log, &EventLog::Selected);
        box->OnCheck.AddHandler(&log, &EventLog::Checked);
        box->OnScroll.AddHandler(&log, &EventLog::Scrolled);
        box->OnItemMove.AddHandler(&log, &EventLog::Moved);
        // No handler is attached for activation; a test that needs Activated adds it itself.
        box->OnItemMoveEnd.AddHandler(&log, &EventLog::MoveEnded);
        return box;
    }
    // A template, so that it also takes list boxes over other row types.
    template <class List>
    void LayOut(List* box) {
        // Keeps the window at 300 x 200; otherwise the layout could resize it and shift the
        // expected positions.
        window->SetFlag(YControl::Flag::KeepWindowSize, true);
        window->LayoutWindow();
        box->UpdateLayout();
        // Drops what the layout posted, so tests see just the events of their own steps.
        Events();
    }
    static YListBoxItem* Text(const char* text, uint8 flags = YListItemFlags::NewItem) {
        YListBoxItem* item = new YListBoxItem();
        item->content->data.SetText(YString::FromText(text));
        item->flags = flags;
        return item;
    }
    static YListBoxItem* Tall(int32 height) {
        YListBoxItem* item = new YListBoxItem();
        item->content->data.SetObject(new FixedHeight(height), true);
        // Without borders the row is exactly as high as the content.
        item->content->data.SetBorders(0, 0);
        return item;
    }
    static void Fill(Box* box, int32 n) {
        for (int32 i = 0; i < n; ++i)
            box->AddItem(Text(("item" + std::to_string(i)).c_str()));
    }
    // The events handled since the last call, in order.
    std::vector<std::string> Events() {
        // Events wait in a queue and reach the log when it is processed, so this must come before
        // reading the log. The swap leaves the log empty for the next call.
        windows->ProcessEvents();
        std::vector<std::string> seen;
        seen.swap(log.seen);
        return seen;
    }
    // A message at a point of the list box (own coordinates).
    Message At(int32 kind, int32 x, int32 y, uint8 flags = 0) {
        Message m;
        m.kind = kind;
        // Adds the position of the box, (10, 5), because messages carry window coordinates: the
        // point (0, 0) of the box becomes (10, 5).
        m.x = x + 10;
        m.y = y + 5;
        m.flags = flags;
        return m;
    }
    static Message Key(int32 kind, uint32 key, uint8 flags = 0) {
        Message m;
        m.kind = kind;
        m.key = key;
        m.flags = flags;
        return m;
    }
    // Gives one digit per item in list order: "010" means that the second of three items is
    // selected.
    template <class List>
    static std::string Selected(List* box) {
        std::string bits;
        for (int32 i = 0; i < box->GetCount(); ++i)
            bits += (box->GetItem(i)->flags & YListItemFlags::Selected) != 0 ? '1' : '0';
        return bits;
    }
    static std::string Texts(Box* box) {
        std::string texts;
        // Cuts off the four letters of "item", so the names made by Fill give "0 1 2 ". A text
        // shorter than four characters makes substr throw.
        for (int32 i = 0; i < box->GetCount(); ++i)
            texts += ykit::Ascii(box->GetItem(i)->GetListText()).substr(4) + " ";
        return texts;
    }

    struct EventLog : YEventTarget {
        void Selected(YOnNotifyParams*) { seen.push_back("select"); }
        // Reads the item's text when the event is processed, not when it is posted, so the item
        // must still exist at the next call of Events.
        void Checked(YOnItemParams<YListBoxItem*>* p) {
            seen.push_back("check " + ykit::Ascii(p->item->GetListText()));
        }
        void Scrolled(YOnNotifyParams*) { seen.push_back("scroll"); }
        void Moved(YOnNotifyParams*) { seen.push_back("move"); }
        void MoveEnded(YOnNotifyParams*) { seen.push_back("moveend"); }
        void Activated(YOnNotifyParams*) { seen.push_back("activate"); }
        std::vector<std::string> seen;
    };

    ListStyle* style = nullptr;
    ykit::TestWindowSystem* system = nullptr;
    YWindows* windows = nullptr;
    YControl* window = nullptr;
    // Handlers point at this object. As a member it lives until after TearDown, which deletes the
    // window.
    EventLog log;
};

}  // namespace ylisttest
