/*
 * Shows the progress of work that runs on the user-interface thread itself, so the setters have to
 * paint and serve events on the worker's behalf. A setter checks for a cancel, stores the new
 * value in positions and calls UpdateBars, which folds the rows into the bars and renders at
 * limited intervals. Events served there can run OnCancel, which only marks the window; the
 * exception comes from the next setter, in the caller's own code. A one-second timer refreshes the
 * times between setters.
 */
#include "gui/dialogs/YProgressWindow.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/YDateTime.h"
#include "core/YEnumNames.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "gui/dialogs/YDialogWindowHelpers.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/markup/YContentData.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YProgressBar.h"
#include "gui/widgets/YStatic.h"
#include "gui/window/YLayout.h"
#include "gui/window/YPanel.h"
#include "platform/YClock.h"

namespace {

// Far below the spacing of ordinary doubles, so comparing against it amounts to a test for
// equality that also accepts tiny differences around zero.
constexpr double kSame = 1e-50;
constexpr int64 kRenderInterval = 100;

int64 MonotonicClock() { return static_cast<int64>(YPlatform::MonotonicMilliseconds()); }
// Atomic, so that SetClock can replace the clock while another thread reads it.
std::atomic<YProgressWindow::MillisecondClock> renderClock{&MonotonicClock};

// When minimum is greater than maximum, the minimum wins.
double Clamp(double value, double minimum, double maximum) { return std::max(minimum, std::min(maximum, value)); }

int64 NowSeconds() {
    YDateTime now;
    now.SetNow();
    return now.ToSeconds();
}

using YDialogWindowHelpers::OwnedContent;

}  // namespace

void YProgressWindow::SetClock(MillisecondClock clock) { renderClock = clock != nullptr ? clock : &MonotonicClock; }

YProgressWindow::YProgressWindow(YSharedContent* text, YControl* parent, double minimum, double maximum,
                                 double position, bool cancellable, int32 rows)
    : YControl(nullptr, YString("progresswindow")) {
    // Minimize alone.
    captionFlags = 4;
    // Set before the loop below, which hands each bar its entry of positions.
    positions[0] = position;
    YDialogWindowHelpers::CreateDialogWindow(this, parent, YTranslate(YString("Wait please...")));
    SetFlag(Flag::AutoSaveState, false);
    SetFlag(Flag::AutoDetectMinimalSize, true);
    SetFlag(Flag::AdaptivePassDone, false);
    SetFlag(Flag::CloseOnEscape, false);
    SetFlag(Flag::ResizableX, false);
    SetFlag(Flag::ResizableY, false);

    {
        OwnedContent face;
        face.Data().SetText(YTranslate(YString("Cancel")));
        face.Data().SetStdIcon(YStdIcon::Cancel);
        cancelButton = new YButton(this, YString("cancel"), face.content);
    }
    // The button exists even when the operation cannot be cancelled; it is only hidden then, so
    // cancelButton can be used without a null test.
    cancelButton->OnClick.AddHandler(this, &YProgressWindow::OnCancel);
    cancelButton->SetVisible(cancellable);
    (new YLayoutBottom(this))->AddControl(cancelButton);

    statisticPanel = new YContainer(this, YString("statistic"));
    (new YLayoutBottom(this))->AddControl(statisticPanel);
    {
        OwnedContent picture;
        picture.Data().SetStdBitmap(YStdBitmap::Notice);
        YStatic* image = new YStatic(statisticPanel, YString("image"), picture.content, false);
        (new YLayoutLeft(statisticPanel))->AddControl(image);
    }
    statisticText = new YStatic(statisticPanel, YString("info"), nullptr, true);
    statisticPanel->SetClientControl(statisticText);

    YLayoutVertical* rowLayout = new YLayoutVertical(this);
    // All four rows are made at once, so a later SetRowCount only shows or hides them and never
    // has to create controls.
    for (int32 r = 0; r < kMaxRows; ++r) {
        YStatic* rowText = new YStatic(this, YString("info"), r == 0 ? text : nullptr, true);
        rowText->layoutratiox = 100;
        rowText->layoutratioy = 100;
        rowText->layoutborderx = 10;
        rowText->layoutbordery = 10;
        rowText->minclientsizey = 40;
        rowTexts[r] = rowText;
        rowLayout->AddControl(rowText);
        YProgressBar* bar = new YProgressBar(this, YString("progress"), minimum, maximum);
        bar->layoutborderx = 3;
        bar->layoutbordery = 3;
        bar->SetProgress(minimum, maximum, positions[r]);
        bars[r] = bar;
        rowLayout->AddControl(bar);
    }
    // Has to follow the loop, because it touches the text and bar of every row, hidden ones
    // included.
    SetRowCount(rows);

    // This flag is what IsStarted reads. It is set after all controls exist, and before
    // RestartTimer, which does nothing without it and would leave startTime at 0.
    SetFlag(Flag::SubclassFlag4, true);
    statisticPanel->SetVisible(true);
    RestartTimer();
}

