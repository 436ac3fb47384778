#pragma once

#include "app/YEventParams.h"
#include "core/YString.h"
#include "editors/graph/YStepSequencerGraph.h"
#include "editors/presets/YPresetManager.h"
#include "gui/values/YValueNumber.h"
#include "gui/widgets/YPanelHelpers.h"
#include "gui/window/YPanel.h"

class YGraphEditor;
class YTracker;

// A modal window that edits a caller's step count and 32 step values in
// place: the steps as bars, a tracker for the count, presets; any way of
// closing it other than OK puts both back as they were.
class YStepSequencerEditor : public YWindow {
public:
    // values: 32 floats; count: null for a count of the window's own. The
    // count is held to 2..32 at once.
    YStepSequencerEditor(const YString& name, const YString& caption, int32* count, float* values);
    ~YStepSequencerEditor() override;

    int32 ShowModal(YControl* parentControl) override;

    void OnCancelClick(YOnClickParams* params);
    void OnCountChanged(YOnNotifyParams* params);
    // After a preset was loaded: the count tracker, bars and owner follow.
    void Refresh();

    YBarGraph<YStepSequencerGraphBase> bars;
    YOkCancelButtons buttons;
    YPresetManagerT<YStepSequencerEditor> presetManager;
    int32 ownCount = 8;
    YValueNumber<int, int, 1> countValue;
    float savedValues[YStepSequencerGraphBase::kMaxSteps];
    int32 savedCount = 0;
    YGraphEditor* graphEditor = nullptr;
    YTracker* countTracker = nullptr;

private:
    void OnBarsChanged(YOnNotifyParams* params);
    void RestoreSaved();
};

// The preset operations of the step sequencer (kind "StepSequence").
bool YLoadPresetInto(YStepSequencerEditor& editor, YXmlItem& preset, YObject* control);
bool YMakePresetPreview(YStepSequencerEditor& editor, YXmlItem& preset, YSharedContent*& holder, YDrawer& style);
bool YSavePresetFrom(YStepSequencerEditor& editor, YXmlItem& preset, int32 index, YControl* parent, bool replace);

// Lets the envelope graph menu's "Step sequencer" button open the editor.
void YBindEnvelopeStepSequencer();

extern template class YPresetManagerT<YStepSequencerEditor>;
