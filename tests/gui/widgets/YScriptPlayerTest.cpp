/*
 * Tests scripted input in two ways. The first group writes a dialog and a script to the temporary
 * folder, starts a separate program through the shell and compares its exit status and printed
 * text: 0 and a result line when the script plays to its end, 3 and a message naming line and step
 * when it cannot. The second group plays a YInputScript inside the test process against a window
 * with one button, either step by step with RunNext or from the running loop after Start. There a
 * handler receives the failure, and Finished and Failed tell how the script stands.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/YModule.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YFont.h"
#include "gfx/bitmap/YImageFile.h"
#include "gui/widgets/YButton.h"
#include "gui/window/YInputScript.h"
#include "gui/window/YPanel.h"
#include "gui/window/YWindowAutomation.h"
#include "gui/window/YWindowSystem.h"
#include "gui/window/YWindows.h"
#include "platform/YCarbon.h"
#include "tests/support/YTestSupport.h"
#include "tests/gui/window/YWindowTestKit.h"
#include "tests/support/YUiWindowTest.h"

// The script player: a program started with YLIB_WS_SCRIPT plays the steps
// into its loops; a step that cannot run ends it with status 3.

namespace {

// Scripts address these controls as dialog_ plus the id, for example dialog_name. The edit is 160
// wide and the two rows are 20 high each, which is where the lower bounds 160 and 40 for the saved
// picture come from.
const char* const kDialog =
    "<dialog caption=\"Scripted\">"
    "<top><edit id=\"name\" minclientsizex=\"160\" minclientsizey=\"20\"/></top>"
    "<bottom><button id=\"ok\" text=\"Ok\" modalvalue=\"ok\" minclientsizey=\"20\"/>"
    "<button id=\"cancel\" text=\"Cancel\" modalvalue=\"cancel\" minclientsizey=\"20\"/></bottom>"
    "</dialog>";

struct ProgramRun {
    // Stays -1 when the pipe cannot be opened, so such a run matches neither the expected 0 nor
    // the expected 3.
    int status = -1;
    std::string output;
};

// Runs the scripted dialog program in the test's folder with the script,
// and the environment's assignments before it.
ProgramRun RunScripted(const std::string& script, const std::string& environment = "") {
    ytest::WriteFile("dialog.xml", kDialog);
    ytest::WriteFile("script.txt", script);
    // The cd lets the script, the dialog and a relative screenshot name resolve in the test's
    // folder. The assignments stand unquoted in front of the command, so the shell parses them and
    // a value with a space needs its own quotes. With 2>&1 the messages on the error stream land
    // in the same output as the result line.
    const std::string command = "cd '" + ytest::TempDir() + "' && " + environment + " YLIB_WS_SCRIPT=script.txt '" +
                                YSCRIPTED_DIALOG_PATH + "' dialog.xml 2>&1";
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    // A line longer than 511 characters arrives in several pieces, which the appending joins
    // again.
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr)
        run.output += buffer;
    const int status = pclose(pipe);
    // A program ended by a signal has no exit status of its own; it is reported as -1 and cannot
    // pass for a failed step's 3.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace

TEST(ScriptPlayerTest, AScriptDrivesADialogLoadedFromXmlToItsEnd) {
    const ProgramRun run = RunScripted(
        "# fill in the name and confirm\n"
        "wait-window dialog\n"
        "click dialog_name\n"
        "type \"Ada L.\"\n"
        "wait-text dialog_name \"Ada L.\"\n"
        "expect-text dialog_name \"Ada L.\"\n"
        "screenshot shot.png\n"
        "key Return\n");
    EXPECT_EQ(0, run.status) << run.output;
    // The whole output is compared, so a stray line on either stream fails the test too.
    EXPECT_EQ("result 1 name Ada L.\n", run.output);
    YBitmap shot;
    YReadPNGFile(shot, YString::FromText((ytest::TempDir() + "/shot.png").c_str()));
    EXPECT_GT(shot.width, 160);
    EXPECT_GT(shot.height, 40);
}

TEST(ScriptPlayerTest, AStepThatCannotRunEndsTheProgramWithThreeAndNamesIt) {
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"wait-window dialog\nclick dialog_nothing\n",
         "script line 2: click dialog_nothing: no control \"dialog_nothing\"\n"},
        {"wait-window dialog\nexpect-text dialog_name \"x\"\n",
         "script line 2: expect-text dialog_name \"x\": the text is \"\", not \"x\"\n"},
        {"# a comment\n\njump dialog_ok\n", "script line 3: jump dialog_ok: unknown step \"jump\"\n"},
        {"key Hyper\n", "script line 1: key Hyper: unknown key \"Hyper\"\n"},
        {"type \"open\n", "script line 1: type \"open: a quoted text is not closed\n"},
        {"wait soon\n", "script line 1: wait soon: expected wait <milliseconds>\n"},
        // White space other than spaces and tabs makes no blank line.
        {"\f", "script line 1: \f: expected a step\n"},
        {"# a form feed below\n \t\n\t\v \n", "script line 3: \v : expected a step\n"},
        // Jumps name a label of the script, one each.
        {"wait-window dialog\nif-shown dialog goto nowhere\n",
         "script line 2: if-shown dialog goto nowhere: there is no label \"nowhere\"\n"},
        {"label here\nwait 1\nlabel here\n", "script line 3: label here: the label \"here\" is there already\n"},
        {"if-shown dialog then end\n",
         "script line 1: if-shown dialog then end: expected if-shown <qualified id> goto <label>\n"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = RunScripted(c.script);
        EXPECT_EQ(3, run.status) << c.script;
        EXPECT_EQ(c.message, run.output) << c.script;
    }
}

TEST(ScriptPlayerTest, AWaitLimitThatIsNoWholeNumberOfSecondsEndsTheProgramAtTheFirstWait) {
    // The bounds are tried from both sides: 0 and 86401 lie just outside 1 to 86400. The escaped
    // quotes around "30 " are for the shell, which would otherwise drop the trailing space that
    // makes the value invalid.
    for (const char* limit : {"0", "-5", "soon", "1.5", "86401", "\"30 \""}) {
        const ProgramRun run = RunScripted("# first\nwait 1\nwait-shown dialog_ok\n",
                                           std::string("YLIB_WS_SCRIPT_WAIT=") + limit);
        EXPECT_EQ(3, run.status) << limit;
        // The message is checked in two halves because the value quoted between them differs from
        // case to case.
        EXPECT_NE(run.output.find("script line 3: wait-shown dialog_ok: YLIB_WS_SCRIPT_WAIT=\""), std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("\" is no whole number of seconds from 1 to 86400\n"), std::string::npos)
            << run.output;
    }
    // Within the bounds the script plays.
    EXPECT_EQ(0, RunScripted("wait-window dialog\nkey Return\n", "YLIB_WS_SCRIPT_WAIT=86400").status);
}

TEST(ScriptPlayerTest, ATextThatIsNeverShownEndsTheProgramOnceTheWaitIsOver) {
    // A limit of 1 second keeps the run short and also checks the singular "second" in the
    // message.
    const ProgramRun run = RunScripted("wait-window dialog\nwait-text dialog_name \"x\"\n", "YLIB_WS_SCRIPT_WAIT=1");
    EXPECT_EQ(3, run.status);
    EXPECT_EQ("script line 2: wait-text dialog_name \"x\": the text was not shown within 1 second\n", run.output);
    // A wait-text without its text ends the program with 3 as well.
    EXPECT_EQ(3, RunScripted("wait-text dialog_name\n").status);
}

namespace {

// Gives each test an open window with an Ok button, which the scripts call w_ok. Clicking that
// button ends ShowModal with 1, and the tests use this as proof that the click arrived.
class ScreenshotTest : public ytest::UiWindowTest {
protected:
    void SetUp() override {
        UiWindowTest::SetUp();
        Place(300, 200, 200, 100);
        ykit::Overlay(new YButton(window, YString("ok"), kYButtonOk), 20, 20, 80, 24);
        Open();
    }
};

}  // namespace

TEST_F(ScreenshotTest, TheScreenshotStepSavesTheActiveWindowsBackBuffer) {
    YInputScript script;
    script.Parse("screenshot " + ytest::TempDir() + "/shot.png\n");
    // RunNext plays the step right here, without Start and without a running loop.
    ASSERT_TRUE(script.RunNext());
    YBitmap saved;
    YReadPNGFile(saved, YString::FromText((ytest::TempDir() + "/shot.png").c_str()));
    YBitmap buffer;
    ASSERT_TRUE(YControl::GetWindowSystem()->CaptureWindow(window, &buffer));
    ASSERT_EQ(buffer.width, saved.width);
    ASSERT_EQ(buffer.height, saved.height);
    // Differing bytes are counted and checked once, so a wrong picture gives one failure rather
    // than one for each byte. Exact equality can be asked for because PNG is lossless.
    int differing = 0;
    for (int32 y = 0; y < buffer.height; ++y)
        for (int32 x = 0; x < buffer.width; ++x)
            for (int32 k = 0; k < 4; ++k)
                if (buffer.PixelAt(x, y)[k] != saved.PixelAt(x, y)[k])
                    ++differing;
    EXPECT_EQ(0, differing);
    EXPECT_EQ(255, saved.PixelAt(0, 0)[3]);
}

TEST_F(ScreenshotTest, TheScreenPictureShowsTheWindowAtItsPlace) {
    const std::string path = ytest::TempDir() + "/screen.png";
    // A null window stands for the whole screen, here 1440 by 900.
    YWindowAutomation::SavePng(nullptr, YString::FromText(path.c_str()));
    YBitmap screen;
    YReadPNGFile(screen, YString::FromText(path.c_str()));
    EXPECT_EQ(1440, screen.width);
    EXPECT_EQ(900, screen.height);
    YBitmap buffer;
    ASSERT_TRUE(YControl::GetWindowSystem()->CaptureWindow(window, &buffer));
    const YRect at = YControl::GetWindowSystem()->GetWindowBounds(window);
    // The right edge is inclusive, hence the 1: a window from 300 to 499 is 200 wide.
    ASSERT_EQ(buffer.width, at.right - at.left + 1);
    int differing = 0;
    for (int32 y = 0; y < buffer.height; ++y)
        for (int32 x = 0; x < buffer.width; ++x)
            for (int32 k = 0; k < 3; ++k)
                if (buffer.PixelAt(x, y)[k] != screen.PixelAt(at.left + x, at.top + y)[k])
                    ++differing;
    EXPECT_EQ(0, differing);
    // The pixel just left of the window must differ from the window's corner, otherwise a window
    // drawn too wide to the left would go unnoticed.
    EXPECT_NE(0, std::memcmp(screen.PixelAt(at.left - 1, at.top), buffer.PixelAt(0, 0), 3)) << "the desktop beside it";
}

TEST_F(ScreenshotTest, AWaitRunsOnTheLoopsClockAndAClickReachesItsPoint) {
    YControl& ok = ui.Get("w_ok");
    const YRect at = YControl::GetWindowSystem()->GetWindowBounds(window);
    // The click takes screen coordinates, so the window's corner, the button's offset in the
    // window and half the button's size are added up. An offset of 20 and a width of 80 give a
    // point 60 right of the window's edge.
    const int32 x = at.left + ok.windowOffset.x + ok.sizex / 2;
    const int32 y = at.top + ok.windowOffset.y + ok.sizey / 2;
    YInputScript script;
    script.Parse("wait 500\nclick " + std::to_string(x) + " " + std::to_string(y) + "\n");
    const double start = YCarbon::GetCurrentEventTime();
    // Start has to come before ShowModal, which returns only when the window is closed. The steps
    // play from the modal loop, and the click in the second step is what closes it.
    script.Start();
    EXPECT_EQ(1, window->ShowModal(nullptr));
    // The wait is measured on the event clock that the loop uses, not on the real one.
    EXPECT_GE(YCarbon::GetCurrentEventTime() - start, 0.5);
    EXPECT_TRUE(script.Finished());
    EXPECT_FALSE(script.Failed());
}

TEST_F(ScreenshotTest, AWindowThatNeverOpensFailsTheWaitAfterThirtySecondsOrTheLimitSet) {
    // Unset, the limit a person's script meets; set, the one the tests give
    // a slow machine.
    const struct {
        // Null means that the variable is unset for the case, which brings the default of 30
        // seconds.
        const char* limit;
        double seconds;
        const char* failure;
    } cases[] = {{nullptr, 30, "1 wait-window never: the window did not open within 30 seconds"},
                 {"2", 2, "1 wait-window never: the window did not open within 2 seconds"},
                 {"1", 1, "1 wait-window never: the window did not open within 1 second"}};
    // The value is copied because the setenv and unsetenv calls below may invalidate the pointer.
    // Afterwards the pointer is tested for null only, which keeps an unset variable apart from an
    // empty one.
    const char* const set = std::getenv("YLIB_WS_SCRIPT_WAIT");
    const std::string before = set != nullptr ? set : "";
    for (const auto& c : cases) {
        if (c.limit != nullptr)
            setenv("YLIB_WS_SCRIPT_WAIT", c.limit, 1);
        else
            unsetenv("YLIB_WS_SCRIPT_WAIT");
        YInputScript script;
        std::vector<std::string> failures;
        // Failures are collected in a vector, so that comparing it with a single entry also
        // catches a failure reported twice.
        script.SetFailureHandler([&](const YInputScript::Failure& f) {
            failures.push_back(std::to_string(f.line) + " " + f.step + ": " + f.reason);
        });
        script.Parse("wait-window never\n");
        const double start = YCarbon::GetCurrentEventTime();
        const auto realStart = std::chrono::steady_clock::now();
        script.Start();
        // Other threads and processes run in real time, so the wait lasts as
        // long on the real clock as on the virtual one. The test moves the
        // virtual clock itself, a second a turn, and sleeps between turns:
        // however slowly the loop turns, both clocks pass the limit, and the
        // real wait costs no processor time.
        while (!script.Failed() && std::chrono::steady_clock::now() - realStart < std::chrono::minutes(10)) {
            // Each turn adds a second to the virtual clock but sleeps just 50 milliseconds. With a
            // limit of 2 the virtual clock is past it after about two turns, while the real clock
            // may need some 40, so the real clock usually decides when the loop ends. The ten
            // minutes stop a script that never fails.
            YCarbon::Headless::AdvanceClock(1.0);
            EXPECT_FALSE(ui.WaitForWindow("never", true, 0.05));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_EQ(std::vector<std::string>{c.failure}, failures);
        EXPECT_TRUE(script.Failed());
        EXPECT_GE(YCarbon::GetCurrentEventTime() - start, c.seconds) << c.failure;
        EXPECT_GE(std::chrono::steady_clock::now() - realStart, std::chrono::duration<double>(c.seconds)) << c.failure;
    }
    // The variable belongs to the whole process, so later tests would inherit the last limit. The
    // checks in the loop are EXPECTs, which do not return from the test when they fail, so this
    // restoring is still reached.
    if (set != nullptr)
        setenv("YLIB_WS_SCRIPT_WAIT", before.c_str(), 1);
    else
        unsetenv("YLIB_WS_SCRIPT_WAIT");
}

TEST_F(ScreenshotTest, AWaitForAControlHoldsTheScriptUntilTheControlIsShown) {
    YControl& ok = ui.Get("w_ok");
    ok.SetVisible(false);
    YInputScript script;
    script.Parse("wait-shown w_ok\nclick w_ok\n");
    script.Start();
    // The loop runs a while: the hidden button holds the script.
    EXPECT_FALSE(ui.WaitForWindow("never", true, 1));
    EXPECT_FALSE(script.Finished());
    EXPECT_FALSE(script.Failed());
    ok.SetVisible(true);
    // The 1 shows that the script went on to its second step and clicked the button once it was
    // visible.
    EXPECT_EQ(1, window->ShowModal(nullptr));
    EXPECT_TRUE(script.Finished());
    EXPECT_FALSE(script.Failed());
}

// A script follows a road it cannot know in advance: a jump goes to its label
// when the window or control is shown, else the next line plays; a jump back
// repeats steps for as long as something is shown.
TEST_F(ScreenshotTest, AJumpFollowsWhatIsShown) {
    // Runs the script's steps in turn until it ends or fails; the failure.
    const auto play = [](YInputScript& script) {
        std::string failure = "(none)";
        script.SetFailureHandler([&](const YInputScript::Failure& f) {
            failure = std::to_string(f.line) + " " + f.step;
        });
        // The bound of 100 steps keeps a jump that goes round forever from hanging the test.
        for (int i = 0; i < 100 && !script.Finished(); ++i) script.RunNext();
        return failure;
    };
    struct Case {
        const char* name;
        bool shown;
        const char* script;
        const char* failure;  // the step that ran and could not
    } cases[] = {
        {"a shown control goes to its label", true,
         "if-shown w_ok goto over\nclick w_none1\nlabel over\nclick w_none2\n", "4 click w_none2"},
        {"a hidden one plays the next line", false,
         "if-shown w_ok goto over\nclick w_none1\nlabel over\nclick w_none2\n", "2 click w_none1"},
        {"a shown window goes to its label", true, "if-shown w goto over\nclick w_none1\nlabel over\n", "(none)"},
        {"a window that does not exist is not shown", true,
         "if-shown never goto over\nclick w_none1\nlabel over\n", "2 click w_none1"},
        {"the first of several that is shown ends the wait", true, "wait-shown never w_ok\nclick w_none1\n",
         "2 click w_none1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The button is shared by the cases, so its visibility is set anew for each.
        ui.Get("w_ok").SetVisible(c.shown);
        YInputScript script;
        script.Parse(c.script);
        EXPECT_EQ(c.failure, play(script));
    }

    // Round and round while the button is shown, on when it is hidden.
    ui.Get("w_ok").SetVisible(true);
    YInputScript script;
    std::string failure = "(none)";
    script.SetFailureHandler([&](const YInputScript::Failure& f) { failure = std::to_string(f.line) + " " + f.step; });
    script.Parse("label again\nwait 0\nif-shown w_ok goto again\nclick w_none\n");
    // Twenty successful steps from a script of four lines are possible only if the jump back
    // repeats them.
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(script.RunNext()) << i;
    EXPECT_FALSE(script.Finished());
    ui.Get("w_ok").SetVisible(false);
    for (int i = 0; i < 3 && !script.Finished(); ++i) script.RunNext();
    EXPECT_EQ("4 click w_none", failure);
}
