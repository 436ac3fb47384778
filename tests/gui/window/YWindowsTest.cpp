/*
 * Checks how a YWindows comes to life, who owns it and the objects given to it, and how it
 * gathers, queues and shows things for its controls. The creation tests build managers by hand, so
 * each has to leave YGlobalWindows null for the next. The cursor, notification and help text tests
 * take their manager from ykit::WindowTest. The tests of the help window use ShowHelpTest, which
 * swaps the function behind YShowHelpWindow for a recorder and compares whole documents put
 * together from the constants below.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "YWindowTestKit.h"
#include "app/YModule.h"
#include "app/YThread.h"
#include "core/YException.h"
#include "gui/markup/YContentData.h"
#include "gui/window/YControlInvalidator.h"
#include "gui/window/YWindowHooks.h"
#include "gui/window/YWindowSystemCarbon.h"
#include "io/YXmlItem.h"

using Flag = YControl::Flag;

namespace {

// A style whose definition never loads, which makes the YWindows constructor throw after it has
// been given its objects.
class FailingStyle : public ykit::TestStyle {
public:
    void LoadDefinition(YWindows*) override {
        throw YException(YString(), YString("No style definition has been found."), 0);
    }
};

// Records the notifications it receives.
class NotifyRecorder : public YEventTarget {
public:
    // Stores a copy, so the tests can look at the parameters after the event itself has been
    // processed.
    void Notified(YOnNotifyParams* p) { seen.push_back(*p); }
    std::vector<YOnNotifyParams> seen;
};

class WindowsModule : public YWindowsModule {};

}  // namespace

// On success the manager takes over the style and the window system: each learns its manager
// during construction, and a wake request reaches the window system exactly once.
TEST(WindowsTest, TakesItsStyleAndWindowSystem) {
    ykit::TestStyle* style = new ykit::TestStyle();
    ykit::TestWindowSystem* system = new ykit::TestWindowSystem();
    YWindows* windows = new YWindows(nullptr, style, system);
    EXPECT_EQ(windows, system->owner);
    EXPECT_EQ(windows, style->WindowManager());
    EXPECT_EQ(-1, windows->cursorOverride);
    EXPECT_EQ(0, windows->styleName.Length());
    windows->Wake();
    EXPECT_EQ(1, system->wakes);
    delete windows;  // deletes both; the sanitizer build sees a leak otherwise
}

TEST(WindowsTest, WithoutAWindowSystemTheMacBackendIsMade) {
    ykit::TestStyle* style = new ykit::TestStyle();
    YWindows* windows = new YWindows(nullptr, style, nullptr);
    // The cast yields null for any other backend as well as for none, so this checks both that one
    // was made and its type.
    EXPECT_NE(nullptr, dynamic_cast<YWindowSystemCarbon*>(windows->windowSystem));
    EXPECT_EQ(windows, style->WindowManager());
    delete windows;
}

TEST(WindowsTest, AStyleThatFailsToLoadLeavesTheGivenObjectsToTheCaller) {
    FailingStyle* style = new FailingStyle();
    ykit::TestWindowSystem* system = new ykit::TestWindowSystem();
    // Ownership passes only when construction succeeds. The same style therefore goes into a
    // second failing attempt below and is still deleted by the test at the end.
    EXPECT_THROW(YWindows(nullptr, style, system), YException);
    // The window system no longer points at the window manager that never was.
    EXPECT_EQ(nullptr, system->owner);
    // A backend made by the constructor goes with it (the sanitizer build
    // reports it otherwise).
    EXPECT_THROW(YWindows(nullptr, style, nullptr), YException);
    delete style;
    delete system;
}

TEST(WindowsTest, ARepaintThreadThatCannotStartLeavesTheGivenObjectsToTheCaller) {
    // Stands in for pthread_create, where a nonzero result means that no thread was made. The
    // previous function is kept because the replacement applies beyond this manager.
    YThreadCreateFunction previous =
        YSetThreadCreateFunction([](pthread_t*, void* (*)(void*), void*) { return 11; });
    ykit::TestStyle* style = new ykit::TestStyle();
    ykit::TestWindowSystem* system = new ykit::TestWindowSystem();
    EXPECT_THROW(YWindows(nullptr, style, system), YException);
    // Put back before the last check, which has to start a real repaint thread.
    YSetThreadCreateFunction(previous);
    EXPECT_EQ(nullptr, system->owner);
    delete style;
    delete system;
    // The thread starts once threads can be made again.
    EXPECT_NO_THROW(delete new YWindows(nullptr, new ykit::TestStyle(), new ykit::TestWindowSystem()));
}

TEST(WindowsTest, CreateGlobalMakesOneAndTheModuleThatMadeItDeletesIt) {
    // Creation would return an existing manager instead of making one, so a leftover from an
    // earlier test has to stop this one here.
    ASSERT_EQ(nullptr, YGlobalWindows);
    WindowsModule owner;
    ykit::TestWindowSystem* system = new ykit::TestWindowSystem();
    YWindows* made = YWindows::CreateGlobal(&owner, new ykit::TestStyle(), system);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(made, YGlobalWindows);
    EXPECT_EQ(&owner, made->module);
    EXPECT_TRUE(owner.OwnsWindows());

    // A second call, from another module, leaves the first one in place.
    WindowsModule other;
    ykit::TestStyle* style = new ykit::TestStyle();
    ykit::TestWindowSystem* unused = new ykit::TestWindowSystem();
    // The call returns the existing manager and takes neither object, hence the null owner and the
    // two deletes by the test.
    EXPECT_EQ(made, YWindows::CreateGlobal(&other, style, unused));
    EXPECT_EQ(made, YGlobalWindows);
    EXPECT_FALSE(other.OwnsWindows());
    EXPECT_EQ(nullptr, unused->owner);
    delete style;
    delete unused;

    // Only the owning module's shutdown deletes it.
    other.ShutdownWindows();
    EXPECT_EQ(made, YGlobalWindows);
    owner.ShutdownWindows();
    EXPECT_EQ(nullptr, YGlobalWindows);
    EXPECT_FALSE(owner.OwnsWindows());
}

TEST(WindowsTest, AFailedCreationLeavesNoGlobalWindowManager) {
    WindowsModule owner;
    FailingStyle* style = new FailingStyle();
    ykit::TestWindowSystem* system = new ykit::TestWindowSystem();
    // The module and the global must stay untouched on failure; otherwise a later shutdown would
    // delete a manager that was never finished.
    EXPECT_THROW(YWindows::CreateGlobal(&owner, style, system), YException);
    EXPECT_EQ(nullptr, YGlobalWindows);
    EXPECT_FALSE(owner.OwnsWindows());
    delete style;
    delete system;
}

TEST(WindowsTest, AnAdoptedWindowManagerBelongsToTheModule) {
    YWindows* first = new YWindows(nullptr, new ykit::TestStyle(), new ykit::TestWindowSystem());
    YGlobalWindows = first;
    YWindows* adopted = new YWindows(nullptr, new ykit::TestStyle(), new ykit::TestWindowSystem());
    {
        // The module lives in its own block so that its destructor, not a call to ShutdownWindows,
        // is what deletes the adopted manager.
        WindowsModule owner;
        owner.AdoptWindows(adopted);
        EXPECT_EQ(adopted, YGlobalWindows);
        EXPECT_TRUE(owner.OwnsWindows());
    }
    // The module's end deleted the adopted one; the one it replaced is left
    // to whoever made it.
    EXPECT_EQ(nullptr, YGlobalWindows);
    // Adoption replaced this manager in the global without deleting it, and the global became null
    // afterwards instead of returning to it.
    delete first;
}

class WindowsHelpTest : public ykit::WindowTest {
protected:
    YControl* Helped(YControl* parent, const char* id, const char* help) {
        YControl* c = new YControl(parent, YString(id));
        c->helpText = YString::FromText(help);
        return c;
    }
};

// Walks through the rules for gathering help. A child that is hidden or has InHelpText off is
// skipped. With HelpFromSubtree a child gives its children's texts in place of its own, so d
// yields Inner. HelpEnabled off silences f together with f1. Empty texts, as in d2 and e, add no
// separator, which leaves Alpha, Inner and Last.
TEST_F(WindowsHelpTest, HelpTextCollectsTheVisibleChildrenThatTakePart) {
    YControl* w = MakeWindow("w", 100, 100);
    Helped(w, "a", "Alpha");
    Helped(w, "b", "Hidden")->SetFlag(Flag::Visible, false);
    Helped(w, "c", "Left out")->SetFlag(Flag::InHelpText, false);
    YControl* d = Helped(w, "d", "Own text of a group");
    d->SetFlag(Flag::HelpFromSubtree, true);
    Helped(d, "d1", "Inner");
    Helped(d, "d2", "");
    Helped(w, "e", "");
    YControl* f = Helped(w, "f", "");
    f->SetFlag(Flag::HelpFromSubtree, true);
    f->SetFlag(Flag::HelpEnabled, false);
    Helped(f, "f1", "Switched off");
    Helped(w, "g", "Last");

    EXPECT_EQ("<justify><s/></justify>Alpha<justify><s/></justify>Inner<justify><s/></justify>Last",
              ykit::Ascii(windows->GetHelpText(0, w)));
    // Switched off at the control asked about, the whole result is empty, in mode 1 too; a null
    // control also gives an empty text.
    w->SetFlag(Flag::HelpEnabled, false);
    EXPECT_EQ("", ykit::Ascii(windows->GetHelpText(1, w)));
    EXPECT_EQ("", ykit::Ascii(windows->GetHelpText(0, nullptr)));
    delete w;
}

TEST(ControlHelpTest, ExportHelpWritesOnlyAHelpTextThatIsThere) {
    YControl c;
    YXmlItem item;
    item.SetAttribute(YString("id"), YString("x"));
    c.ExportHelp(item);
    // Only the id is there: an empty help text must not produce an empty info attribute.
    EXPECT_EQ(1, item.AttributeCount());
    c.helpText = YString("Turns the volume");
    c.ExportHelp(item);
    EXPECT_EQ("Turns the volume", ykit::Ascii(item.GetAttribute(YString("info"), YString())));
}

TEST_F(WindowsHelpTest, RefreshCursorAsksTheActiveWindowOnly) {
    YControl* w = MakeWindow("w", 100, 100);
    Layout(w);
    // The flag alone is not enough. The manager goes by what the window system reports as active,
    // which is still null for the first call.
    w->SetFlag(Flag::WindowActive, true);
    system->mouse = {10, 10};
    // Drops whatever the layout logged, so the lines checked below come from RefreshCursor.
    system->log.clear();
    windows->RefreshCursor();
    EXPECT_TRUE(system->Lines("cursor").empty());
    system->active = w;
    windows->RefreshCursor();
    EXPECT_EQ(std::vector<std::string>{"cursor w 0"}, system->Lines("cursor"));
    delete w;
}

TEST_F(WindowsHelpTest, NotificationsWaitInTheWindowManagersQueue) {
    YControl* c = new YControl(nullptr, YString("c"));
    NotifyRecorder recorder;

    // Without a handler nothing is queued.
    c->FireOnNotify();
    EXPECT_EQ(0, windows->QueuedCount());

    c->OnNotify.AddHandler(&recorder, &NotifyRecorder::Notified);
    c->FireOnNotify();
    c->FireOnNotify();
    EXPECT_TRUE(recorder.seen.empty());
    // Two equal notifications stay two entries; the queue does not merge them.
    EXPECT_EQ(2, windows->QueuedCount());
    windows->ProcessEvents();
    ASSERT_EQ(2u, recorder.seen.size());
    // The processor tells the two ways apart: it is the manager for a queued notification and null
    // for a direct call.
    EXPECT_EQ(windows, recorder.seen[0].processor);
    EXPECT_EQ(c, recorder.seen[0].sender);

    // The synchronous form bypasses the queue.
    c->CallNotifyHandlers();
    ASSERT_EQ(3u, recorder.seen.size());
    EXPECT_EQ(nullptr, recorder.seen[2].processor);
    EXPECT_EQ(0, windows->QueuedCount());

    // Before any window manager exists there is no queue: at once.
    YGlobalWindows = nullptr;
    c->FireOnNotify();
    EXPECT_EQ(4u, recorder.seen.size());
    EXPECT_EQ(0, windows->QueuedCount());
    YGlobalWindows = windows;
    delete c;
}

// --- Help ----------------------------------------------------------------------

namespace {

// One call of the help window, with the texts copied out as bytes so that they can be compared
// later.
struct ShownHelp {
    YControl* owner;
    bool markup;
    std::string text;
    std::string title;
};
// Global because the recorder is installed as a plain function and cannot reach a fixture.
// ShowHelpTest empties it before and after each test.
std::vector<ShownHelp> shownHelp;

}  // namespace

// The help window of these tests: notes what it was asked to show.
void RecordHelpWindow(YSharedContent* content, YControl* ownerWindow, const YString& title) {
    shownHelp.push_back({ownerWindow, (content->data.flags & YContentData::kMarkup) != 0,
                         ykit::Ascii(content->data.text), ykit::Ascii(title)});
}

namespace {

// Counts the requests that reach it and lets the tests see the document.
class HelpWindows : public YWindows {
public:
    using YWindows::YWindows;
    using YWindows::ComposeHelp;
    // Counts and then lets the real method run, so a test can check both how often the manager was
    // asked and what was shown.
    void ShowHelp(int32 mode, YControl* control) override {
        ++requests;
        YWindows::ShowHelp(mode, control);
    }
    int32 requests = 0;
};

// A control whose help item also explains how it is used.
class UsageControl : public YControl {
public:
    UsageControl(YControl* parent, const char* id) : YControl(parent, YString(id)) {}
    // The base writes the help text first. The usage then becomes the control attribute, left out
    // when empty, and each line becomes a controlitem of its own.
    void ExportHelp(YXmlItem& item) override {
        YControl::ExportHelp(item);
        if (!usage.empty())
            item.SetAttribute(YString("control"), YString::FromText(usage.c_str()));
        for (const char* line : lines)
            item.AddSubItem(YString("controlitem"))->SetText(YString::FromText(line));
    }
    std::string usage;
    // Only pointers are kept, so the lines have to outlive the control; the tests use string
    // literals.
    std::vector<const char*> lines;
};

// Every document that is composed starts with these tag sets. The tests compare the full text, so
// a change to the wording or markup of the composer has to be repeated in these constants.
const std::string kTagSets =
    "<tagset name=\"name\"><b><cred></tagset><tagset name=\"shortcut\"><p><cgreen></tagset>"
    "<tagset name=\"shortcutnop\"><cgreen></tagset><tagset name=\"control\"><cgreen></tagset>"
    "<tagset name=\"value\"><cgreen></tagset><tagset name=\"reference\"><cred><i></tagset>"
    "<tagset name=\"symbol\"><cgreen></tagset><tagset name=\"example\"><i></tagset>"
    "<tagset name=\"range\"><cgreen></tagset>";
// Goes before each help text, the first one included.
const std::string kSep = "<justify><s/></justify>";
// Expected only when texts from the subtree are part of the document.
const std::string kHint =
    "<p/><p><i><cgreen>Move mouse cursor on a control and press F1 to get detailed info about it. If the F1 key "
    "is captured by another application, try using Ctrl+F1, Shift+F1 or another combination.</cgreen></i></p>";
// Expected only when a document has both a meaning and a usage part, since the heading is there to
// tell them apart.
const std::string kMeaning = "<center invert=1 singleline=1><l2>Control meaning</l2></center>";
// Leaves its table row and cell open; the expected texts close them after the last usage line.
const std::string kUsage = "<center invert=1 singleline=1><l2>General control usage</l2></center><tr><td><justify></justify>";

class ShowHelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        shownHelp.clear();
        YShowHelpWindow = &RecordHelpWindow;
        windows = new HelpWindows(nullptr, new ykit::TestStyle(), new ykit::TestWindowSystem());
        YGlobalWindows = windows;
        window = new YControl(nullptr, YString("w"));
        // The window is its own owner window. Set by hand, since no native window is made here,
        // and the controls from Add point to it likewise.
        window->ownerWindow = window;
    }
    void TearDown() override {
        // The control tree goes while its manager is still in place; the global is cleared next
        // and the manager deleted last.
        delete window;
        YGlobalWindows = nullptr;
        delete windows;
        shownHelp.clear();
        // Restores the plain help window, so that later tests do not write into this recorder.
        YShowHelpWindow = &YShowPlainHelpWindow;
    }
    UsageControl* Add(YControl* parent, const char* id, const char* help) {
        UsageControl* c = new UsageControl(parent, id);
        // ShowHelp finds the window to ask, and the owner for the help window, through this field.
        c->ownerWindow = window;
        c->helpText = YString::FromText(help);
        return c;
    }
    // The document for the control and the control whose window shows it.
    std::string Compose(YControl* c, YControl** shownFor = nullptr) {
        YString document;
        // ComposeHelp takes the control by reference and may move it up to an ancestor, so c has
        // to be read after the call.
        bool shown = windows->ComposeHelp(0, c, document);
        if (shownFor != nullptr)
            *shownFor = c;
        return shown ? ykit::Ascii(document) : std::string("(nothing)");
    }

    HelpWindows* windows = nullptr;
    YControl* window = nullptr;
};

}  // namespace

// A hidden child's text does not count as help, so there is nothing to compose. Mode 0 then stays
// silent, while mode 1 shows an apology as plain text, not markup. Without a control even mode 1
// shows nothing, which is why the count stays at one.
TEST_F(ShowHelpTest, WithNothingToShowOnlyModeOneApologises) {
    UsageControl* c = Add(window, "c", "");
    Add(c, "hidden", "Not shown")->SetFlag(Flag::Visible, false);
    EXPECT_EQ("(nothing)", Compose(c));
    windows->ShowHelp(0, c);
    EXPECT_TRUE(shownHelp.empty());
    windows->ShowHelp(1, c);
    ASSERT_EQ(1u, shownHelp.size());
    EXPECT_FALSE(shownHelp[0].markup);
    EXPECT_EQ("Sorry, no help is defined for this control.", shownHelp[0].text);
    EXPECT_EQ(window, shownHelp[0].owner);
    EXPECT_EQ("", shownHelp[0].title);
    windows->ShowHelp(1, nullptr);
    EXPECT_EQ(1u, shownHelp.size());
}

TEST_F(ShowHelpTest, TheDocumentPutsMeaningHintAndUsageInTheirPlaces) {
    // Only usage lines: no meaning heading, no hint.
    UsageControl* onlyUsage = Add(window, "u", "");
    onlyUsage->lines = {"Drag it", "Turn the wheel"};
    // The usage attribute is empty, so the cell begins directly with the list items.
    EXPECT_EQ(kTagSets + kUsage + "<li>Drag it</li><li>Turn the wheel</li></td></tr>", Compose(onlyUsage));

    // Own help and usage: the meaning gets its heading, the usage follows
    // after an empty paragraph.
    UsageControl* knob = Add(window, "k", "Sets the level");
    knob->usage = "Turn it.";
    knob->lines = {"Drag"};
    // The order inside the cell is the usage sentence first and then the lines.
    EXPECT_EQ(kTagSets + kMeaning + kSep + "Sets the level<p/>" + kUsage + "Turn it.<li>Drag</li></td></tr>",
              Compose(knob));

    // Own help and the help of the subtree: the hint closes it.
    UsageControl* group = Add(window, "g", "A group");
    Add(group, "g1", "First");
    Add(group, "g2", "Second");
    // There is no usage part here, so the group's own text gets no meaning heading. Own text comes
    // before the children's, in the order they were added.
    EXPECT_EQ(kTagSets + kSep + "A group" + kSep + "First" + kSep + "Second" + kHint, Compose(group));

    // Only the subtree's help.
    group->helpText = YString();
    EXPECT_EQ(kTagSets + kSep + "First" + kSep + "Second" + kHint, Compose(group));
}

TEST_F(ShowHelpTest, AControlThatBorrowsItsParentsHelpIsShownWithTheParent) {
    UsageControl* panel = Add(window, "p", "The panel");
    UsageControl* inner = Add(panel, "i", "Inner");
    // Moves the request up to the panel, both for the text and for the control that is reported
    // back.
    inner->SetFlag(Flag::UseParentHelp, true);
    inner->lines = {"Click"};
    YControl* shownFor = nullptr;
    // The inner control's usage stays in the item; the panel's help text
    // replaces its info; the panel's subtree is the window text.
    EXPECT_EQ(kTagSets + kMeaning + kSep + "The panel" + kSep + "Inner" + kHint + "<p/>" + kUsage +
                  "<li>Click</li></td></tr>",
              Compose(inner, &shownFor));
    EXPECT_EQ(panel, shownFor);

    // A window ends the climb even when it borrows.
    window->SetFlag(Flag::UseParentHelp, true);
    // Now inner, panel and window all borrow, so the climb passes the panel and stops at the
    // window.
    panel->SetFlag(Flag::UseParentHelp, true);
    Compose(inner, &shownFor);
    EXPECT_EQ(window, shownFor);
}

TEST_F(ShowHelpTest, ARequestFromDeepInTheTreeReachesTheWindowManagerOnceThroughTheWindow) {
    UsageControl* a = Add(window, "a", "");
    UsageControl* b = Add(a, "b", "");
    UsageControl* c = Add(b, "c", "Deep");
    // Three levels below the window: the request climbs through b and a, and the manager must be
    // asked once, not once for each level.
    c->ShowHelp(0, c);
    EXPECT_EQ(1, windows->requests);
    ASSERT_EQ(1u, shownHelp.size());
    EXPECT_TRUE(shownHelp[0].markup);
    EXPECT_EQ(window, shownHelp[0].owner);
    // A control outside any window has nobody to ask.
    YControl loose;
    // The global manager is still set, so it is the missing owner window that ends this request,
    // even in mode 1.
    loose.ShowHelp(1, &loose);
    EXPECT_EQ(1, windows->requests);
}
