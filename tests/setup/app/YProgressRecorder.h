#pragma once

#include <string>
#include <vector>

#include "app/YEventTarget.h"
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

}  // namespace setupwindowtest
