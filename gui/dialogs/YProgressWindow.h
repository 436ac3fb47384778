#pragma once

#include "app/YEventParams.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "gui/window/YControl.h"

class YButton;
class YContainer;
class YProgressBar;
class YStatic;
struct YSharedContent;

// The progress of a long operation that runs on the user-interface thread
// itself: one to four stacked rows of a text and a bar, each row below
// measuring one step of the row above; the elapsed, estimated and remaining
// time; an optional "Cancel" that, once confirmed, makes the next setter
// throw. The caller shows it (not modally), calls the setters while it
// works and deletes it. Every setter keeps the window painted and the event
// queue served, at most once per 100 ms, so handlers may run from inside
// the caller's work.
// Its window id is "progresswindow", which scripts and tests find it by.
class YProgressWindow : public YControl {
public:
    static constexpr int32 kMaxRows = 4;
    // Whole milliseconds of a clock that never steps.
    using MillisecondClock = int64 (*)();

    // text: row 0's content (the window takes its own count); rows clamped
    // to 1 to 4. All bars get the range; row 0 starts at position.
    YProgressWindow(YSharedContent* text, YControl* parent, double minimum, double maximum, double position,
                    bool cancellable, int32 rows);
    ~YProgressWindow() override;

    // The base pass, the one-second statistics timer, the bars and the
    // statistics. Never throws for a cancellation and never renders.
    void UpdateClientArea() override;
    // The timer's tick: the statistics only.
    void OnTimer() override;

    // Each setter throws "Processing has been cancelled." once the user
    // confirmed a cancel, and "Index out of range." for a row at or beyond
    // the row count.
    void SetRowText(YSharedContent* text, int32 row);
    void SetRow(YSharedContent* text, double minimum, double maximum, double position, int32 row);
    void SetRowRange(double minimum, double maximum, int32 row);
    void SetRowPosition(double position, int32 row);
    void AdvanceRow(double amount, int32 row);
    double GetRowPosition(int32 row) const;
    // Clamped to 1 to 4; the rows beyond it are hidden.
    void SetRowCount(int32 rows);
    void CheckCancelled();
    // The user confirmed a cancel.
    bool IsCancelled() const;
    // The start of the elapsed time becomes now, once constructed.
    void RestartTimer();
    // The "Cancel" button's handler: asks, and on "Yes" marks the window cancelled.
    void OnCancel(YOnClickParams* params);

    // The clock of the 100 ms throttle; null restores the monotonic clock.
    static void SetClock(MillisecondClock clock);

    int32 rowCount = 1;
    YProgressBar* bars[kMaxRows] = {};
    YStatic* rowTexts[kMaxRows] = {};
    YButton* cancelButton = nullptr;
    YContainer* statisticPanel = nullptr;
    YStatic* statisticText = nullptr;
    // Local wall-clock seconds since 0001-01-01.
    int64 startTime = 0;
    // The weight with which the fraction of the row below adds to a row.
    double steps[kMaxRows] = {1.0, 1.0, 1.0, 1.0};
    double positions[kMaxRows] = {};
    bool ownCancelled = false;
    bool* cancelled = &ownCancelled;
    bool cancelledChanged = true;
    int64 lastRenderTime = 0;

protected:
    // The bars from the rows, then the statistics.
    void ShowBars();
    // ShowBars after the cancel check, then at most every 100 ms a render
    // and a pass over the pending events.
    void UpdateBars();
    void UpdateStatistics();

private:
    bool IsStarted() const { return HasFlag(Flag::SubclassFlag4); }
    // "Index out of range." for a row at or beyond the row count.
    void CheckRow(int32 row) const;
    void ReplaceRowText(YSharedContent* text, int32 row);
    // The rows below row start over at their minimums.
    void ResetRowsBelow(int32 row);
};
