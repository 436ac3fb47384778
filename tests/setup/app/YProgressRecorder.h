#pragma once

#include <string>
#include <vector>

#include "app/YEventParams.h"
#include "app/YEventTarget.h"
#include "app/YThread.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YProgressBar.h"
#include "gui/widgets/YStatic.h"
#include "setup/app/YSetupProgress.h"
#include "tests/setup/app/YSetupWindowText.h"

namespace setupwindowtest {

// What one bar showed after an update of the sink.
struct BarSeen {
    double maximum;
    double fraction;  // of the range, as the bar draws it
};

// Follows a window's progress sink on the user-interface thread: after each
// update it notes what the chosen bar and text show.
class ProgressRecorder : public YEventTarget {
public:
    ProgressRecorder(YSetupProgress& sink, YProgressBar* bar_, YStatic* text_) : bar(bar_), text(text_) {
        sink.updated.AddHandler(this, &ProgressRecorder::OnUpdate);
    }
    ~ProgressRecorder() override { DetachFromEvents(); }

    void OnUpdate(YSetupProgress::Params*) {
        bars.push_back({bar->maximum, bar->GetPosition()});
        const std::string shown = ShownText(*text);
        if (texts.empty() || texts.back() != shown) texts.push_back(shown);
    }

    YProgressBar* bar;
    YStatic* text;
    std::vector<BarSeen> bars;
    std::vector<std::string> texts;
};

// Holds the queue's drain where a loaded machine may: at the click that
// starts a window's worker, after the window's own handler, the
// user-interface thread waits until the worker has ended and then lets the
// window's timer look. The worker's last progress and its end notification
// are still queued when the window finds the end.
class TimerBeforeQueue : public YEventTarget {
public:
    TimerBeforeQueue(YButton& button, YThread& worker_, YControl& window_) : worker(worker_), window(window_) {
        button.OnClick.AddHandler(this, &TimerBeforeQueue::OnClick);
    }
    ~TimerBeforeQueue() override { DetachFromEvents(); }

    void OnClick(YOnClickParams*) {
        worker.WaitFor(kYWaitForever);
        window.OnTimer();
    }

    YThread& worker;
    YControl& window;
};

}  // namespace setupwindowtest
