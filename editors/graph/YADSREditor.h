#pragma once

#include <memory>

#include "app/YEventParams.h"
#include "core/YList.h"
#include "core/YString.h"
#include "editors/graph/YADSREnvelope.h"
#include "editors/graph/YEnvelopeGraph.h"
#include "gui/window/YPanel.h"

class YCaptionButton;
class YContainer;
class YGraphEditor;
class YLayoutSwitch;
class YSelector;
class YTracker;
class YValue;
class YValuePercents;
class YValueTimeMS;
class YValueVolume;

// Edits an ADSR model: trackers for the parameters with a preview of the
// envelope, or in custom-shape mode a selector between the preview and
// drawing the attack or release part.
class YADSREditor : public YPanel {
public:
    // model: edited through its target when that is another model, else
    // copied (when valid) into the editor's own. captionPanel: where the
    // custom-shape button goes (null: the editor).
    YADSREditor(YControl* parent, const YString& id, YADSREnvelope& model, bool graphAtRight, bool narrow,
                YPanel* captionPanel);
    ~YADSREditor() override;

    void UpdateClientArea() override;
    void Redraw() override;

    // The model the editor reads and writes.
    YADSREnvelope& Current() { return *privateModel.target; }

    YADSREnvelope privateModel;
    std::unique_ptr<YValueTimeMS> delayValue, attackValue, holdValue, decayValue, releaseValue;
    std::unique_ptr<YValueVolume> sustainValue;
    std::unique_ptr<YValuePercents> attackShapeValue, decayShapeValue, releaseShapeValue, smoothingValue;
    YLayoutSwitch* layoutSwitch = nullptr;
    YContainer* normalContainer = nullptr;
    YContainer* customContainer = nullptr;
    YEnvelopeGraph graph;
    YSelector* selector = nullptr;
    YGraphEditor* normalEditor = nullptr;
    YGraphEditor* customEditor = nullptr;
    YCaptionButton* customShapeButton = nullptr;
    YList<YTracker*> trackers;

private:
    void OnValueChanged(YOnNotifyParams* params);
    void OnSelectorChanged(YOnNotifyParams* params);
    void OnCustomShapeClicked(YOnItemParams<YCaptionButton*>* params);
    void OnCustomShapeChanged();
    YTracker* AddTracker(YControl* container, const char* id, const char* caption, YValue* value, bool scaled,
                         bool bold);
};
