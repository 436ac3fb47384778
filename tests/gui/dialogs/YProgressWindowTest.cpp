/*
 * Drives a progress window on two clocks the tests move by hand. The wall clock feeds the elapsed,
 * estimated and remaining times, while the headless clock, read in milliseconds, paces how often a
 * setter serves waiting events. SetUp installs both before Make builds the window, and TearDown
 * removes them after the window is gone. The setters take the value first and the row last; they
 * move the bars, refresh the statistics, and throw once a cancel has been confirmed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/YException.h"
#include "gui/dialogs/YMessageDialogWindow.h"
#include "gui/dialogs/YProgressWindow.h"
#include "gui/widgets/YProgressBar.h"
#include "gui/widgets/YStatic.h"
#include "gui/window/YPanel.h"
#include "platform/YClock.h"
#include "tests/gui/dialogs/YDialogFixture.h"

using Flag = YControl::Flag;
using namespace ydialogtest;

namespace {

// 2021-01-05 00:00 UTC: far from any change of daylight saving time.
double wallClock = 631152000.0 + 4 * 86400.0;
// The time source is a plain function, so the time it returns has to live at file scope.
double WallClock() { return wallClock; }
// Rounds instead of truncating: a sum of steps such as 0.05 s can land just under a whole
// millisecond, and the 100 ms limit is tested at its exact edge.
int64 VirtualMilliseconds() { return static_cast<int64>(std::llround(YCarbon::Headless::Now() * 1000.0)); }

class ProgressWindowTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The tests add to this variable, and it outlives the fixture, so it is set back for each
        // test.
        wallClock = 631152000.0 + 4 * 86400.0;
        YPlatform::SetAbsoluteTimeSource(&WallClock);
        YProgressWindow::SetClock(&VirtualMilliseconds);
        text = TextContent("Checking...");
    }
    void TearDown() override {
        // The window goes first, while its text, both clocks and the base fixture still exist.
        // Deleting null is harmless if a test made no window.
        delete progress;
        YSharedContent::Release(text);
        YProgressWindow::SetClock(nullptr);
        YPlatform::SetAbsoluteTimeSource(nullptr);
        DialogTest::TearDown();
    }
    // Passes the minimum twice, the second time as the starting position. The pointer is
    // overwritten, so a test that calls this again must delete the earlier window first.
    YProgressWindow* Make(double minimum, double maximum, bool cancellable, int32 rows) {
        progress = new YProgressWindow(text, nullptr, minimum, maximum, minimum, cancellable, rows);
        return progress;
    }
    std::string Statistics() { return Text(progress->statisticText->content); }

    YSharedContent* text = nullptr;
    YProgressWindow* progress = nullptr;
};

}  // namespace

TEST_F(ProgressWindowTest, TheWindowIsAMinimizableWaitWindowWithRowZeroShowingTheCallersText) {
    Make(0, 100, false, 1);
    EXPECT_EQ("Wait please...", ykit::Ascii(progress->captionText));
    EXPECT_EQ(4, progress->captionFlags);
    EXPECT_FALSE(progress->HasFlag(Flag::CloseOnEscape));
    EXPECT_FALSE(progress->HasFlag(Flag::AutoSaveState));
    EXPECT_TRUE(progress->HasFlag(Flag::AutoDetectMinimalSize));
    EXPECT_EQ("Checking...", Text(progress->rowTexts[0]->content));
    EXPECT_FALSE(progress->cancelButton->HasFlag(Flag::Visible));
    // One reference is the fixture's, the other is held by the window for row 0.
    EXPECT_EQ(2, text->count.load());
}

TEST_F(ProgressWindowTest, TheRowCountIsClampedAndTheRowsBeyondItAreHidden) {
    const struct {
        int32 asked;
        int32 rows;
    } cases[] = {{0, 1}, {2, 2}, {7, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        delete progress;
        Make(0, 10, false, c.asked);
        EXPECT_EQ(c.rows, progress->rowCount);
        for (int32 r = 0; r < YProgressWindow::kMaxRows; ++r) {
            EXPECT_EQ(r < c.rows, progress->bars[r]->HasFlag(Flag::Visible)) << r;
            EXPECT_EQ(r < c.rows, progress->rowTexts[r]->HasFlag(Flag::Visible)) << r;
        }
    }
    // The last case left four rows, 0 to 3, so row 4 is the first index out of range.
    EXPECT_THROW(progress->SetRowPosition(1, 4), YException);
}

TEST_F(ProgressWindowTest, ARowShowsItsPositionPlusTheFractionDoneOfTheRowBelow) {
    Make(0, 10, false, 2);
    progress->SetRowRange(0, 4, 1);
    // Row 0 is set before row 1, because moving it would send row 1 back to its minimum. Row 1 at
    // 2 of 0 to 4 is half done, so bar 0 stands at 3 + 0.5.
    progress->SetRowPosition(3, 0);
    progress->SetRowPosition(2, 1);
    EXPECT_DOUBLE_EQ(3.5, progress->bars[0]->position);
    EXPECT_DOUBLE_EQ(2.0, progress->bars[1]->position);
    // Moving row 0 sends the rows below back to their minimums; a new range does not.
    progress->SetRowRange(0, 8, 1);
    EXPECT_DOUBLE_EQ(2.0, progress->GetRowPosition(1));
    // Steps from row 0's own position, 3, and not from the 3.5 its bar shows, which gives 4.
    progress->AdvanceRow(1, 0);
    EXPECT_DOUBLE_EQ(4.0, progress->GetRowPosition(0));
    EXPECT_DOUBLE_EQ(0.0, progress->GetRowPosition(1));
    EXPECT_DOUBLE_EQ(4.0, progress->bars[0]->position);
    progress->SetRowPosition(4, 1);
    progress->SetRow(nullptr, 0, 10, 6, 0);
    EXPECT_DOUBLE_EQ(0.0, progress->GetRowPosition(1));
    // Positions are clamped into the range.
    progress->SetRowPosition(25, 0);
    EXPECT_DOUBLE_EQ(10.0, progress->GetRowPosition(0));
}

TEST_F(ProgressWindowTest, TheStatisticsGiveElapsedEstimatedAndRemainingTime) {
    Make(0, 100, false, 1);
    // 90 seconds for 25 of 100 is a quarter done: 90 / 0.25 = 360 seconds estimated, of which 270
    // remain.
    wallClock += 90;
    progress->SetRowPosition(25, 0);
    EXPECT_EQ("Elapsed: 0:01:30\nEstimated: 0:06:00\nRemaining: 0:04:30", Statistics());
}

TEST_F(ProgressWindowTest, NoEstimateUntilMoreThanATinyFractionIsDone) {
    Make(0, 1, false, 1);
    // Hours run past 24 without turning into days. At 0.5 done, 100 hours give an estimate of 200.
    wallClock += 100 * 3600;
    progress->SetRowPosition(1e-8, 0);
    EXPECT_EQ("Elapsed: 100:00:00\nEstimated: \nRemaining: ", Statistics());
    progress->SetRowPosition(0.5, 0);
    EXPECT_EQ("Elapsed: 100:00:00\nEstimated: 200:00:00\nRemaining: 100:00:00", Statistics());
}

TEST_F(ProgressWindowTest, OnlyRowZeroAtItsMinimumRestartsTheClock) {
    Make(0, 10, false, 2);
    progress->SetRowPosition(5, 0);
    progress->SetRowPosition(5, 1);
    wallClock += 90;
    progress->SetRowPosition(0, 1);
    // Finding the line at position 0 compares just the elapsed time, whatever the estimates say.
    EXPECT_EQ(0u, Statistics().find("Elapsed: 0:01:30\n"));
    progress->SetRowPosition(0, 0);
    EXPECT_EQ(0u, Statistics().find("Elapsed: 0:00:00\n"));
    // Row 0 already stands at its minimum, so time has to pass first; without a restart the next
    // line would read 0:01:00.
    wallClock += 60;
    progress->SetRow(nullptr, 0, 20, 0, 0);
    EXPECT_EQ(0u, Statistics().find("Elapsed: 0:00:00\n"));
}

TEST_F(ProgressWindowTest, EventsAreServedAtMostOnceEvery100Milliseconds) {
    Make(0, 100, false, 1);
    progress->ShowWindow();
    // Removes the events left by showing the window, so the counts below are of the posted moves
    // alone.
    YCarbon::Headless::DrainQueue();
    auto postMove = [] { YCarbon::Headless::PostMouse(YCarbon::kEventMouseMoved, 5, 5); };
    YCarbon::Headless::AdvanceClock(1.0);
    postMove();
    progress->SetRowPosition(1, 0);
    EXPECT_EQ(0, YCarbon::Headless::QueuedEventCount());

    postMove();
    // Only 50 ms have passed since the last served pass, so the move stays queued. The next 0.05
    // brings the gap to exactly 100 ms, which is enough.
    YCarbon::Headless::AdvanceClock(0.05);
    progress->SetRowPosition(2, 0);
    EXPECT_EQ(1, YCarbon::Headless::QueuedEventCount());
    YCarbon::Headless::AdvanceClock(0.05);
    // The same position returns at once.
    progress->SetRowPosition(2, 0);
    EXPECT_EQ(1, YCarbon::Headless::QueuedEventCount());
    progress->SetRowPosition(3, 0);
    EXPECT_EQ(0, YCarbon::Headless::QueuedEventCount());
    // A new text is shown and served at once.
    postMove();
    // The clock has not moved since the last pass, so a text change is not held to the 100 ms
    // limit. A null text leaves the row blank.
    progress->SetRowText(nullptr, 0);
    EXPECT_EQ(0, YCarbon::Headless::QueuedEventCount());
    EXPECT_EQ("", Text(progress->rowTexts[0]->content));
}

TEST_F(ProgressWindowTest, AConfirmedCancelMakesTheNextSetterThrow) {
    Make(0, 100, true, 1);
    progress->ShowWindow();
    YCarbon::Headless::DrainQueue();
    ASSERT_TRUE(progress->cancelButton->HasFlag(Flag::Visible));
    std::string question;
    // The refusal, answer 1, comes first: once the cancel is confirmed the setters throw, and a
    // second round could not run.
    for (const int32 answer : {1, 0}) {
        // The press reaches the window at the next served pass; the question
        // then runs its own loop, where the answer is clicked.
        YWindowAutomation::Click(ui.Get("progresswindow_cancel"));
        ui.ThenWaitForWindow("messagebox").Then([&] {
            question = ui.Text("messagebox_Info");
            EXPECT_TRUE(ui.Get("messagebox_Button2").HasFlag(Flag::DefaultButton));
        });
        ui.ThenClick(answer == 0 ? "messagebox_Button1" : "messagebox_Button2");
        // Makes the next setter due to serve events; without it the click could stay in the queue.
        YCarbon::Headless::AdvanceClock(1.0);
        // Returns normally even in the round that confirms the cancel; the exception waits for the
        // next setter.
        progress->AdvanceRow(1, 0);
        EXPECT_EQ("Are you sure you want to cancel the operation?", question);
        EXPECT_EQ(answer == 0, progress->IsCancelled());
    }
    try {
        progress->SetRowPosition(50, 0);
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ("Processing has been cancelled.", ykit::Ascii(e.Message()));
    }
    EXPECT_THROW(progress->SetRowText(nullptr, 0), YException);
    // Layout and the timer's statistics go on.
    wallClock += 5;
    progress->RecalculateLayout();
    progress->OnTimer();
    EXPECT_EQ(0u, Statistics().find("Elapsed: 0:00:05\n"));
}
