/*
 * Checks how control state is saved, restored and changed by collapsing. SaveState writes
 * attributes for a control and sub-elements named by id for its children, and returns whether
 * anything was worth keeping; LoadState reads the same structure back. The file functions wrap
 * these two, derive the path from the window's id and report failure by returning true. The first
 * layout of a window loads its file and hiding it saves, depending on flags. The collapse tests
 * follow SetCollapsed through grouped controls, callbacks, messages, repaints and the native
 * window size.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "YWindowTestKit.h"
#include "app/YSynchronizationObject.h"
#include "core/YException.h"
#include "gui/style/YCaptionButton.h"
#include "gui/window/YControlMessage.h"
#include "io/YFile.h"
#include "io/YXmlItem.h"
#include "tests/support/YTestSupport.h"

using Flag = YControl::Flag;

namespace {

using ykit::Ascii;

// The default makes a missing attribute distinguishable from one that is present but empty, which
// matters because several tests check that an attribute was left out or removed.
std::string Attr(const YXmlItem& item, const char* name) {
    return Ascii(item.GetAttribute(YString(name), YString("<none>")));
}

// Counts what collapsing tells a control.
class Collapser : public YControl {
public:
    // The callback and the message are counted apart because they do not always come together:
    // before painting has begun only the callback runs, and in a group only the control that was
    // asked gets either.
    Collapser(YControl* parent, const char* id) : YControl(parent, YString(id)) {}
    void OnCollapsedChanged() override { ++changes; }
    bool OnMessage(YControlMessage* message) override {
        if (message->kind == YControlMessage::CollapsedChanged)
            ++messages;
        // The message is passed on after counting, so the control still behaves as a plain
        // YControl.
        return YControl::OnMessage(message);
    }
    int32 changes = 0;
    int32 messages = 0;
};

// Keeps a state of its own only when told to.
class Keeper : public YControl {
public:
    Keeper(YControl* parent, const char* id) : YControl(parent, YString(id)) {}
    bool SaveState(YXmlItem& item) override {
        // The base class runs first, so its own attributes are written whether or not keep is set.
        bool result = YControl::SaveState(item);
        if (!keep)
            return result;
        item.SetAttribute(YString("kept"), YString("1"));
        // Returning true makes the parent hold on to the sub-element; with the base result alone
        // this control has nothing to save, and the parent drops it.
        return true;
    }
    bool keep = false;
};

class StateTest : public ykit::WindowTest {
protected:
    // A window that saves nothing but its geometry and its children.
    YControl* Window(const char* id) {
        YControl* w = MakeWindow(id, 300, 200);
        // Together with the size 300 by 200, this position is how later tests recognise a window
        // whose geometry was not touched by a load.
        w->posx = 10;
        w->posy = 20;
        return w;
    }
};

// --- SaveState -------------------------------------------------------------

TEST_F(StateTest, AWindowSavesItsGeometryCollapsedStateAndItsChildren) {
    YControl* w = Window("main");
    // A collapsable control writes its state even when expanded, hence the "0" expected below
    // rather than a missing attribute.
    w->SetFlag(Flag::Collapsable, true);
    YControl* list = Child(w, "list", 10, 10);
    list->SetFlag(Flag::Collapsable, true);
    list->SetFlag(Flag::Collapsed, true);
    Child(w, "plain", 10, 10);  // nothing worth keeping: no sub-element
    YControl* skipped = Child(w, "skipped", 10, 10);
    // Being collapsable would be enough to earn a sub-element, so its absence below is due to
    // EnableSaveState alone.
    skipped->SetFlag(Flag::Collapsable, true);
    skipped->SetFlag(Flag::EnableSaveState, false);

    YXmlItem item;
    item.SetName(YString("ControlState"));
    EXPECT_TRUE(w->SaveState(item));
    EXPECT_EQ(Attr(item, "collapsed"), "0");
    EXPECT_EQ(Attr(item, "windowposx"), "10");
    EXPECT_EQ(Attr(item, "windowposy"), "20");
    EXPECT_EQ(Attr(item, "windowsizex"), "300");
    EXPECT_EQ(Attr(item, "windowsizey"), "200");
    EXPECT_EQ(Attr(item, "maximized"), "<none>");
    ASSERT_EQ(item.ChildCount(), 1);
    EXPECT_EQ(Ascii(item.Child(0)->Name()), "list");
    EXPECT_EQ(Attr(*item.Child(0), "collapsed"), "1");
    delete w;
}

TEST_F(StateTest, AMaximizedWindowSavesOnlyThatAndALaterSaveReplacesIt) {
    YControl* w = Window("main");
    YXmlItem item;
    // SaveState asks the system whether the window is maximized; no flag of the control is
    // involved.
    system->maximized = true;
    EXPECT_TRUE(w->SaveState(item));
    EXPECT_EQ(Attr(item, "maximized"), "1");
    EXPECT_EQ(Attr(item, "windowposx"), "<none>");

    system->maximized = false;
    // The item still holds the first save. A leftover "maximized" would win over the geometry when
    // loaded, so saving has to remove it and not merely add the position and size.
    w->SaveState(item);
    EXPECT_EQ(Attr(item, "maximized"), "<none>");
    EXPECT_EQ(Attr(item, "windowsizex"), "300");
    delete w;
}

TEST_F(StateTest, AChildThatNoLongerSavesAnythingLosesItsReusedSubElement) {
    YControl* w = Window("main");
    // Without geometry the window has nothing of its own to save, so its result depends on the
    // child alone.
    w->SetFlag(Flag::SaveWindowPosSize, false);
    Keeper* keeper = new Keeper(w, "keeper");
    keeper->keep = true;
    YXmlItem item;
    EXPECT_TRUE(w->SaveState(item));
    ASSERT_EQ(item.ChildCount(), 1);
    EXPECT_EQ(Attr(*item.Child(0), "kept"), "1");

    // The same element saved again: the sub-element is reused, not doubled.
    EXPECT_TRUE(w->SaveState(item));
    EXPECT_EQ(item.ChildCount(), 1);

    keeper->keep = false;
    // The old sub-element has to go as well as the result turning false; otherwise the next load
    // would bring back a state the child no longer saves.
    EXPECT_FALSE(w->SaveState(item));
    EXPECT_EQ(item.ChildCount(), 0);
    delete w;
}

TEST_F(StateTest, AControlThatIsNotAWindowSavesNoGeometry) {
    YControl* w = Window("main");
    YControl* c = Child(w, "c", 10, 10);
    YXmlItem item;
    // The child has no native window and is not collapsable, so nothing is written and the result
    // is false.
    EXPECT_FALSE(c->SaveState(item));
    EXPECT_EQ(item.AttributeCount(), 0);
    delete w;
}

TEST_F(StateTest, ToggleCaptionButtonsAloneAreWorthSavingAndComeBackPushed) {
    YControl* w = Window("main");
    w->SetFlag(Flag::SaveWindowPosSize, false);
    YControl* panel = Child(w, "panel", 10, 10);
    // A toggle bound to its owner's byte, a push button, a toggle keeping its
    // own state; the panel owns them.
    int8 enabledCell = 1;
    using B = YCaptionButton;
    // The button reads and writes enabledCell through this pointer, so the variable has to outlive
    // it. Deleting w at the end of the test destroys the panel and its buttons while the cell
    // still exists.
    auto* enabled = new B(YString("enabled"), nullptr, YString(), B::kVisible | B::kSwitchable, &enabledCell);
    auto* push = new B(YString("push"), nullptr, YString(), B::kVisible | B::kSwitched);
    auto* solo = new B(YString("solo"), nullptr, YString(), B::kVisible | B::kSwitchable);
    panel->AppendCaptionButton(enabled);
    panel->AppendCaptionButton(push);
    panel->AppendCaptionButton(solo);

    YXmlItem item;
    EXPECT_TRUE(w->SaveState(item));
    // The panel has no other state, so the two toggles alone justify its sub-element. The push
    // button has no lasting state and leaves no attribute.
    YXmlItem* sub = item.FindSubItem(YString("panel"));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(Attr(*sub, "enabled"), "1");
    EXPECT_EQ(Attr(*sub, "solo"), "0");
    EXPECT_EQ(Attr(*sub, "push"), "<none>");

    sub->SetAttribute(YString("enabled"), YString("0"));
    sub->RemoveAttribute(YString("solo"));  // missing: the current state stays
    // The saved value was 0. With the attribute gone, loading must leave this 1 alone and not fall
    // back to off.
    solo->StoreState(true);
    w->LoadState(item);
    EXPECT_EQ(enabledCell, 0);
    // Both toggles end with pushed at 1 although one is off and the other on, so pushed does not
    // tell their state; the cell and IsOn do.
    EXPECT_EQ(enabled->pushed, 1);
    EXPECT_TRUE(solo->IsOn());
    EXPECT_EQ(solo->pushed, 1);
    EXPECT_EQ(push->pushed, 0);
    delete w;
}

// --- LoadState ----------------------------------------------------------------

struct GeometryCase {
    const char* name;
    // The edges are inclusive: 0 to 1439 is 1440 pixels wide, and 22 to 899 is 878 high.
    YRect workArea;
    // The four values are text, exactly as they would stand in the state file, so parsing is
    // tested along with placement.
    const char* x;
    const char* y;
    const char* w;
    const char* h;
    // False means the stored geometry is refused as a whole, not adjusted, and the window keeps
    // 10,20 and 300 by 200.
    bool restored;
    int32 posx, posy, sizex, sizey;
};

TEST_F(StateTest, RestoredGeometryIsMovedIntoTheWorkAreaOrIgnored) {
    // A window that overlaps the area is moved inside: at x 1400 with width 200 it goes to 1439 +
    // 1 - 200 = 1240, and y 0 becomes 22. One wider than the area is first cut to 1440 and then
    // starts at 0. At x -5000 the window would end at -4801 and share no pixel with the area, so
    // it is ignored. The last row adds up to more than an int32 can hold, and must be refused
    // without overflowing.
    const GeometryCase cases[] = {
        {"inside", {0, 22, 1439, 899}, "100", "120", "200", "150", true, 100, 120, 200, 150},
        {"past the right edge", {0, 22, 1439, 899}, "1400", "100", "200", "150", true, 1240, 100, 200, 150},
        {"above the top", {0, 22, 1439, 899}, "50", "0", "200", "150", true, 50, 22, 200, 150},
        {"wider than the area", {0, 22, 1439, 899}, "100", "100", "2000", "150", true, 0, 100, 1440, 150},
        {"on a screen that is gone", {0, 0, 1439, 899}, "-5000", "100", "200", "150", false, 10, 20, 300, 200},
        {"far below", {0, 0, 1439, 899}, "10", "1700", "200", "150", false, 10, 20, 300, 200},
        // A damaged file: no window of no size, no overflow.
        {"zero width", {0, 0, 1439, 899}, "10", "10", "0", "150", false, 10, 20, 300, 200},
        {"huge numbers", {0, 0, 1439, 899}, "2147483000", "10", "2147483000", "150", false, 10, 20, 300, 200},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, because PlacementRestored and a changed geometry would
        // otherwise carry over into the next one.
        YControl* w = Window("main");
        system->workArea = c.workArea;
        system->log.clear();
        YXmlItem item;
        item.SetAttribute(YString("windowposx"), YString(c.x));
        item.SetAttribute(YString("windowposy"), YString(c.y));
        item.SetAttribute(YString("windowsizex"), YString(c.w));
        item.SetAttribute(YString("windowsizey"), YString(c.h));
        w->LoadState(item);
        EXPECT_EQ(w->HasFlag(Flag::PlacementRestored), c.restored);
        EXPECT_EQ(w->posx, c.posx);
        EXPECT_EQ(w->posy, c.posy);
        EXPECT_EQ(w->sizex, c.sizex);
        EXPECT_EQ(w->sizey, c.sizey);
        // An accepted placement reaches the native window in a single call, position and size
        // together; a refused one does not reach it at all.
        EXPECT_EQ(system->Lines("bounds").size(), c.restored ? 1u : 0u);
        delete w;
    }
}

TEST_F(StateTest, MissingAttributesKeepTheCurrentGeometry) {
    YControl* w = Window("main");
    YXmlItem item;
    item.SetAttribute(YString("windowposx"), YString("40"));
    w->LoadState(item);
    // One attribute is enough to count as a placement; the other three values come from the window
    // as it stands.
    EXPECT_TRUE(w->HasFlag(Flag::PlacementRestored));
    EXPECT_EQ(w->posx, 40);
    EXPECT_EQ(w->posy, 20);
    EXPECT_EQ(w->sizex, 300);
    // The work area is looked up at the resulting position, the stored x with the current y, and
    // not at the window's old place.
    EXPECT_EQ(system->workAreaAskedAt.x, 40);
    EXPECT_EQ(system->workAreaAskedAt.y, 20);

    YControl* other = Window("other");
    YXmlItem empty;
    other->LoadState(empty);
    EXPECT_FALSE(other->HasFlag(Flag::PlacementRestored));
    // This is still the call made for the first window; loading an empty item added none.
    EXPECT_TRUE(system->Lines("bounds").size() == 1u);
    delete w;
    delete other;
}

TEST_F(StateTest, AMaximizedStateMaximizesAndPlacesNothingElse) {
    YControl* w = Window("main");
    w->SetFlag(Flag::ResizableX, true);
    YXmlItem item;
    item.SetAttribute(YString("maximized"), YString("1"));
    // Present only to be ignored: with "maximized" set, the position stays 10, yet the placement
    // still counts as restored.
    item.SetAttribute(YString("windowposx"), YString("40"));
    w->LoadState(item);
    EXPECT_EQ(system->Lines("maximize").size(), 1u);
    EXPECT_TRUE(system->Lines("bounds").empty());
    EXPECT_TRUE(w->HasFlag(Flag::PlacementRestored));
    EXPECT_EQ(w->posx, 10);
    delete w;
}

TEST_F(StateTest, ChildrenAreRestoredFromTheirSubElementsAndOthersKeepTheirState) {
    YControl* w = Window("main");
    YControl* a = Child(w, "a", 10, 10);
    YControl* b = Child(w, "b", 10, 10);
    for (YControl* c : {w, a, b})
        c->SetFlag(Flag::Collapsable, true);
    b->SetFlag(Flag::Collapsed, true);
    YXmlItem item;
    item.AddSubItem(YString("a"))->SetAttribute(YString("collapsed"), YString("1"));
    // Set to show two different defaults. An element without "collapsed" is read as expanded,
    // while a child without any element is not loaded and keeps its state.
    w->SetFlag(Flag::Collapsed, true);
    w->LoadState(item);
    EXPECT_FALSE(w->HasFlag(Flag::Collapsed));  // missing "collapsed" expands
    EXPECT_TRUE(a->HasFlag(Flag::Collapsed));
    EXPECT_TRUE(b->HasFlag(Flag::Collapsed));  // no sub-element: unchanged
    delete w;
}

// --- State file ----------------------------------------------------------------

TEST_F(StateTest, TheStateFileLivesInTheUserDataFolderAndIsSharedById) {
    YControl* w = Window("main");
    YControl* twin = Window("main");
    const std::string path = Ascii(w->GetStateFilePath());
    EXPECT_EQ(path.rfind(ytest::HomeDir(), 0), 0u) << path;
    // 14 is the length of "/main.winstate".
    EXPECT_EQ(path.substr(path.size() - 14), "/main.winstate");
    EXPECT_EQ(Ascii(twin->GetStateFilePath()), path);

    // False means success here, the opposite sense to SaveState, where true means there was
    // something to keep.
    EXPECT_FALSE(w->SaveStateToFile());
    twin->posx = 77;
    // Both windows share one path, so this replaces what the first one wrote, and the text read
    // below has to show 77.
    EXPECT_FALSE(twin->SaveStateToFile());
    const std::string text = ytest::ReadFile(path);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u) << text;
    EXPECT_NE(text.find("<ControlState"), std::string::npos);
    EXPECT_NE(text.find("windowposx=\"77\""), std::string::npos) << text;
    delete w;
    delete twin;
}

TEST_F(StateTest, LoadingReportsAMissingOrUnreadableFileAndChangesNothing) {
    YControl* w = Window("main");
    EXPECT_TRUE(w->LoadStateFromFile());
    // The element is cut off before its closing bracket. Parsing fails before anything is applied,
    // so the position does not become 5.
    ytest::WriteFile(Ascii(w->GetStateFilePath()), "<ControlState windowposx=\"5\"");
    EXPECT_TRUE(w->LoadStateFromFile());
    EXPECT_EQ(w->posx, 10);
    EXPECT_FALSE(w->HasFlag(Flag::PlacementRestored));
    delete w;
}

TEST_F(StateTest, AFileThatCannotBeWrittenIsReportedNotThrown) {
    YControl* w = Window("main");
    // A folder where the file should be.
    const std::string path = Ascii(w->GetStateFilePath());
    // CreatePath is given the path of the file itself, so its last part becomes a folder and the
    // file cannot be written.
    YFile::CreatePath(YString(path.c_str()));
    EXPECT_TRUE(w->SaveStateToFile());
    delete w;
}

TEST_F(StateTest, TheFirstLayoutReadsTheFileOnceAndSkipsCentringWhenItPlacedTheWindow) {
    YControl* w = Window("main");
    w->posx = 240;
    w->posy = 118;
    ASSERT_FALSE(w->SaveStateToFile());
    delete w;

    // A second window with the same id stands for the next run of the program; its first layout
    // finds the file saved above.
    w = Window("main");
    w->SetFlag(Flag::MoveToScreenCenter, true);
    Layout(w);
    EXPECT_TRUE(w->HasFlag(Flag::StateFileLoaded));
    EXPECT_EQ(w->posx, 240);
    EXPECT_EQ(w->posy, 118);
    // The request for centring is used up even though it was not carried out, so a later layout
    // cannot centre the window after all.
    EXPECT_FALSE(w->HasFlag(Flag::MoveToScreenCenter));
    EXPECT_TRUE(system->Lines("position").empty());

    // Read once: a later layout keeps what the user did since.
    w->posx = 5;
    // The file still says 240. StateFileLoaded is already set, so this layout does not read it
    // again and 5 survives.
    w->LayoutWindow();
    EXPECT_EQ(w->posx, 5);
    delete w;
}

TEST_F(StateTest, AWindowWithoutAStateFileIsCentredAtItsFirstLayout) {
    // No other test here saves under this id, so there is no file to find.
    YControl* w = Window("fresh");
    w->SetFlag(Flag::MoveToScreenCenter, true);
    Layout(w);
    // The flag records that loading was tried, not that it worked. PlacementRestored tells whether
    // the window was placed, and its absence is what lets centring go ahead.
    EXPECT_TRUE(w->HasFlag(Flag::StateFileLoaded));
    EXPECT_FALSE(w->HasFlag(Flag::PlacementRestored));
    EXPECT_EQ(system->Lines("position").size(), 1u);
    delete w;
}

TEST_F(StateTest, HidingSavesTheStateUnlessOnlyConfirmationsMayAndItWasCancelled) {
    // Result 2 is the cancelled one. It prevents saving only together with confirmOnly; results 1
    // and 0 save in either case. With autoSave off nothing is written, whatever the result.
    struct Case {
        bool confirmOnly;
        int32 result;
        bool autoSave;
        bool saved;
    } cases[] = {
        {false, 2, true, true}, {true, 2, true, false}, {true, 1, true, true},
        {true, 0, true, true},  {false, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.confirmOnly) + " " + std::to_string(c.result));
        YControl* w = Window("dialog");
        w->SetFlag(Flag::SaveStateOnConfirmOnly, c.confirmOnly);
        w->SetFlag(Flag::AutoSaveState, c.autoSave);
        w->modalResult = c.result;
        const YString path = w->GetStateFilePath();
        // All cases share one path, so a file left by the case before would look like a save by
        // this one.
        if (YFile::Exists(path))
            YFile::Delete(path);
        w->Hide();
        // Checked before the window is deleted, so it is Hide that has to write the file.
        EXPECT_EQ(YFile::Exists(path), c.saved);
        delete w;
    }
}

TEST_F(StateTest, TheLastOfTwoWindowsWithOneIdWins) {
    YControl* first = Window("same");
    YControl* second = Window("same");
    first->posx = 1;
    second->posx = 2;
    // The order of hiding decides, not the order of creation: each Hide writes the whole file, so
    // the second leaves posx 2 behind.
    first->Hide();
    second->Hide();
    YControl* reader = Window("same");
    EXPECT_FALSE(reader->LoadStateFromFile());
    EXPECT_EQ(reader->posx, 2);
    delete first;
    delete second;
    delete reader;
}

// --- Presets ---------------------------------------------------------------------

TEST_F(StateTest, AStateFromAnItemNeverMovesTheWindowAndAlwaysReachesTheChildren) {
    YControl* w = Window("main");
    w->SetFlag(Flag::PaintEnabled, true);
    // Switched off to show that LoadStateFromItem reaches the children regardless, and that the
    // flag is off again when it returns.
    w->SetFlag(Flag::SaveSubControlState, false);
    YControl* a = Child(w, "a", 10, 10);
    a->SetFlag(Flag::Collapsable, true);
    YXmlItem preset;
    YXmlItem* state = preset.AddSubItem(YString("state"));
    // This would move the window in an ordinary LoadState. Here it is ignored even though
    // SaveWindowPosSize is on both before and after the call.
    state->SetAttribute(YString("windowposx"), YString("400"));
    state->AddSubItem(YString("a"))->SetAttribute(YString("collapsed"), YString("1"));

    // True means the state was applied, unlike LoadStateFromFile, where true reports a failure.
    EXPECT_TRUE(YControl::LoadStateFromItem(w, preset));
    EXPECT_TRUE(a->HasFlag(Flag::Collapsed));
    EXPECT_EQ(w->posx, 10);
    EXPECT_FALSE(w->HasFlag(Flag::SaveSubControlState));
    EXPECT_TRUE(w->HasFlag(Flag::SaveWindowPosSize));
    EXPECT_TRUE(w->HasFlag(Flag::PaintEnabled));

    // An element without "state" gets an empty one, which expands.
    YXmlItem bare;
    // The child is still collapsed from the step above. The new empty "state" has no "collapsed"
    // attribute, which reads as expanded.
    EXPECT_TRUE(YControl::LoadStateFromItem(a, bare));
    EXPECT_NE(bare.FindSubItem(YString("state")), nullptr);
    EXPECT_FALSE(a->HasFlag(Flag::Collapsed));
    delete w;
}

// --- Collapsing ------------------------------------------------------------------

TEST_F(StateTest, CollapsingARingSetsEveryMemberButTellsOnlyTheFirst) {
    YControl* w = Window("main");
    // Without this the window counts as not yet painting, and the message expected below would not
    // be sent.
    w->SetFlag(Flag::PaintEnabled, true);
    Collapser* a = new Collapser(w, "a");
    Collapser* b = new Collapser(w, "b");
    Collapser* c = new Collapser(w, "c");
    a->collapseGroupNext = b;
    b->collapseGroupNext = c;
    // The last member points back to the first, so a walk along the ring has to stop where it
    // began, not at a null pointer.
    c->collapseGroupNext = a;
    a->SetCollapsed(true);
    for (YControl* x : {a, b, c})
        EXPECT_TRUE(x->HasFlag(Flag::Collapsed));
    EXPECT_EQ(a->changes, 1);
    EXPECT_EQ(a->messages, 1);
    EXPECT_EQ(b->changes + b->messages + c->changes + c->messages, 0);

    a->SetCollapsed(true);  // the current value: nothing at all
    EXPECT_EQ(a->changes, 1);
    EXPECT_EQ(a->messages, 1);

    a->ToggleCollapsed();
    // Toggling works from the state of a but again reaches the whole ring.
    EXPECT_FALSE(c->HasFlag(Flag::Collapsed));
    EXPECT_EQ(a->changes, 2);
    delete w;
}

TEST_F(StateTest, CollapsingAChildRepaintsItsParent) {
    YControl* w = Window("main");
    YControl* panel = ykit::Overlay(Child(w, "panel", 0, 0), 10, 10, 60, 40);
    Collapser* a = ykit::Overlay(new Collapser(panel, "a"), 0, 0, 20, 20);
    Layout(w);
    // Takes the repaint left over from the first layout, so that the log holds only what
    // collapsing causes.
    w->CollectPaintRects(nullptr);
    style->Renderer().invalidated.clear();
    a->SetCollapsed(true);
    bool parentRepainted = false;
    // The space after the name keeps a longer id with the same beginning from matching. Other
    // entries may be present too, so the log is searched and not compared as a whole.
    for (const std::string& line : style->Renderer().invalidated)
        parentRepainted = parentRepainted || line.rfind("panel ", 0) == 0;
    EXPECT_TRUE(parentRepainted);
    EXPECT_EQ(a->messages, 1);
    delete w;
}

TEST_F(StateTest, CollapsingBeforeTheWindowPaintsSendsNoMessage) {
    YControl* w = Window("main");
    Collapser* a = new Collapser(w, "a");
    // Neither PaintEnabled nor a layout has been set up, so the callback still runs while the
    // message is held back.
    a->SetCollapsed(true);
    EXPECT_EQ(a->changes, 1);
    EXPECT_EQ(a->messages, 0);
    delete w;
}

TEST_F(StateTest, ACollapsedWindowResizesItsNativeWindowToTheCollapsedSize) {
    // MakeWindow returns a plain YControl, so the native window is put together by hand here: its
    // lock, its flag and its entry in the window list all have to be in place before the layout.
    Collapser* w = new Collapser(nullptr, "main");
    w->windowLock = new YERWLock();
    w->SetFlag(Flag::NativeWindow, true);
    w->sizex = 300;
    w->sizey = 200;
    windows->windows.Add(w);
    Layout(w);
    // Set after the layout, so the window is first laid out at its full 200. Collapsing then
    // changes only the height, from 300 by 200 to 300 by 24.
    style->collapsedHeight = 24;
    system->log.clear();
    w->SetCollapsed(true);
    EXPECT_EQ(w->messages, 1);
    const std::vector<std::string> sizes = system->Lines("size");
    ASSERT_FALSE(sizes.empty());
    // Only the last size call is compared, since it is the one the native window ends up with.
    EXPECT_EQ(sizes.back(), "size main 300,24");
    delete w;
}

TEST_F(StateTest, ACaptionDoubleClickCollapsesOrMaximizesTheCaptionedControl) {
    YControl* w = Window("main");
    w->SetFlag(Flag::ResizableX, true);
    YControl* panel = Child(w, "panel", 10, 10);
    YControl* caption = Child(panel, "caption", 10, 10);
    YControl* windowCaption = Child(w, "windowcaption", 10, 10);
    // The handler acts on the parent of the sender, not on the control it is called on: this
    // caption leads to the panel, the later one to the window.
    YOnClickParams params{nullptr, caption, 0, 0};

    panel->SetFlag(Flag::Collapsable, true);
    w->OnCaptionDoubleClick(&params);
    EXPECT_TRUE(panel->HasFlag(Flag::Collapsed));
    w->OnCaptionDoubleClick(&params);
    EXPECT_FALSE(panel->HasFlag(Flag::Collapsed));

    params.sender = windowCaption;
    // The window is not collapsable, so the double click turns to maximizing, which these flags
    // permit.
    w->captionFlags = 2;
    w->OnCaptionDoubleClick(&params);
    EXPECT_EQ(system->Lines("maximize").size(), 1u);
    // The system now reports a maximized window, so the same click has to restore it.
    system->maximized = true;
    w->OnCaptionDoubleClick(&params);
    EXPECT_EQ(system->Lines("restore").size(), 1u);

    w->captionFlags = 0;  // no maximize button: nothing
    system->log.clear();
    w->OnCaptionDoubleClick(&params);
    EXPECT_TRUE(system->log.empty());
    delete w;
}

TEST_F(StateTest, TheCollapsedAttributeCollapsesALoadedControl) {
    YControl* w = Window("main");
    Collapser* a = new Collapser(w, "a");
    YXmlItem item;
    item.SetAttribute(YString("collapsable"), YString("1"));
    item.SetAttribute(YString("collapsed"), YString("1"));
    a->LoadFromXml(item);
    EXPECT_TRUE(a->HasFlag(Flag::Collapsed));
    // Loading the attribute goes through the normal change path, so the callback runs once, and
    // the flag is not just set silently.
    EXPECT_EQ(a->changes, 1);
    delete w;
}

}  // namespace

TEST_F(StateTest, AnIdThatWouldLeaveTheDataFolderNamesNoStateFile) {
    // A slash or two dots anywhere in the id are refused, even in "x..y", which by itself would
    // not leave the folder.
    for (const char* id : {"../escape", "a/b", "..", "x..y"}) {
        SCOPED_TRACE(id);
        YControl* w = Window(id);
        try {
            w->GetStateFilePath();
            ADD_FAILURE() << "refused";
        } catch (const YException& e) {
            EXPECT_EQ(std::string("The id \"") + id + "\" cannot name a window state file.", Ascii(e.Message()));
        }
        // GetStateFilePath throws, but the file functions catch that and return true, so a layout
        // or a Hide with such an id does not fail with an exception.
        EXPECT_TRUE(w->SaveStateToFile()) << "reported, not thrown";
        EXPECT_TRUE(w->LoadStateFromFile());
        delete w;
    }
    EXPECT_FALSE(std::filesystem::exists(ytest::HomeDir() + "/escape.winstate"));
}
