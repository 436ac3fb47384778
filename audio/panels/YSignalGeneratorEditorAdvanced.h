#pragma once

#include "app/YEventParams.h"
#include "gui/widgets/YPanelHelpers.h"
#include "gui/window/YPanel.h"

class YCaptionButton;
class YEnvelopeEditorControl;
class YSignalGenerator;
class YTracker;
template <class T, class P, int K>
class YValueNumber;

// The modal "Advanced settings" window over a generator's shape parameters:
// skew, full skew, halve, the harmonics 2 .. 8 and the two transfer curves
// with their switches. Every control writes the generator's field at once
// and each change is passed on as the window's notification; the window
// keeps no copy, so rebuilding the tables and undoing belong to the opener.
// ShowModal answers 1 for OK and 2 for Cancel.
class YSignalGeneratorEditorAdvanced : public YWindow {
public:
    // generator: required; must outlive the window.
    explicit YSignalGeneratorEditorAdvanced(YSignalGenerator* generator);
    ~YSignalGeneratorEditorAdvanced() override;

    // Each curve control takes its switch's state: enabled in its subtree
    // (editable) while on, dimmed while off.
    void OnSwitchChanged(YOnItemParams<YCaptionButton*>* params);

    YOkCancelButtons buttons;
    YSignalGenerator* generator = nullptr;
    YEnvelopeEditorControl* transformControl = nullptr;
    YEnvelopeEditorControl* amplitudeTransformControl = nullptr;

private:
    // A tracker in the panel that owns the value, starting from 0 as its
    // default, whose changes are passed on.
    YTracker* AddTracker(YControl* panel, const YString& id, YValueNumber<double, double, 0>* value);
    void ForwardNotify(YOnNotifyParams* params);
    void ForwardSwitch(YOnItemParams<YCaptionButton*>* params);
    void ApplySwitches();
};