YProgressWindow::~YProgressWindow() = default;

void YProgressWindow::RestartTimer() {
    if (IsStarted())
        startTime = NowSeconds();
}

bool YProgressWindow::IsCancelled() const { return *cancelled; }

// Before construction is complete a cancel is ignored, so the check cannot throw out of the
// constructor.
void YProgressWindow::CheckCancelled() {
    if (IsStarted() && *cancelled)
        throw YException(YString(), YTranslate(YString("Processing has been cancelled.")), YException::kGeneral);
}

void YProgressWindow::OnCancel(YOnClickParams*) {
    OwnedContent question;
    question.Data().SetText(YTranslate(YString("Are you sure you want to cancel the operation?")));
    // "No" is the default, and a box closed without an answer counts as "No" too, so the work goes
    // on unless the user clearly confirms.
    if (YMessageBox::AskYesNo(question.content, this, false, YString())) {
        *cancelled = true;
        cancelledChanged = true;
    }
}

// --- Layout, timer and statistics ------------------------------------------------------

void YProgressWindow::UpdateClientArea() {
    YControl::UpdateClientArea();
    if (IsStarted())
        StartTimer(1000);
    else
        StopTimer();
    // Layout and painting go on after a cancel; the caller's next setter throws.
    ShowBars();
}

void YProgressWindow::OnTimer() { UpdateStatistics(); }

// Goes from the lowest visible row up, because each row adds the fraction of the row below to its
// own position. Row 1 at 2 of 0 to 4 gives 0.5; row 0 at 3 of 0 to 10 with step 1 is then shown at
// 3.5, a fraction of 0.35. The stored positions are left alone, so repeated calls do not add up.
void YProgressWindow::ShowBars() {
    double fraction = 0.0;
    for (int32 i = rowCount - 1; i >= 0; --i) {
        bars[i]->SetPosition(fraction * steps[i] + positions[i]);
        fraction = bars[i]->GetPosition();
    }
    UpdateStatistics();
}

void YProgressWindow::UpdateBars() {
    CheckCancelled();
    ShowBars();
    const int64 now = renderClock.load()();
    // The absolute difference keeps rendering alive if SetClock installs a clock with a lower
    // reading. After a render at 1000, a call at 1099 only moves the bars and one at 1100 renders
    // again. The time is stored before the events run, so a handler that calls a setter is
    // throttled as well.
    if (std::llabs(now - lastRenderTime) >= kRenderInterval) {
        lastRenderTime = now;
        RenderWindowNow();
        ProcessPendingEvents();
    }
}

void YProgressWindow::UpdateStatistics() {
    if (!IsStarted() || statisticText == nullptr)
        return;
    // Row 0's bar already contains the share of the rows below, so it stands for the whole
    // operation.
    const double fraction = bars[0]->GetPosition();
    const int64 elapsed = NowSeconds() - startTime;
    YString estimatedText;
    YString remainingText;
    // Near zero there is nothing to extrapolate from and the division could fail, so both texts
    // stay empty. Otherwise 30 seconds at a fraction of 0.25 give an estimate of 120 and 90
    // remaining.
    if (fraction > 1e-8) {
        const double estimate = std::trunc(static_cast<double>(elapsed) / fraction);
        // Far beyond any real duration; kept within what the text can show.
        const int64 estimated = static_cast<int64>(std::min(estimate, 9.0e15));
        estimatedText = YTime::DurationToText(estimated);
        remainingText = YTime::DurationToText(estimated - elapsed);
    }
    OwnedContent statistics;
    statistics.Data().SetText(YFormat::Create(YTranslate(YString("Elapsed: {0}\nEstimated: {1}\nRemaining: {2}")))
                                  .Arg(YTime::DurationToText(elapsed))
                                  .Arg(estimatedText)
                                  .Arg(remainingText)
                                  .GetResult());
    statisticText->SetContent(statistics.content);
}

