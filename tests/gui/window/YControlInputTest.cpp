/*
 * Checks how a window's control tree routes mouse, hover, keyboard, focus, activation and cursor
 * input, by sending messages to the window and reading back what the controls logged. The probe
 * controls share one log and write to it before they answer, so the order of lines across controls
 * shows the path a message took. The fixture builds and lays out a fixed tree and empties the
 * logs, so a test starts from silence. Click, press and shortcut handlers run later from the
 * window manager's queue, and a test has to drain that queue before it looks for their lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "YWindowTestKit.h"
#include "app/YSynchronizationObject.h"
#include "gui/window/YControlMessage.h"

using Flag = YControl::Flag;
using Message = YControlMessage;

namespace {

// A control that writes what reaches it into a shared log: "<id> <kind>"
// for its own handling, "<id> hook <kind>" for unhandled messages offered
// to it as a hook, "<id> dispatch <kind>" for the pre-emption step.
class Probe : public YControl {
public:
    Probe(YControl* parent, const char* name, std::vector<std::string>* log)
        : YControl(parent, YString(name)), log_(log), name_(name) {}

    bool OnMessage(YControlMessage* message) override {
        // Kinds appear as plain numbers in the expectations: 0 left down, 3 left up, 9 move, 11
        // enter, 12 leave, 13 key down, 14 key up, 16 focus gained, 17 focus lost, 20 hidden.
        log_->push_back(name_ + " " + std::to_string(message->kind));
        lastFlags = message->flags;
        // A kind listed here is claimed without running YControl::OnMessage, so whatever a test
        // still sees for it (capture, focus, click events) comes from the routing around this
        // call.
        if (handles.count(message->kind) != 0)
            return true;
        return YControl::OnMessage(message);
    }
    bool DispatchMessage(YControl* target, YControlMessage* message) override {
        log_->push_back(name_ + " dispatch " + std::to_string(message->kind));
        return YControl::DispatchMessage(target, message);
    }
    bool OnUnhandledMessage(YControlMessage* message) override {
        log_->push_back(name_ + " hook " + std::to_string(message->kind));
        // The hook is logged whether or not it claims the message; with the default false the base
        // class decides the result.
        if (hookHandles)
            return true;
        return YControl::OnUnhandledMessage(message);
    }
    void Paint(YDrawer*) override { log_->push_back(name_ + " content"); }

    // Clicked and Pressed take the same parameters and differ only in the word they log, so a test
    // can attach one to each of two events and tell them apart.
    void Clicked(YOnClickParams* p) {
        log_->push_back(name_ + " click " + std::to_string(p->x) + "," + std::to_string(p->y));
    }
    void Pressed(YOnClickParams* p) {
        log_->push_back(name_ + " press " + std::to_string(p->x) + "," + std::to_string(p->y));
    }
    void Shortcut(YOnKeyboardShortcutParams* p) {
        log_->push_back(name_ + " shortcut " + std::to_string(p->key) + " phase " + std::to_string(p->scope));
    }
    void Painted(YOnNotifyParams*) { log_->push_back(name_ + " painted"); }

    std::set<int32> handles;
    bool hookHandles = false;
    // Overwritten by each message that reaches OnMessage, enter and leave notices included, so
    // read it right after the message in question.
    uint8 lastFlags = 0;

private:
    // Not owned: the fixture holds the log, and TearDown deletes the tree before the fixture's
    // members go.
    std::vector<std::string>* log_;
    std::string name_;
};

// A window w of 200 x 100 with the overlay children a (10,10 60x40, with
// a1 at 5,5 20x20 inside it: window 15..34) and b (100,10 60x40).
class InputTest : public ykit::WindowTest {
protected:
    // The kit's SetUp has to come first because the window manager, system and style used below
    // belong to it. The children are created in the order a, a1, b, and both the tab ring and the
    // choice between overlapping children depend on that order.
    void SetUp() override {
        WindowTest::SetUp();
        w = new Probe(nullptr, "w", &log);
        w->windowLock = new YERWLock();
        w->SetFlag(Flag::NativeWindow, true);
        w->sizex = 200;
        w->sizey = 100;
        windows->windows.Add(w);
        a = ykit::Overlay(new Probe(w, "a", &log), 10, 10, 60, 40);
        a1 = ykit::Overlay(new Probe(a, "a1", &log), 5, 5, 20, 20);
        b = ykit::Overlay(new Probe(w, "b", &log), 100, 10, 60, 40);
        Relayout();
    }
    // Runs in the reverse order of SetUp: the tree goes before the kit does. Only w is deleted
    // here, so a window that a test makes for itself is deleted by that test.
    void TearDown() override {
        delete w;
        WindowTest::TearDown();
    }

    // Needed again after a test changes a position or adds a control. The logs are cleared last,
    // so that nothing the layout itself caused counts as a result of the test.
    void Relayout() {
        Layout(w);
        w->CollectPaintRects(nullptr);
        log.clear();
        system->log.clear();
        style->Renderer().painted.clear();
    }
    // Takes window coordinates and hands the message to w, never straight to a child, so reaching
    // a child is the work of the routing. The result is 1 for handled and 0 for unhandled, unless
    // the style answers with a value of its own.
    int32 Send(int32 kind, int32 x, int32 y, uint8 flags = 0) {
        Message m;
        m.kind = kind;
        m.x = x;
        m.y = y;
        m.flags = flags;
        return w->SendMessage(&m);
    }
    int32 Key(int32 kind, uint32 key, uint8 flags = 0) {
        Message m;
        m.kind = kind;
        m.key = key;
        m.flags = flags;
        return w->SendMessage(&m);
    }
    // Compares whole lines, so "a1 3" is not found in "a1 dispatch 3".
    bool Logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
    // The log lines of the controls' own handling; enter and leave notices
    // only when asked for.
    std::vector<std::string> Handling(bool withHover = false) const {
        std::vector<std::string> lines;
        for (const std::string& line : log) {
            if (line.find(" dispatch ") != std::string::npos || line.find(" hook ") != std::string::npos)
                continue;
            // The length check comes first because size() - 3 would wrap around on a shorter line.
            // "a 11" has four characters and ends in " 11", so it counts as hover; "a press 30,11"
            // ends in ",11" and stays.
            bool hover = line.size() > 3 && (line.compare(line.size() - 3, 3, " 11") == 0 ||
                                             line.compare(line.size() - 3, 3, " 12") == 0);
            if (!hover || withHover)
                lines.push_back(line);
        }
        return lines;
    }
    // Runs the queued event handlers on the test's own thread.
    void Drain() { windows->ProcessEvents(); }

    std::vector<std::string> log;
    Probe* w = nullptr;
    Probe* a = nullptr;
    Probe* a1 = nullptr;
    Probe* b = nullptr;
};

}  // namespace

// --- Mouse route -----------------------------------------------------------------

TEST_F(InputTest, APressOnAChildFocusesAndCapturesItAndOnlyAReleaseInsideClicks) {
    // Claiming both kinds keeps the press and the release with a1; an unclaimed press would pass
    // on to a, which would then take the focus and the capture.
    a1->handles = {Message::LeftDown, Message::LeftUp};
    a1->OnLeftClick.AddHandler(a1, &Probe::Clicked);
    EXPECT_EQ(1, Send(Message::LeftDown, 20, 20));
    EXPECT_EQ(a1, w->focusedControl);
    // The capture is a chain of links from the window down, one per level: w points to a, and a
    // points to a1.
    EXPECT_EQ(a, w->capturePathChild);
    EXPECT_EQ(a1, a->capturePathChild);
    EXPECT_TRUE(a1->IsMouseCaptor());
    EXPECT_TRUE(a1->HasFlag(Flag::LeftPressed));

    // With the capture, moves over b still reach a1, and hover stays.
    log.clear();
    // x 150, y 30 lies inside b, which covers 100..159 by 10..49.
    Send(Message::MouseMove, 150, 30);
    EXPECT_EQ(std::vector<std::string>{"a1 9"}, Handling());
    EXPECT_EQ(a, w->hoverChild);
    EXPECT_FALSE(b->HasFlag(Flag::MouseOver));

    // Released over b: a1 gets it with the left bit, no click.
    log.clear();
    EXPECT_EQ(1, Send(Message::LeftUp, 150, 30));
    EXPECT_EQ(std::vector<std::string>{"a1 3"}, Handling());
    // The mask drops the modifier bits. Send passed no flags, so the left bit was added on the way
    // to a1.
    EXPECT_EQ(Message::LeftButton, a1->lastFlags & 0x07);
    EXPECT_EQ(nullptr, w->capturePathChild);
    EXPECT_FALSE(a1->HasFlag(Flag::LeftPressed));
    // Without draining first, the check below would pass even if a click had been queued.
    Drain();
    EXPECT_FALSE(Logged("a1 click 150,30"));

    // Pressed and released inside: exactly one click.
    Send(Message::LeftDown, 20, 20);
    Send(Message::LeftUp, 21, 22);
    Drain();
    // The click carries the point of the release, not of the press, and in window coordinates:
    // relative to a1 it would read 6,7.
    EXPECT_EQ(1, std::count(log.begin(), log.end(), "a1 click 21,22"));
}

// Being offered a message and handling it are separate steps: the release runs through the
// dispatch step down to a1, but OnMessage is not called because a1 never saw the left button go
// down.
TEST_F(InputTest, AButtonUpWithoutItsPressIsOfferedButNotHandled) {
    a1->handles = {Message::LeftUp};
    Send(Message::MouseMove, 20, 20);
    log.clear();
    // Reset after the move, so the count below covers the release alone: three offers for the
    // three controls on the route, w, a and a1.
    style->styleOffers = 0;
    EXPECT_EQ(0, Send(Message::LeftUp, 20, 20));
    EXPECT_TRUE(Handling().empty());
    EXPECT_EQ(3, style->styleOffers);
    EXPECT_TRUE(Logged("a1 dispatch 3"));
    // The right button went down on a1: its left-up still does not reach it.
    Send(Message::RightDown, 20, 20);
    log.clear();
    EXPECT_EQ(0, Send(Message::LeftUp, 20, 20));
    EXPECT_FALSE(Logged("a1 3"));
}

// The style's nonzero answer is returned unchanged. The log stays empty even of dispatch lines, so
// the style is asked before the window's own pre-emption step, for mouse and keys alike.
TEST_F(InputTest, TheStyleCanTakeEveryMessageFirst) {
    style->styleOption = 7;
    EXPECT_EQ(7, Send(Message::LeftDown, 20, 20));
    EXPECT_EQ(7, Key(Message::KeyDown, 'Q'));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(nullptr, w->focusedControl);
}

// An unhandled press climbs from a1 to its parents until one claims it; a does, so w is not asked.
TEST_F(InputTest, APressLeftUnhandledByAChildIsHandledByItsParentToo) {
    a->handles = {Message::LeftDown};
    EXPECT_EQ(1, Send(Message::LeftDown, 20, 20));
    EXPECT_TRUE(Logged("a1 0"));
    EXPECT_TRUE(Logged("a 0"));
    EXPECT_FALSE(Logged("w 0"));
    // The parent took the focus and the capture from the child.
    EXPECT_EQ(a, w->focusedControl);
    // The chain now ends at a, so its link to a1 has to be empty. The pressed flag is not taken
    // back from a1: both controls carry it.
    EXPECT_EQ(a, w->capturePathChild);
    EXPECT_EQ(nullptr, a->capturePathChild);
    EXPECT_TRUE(a->HasFlag(Flag::LeftPressed));
    EXPECT_TRUE(a1->HasFlag(Flag::LeftPressed));
}

TEST_F(InputTest, ChildrenThatCannotTakeInputLeaveThePointerToTheirParent) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*change)(Probe* a);
    } cases[] = {
        {"disabled", [](Probe* c) { c->SetEnabled(false); }},
        {"no input", [](Probe* c) { c->SetFlag(Flag::AcceptsInput, false); }},
        {"hidden", [](Probe* c) { c->SetVisible(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(a);
        log.clear();
        // The point 40,20 is inside a but outside a1, which ends at 34, so a alone decides whether
        // the press falls through to w.
        Send(Message::LeftDown, 40, 20);
        Send(Message::LeftUp, 40, 20);
        EXPECT_TRUE(Logged("w 0"));
        EXPECT_TRUE(Logged("w 3"));
        EXPECT_FALSE(Logged("a 0"));
        // Undoes all three changes whichever was made, so each case starts from the same state.
        a->SetEnabled(true);
        a->SetFlag(Flag::AcceptsInput, true);
        a->SetVisible(true);
    }
}

TEST_F(InputTest, WhereChildrenOverlapTheEarlierOneGetsThePointer) {
    // b now covers 30..89 and a still covers 10..69, so 40,20 lies in both.
    b->posx = 30;
    Relayout();
    Send(Message::LeftDown, 40, 20);
    EXPECT_TRUE(Logged("a 0"));
    EXPECT_FALSE(Logged("b 0"));
}

// Focus and capture are decided separately: a missing tab stop blocks the first and not the
// second.
TEST_F(InputTest, APressOnAControlWithoutTabStopLeavesTheFocusButCaptures) {
    b->SetFocus();
    a->SetFlag(Flag::TabStop, false);
    a->handles = {Message::LeftDown};
    Send(Message::LeftDown, 40, 20);
    EXPECT_EQ(b, w->focusedControl);
    EXPECT_TRUE(a->IsMouseCaptor());
}

// The press event does not depend on holding the capture: it is raised although the capture chain
// stays empty.
TEST_F(InputTest, NoMouseCaptureKeepsTheCaptureAwayAndClickableRaisesThePress) {
    a->handles = {Message::LeftDown};
    a->SetFlag(Flag::NoMouseCapture, true);
    a->SetFlag(Flag::Clickable, true);
    a->OnLeftPress.AddHandler(a, &Probe::Pressed);
    Send(Message::LeftDown, 40, 20);
    EXPECT_EQ(nullptr, w->capturePathChild);
    Drain();
    EXPECT_TRUE(Logged("a press 40,20"));
}

// A double click captures and marks the button like a press does, but it leaves the focus alone: a
// can take the focus and w still has no focused control.
TEST_F(InputTest, DoubleClicksCaptureAndRaiseTheirEventInside) {
    a->handles = {Message::LeftDoubleClick, Message::RightDoubleClick};
    a->OnLeftDoubleClick.AddHandler(a, &Probe::Clicked);
    a->OnRightDoubleClick.AddHandler(a, &Probe::Pressed);
    EXPECT_EQ(1, Send(Message::LeftDoubleClick, 40, 20));
    EXPECT_TRUE(a->IsMouseCaptor());
    EXPECT_TRUE(a->HasFlag(Flag::LeftPressed));
    EXPECT_EQ(nullptr, w->focusedControl);
    Send(Message::RightDoubleClick, 40, 20);
    Drain();
    EXPECT_TRUE(Logged("a click 40,20"));
    EXPECT_TRUE(Logged("a press 40,20"));
}

// --- Hover ------------------------------------------------------------------------

TEST_F(InputTest, MovingFromOneChildToAnotherLeavesTheDeepestFirst) {
    Send(Message::MouseMove, 20, 20);
    EXPECT_EQ(a, w->hoverChild);
    EXPECT_EQ(a1, a->hoverChild);
    EXPECT_TRUE(a1->HasFlag(Flag::MouseOver));
    EXPECT_TRUE(Logged("a 11"));
    EXPECT_TRUE(Logged("a1 11"));

    log.clear();
    Send(Message::MouseMove, 120, 20);
    std::vector<std::string> handling = Handling(true);
    // Gives the position of a line, or the number of lines when it is missing.
    auto at = [&](const char* line) { return std::find(handling.begin(), handling.end(), line) - handling.begin(); };
    // Without this check a missing "a 12" would get the largest position, and the comparison with
    // "a1 12" would pass for the wrong reason.
    ASSERT_LT(at("a 12"), static_cast<long>(handling.size()));
    EXPECT_LT(at("a1 12"), at("a 12"));
    EXPECT_LT(at("a 12"), at("b 11"));
    EXPECT_FALSE(a->HasFlag(Flag::MouseOver));
    EXPECT_FALSE(a1->HasFlag(Flag::MouseOver));
    EXPECT_EQ(nullptr, a->hoverChild);
    EXPECT_EQ(b, w->hoverChild);
    EXPECT_TRUE(b->HasFlag(Flag::MouseOver));
}

TEST_F(InputTest, LeavingClearsThePressedButtonsAndClearHoverEmptiesTheChain) {
    a1->handles = {Message::LeftDown};
    Send(Message::MouseMove, 20, 20);
    Send(Message::LeftDown, 20, 20);
    // While a1 held the capture, moves would keep going to it and the hover would not change, so
    // no leave notice would come.
    a1->ReleaseMouse();
    Send(Message::MouseMove, 120, 20);
    EXPECT_FALSE(a1->HasFlag(Flag::LeftPressed));

    w->ClearHover();
    EXPECT_EQ(nullptr, w->hoverChild);
    EXPECT_FALSE(b->HasFlag(Flag::MouseOver));
}

// --- Keyboard --------------------------------------------------------------------------

TEST_F(InputTest, KeysFollowTheFocusPathAndUnhandledOnesReachOnlyTheHooks) {
    // The window is registered as a hook on itself, so a key that no control claims comes back to
    // it through OnUnhandledMessage.
    w->AddMessageHook(w);
    a1->SetFocus();
    log.clear();
    EXPECT_EQ(0, Key(Message::KeyDown, 'Q'));
    // Unlike a mouse press, an unclaimed key is not handed to the OnMessage of a and w: a1 is the
    // sole entry, and the hook is the next to hear of it.
    EXPECT_EQ(std::vector<std::string>{"a1 13"}, Handling());
    EXPECT_TRUE(Logged("w hook 13"));

    // Without a focused control the window handles keys itself.
    a1->SetEnabled(false);
    // Disabling a1 passes the focus on to another control, so it is cleared by hand to reach the
    // case without one.
    w->focusedControl = nullptr;
    log.clear();
    Key(Message::KeyDown, 'Q');
    EXPECT_EQ(std::vector<std::string>{"w 13"}, Handling());
}

// Key 27 is Escape. When the window closes on it, the key-up is claimed as well as the key-down,
// so the controls do not see half a keystroke.
TEST_F(InputTest, EscapeClosesAWindowThatClosesOnItAndBubblesOtherwise) {
    w->AddMessageHook(w);
    w->SetFlag(Flag::Shown, true);
    a1->SetFocus();
    log.clear();
    EXPECT_EQ(1, Key(Message::KeyDown, 27));
    EXPECT_FALSE(w->HasFlag(Flag::Shown)) << "closed";
    EXPECT_EQ(1, Key(Message::KeyUp, 27));
    EXPECT_FALSE(Logged("w hook 13"));

    // Shown is set again by hand because the first half closed the window. The log is not cleared,
    // but "w hook 13" was just shown to be absent, so finding it below proves the second half.
    w->SetFlag(Flag::Shown, true);
    w->SetFlag(Flag::CloseOnEscape, false);
    EXPECT_EQ(0, Key(Message::KeyDown, 27));
    EXPECT_EQ(0, Key(Message::KeyUp, 27));
    EXPECT_TRUE(w->HasFlag(Flag::Shown)) << "left to the controls";
    EXPECT_TRUE(Logged("w hook 13"));
    EXPECT_TRUE(Logged("w hook 14"));
}

// Modifier bit 0x10 is cmd, 0x20 option and 0x40 shift, while 0x01 is a mouse button. Cmd+shift is
// 0x50: it contains 0x10, so the subset form matches, but it is not equal to it, so the exact form
// fails. On key-down the button bit is ignored, so 0x11 matches an exact 0x10; on key-up it is
// not, and the same flags fail.
TEST_F(InputTest, ShortcutsMatchModifiersExactlyOrAsASubset) {
    struct Case {
        const char* name;
        uint8 modifiers;
        bool subset;
        int32 kind;
        uint8 flags;
        bool handled;
    } cases[] = {
        {"subset cmd, cmd+shift down", 0x10, true, Message::KeyDown, 0x50, true},
        {"exact cmd, cmd+shift down", 0x10, false, Message::KeyDown, 0x50, false},
        {"exact cmd, cmd down with a button", 0x10, false, Message::KeyDown, 0x11, true},
        {"exact cmd, cmd up", 0x10, false, Message::KeyUp, 0x10, true},
        {"exact cmd, cmd up with a button", 0x10, false, Message::KeyUp, 0x11, false},
        {"exact none, option down", 0x00, false, Message::KeyDown, 0x20, false},
    };
    a1->SetFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The shortcut belongs to a1's parent, reached as the key bubbles.
        a->keyboardShortcuts.AddHandler(a1, &Probe::Shortcut, 'S', c.modifiers, c.subset, 0, 0, 0);
        log.clear();
        EXPECT_EQ(c.handled ? 1 : 0, Key(c.kind, 'S', c.flags));
        Drain();
        // 83 is the character code of 'S'. A matching key-up is claimed but must not call the
        // handler a second time.
        bool called = Logged("a1 shortcut 83 phase 0");
        EXPECT_EQ(c.handled && c.kind == Message::KeyDown, called);
        // Keeps the entry of this case from answering in the next one, which uses the same key.
        a->keyboardShortcuts.RemoveTarget(a1);
    }
}

TEST_F(InputTest, AWindowShortcutClaimsTheKeyBeforeTheFocusedControl) {
    a1->SetFocus();
    // The 1 after the subset argument comes back to the handler as the phase; a window shortcut in
    // this phase is tried before the key reaches a1.
    w->keyboardShortcuts.AddHandler(w, &Probe::Shortcut, 'K', 0x10, false, 1, 0, 0);
    log.clear();
    EXPECT_EQ(1, Key(Message::KeyDown, 'K', 0x10));
    EXPECT_EQ(1, Key(Message::KeyUp, 'K', 0x10));
    // Has to be checked before draining, because the handler's own line would count as handling
    // too.
    EXPECT_TRUE(Handling().empty());
    Drain();
    EXPECT_TRUE(Logged("w shortcut 75 phase 1"));
}

// --- Focus and the tab ring -----------------------------------------------------------------

TEST_F(InputTest, TheTabRingIsThePreOrderOfTheWindowClosedThroughIt) {
    std::vector<YControl*> order;
    YControl* c = w;
    // The size limit ends the walk if a wrong link forms a loop that never returns to w.
    do {
        order.push_back(c);
        c = c->tabNext;
    } while (c != w && order.size() < 10);
    EXPECT_EQ((std::vector<YControl*>{w, a, a1, b}), order);
    EXPECT_EQ(b, w->tabPrevious);
    EXPECT_EQ(a, a1->tabPrevious);
}

// The ring is w, a, a1, b and back to w. With w not a tab stop, Tab passes through it, so b is
// followed by a.
TEST_F(InputTest, TabMovesAlongTheRingSkippingWhatCannotTakeTheFocus) {
    w->SetFlag(Flag::TabStop, false);
    a->SetFocus();
    EXPECT_EQ(1, Key(Message::KeyDown, 9));
    EXPECT_EQ(a1, w->focusedControl);
    // The key-up is claimed but moves nothing: the next key-down goes from a1 to b, a single step.
    EXPECT_EQ(1, Key(Message::KeyUp, 9));
    Key(Message::KeyDown, 9);
    EXPECT_EQ(b, w->focusedControl);
    // The last stop wraps to the first, through the window.
    Key(Message::KeyDown, 9);
    EXPECT_EQ(a, w->focusedControl);
    // Shift-Tab and the arrows go back and forth.
    Key(Message::KeyDown, 9, Message::Shift);
    EXPECT_EQ(b, w->focusedControl);
    // Key 28 steps back and 31 steps forward, like Shift-Tab and Tab.
    Key(Message::KeyDown, 28);
    EXPECT_EQ(a1, w->focusedControl);
    Key(Message::KeyDown, 31);
    EXPECT_EQ(b, w->focusedControl);
    // Disabled controls are skipped; the window itself is a stop when it may be.
    a1->SetEnabled(false);
    w->SetFlag(Flag::TabStop, true);
    Key(Message::KeyDown, 9);
    EXPECT_EQ(w, w->focusedControl);
    Key(Message::KeyDown, 9);
    EXPECT_EQ(a, w->focusedControl);
    Key(Message::KeyDown, 9);
    EXPECT_EQ(b, w->focusedControl);
}

// The search comes round to a itself. That must not count as a change of focus, so a gets no
// notice of losing it.
TEST_F(InputTest, TheOnlyFocusableControlKeepsTheFocusOnTab) {
    for (YControl* c : {static_cast<YControl*>(w), static_cast<YControl*>(a1), static_cast<YControl*>(b)})
        c->SetFlag(Flag::TabStop, false);
    a->SetFocus();
    log.clear();
    Key(Message::KeyDown, 9);
    EXPECT_EQ(a, w->focusedControl);
    EXPECT_FALSE(Logged("a 17"));
}

// The old control hears of the loss before the new one hears of the gain. Each parent on the way
// to the focused control links to the next through focusPathChild, and the old branch has to be
// cleared when the focus moves to another one.
TEST_F(InputTest, FocusChangesTellBothControlsAndMoveTheFocusPath) {
    a1->SetFocus();
    EXPECT_TRUE(a->ContainsFocus());
    EXPECT_TRUE(a1->HasFocus());
    EXPECT_FALSE(b->ContainsFocus());
    log.clear();
    b->SetFocus();
    EXPECT_EQ((std::vector<std::string>{"a1 17", "b 16"}), Handling());
    EXPECT_FALSE(a->ContainsFocus());
    EXPECT_EQ(nullptr, a->focusPathChild);
    EXPECT_EQ(b, w->focusPathChild);
    // Asking again changes nothing.
    log.clear();
    b->SetFocus();
    EXPECT_TRUE(Handling().empty());
}

TEST_F(InputTest, DisablingOrHidingTheFocusedControlMovesTheFocusOn) {
    // Without this the search from b would stop at w instead of going on to a.
    w->SetFlag(Flag::TabStop, false);
    a1->SetFocus();
    a1->SetEnabled(false);
    EXPECT_EQ(b, w->focusedControl);
    b->SetVisible(false);
    EXPECT_EQ(a, w->focusedControl);
    // Disabling a parent moves the focus out of its subtree.
    a1->SetEnabled(true);
    a1->SetFocus();
    // b has to be visible again before a is disabled, since a1 lies inside a and cannot take the
    // focus over either.
    b->SetVisible(true);
    a->SetEnabled(false);
    EXPECT_EQ(b, w->focusedControl);
}

TEST_F(InputTest, HidingAControlTellsItAndItsVisibleChildren) {
    a1->SetFocus();
    log.clear();
    style->Renderer().hidden.clear();
    a->SetVisible(false);
    EXPECT_TRUE(Logged("a 20"));
    EXPECT_TRUE(Logged("a1 20"));
    EXPECT_FALSE(Logged("b 20"));
    // The renderer forgets both first.
    EXPECT_EQ((std::vector<std::string>{"a", "a1"}), style->Renderer().hidden);
    // Hiding what is not displayed tells nobody.
    log.clear();
    // a is already hidden, so a1 is not on display although its own state still said visible.
    a1->SetVisible(false);
    EXPECT_FALSE(Logged("a1 20"));
}

// A disabled parent disables a1 whatever flags a1 has. An enabled parent that does not enable its
// children leaves a1 enabled only while a1 has NativeHandling.
TEST_F(InputTest, EnabledInTreeFollowsParentsThatEnableTheirChildren) {
    a->SetFlag(Flag::Enabled, false);
    EXPECT_FALSE(a1->IsEnabledInTree());
    a1->SetFlag(Flag::NativeHandling, true);
    EXPECT_FALSE(a1->IsEnabledInTree());
    a->SetFlag(Flag::Enabled, true);
    a->SetFlag(Flag::EnablesChildren, false);
    EXPECT_TRUE(a1->IsEnabledInTree());
    a1->SetFlag(Flag::NativeHandling, false);
    EXPECT_FALSE(a1->IsEnabledInTree());
}

// --- Windows: activation, moving, sizing, cursor ------------------------------------------------

TEST_F(InputTest, ActivationMarksTheWindowAndALostActivationEndsAClaimingModalRun) {
    Message activate;
    activate.kind = Message::Activate;
    activate.active = 1;
    w->SendMessage(&activate);
    EXPECT_TRUE(w->HasFlag(Flag::WindowActive));

    w->SetFlag(Flag::ModalClaimsClicks, true);
    w->SetFlag(Flag::WindowOpen, true);
    YControl* dialog = MakeWindow("dialog", 50, 50);
    dialog->SetFlag(Flag::WindowOpen, true);
    // Both directions of the link are set by hand: the dialog's parent and the window's list of
    // children.
    dialog->parentWindow = w;
    w->childWindows.Add(dialog);
    Message lost;
    lost.kind = Message::Activate;
    lost.active = 0;
    w->SendMessage(&lost);
    EXPECT_FALSE(w->HasFlag(Flag::WindowActive));
    // An open dialog keeps the modal run alive when w loses its activation; the run ends only once
    // the dialog is gone.
    EXPECT_TRUE(system->Lines("endmodal").empty());
    delete dialog;
    w->SendMessage(&lost);
    EXPECT_EQ(std::vector<std::string>{"endmodal w 2"}, system->Lines("endmodal"));
}

TEST_F(InputTest, SettingTheFocusOnAWindowActivatesItOrItsOpenDialog) {
    w->SetFocus();
    EXPECT_EQ(std::vector<std::string>{"activate w"}, system->Lines("activate"));
    w->SetFlag(Flag::WindowOpen, true);
    YControl* dialog = MakeWindow("dialog", 50, 50);
    dialog->SetFlag(Flag::WindowOpen, true);
    dialog->parentWindow = w;
    w->childWindows.Add(dialog);
    // Drops the "activate w" line of the first half, so the next check sees the second call alone.
    system->log.clear();
    w->SetFocus();
    EXPECT_EQ(std::vector<std::string>{"activate dialog"}, system->Lines("activate"));
    delete dialog;
}

TEST_F(InputTest, APressInTheDragAreaMovesTheWindowUntilRelease) {
    w->AddMessageHook(w);
    // With sizing off, a press near the top edge cannot be taken for one on a sizing border.
    w->SetFlag(Flag::ResizableX, false);
    w->SetFlag(Flag::ResizableY, false);
    style->captionHeight = 8;
    system->bounds = {300, 200, 499, 299};
    // Outside the drag area nothing moves, but the press counts as handled.
    EXPECT_EQ(1, Send(Message::LeftDown, 100, 60));
    Send(Message::LeftUp, 100, 60);
    EXPECT_FALSE(w->HasFlag(Flag::Moving));

    EXPECT_EQ(1, Send(Message::LeftDown, 100, 4));
    EXPECT_TRUE(w->HasFlag(Flag::Moving));
    // The window follows the pointer's offset from the press: 110 - 100 is 10 and 9 - 4 is 5, so
    // its corner goes from 300,200 to 310,205.
    Send(Message::MouseMove, 110, 9);
    EXPECT_EQ(std::vector<std::string>{"position w 310,205"}, system->Lines("position"));
    Send(Message::LeftUp, 110, 9);
    EXPECT_FALSE(w->HasFlag(Flag::Tracking));
    EXPECT_FALSE(w->HasFlag(Flag::Moving));
}

TEST_F(InputTest, APressOnASizingBorderSizesTheWindow) {
    w->AddMessageHook(w);
    w->minimalSize = {50, 50};
    w->SetFlag(Flag::ResizableX, true);
    w->SetFlag(Flag::ResizableY, true);
    system->bounds = {300, 200, 499, 299};
    Send(Message::LeftDown, 197, 50);
    EXPECT_TRUE(w->HasFlag(Flag::Tracking));
    EXPECT_EQ(2, w->sizingBorderCode);
    // The new width comes out as the pointer's x, 219, and edges are inclusive: 300 + 219 - 1 is
    // 518. Adding the 22 pixels moved to the old edge would give 521.
    Send(Message::MouseMove, 219, 50);
    Send(Message::LeftUp, 219, 50);
    EXPECT_FALSE(w->HasFlag(Flag::Tracking));
    std::vector<std::string> bounds = system->Lines("bounds");
    ASSERT_FALSE(bounds.empty());
    EXPECT_EQ("bounds w 300,200,518,299", bounds.back());
}

TEST_F(InputTest, TheCursorFollowsBordersLinksParentsAndTheOverride) {
    // Cursor 12 belongs to the left and right borders, 11 to the top and bottom, 10 to the corner,
    // and 0 is the arrow inside.
    struct Case {
        int32 x, y, cursor;
    } borders[] = {{197, 50, 12}, {100, 97, 11}, {197, 97, 10}, {2, 50, 12}, {100, 2, 11}, {100, 60, 0}};
    w->SetFlag(Flag::ResizableX, true);
    w->SetFlag(Flag::ResizableY, true);
    for (const Case& c : borders)
        EXPECT_EQ(c.cursor, w->GetCursorAt(c.x, c.y, nullptr)) << c.x << "," << c.y;
    a->SetFlag(Flag::Clickable, true);
    EXPECT_EQ(4, a->GetCursorAt(0, 0, nullptr));
    EXPECT_EQ(0, a1->GetCursorAt(0, 0, nullptr));
    // a1 has no cursor of its own and is not clickable; with this flag it takes the 4 that its
    // clickable parent gives.
    a1->SetFlag(Flag::CursorFromParent, true);
    EXPECT_EQ(4, a1->GetCursorAt(0, 0, nullptr));

    // An inactive window shows the arrow; an active one what the control asks.
    a1->UpdateCursor(0, 0);
    w->SetFlag(Flag::WindowActive, true);
    a1->UpdateCursor(0, 0);
    windows->cursorOverride = 1;
    a1->UpdateCursor(0, 0);
    EXPECT_EQ((std::vector<std::string>{"cursor w 0", "cursor w 4", "cursor w 1"}), system->Lines("cursor"));
    // A routed press updates the cursor of the control that handled it.
    windows->cursorOverride = -1;
    a->handles = {Message::MouseMove};
    // The first move settles the hover on a, so after the log is cleared the second move accounts
    // for exactly one cursor line.
    Send(Message::MouseMove, 40, 20);
    system->log.clear();
    Send(Message::MouseMove, 41, 20);
    EXPECT_EQ(std::vector<std::string>{"cursor w 4"}, system->Lines("cursor"));
}

TEST_F(InputTest, ForwardingConvertsThePointBetweenControls) {
    b->handles = {Message::LeftDown};
    Message m;
    m.kind = Message::LeftDown;
    m.x = 5;
    m.y = 5;
    // From a's corner to b's corner: 90 to the left.
    EXPECT_EQ(1, a->ForwardMessage(b, &m));
    // The point is rewritten in the caller's message: 5 + 10 (a's left) - 100 (b's left) is -85. y
    // stays because both start at 10. b still gets the message although the point is outside it.
    EXPECT_EQ(-85, m.x);
    EXPECT_EQ(5, m.y);
}

TEST_F(InputTest, TheDefaultButtonIsAHookWithTheBoldFont) {
    b->SetDefault();
    EXPECT_TRUE(b->HasFlag(Flag::DefaultButton));
    EXPECT_EQ(1, b->font);
    a1->SetFocus();
    log.clear();
    // This 13 is the Enter key, while the 13 in "b hook 13" is the message kind for key-down.
    Key(Message::KeyDown, 13);
    EXPECT_TRUE(Logged("b hook 13"));
    // A deleted hook is no longer offered anything.
    delete b;
    // The tree no longer contains b, so the fixture's pointer must not be used again.
    b = nullptr;
    EXPECT_EQ(0, w->messageHooks.count);
}

TEST_F(InputTest, ALayoutRebuildsTheTabRingAndRefreshesTheCursor) {
    YControl* c = ykit::Overlay(new Probe(b, "c", &log), 1, 1, 5, 5);
    w->SetFlag(Flag::WindowActive, true);
    a->SetFlag(Flag::Clickable, true);
    // The pointer rests on a, which is clickable and asks for cursor 4; an inactive window would
    // show 0 instead.
    system->mouse = {40, 20};
    Relayout();
    EXPECT_EQ(c, b->tabNext);
    EXPECT_EQ(w, c->tabNext);
    // Relayout cleared the system log at its end, so the cursor line below comes from this call.
    w->LayoutWindow();
    EXPECT_EQ(std::vector<std::string>{"cursor w 4"}, system->Lines("cursor"));
}

TEST_F(InputTest, EnablingFollowsTheCompanionAndListsAndKeyboardMessagesForwardUnchanged) {
    a->companionControl = b;
    YList<YControl*> both;
    both.Add(a);
    both.Add(a1);
    YControl::SetEnabledAll(both, false);
    EXPECT_FALSE(a->HasFlag(Flag::Enabled));
    EXPECT_FALSE(a1->HasFlag(Flag::Enabled));
    // b was not in the list; it is disabled because it is a's companion.
    EXPECT_FALSE(b->HasFlag(Flag::Enabled));
    a->companionControl = nullptr;

    Message key;
    key.kind = Message::KeyDown;
    key.key = 'Q';
    key.x = 5;
    key.y = 6;
    // A mouse message would be converted to 15,16 here, since a lies at 10,10 in w.
    a->ForwardMessage(w, &key);
    EXPECT_EQ(5, key.x);
    EXPECT_EQ(6, key.y);
}

TEST_F(InputTest, ThePointerIsAskedOfTheWindowSystemInWindowCoordinates) {
    system->mouse = {42, 17};
    // The answer is in window coordinates even when asked of a1; relative to a1 it would be 27,2.
    YVector2DT<int32> position = a1->GetMousePosition();
    EXPECT_EQ(42, position.x);
    EXPECT_EQ(17, position.y);
    // This window system cannot move the pointer.
    EXPECT_FALSE(a1->SetMousePosition(1, 1));
    EXPECT_FALSE(w->SetWindowMousePosition(1, 1));
    // Deepest control and drag area.
    EXPECT_EQ(a1, w->DeepestChildAt(20, 20));
    EXPECT_EQ(a, w->DeepestChildAt(40, 20));
    EXPECT_EQ(w, w->DeepestChildAt(190, 90));
    style->captionHeight = 8;
    // A caption height of 8 covers rows 0 to 7, so row 8 is already outside.
    EXPECT_TRUE(w->IsDragArea(50, 7));
    EXPECT_FALSE(w->IsDragArea(50, 8));
}
