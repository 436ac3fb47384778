/*
 * Exercises the life of a window against a scripted window system: creation, styles, showing,
 * modal loops, closing, placement and deletion. Controls call ShowingSystem, which remembers the
 * visible windows, logs requests such as show and hide, and plays queued steps as the modal loop.
 * A test acts on controls, then compares their flags and links with the log lines that Lines picks
 * by prefix, clearing the log first where earlier calls would be counted too. The fixture
 * publishes its YWindows through YGlobalWindows, so the tests delete their windows before TearDown
 * clears that pointer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "YWindowTestKit.h"
#include "app/YModule.h"
#include "app/YSynchronizationObject.h"
#include "core/YException.h"
#include "gfx/bitmap/YAlphaMask.h"
#include "gui/markup/YContentData.h"
#include "gui/window/YPanel.h"
#include "gui/window/YWindowHooks.h"

using Flag = YControl::Flag;
using ykit::Name;

namespace {

// Narrows each character to a char, so only plain ASCII text comes through unchanged, which is
// enough for the captions compared here.
std::string Text(const YString& text) {
    std::string out;
    for (int32 i = 0; i < text.Length(); ++i)
        out += static_cast<char>(text.CharAt(i));
    return out;
}

// Keeps which windows are on the screen, runs a modal loop over scripted
// steps and logs what the control layer asked.
class ShowingSystem : public ykit::TestWindowSystem {
public:
    void CreateWindow(YControl* window, const YString& title, void*, Point, Point size, bool) override {
        // The refusal comes before the log line, so a window that could not be created leaves no
        // create entry behind.
        if (refuse)
            throw YException(YString(), YString("Cannot create main window."), 0);
        // The title is logged only by its length, after the name and the size.
        Log("create " + Name(window) + " " + std::to_string(size.x) + "x" + std::to_string(size.y) + " " +
            std::to_string(title.Length()));
    }
    void SetOwnerWindow(YControl* window, YControl* owner, bool) override {
        Log("owner " + Name(window) + " " + Name(owner));
    }
    void SetWindowTitle(YControl* window) override { Log("title " + Name(window)); }
    // Answers from the set that ShowWindow and HideWindow keep, not from the control's flags. A
    // test can therefore tell a window that is marked as Shown from one that really was put on the
    // screen.
    bool IsWindowVisible(YControl* window) override { return visible.count(window) != 0; }
    void ShowWindow(YControl* window) override {
        visible.insert(window);
        Log("show " + Name(window));
    }
    void HideWindow(YControl* window) override {
        visible.erase(window);
        Log("hide " + Name(window));
    }
    void ActivateWindow(YControl* window) override { Log("activate " + Name(window)); }
    void MaximizeWindow(YControl* window) override { Log("maximize " + Name(window)); }
    void RestoreWindow(YControl* window) override { Log("restore " + Name(window)); }
    void MinimizeWindow(YControl* window) override { Log("minimize " + Name(window)); }
    // MaximizeWindow only logs and never fills this set. A test that needs a maximized window has
    // to insert it by hand.
    bool IsWindowMaximized(YControl* window) override { return maximized.count(window) != 0; }
    YRect GetScreenWorkArea(Point p) override {
        // The same area is returned for every point; the point is kept so that a test can check
        // which one the control asked about.
        workAreaPoints.push_back(p);
        return workArea;
    }
    void Quit() override { Log("quit"); }
    // Where the control says it is.
    YRect GetWindowBounds(YControl* w) override {
        // The right and bottom edges are inclusive, hence the minus one: a window at 0 that is 200
        // wide ends at 199.
        return {w->posx, w->posy, w->posx + w->sizex - 1, w->posy + w->sizey - 1};
    }
    // Runs the scripted steps until the window has a result; a loop that
    // would never end fails the test instead.
    void RunModal(YControl* window) override {
        Log("run " + Name(window));
        while (window->modalResult == 0) {
            if (steps.empty()) {
                ADD_FAILURE() << "the modal loop of " << Name(window) << " would never end";
                // Any result other than 0 would let ShowModal return; this one is not used as a
                // result by the tests, so it stands out in a failure.
                window->modalResult = -99;
                break;
            }
            // The step is copied out and removed before it runs. It may queue further steps or
            // start a nested modal loop, and either would change the vector while a function
            // stored in it was still executing.
            std::function<void()> step = steps.front();
            steps.erase(steps.begin());
            step();
        }
        Log("ran " + Name(window));
    }
    void EndModal(YControl* window, int32 result) override {
        Log("end " + Name(window) + " " + std::to_string(result));
        // The first result wins and 0 never ends a loop. After EndModal(5) and EndModal(6) the
        // window keeps 5, although both requests were logged.
        if (result != 0 && window->modalResult == 0)
            window->modalResult = result;
    }

    bool refuse = false;
    std::set<YControl*> visible;
    std::set<YControl*> maximized;
    std::vector<std::function<void()>> steps;
    // Edges are inclusive here as well: 1440 columns from 0 to 1439, and 878 rows from 22 to 899.
    // The placement tests compute their expected positions from these numbers.
    YRect workArea = {0, 22, 1439, 899};
    std::vector<Point> workAreaPoints;
};

class WindowLifeTest : public ::testing::Test {
protected:
    void SetUp() override {
        style = new ykit::TestStyle();
        system = new ShowingSystem();
        windows = new YWindows(nullptr, style, system);
        // CreateWindow gets no window list as an argument, so this pointer has to be set before a
        // test creates its first window.
        YGlobalWindows = windows;
    }
    void TearDown() override {
        // Cleared before the deletion, so that nothing running during it can reach the
        // half-destroyed object through the global pointer.
        YGlobalWindows = nullptr;
        delete windows;
    }

    // A window of the size that keeps it through its layouts.
    YControl* NewWindow(const char* id, YControl* parentWindow = nullptr, int32 w = 200, int32 h = 100) {
        YControl* c = new YControl(nullptr, YString(id));
        c->CreateWindow(parentWindow, YString(id), 0, {0, 0}, {w, h}, 0);
        // Without these two flags a layout could resize the window to fit its contents, and the
        // exact positions and sizes expected below would no longer hold. The test that calls
        // NewWindow has to delete the window.
        c->SetFlag(Flag::KeepWindowSize, true);
        c->SetFlag(Flag::AutoDetectMinimalSize, false);
        return c;
    }

    std::vector<std::string> Lines(const std::string& prefix) { return system->Lines(prefix); }

    ykit::TestStyle* style = nullptr;
    ShowingSystem* system = nullptr;
    YWindows* windows = nullptr;
};

}  // namespace

// --- Becoming a window ---------------------------------------------------------------

TEST_F(WindowLifeTest, CreateWindowGivesLockListPlaceHookAndNativeWindow) {
    YControl* w = new YControl(nullptr, YString("main"));
    w->CreateWindow(nullptr, YString("Title"), 0, {30, 40}, {0, 0}, 0);
    EXPECT_NE(nullptr, w->windowLock);
    EXPECT_TRUE(w->IsWindow());
    EXPECT_TRUE(w->HasFlag(Flag::NativeWindow));
    EXPECT_TRUE(w->HasFlag(Flag::Movable));
    EXPECT_TRUE(w->HasFlag(Flag::ResizableX));
    EXPECT_TRUE(w->HasFlag(Flag::ResizableY));
    EXPECT_FALSE(w->HasFlag(Flag::TabStop));
    // Creating a window does not open it; ShowWindow and ShowModal set this flag.
    EXPECT_FALSE(w->HasFlag(Flag::WindowOpen));
    EXPECT_EQ(1, windows->windows.count);
    EXPECT_EQ(w, windows->windows.items[0]);
    // The window is its own first message hook.
    ASSERT_EQ(1, w->messageHooks.count);
    EXPECT_EQ(w, w->messageHooks.items[0]);
    EXPECT_EQ(30, w->posx);
    EXPECT_EQ(40, w->posy);
    // A size of nothing becomes one pixel.
    EXPECT_EQ(1, w->sizex);
    EXPECT_EQ(1, w->sizey);
    EXPECT_EQ("Title", Text(w->captionText));
    EXPECT_EQ(2, w->controltype);
    EXPECT_EQ(3, w->captiontype);
    EXPECT_EQ(nullptr, w->parentWindow);
    // The lock exists, but nobody may hold it once CreateWindow has returned, or other threads
    // would be kept out of the window.
    EXPECT_EQ(w->windowLock->OwnExclusive(), 0);
    delete w;
    EXPECT_EQ(0, windows->windows.count);
}

TEST_F(WindowLifeTest, ControlAndCaptionTypesOnBecomingAWindow) {
    // Types 0, 1 and 4 turn into 2, while 2, 3 and 6 stay as they are. The caption type is
    // replaced by 3 only if there was none, as in the test before; the 1 set here survives.
    struct Case {
        int32 typeBefore;
        int32 typeAfter;
    } cases[] = {{0, 2}, {1, 2}, {4, 2}, {3, 3}, {2, 2}, {6, 6}};
    for (const Case& c : cases) {
        YControl* w = new YControl(nullptr, YString("w"));
        w->controltype = c.typeBefore;
        w->captiontype = 1;
        w->CreateWindow(nullptr, YString(), 0, {0, 0}, {10, 10}, 0);
        EXPECT_EQ(c.typeAfter, w->controltype) << c.typeBefore;
        EXPECT_EQ(1, w->captiontype) << "a caption type other than none stays";
        delete w;
    }
}

TEST_F(WindowLifeTest, SizeIsScaledByTheStyle) {
    style->scaleNumerator = 3;
    style->scaleDenominator = 2;
    YControl* w = new YControl(nullptr, YString("w"));
    w->CreateWindow(nullptr, YString(), 0, {0, 0}, {100, 40}, 0);
    // The style's scale is 3 / 2, so 100 becomes 150 and 40 becomes 60.
    EXPECT_EQ(150, w->sizex);
    EXPECT_EQ(60, w->sizey);
    delete w;
}

TEST_F(WindowLifeTest, ARefusedNativeWindowLeavesTheControlOutOfTheListWithItsLock) {
    system->refuse = true;
    YControl* w = new YControl(nullptr, YString("w"));
    EXPECT_THROW(w->CreateWindow(nullptr, YString(), 0, {0, 0}, {10, 10}, 0), YException);
    // After the exception the control must look as if it had never become a window, apart from its
    // lock. That lock has to be free again, since an exception that left it held would block the
    // next user.
    EXPECT_EQ(0, windows->windows.count);
    EXPECT_FALSE(w->HasFlag(Flag::NativeWindow));
    ASSERT_NE(nullptr, w->windowLock);
    EXPECT_EQ(0, w->windowLock->OwnExclusive());
    delete w;
    // Without the NativeWindow flag the destructor has no native window to destroy, so it must not
    // ask for it.
    EXPECT_TRUE(Lines("destroy").empty());
}

TEST_F(WindowLifeTest, AYWindowIsAWindowFromItsConstruction) {
    YControl* parent = NewWindow("parent");
    YWindow* w = new YWindow(parent, YString("dialog"), YString("Dialog"), 0);
    EXPECT_TRUE(w->IsWindow());
    EXPECT_EQ(parent, w->parentWindow);
    // The link is kept on both sides: parentWindow in the child and childWindows in the parent.
    // Deleting the child has to clear the parent's entry, or a dangling pointer would stay in the
    // list.
    ASSERT_EQ(1, parent->childWindows.count);
    EXPECT_EQ(w, parent->childWindows.items[0]);
    EXPECT_EQ(2, windows->windows.count);
    delete w;
    EXPECT_EQ(0, parent->childWindows.count);
    delete parent;
}

TEST_F(WindowLifeTest, AYWindowThatCannotGetItsNativeWindowFailsToConstruct) {
    system->refuse = true;
    // When a constructor throws, the language destroys the base parts that were already built. The
    // count of 0 shows that this leaves nothing registered.
    EXPECT_THROW(YWindow(nullptr, YString("w"), YString(), 0), YException);
    EXPECT_EQ(0, windows->windows.count);
}

// --- Window links and styles -------------------------------------------------------------

TEST_F(WindowLifeTest, SetParentWindowMovesTheWindowBetweenParents) {
    YControl* a = NewWindow("a");
    YControl* b = NewWindow("b");
    YControl* dialog = NewWindow("dialog", a);
    YControl* inner = new YControl(b, YString("inner"));
    system->log.clear();
    dialog->SetParentWindow(inner);  // the owner window of the control counts
    EXPECT_EQ(b, dialog->parentWindow);
    EXPECT_EQ(0, a->childWindows.count);
    ASSERT_EQ(1, b->childWindows.count);
    EXPECT_EQ((std::vector<std::string>{"owner dialog b"}), Lines("owner"));
    system->log.clear();
    dialog->SetParentWindow(b);
    // Telling the window system again would be needless work, so an unchanged parent returns
    // without a request.
    EXPECT_TRUE(Lines("owner").empty()) << "the same parent window changes nothing";
    dialog->SetParentWindow(nullptr);
    EXPECT_EQ(nullptr, dialog->parentWindow);
    EXPECT_EQ(0, b->childWindows.count);
    delete dialog;
    delete a;
    delete b;
}

TEST_F(WindowLifeTest, AChildWindowTakesTheStyleOfItsParentWindow) {
    ykit::TestStyle other;
    YControl* a = NewWindow("a");
    // SetStyle does not take ownership: the style is a local object here and is declared before
    // the windows, so it outlives them.
    a->SetStyle(&other);
    EXPECT_EQ(&other, a->style);
    YControl* dialog = NewWindow("dialog", a);
    // The pointer itself is copied to the child on creation; it is not merely looked up through
    // the parent, as the style field shows.
    EXPECT_EQ(&other, dialog->style);
    EXPECT_EQ(&other, dialog->GetEffectiveStyle());
    delete dialog;
    delete a;
}

TEST_F(WindowLifeTest, ChangingTheStyleReleasesWhatTheOldOnePreparedAndRelayouts) {
    ykit::TestStyle other;
    YControl* w = NewWindow("w");
    YControl* a = new YControl(w, YString("a"));
    YControl* unprepared = new YControl(w, YString("u"));
    w->SetFlag(Flag::StylePrepared, true);
    a->SetFlag(Flag::StylePrepared, true);
    // Only controls marked as prepared are released, the window first and then its children. This
    // one is unmarked and must be missing from both released lists.
    unprepared->SetFlag(Flag::StylePrepared, false);
    w->SetFlag(Flag::PaintEnabled, true);
    w->SetFlag(Flag::MinimalSizeValid, true);
    w->SetStyle(&other);
    EXPECT_EQ((std::vector<std::string>{"w", "a"}), style->released);
    EXPECT_EQ((std::vector<std::string>{"w", "a"}), style->Renderer().released);
    EXPECT_EQ(1, std::count(other.prepared.begin(), other.prepared.end(), a)) << "the new style prepares it";
    EXPECT_EQ(1u, Lines("relayout w").size());
    // Setting the style in use again does nothing.
    style->released.clear();
    system->log.clear();
    // Marking the window as prepared again makes the check meaningful: a needless style change
    // would now show up in other.released.
    w->SetFlag(Flag::StylePrepared, true);
    w->SetStyle(&other);
    EXPECT_TRUE(Lines("relayout").empty());
    EXPECT_TRUE(other.released.empty());
    delete w;
}

TEST_F(WindowLifeTest, ANewDefaultStyleReachesTheWindowsWithoutAStyleOfTheirOwn) {
    ykit::TestStyle own;
    YControl* plain = NewWindow("plain");
    YControl* styled = NewWindow("styled");
    styled->SetStyle(&own);
    plain->SetFlag(Flag::StylePrepared, true);
    plain->SetFlag(Flag::PaintEnabled, true);
    // Both windows may paint, so a missing relayout of the styled one can only be due to its own
    // style.
    styled->SetFlag(Flag::PaintEnabled, true);
    ykit::TestStyle* replacement = new ykit::TestStyle();
    YStyle* old = windows->defaultStyle;
    system->log.clear();
    windows->SetDefaultStyle(replacement);
    EXPECT_EQ((std::vector<std::string>{"plain"}), style->released);
    // A null style means that the window follows the default. The field stays null after the
    // change, so the next default reaches the window too.
    EXPECT_EQ(nullptr, plain->style);
    EXPECT_EQ(&own, styled->style);
    EXPECT_EQ((std::vector<std::string>{"relayout plain"}), Lines("relayout"));
    system->log.clear();
    // ReapplyStyle picks the windows by their style field: this call finds those that use the
    // given style, and null finds those that follow the default.
    windows->ReapplyStyle(&own);
    EXPECT_EQ((std::vector<std::string>{"relayout styled"}), Lines("relayout"));
    system->log.clear();
    windows->ReapplyStyle(nullptr);
    EXPECT_EQ((std::vector<std::string>{"relayout plain"}), Lines("relayout"));
    delete plain;
    delete styled;
    // SetDefaultStyle does not delete the style it replaces, so that falls to the test once no
    // window uses it.
    delete old;
}

// --- Show, modal show, hide, close ----------------------------------------------------------

TEST_F(WindowLifeTest, ShowWindowOpensShowsActivatesAndRenders) {
    YControl* w = NewWindow("w");
    YControl* label = new YControl(w, YString("label"));
    label->SetFlag(Flag::TabStop, false);
    YControl* field = new YControl(w, YString("field"));
    YControl* child = NewWindow("child", w);
    // The child is marked as Shown but is not on the screen yet. Showing its parent has to bring
    // it up, after the parent itself.
    child->SetFlag(Flag::Shown, true);
    system->log.clear();
    w->ShowWindow();
    EXPECT_TRUE(w->HasFlag(Flag::Shown));
    EXPECT_TRUE(w->HasFlag(Flag::WindowOpen));
    EXPECT_EQ((std::vector<std::string>{"show w", "show child"}), Lines("show"));
    EXPECT_EQ("activate w", Lines("activate").back());
    EXPECT_EQ((std::vector<std::string>{"render w"}), Lines("render"));
    EXPECT_EQ(field, w->focusedControl) << "the first control of the tab ring that can take the focus";
    EXPECT_TRUE(w->HasFlag(Flag::PaintEnabled)) << "the first layout lets the window paint";
    // Deleting the parent first is allowed: it unlinks its child windows without deleting them, so
    // the child still has to be deleted.
    delete w;
    delete child;
}

TEST_F(WindowLifeTest, ShowModalRunsTheLoopAndReturnsTheResult) {
    YControl* main = NewWindow("main");
    YControl* dialog = NewWindow("dialog");
    // The step runs inside ShowModal, while the loop is waiting. It is the only place where the
    // open state of the dialog can be observed.
    system->steps.push_back([&] {
        EXPECT_TRUE(dialog->HasFlag(Flag::WindowOpen));
        EXPECT_TRUE(system->IsWindowVisible(dialog));
        EXPECT_EQ(main, dialog->parentWindow);
        // Not held by the loop: another thread could take it.
        EXPECT_EQ(0, dialog->windowLock->OwnExclusive());
        EXPECT_EQ(0, dialog->windowLock->OwnShared());
        main->EndModal(9);  // main is not open: nothing
        dialog->EndModal(5);
        dialog->EndModal(6);
    });
    // A leftover result must not survive in the parent: a later modal loop on it would see a value
    // other than 0 and end at once.
    main->modalResult = 4;
    EXPECT_EQ(5, dialog->ShowModal(main));
    EXPECT_FALSE(dialog->HasFlag(Flag::WindowOpen));
    EXPECT_FALSE(dialog->HasFlag(Flag::Shown));
    EXPECT_FALSE(system->IsWindowVisible(dialog));
    EXPECT_EQ(0, main->modalResult) << "the parent window's result is reset";
    EXPECT_EQ((std::vector<std::string>{"end dialog 5", "end dialog 6"}), Lines("end"));
    EXPECT_EQ("activate main", Lines("activate").back());
    delete dialog;
    delete main;
}

TEST_F(WindowLifeTest, ShowModalParentArgumentKeepsSetsOrDetaches) {
    YControl* a = NewWindow("a");
    YControl* b = NewWindow("b");
    YControl* dialog = NewWindow("dialog", a);
    // Queues the step that ends the next modal loop. Each ShowModal uses up one step, so this has
    // to be called before every one of them.
    auto end = [&] { system->steps.push_back([&] { dialog->EndModal(1); }); };
    end();
    // Null already means "detach from the parent", so leaving the link untouched needs a marker of
    // its own.
    dialog->ShowModal(YControl::kKeepParentWindow);
    EXPECT_EQ(a, dialog->parentWindow);
    end();
    dialog->ShowModal(new YControl(b, YString("inside")));
    EXPECT_EQ(b, dialog->parentWindow);
    end();
    dialog->ShowModal(nullptr);
    EXPECT_EQ(nullptr, dialog->parentWindow);
    EXPECT_EQ(0, b->childWindows.count);
    delete dialog;
    delete a;
    delete b;
}

TEST_F(WindowLifeTest, ClosingAModalWindowEndsItsLoopWithTwoAndHidesItOnce) {
    YControl* main = NewWindow("main");
    YControl* dialog = NewWindow("dialog", main);
    // With main on the screen, closing the dialog does not remove the last visible window, so no
    // quit may be logged.
    main->ShowWindow();
    system->steps.push_back([&] { dialog->Close(); });
    system->log.clear();
    EXPECT_EQ(2, dialog->ShowModal(main));
    // Close and the end of ShowModal both take the window off the screen, yet only one hide may
    // reach the window system.
    EXPECT_EQ((std::vector<std::string>{"hide dialog"}), Lines("hide"));
    EXPECT_TRUE(Lines("quit").empty());
    delete dialog;
    delete main;
}

TEST_F(WindowLifeTest, ClosingTheLastVisibleWindowQuitsTheMainLoop) {
    YControl* a = NewWindow("a");
    YControl* b = NewWindow("b");
    a->Show();
    b->Show();
    system->log.clear();
    a->Close();
    EXPECT_FALSE(a->HasFlag(Flag::Shown));
    EXPECT_TRUE(Lines("quit").empty()) << "b is still visible";
    // The check for visible windows comes after the hiding. When b closes, none is left and the
    // quit goes out exactly once.
    b->Close();
    EXPECT_EQ(1u, Lines("quit").size());
    delete a;
    delete b;
}

TEST_F(WindowLifeTest, CloseClosesChildWindowsFirstAndActivatesTheParent) {
    YControl* main = NewWindow("main");
    YControl* tool = NewWindow("tool", main);
    YControl* dialog = NewWindow("dialog", tool);
    main->Show();
    tool->Show();
    dialog->Show();
    system->log.clear();
    tool->Close();
    // The child window goes first; hiding tool then hides its child windows again.
    EXPECT_EQ("hide dialog", Lines("hide").front());
    EXPECT_EQ("hide tool", Lines("hide").back());
    EXPECT_FALSE(system->IsWindowVisible(dialog));
    EXPECT_FALSE(system->IsWindowVisible(tool));
    EXPECT_TRUE(system->IsWindowVisible(main));
    // Each closed window activates its parent: closing dialog activates tool, then closing tool
    // activates main.
    EXPECT_EQ((std::vector<std::string>{"activate tool", "activate main"}), Lines("activate"));
    EXPECT_FALSE(dialog->HasFlag(Flag::Shown));
    EXPECT_TRUE(Lines("quit").empty());
    delete dialog;
    delete tool;
    delete main;
}

TEST_F(WindowLifeTest, HideKeepsShownAndShowingTheParentShowsItAgain) {
    YControl* main = NewWindow("main");
    YControl* tool = NewWindow("tool", main);
    main->Show();
    tool->Show();
    // Hide differs from Close in what it leaves behind. Close clears Shown, while Hide keeps it on
    // the child windows, and that flag decides which of them return with their parent.
    main->Hide();
    EXPECT_FALSE(system->IsWindowVisible(main));
    EXPECT_FALSE(system->IsWindowVisible(tool));
    EXPECT_TRUE(tool->HasFlag(Flag::Shown));
    main->Show();
    EXPECT_TRUE(system->IsWindowVisible(tool));
    delete tool;
    delete main;
}

TEST_F(WindowLifeTest, CloseRequestWithoutConfirmationCloses) {
    YControl* w = NewWindow("w");
    w->Show();
    EXPECT_TRUE(w->CanClose());
    w->CloseRequest();
    EXPECT_FALSE(system->IsWindowVisible(w));
    delete w;
}

namespace {

// The answer of the close question and what it was asked.
bool closeAnswer = true;
std::vector<std::string> closeQuestions;

// The hook is a plain function pointer and carries no context, so the answer and the record live
// in variables at namespace level. Returning true lets the window close, false keeps it open.
bool RecordCloseQuestion(YSharedContent* question, YControl* window) {
    closeQuestions.push_back(ykit::Name(window) + ": " + ykit::Ascii(question->data.text) + " " +
                             std::to_string(question->data.textFlags));
    return closeAnswer;
}

}  // namespace

TEST_F(WindowLifeTest, ConfirmingCloseAsksOnceThroughTheQuestionHook) {
    closeQuestions.clear();
    YWindowCloseQuestion = &RecordCloseQuestion;
    YControl* w = NewWindow("w");
    w->Show();
    w->SetFlag(Flag::ConfirmClose, true);

    closeAnswer = false;
    w->CloseRequest();
    EXPECT_TRUE(system->IsWindowVisible(w)) << "No keeps the window";
    closeAnswer = true;
    w->CloseRequest();
    EXPECT_FALSE(system->IsWindowVisible(w));
    EXPECT_EQ((std::vector<std::string>{"w: Are you sure you want to close the application? 8",
                                        "w: Are you sure you want to close the application? 8"}),
              closeQuestions);

    // Without the flag nobody is asked.
    closeQuestions.clear();
    w->SetFlag(Flag::ConfirmClose, false);
    EXPECT_TRUE(w->CanClose());
    EXPECT_TRUE(closeQuestions.empty());
    // The hook is global and outlives the fixture. Left in place, it would go on answering for
    // later tests with whatever closeAnswer holds.
    YWindowCloseQuestion = &YDefaultCloseQuestion;
    delete w;
}

TEST_F(WindowLifeTest, DeletingAWindowClosesItsChildWindowsAndHidesIt) {
    YControl* main = NewWindow("main");
    YControl* tool = NewWindow("tool", main);
    main->Show();
    tool->Show();
    system->log.clear();
    delete main;
    // The child window survives its parent: it is hidden and unlinked, but deleting it remains the
    // task of whoever created it.
    EXPECT_EQ(nullptr, tool->parentWindow);
    EXPECT_FALSE(system->IsWindowVisible(tool));
    EXPECT_EQ("hide tool", Lines("hide").front());
    EXPECT_EQ("hide main", Lines("hide").back());
    delete tool;
}

// --- Captions -----------------------------------------------------------------------------

TEST_F(WindowLifeTest, SetCaptionIgnoresCaseAndAlwaysDropsTheContentCache) {
    YControl* w = NewWindow("w");
    w->SetFlag(Flag::PaintEnabled, true);
    w->SetCaption(YString("Main"), 2);
    EXPECT_EQ(2, w->captiontype);
    EXPECT_EQ((std::vector<std::string>{"title w"}), Lines("title"));
    system->log.clear();
    // A cached content is put in by hand to show that SetCaption drops it even when neither text
    // nor type changes.
    YSharedContent::Create(w->captionContent);
    ASSERT_NE(nullptr, w->captionContent);
    // "MAIN" equals "Main" when case is ignored, so the old text stays and neither a title nor a
    // relayout request is made.
    w->SetCaption(YString("MAIN"), 2);
    EXPECT_EQ(nullptr, w->captionContent);
    EXPECT_EQ("Main", Text(w->captionText)) << "the first text stays";
    EXPECT_TRUE(system->log.empty());
    w->SetCaption(YString("Main"), 3);
    EXPECT_EQ(3, w->captiontype);
    EXPECT_EQ((std::vector<std::string>{"title w"}), Lines("title"));
    // The log was cleared before the second call, which added nothing, so this one relayout
    // belongs to the change of the type from 2 to 3.
    EXPECT_EQ(1u, Lines("relayout").size());
    delete w;
}

TEST_F(WindowLifeTest, CaptionTypeAlwaysRelayoutsCaptionFlagsOnlyOnChange) {
    YControl* w = NewWindow("w");
    w->SetFlag(Flag::PaintEnabled, true);
    system->log.clear();
    w->SetCaptionType(w->captiontype);
    EXPECT_EQ(1u, Lines("relayout").size());
    w->SetCaptionFlags(w->captionFlags);
    // The log is not cleared between the calls, so the counts add up: 1 after setting the type,
    // still 1 after the unchanged flags, 2 after the changed ones.
    EXPECT_EQ(1u, Lines("relayout").size());
    w->SetCaptionFlags(1);
    EXPECT_EQ(1, w->captionFlags);
    EXPECT_EQ(2u, Lines("relayout").size());
    delete w;
}

// --- Panels ---------------------------------------------------------------------------------

TEST_F(WindowLifeTest, PanelsAreNoTabStopsAndFramedOnlyWhenAsked) {
    YControl* w = NewWindow("w");
    // The panels are allocated because the window deletes its child controls; an object on the
    // stack would be destroyed twice.
    YPanel& framed = *new YPanel(w, YString("f"), true);
    YPanel& plain = *new YPanel(w, YString("p"), false);
    YContainer& container = *new YContainer(w, YString("c"));
    YPanelGradient& gradient = *new YPanelGradient(w, YString("g"));
    EXPECT_EQ(3, framed.controltype);
    EXPECT_EQ(0, plain.controltype);
    EXPECT_EQ(0, container.controltype);
    EXPECT_EQ(1, gradient.controltype);
    for (YControl* c : std::vector<YControl*>{&framed, &plain, &container, &gradient}) {
        EXPECT_FALSE(c->HasFlag(Flag::TabStop)) << Name(c);
        EXPECT_TRUE(c->HasFlag(Flag::CursorFromParent)) << Name(c);
    }
    EXPECT_FALSE(plain.HasFlag(Flag::HelpFromSubtree));
    EXPECT_TRUE(container.HasFlag(Flag::HelpFromSubtree));
    EXPECT_TRUE(gradient.HasFlag(Flag::HelpFromSubtree));
    EXPECT_EQ(3, gradient.startColorIndex);
    EXPECT_EQ(4, gradient.endColorIndex);
    EXPECT_EQ(-1, gradient.bottomBorderIndex);
    EXPECT_EQ(1.0f, gradient.topBorderFactor);
    delete w;
}

// --- Placement and window state ---------------------------------------------------------------

TEST_F(WindowLifeTest, PlacePopupAtKeepsTheWindowOnTheWorkArea) {
    struct Case {
        // The last position that fits is the inclusive edge minus the size plus one: 1439 - 200 +
        // 1 = 1240 across and 899 - 100 + 1 = 800 down. On the other sides the position is raised
        // to the area's start, 0 and 22.
        int32 x, y;
        int32 expectX, expectY;
    } cases[] = {
        {1400, 50, 1240, 50},   // the right edge
        {-30, 10, 0, 22},       // left of and above the area
        {100, 850, 100, 800},   // the bottom edge
        {300, 300, 300, 300},   // inside
    };
    YControl* popup = NewWindow("popup", nullptr, 200, 100);
    for (const Case& c : cases) {
        system->log.clear();
        popup->PlacePopupAt(c.x, c.y);
        EXPECT_EQ((std::vector<std::string>{"position popup " + std::to_string(c.expectX) + "," +
                                            std::to_string(c.expectY)}),
                  Lines("position"))
            << c.x << "," << c.y;
    }
    // Larger than the area: the top-left corner stays on it.
    YControl* huge = NewWindow("huge", nullptr, 2000, 1000);
    system->log.clear();
    // Fitting the right edge alone would give 1440 - 2000 = -560. The left and top limits
    // therefore have to win over the right and bottom ones, which leaves the corner at 0,22.
    huge->PlacePopupAt(500, 500);
    EXPECT_EQ((std::vector<std::string>{"position huge 0,22"}), Lines("position"));
    delete popup;
    delete huge;
}

TEST_F(WindowLifeTest, CenterOnScreenUsesTheParentWindowsCentreForItsArea) {
    YControl* w = NewWindow("w", nullptr, 201, 101);
    w->CenterOnScreen();
    // Half of the spare room, rounded down: 1440 - 201 = 1239 gives 619, and 878 - 101 = 777 gives
    // 388, plus the area's top of 22 makes 410.
    EXPECT_EQ((std::vector<std::string>{"position w 619,410"}), Lines("position"));
    YControl* parent = NewWindow("parent", nullptr, 300, 200);
    parent->posx = 100;
    parent->posy = 50;
    YControl* dialog = NewWindow("dialog", parent, 101, 51);
    system->workAreaPoints.clear();
    system->workArea = {1440, 0, 2879, 899};
    system->log.clear();
    dialog->CenterOnScreen();
    ASSERT_EQ(1u, system->workAreaPoints.size());
    // The parent covers 100 to 399 and 50 to 249, whose middles round down to 249 and 149. Asking
    // for the area at that point puts the dialog on the screen that shows its parent.
    EXPECT_EQ(249, system->workAreaPoints[0].x);
    EXPECT_EQ(149, system->workAreaPoints[0].y);
    // The left edge of this area counts as well: 1440 + (1440 - 101) / 2 = 2109, and (900 - 51) /
    // 2 = 424.
    EXPECT_EQ((std::vector<std::string>{"position dialog 2109,424"}), Lines("position"));
    delete dialog;
    delete parent;
    delete w;
}

TEST_F(WindowLifeTest, ActivatingAWindowBringsItsOpenDialogForward) {
    YControl* main = NewWindow("main");
    YControl* inside = new YControl(main, YString("inside"));
    YControl* dialog = NewWindow("dialog", main);
    YControl* tool = NewWindow("tool", dialog);
    main->Show();
    dialog->Show();
    // Show puts a window on the screen but does not set WindowOpen, so the visible dialog does not
    // count as modal yet.
    EXPECT_EQ(nullptr, inside->FindModalWindow());
    EXPECT_TRUE(main->HasNoModalWindow());
    // An open window that is not displayed does not count; a closed one is
    // searched through.
    tool->SetFlag(Flag::WindowOpen, true);
    tool->SetFlag(Flag::Visible, false);
    EXPECT_EQ(nullptr, main->FindModalWindow());
    tool->SetFlag(Flag::Visible, true);
    EXPECT_EQ(tool, main->FindModalWindow());
    dialog->SetFlag(Flag::WindowOpen, true);
    // Now both dialog and tool are open. The search stops at the first open window below main, so
    // tool is not reached from there.
    EXPECT_EQ(dialog, inside->FindModalWindow());
    EXPECT_EQ(tool, dialog->FindModalWindow()) << "an open window searches its own children";
    system->log.clear();
    inside->ActivateWindow();
    // The call on a control inside main goes to the open dialog instead of main. It does not go on
    // to tool, although that is open below the dialog.
    EXPECT_EQ((std::vector<std::string>{"activate dialog"}), Lines("activate"));
    delete tool;
    delete dialog;
    delete main;
}

TEST_F(WindowLifeTest, MaximizeAndRestoreOnlyForResizableWindows) {
    YControl* w = NewWindow("w");
    YControl* inside = new YControl(w, YString("inside"));
    system->log.clear();
    inside->Maximize();
    // The call on an inner control is passed on to its window, and the release request precedes
    // the maximize request.
    EXPECT_EQ((std::vector<std::string>{"release w", "maximize w"}), system->log);
    system->maximized.insert(w);
    EXPECT_TRUE(inside->IsMaximized());
    system->log.clear();
    w->ToggleMaximize();
    EXPECT_EQ((std::vector<std::string>{"release w", "restore w"}), system->log);
    system->log.clear();
    // With both directions fixed, Maximize and Restore return without even the release request.
    w->SetFlag(Flag::ResizableX, false);
    w->SetFlag(Flag::ResizableY, false);
    w->Maximize();
    w->Restore();
    EXPECT_TRUE(system->log.empty());
    delete w;
}

TEST_F(WindowLifeTest, MaximizeEndsARunningMove) {
    YControl* w = NewWindow("w");
    w->BeginMoving(10, 10);
    EXPECT_TRUE(w->HasFlag(Flag::Tracking));
    w->Maximize();
    // Tracking and Moving have to end together, or later mouse movements would go on dragging a
    // window that is now maximized.
    EXPECT_FALSE(w->HasFlag(Flag::Tracking));
    EXPECT_FALSE(w->HasFlag(Flag::Moving));
    delete w;
}

TEST_F(WindowLifeTest, MinimizeTakesTheModalChainUnlessAWindowIsAnchored) {
    YControl* main = NewWindow("main");
    YControl* dialog = NewWindow("dialog", main);
    YControl* question = NewWindow("question", dialog);
    question->SetFlag(Flag::WindowOpen, true);
    dialog->SetFlag(Flag::WindowOpen, true);
    system->log.clear();
    question->Minimize();
    // Each open window pulls its parent along. Question and dialog are open, so the walk reaches
    // main; main is not open, so it ends there.
    EXPECT_EQ((std::vector<std::string>{"minimize question", "minimize dialog", "minimize main"}),
              Lines("minimize"));
    // A closed dialog is still minimized itself, but it no longer passes the request on to main.
    dialog->SetFlag(Flag::WindowOpen, false);
    system->log.clear();
    question->Minimize();
    EXPECT_EQ((std::vector<std::string>{"minimize question", "minimize dialog"}), Lines("minimize"));
    main->SetFlag(Flag::TopLeftAnchored, true);
    EXPECT_TRUE(question->CanMinimize()) << "the chain ends at the closed dialog";
    dialog->SetFlag(Flag::WindowOpen, true);
    // The whole chain is checked before anything is minimized. Once the dialog is open again the
    // chain reaches the anchored main, so not even question may be minimized.
    EXPECT_FALSE(question->CanMinimize());
    system->log.clear();
    question->Minimize();
    EXPECT_TRUE(Lines("minimize").empty());
    delete question;
    delete dialog;
    delete main;
}

namespace {

// A shape of fixed size that counts how often it is rendered. The mask it creates has the same 64
// by 48 that the two getters report.
struct SquareShape : YWindowShape {
    int32 GetWidth() const override { return 64; }
    int32 GetHeight() const override { return 48; }
    void Render(YAlphaMask& mask) override {
        mask.Create(64, 48);
        ++renders;
    }
    int32 renders = 0;
};

}  // namespace

TEST_F(WindowLifeTest, AShapedWindowTakesTheShapesSizeAndLosesItsCaption) {
    YControl* w = NewWindow("w");
    // NewWindow switched this flag off, so it is set here to make its removal by the shape
    // visible.
    w->SetFlag(Flag::AutoDetectMinimalSize, true);
    w->SetFlag(Flag::MoveFromDragAreaOnly, true);
    // The window does not own the shape. The shape must therefore outlive its use, which ends with
    // the null call or the deletion of the window below.
    SquareShape shape;
    system->log.clear();
    w->SetWindowShape(&shape);
    EXPECT_EQ(64, w->sizex);
    EXPECT_EQ(48, w->sizey);
    EXPECT_EQ(0, w->captiontype);
    // The shape dictates the size, so everything that would let a layout or the user change it has
    // to go.
    for (Flag f : {Flag::AutoDetectMinimalSize, Flag::ResizableX, Flag::ResizableY, Flag::MoveFromDragAreaOnly})
        EXPECT_FALSE(w->HasFlag(f)) << int(f);
    EXPECT_EQ((std::vector<std::string>{"size w 64,48"}), Lines("size"));
    EXPECT_EQ((std::vector<std::string>{"shape w"}), Lines("shape"));
    EXPECT_EQ(1, shape.renders);
    system->log.clear();
    w->SetWindowShape(&shape);
    EXPECT_TRUE(system->log.empty()) << "the same shape again";
    w->SetWindowShape(nullptr);
    EXPECT_EQ(nullptr, w->shape);
    EXPECT_EQ(64, w->sizex) << "forgetting the shape keeps the size";
    delete w;
}

TEST_F(WindowLifeTest, RunIfAnyWindowVisibleRunsOnlyWithAVisibleWindow) {
    YControl* w = NewWindow("w");
    // A window that merely exists does not count; the window system has to report it as visible.
    EXPECT_FALSE(windows->AnyWindowVisible());
    EXPECT_FALSE(windows->RunIfAnyWindowVisible());
    w->Show();
    EXPECT_TRUE(windows->AnyWindowVisible());
    EXPECT_TRUE(windows->RunIfAnyWindowVisible());
    delete w;
}

TEST_F(WindowLifeTest, AWindowCannotBecomeAChildWindowOfItselfOrItsChildWindows) {
    YControl* main = NewWindow("main");
    YControl* dialog = NewWindow("dialog", main);
    YControl* inside = new YControl(main, YString("inside"));
    // All three targets would close the parent chain into a ring: main itself, a control that
    // resolves to main, and a window already below main. Walks along parentWindow, such as the one
    // in Minimize, would then never end.
    for (YControl* target : {main, inside, dialog}) {
        try {
            main->SetParentWindow(target);
            FAIL() << Name(target);
        } catch (const YException& e) {
            // The exception is caught by hand because EXPECT_THROW could not check its code. The
            // links are compared afterwards to show that a refused call changed neither side.
            EXPECT_EQ(YException::kInvalidArgument, e.Code());
        }
        EXPECT_EQ(nullptr, main->parentWindow);
        EXPECT_EQ(main, dialog->parentWindow);
    }
    EXPECT_THROW(main->ShowModal(dialog), YException);
    EXPECT_FALSE(main->HasFlag(Flag::WindowOpen)) << "refused before the window opened";
    delete dialog;
    delete main;
}

TEST_F(WindowLifeTest, AControlThatBecomesAWindowTakesItsSubtreeAlong) {
    YControl* main = NewWindow("main");
    YControl* part = new YControl(main, YString("part"));
    YControl* inner = new YControl(part, YString("inner"));
    ykit::TestStyle other;
    YControl* styled = NewWindow("styled");
    styled->SetStyle(&other);
    part->CreateWindow(styled, YString(), 0, {0, 0}, {10, 10}, 0);
    EXPECT_EQ(&other, part->style) << "the parent window's style";
    // Before the call, part belonged to main's window. A style set through that old owner would
    // have landed here.
    EXPECT_EQ(nullptr, main->style) << "the window it was part of keeps its own";
    EXPECT_EQ(part, part->ownerWindow);
    EXPECT_EQ(part, inner->ownerWindow);
    // Controls of one window must share one lock. If inner kept main's lock, two threads could
    // work in the new window at the same time, each holding a different lock.
    EXPECT_EQ(part->windowLock, inner->GetWindowLock());
    delete main;
    delete styled;
}

TEST_F(WindowLifeTest, TheFirstLayoutCentresAWindowThatAsksForItOnce) {
    YControl* w = NewWindow("w", nullptr, 201, 101);
    w->SetFlag(Flag::MoveToScreenCenter, true);
    system->log.clear();
    w->Show();
    EXPECT_EQ((std::vector<std::string>{"position w 619,410"}), Lines("position"));
    // The flag is used up by the first layout. If it stayed set, each later layout would pull the
    // window back to the centre after the user had moved it.
    EXPECT_FALSE(w->HasFlag(Flag::MoveToScreenCenter));
    system->log.clear();
    w->RecalculateLayout();
    EXPECT_TRUE(Lines("position").empty());
    delete w;
}