// --- Rows -------------------------------------------------------------------------------

void YProgressWindow::SetRowCount(int32 rows) {
    rowCount = std::max(1, std::min(kMaxRows, rows));
    for (int32 r = 0; r < kMaxRows; ++r) {
        rowTexts[r]->SetVisible(r < rowCount);
        bars[r]->SetVisible(r < rowCount);
    }
    // The minimal size depends on which rows are visible, so the stored one is discarded before
    // the layout is calculated again.
    SetFlag(Flag::MinimalSizeValid, false);
    RecalculateLayout();
}

double YProgressWindow::GetRowPosition(int32 row) const {
    CheckRow(row);
    return positions[row];
}

void YProgressWindow::ReplaceRowText(YSharedContent* text, int32 row) {
    if (text != nullptr) {
        rowTexts[row]->SetContent(text);
    } else {
        OwnedContent empty;
        empty.Data().SetText(YString());
        rowTexts[row]->SetContent(empty.content);
    }
}

// Changes only the stored positions; the bars follow when the caller goes on to UpdateBars.
void YProgressWindow::ResetRowsBelow(int32 row) {
    for (int32 r = row + 1; r < rowCount; ++r)
        positions[r] = bars[r]->minimum;
}

// The limit is the visible row count, not the four rows that exist: with two rows, row 2 is
// refused.
void YProgressWindow::CheckRow(int32 row) const {
    if (row < 0 || row >= rowCount)
        throw YException(YString(), YTranslate(YString("Index out of range.")), YException::kInvalidArgument);
}

void YProgressWindow::SetRowText(YSharedContent* text, int32 row) {
    CheckCancelled();
    CheckRow(row);
    ReplaceRowText(text, row);
    // Renders on every call, without the interval that UpdateBars keeps, so a new text is seen at
    // once. Frequent text changes therefore cost a full render each.
    RenderWindowNow();
    ProcessPendingEvents();
}

void YProgressWindow::SetRow(YSharedContent* text, double minimum, double maximum, double position, int32 row) {
    CheckCancelled();
    CheckRow(row);
    // Row 0 at its minimum means a new operation, so the elapsed time starts over.
    if (row == 0 && std::fabs(position - minimum) < kSame)
        RestartTimer();
    ReplaceRowText(text, row);
    position = Clamp(position, minimum, maximum);
    YProgressBar* bar = bars[row];
    const bool same = std::fabs(positions[row] - position) < kSame && std::fabs(bar->minimum - minimum) < kSame &&
                      std::fabs(bar->maximum - maximum) < kSame;
    // Passing the same values again leaves the rows below where they are. Any change starts them
    // over, since they measure a step of this row that has just ended.
    if (!same) {
        positions[row] = position;
        bar->SetProgress(minimum, maximum, position);
        ResetRowsBelow(row);
    }
    UpdateBars();
}

void YProgressWindow::SetRowRange(double minimum, double maximum, int32 row) {
    CheckCancelled();
    CheckRow(row);
    if (row == 0)
        RestartTimer();
    // The position is pulled into the new range: 8 becomes 5 for a range of 0 to 5. The rows below
    // keep their positions here.
    positions[row] = Clamp(positions[row], minimum, maximum);
    bars[row]->SetProgress(minimum, maximum, positions[row]);
    UpdateBars();
}

void YProgressWindow::SetRowPosition(double position, int32 row) {
    CheckCancelled();
    CheckRow(row);
    YProgressBar* bar = bars[row];
    position = Clamp(position, bar->minimum, bar->maximum);
    if (row == 0 && std::fabs(position - bar->minimum) < kSame)
        RestartTimer();
    // An unchanged position returns without rendering or serving events, so a caller that repeats
    // one value gets no repaint from it. The cancel check has already been made by then.
    if (std::fabs(position - positions[row]) < kSame)
        return;
    positions[row] = position;
    ResetRowsBelow(row);
    UpdateBars();
}

// The row is checked before the sum is made, and the sum is clamped: 9 plus 3 in a range of 0 to
// 10 ends at 10. A negative amount that reaches the minimum of row 0 restarts the elapsed time.
void YProgressWindow::AdvanceRow(double amount, int32 row) { SetRowPosition(GetRowPosition(row) + amount, row); }
