#pragma once

#include "app/YEventParams.h"
#include "core/YString.h"
#include "editors/graph/YEnvelopeGraph.h"
#include "editors/graph/YEnvelopePoints.h"
#include "editors/presets/YEnvelopeGraphPresetManager.h"
#include "gui/widgets/YPanelHelpers.h"
#include "gui/window/YPanel.h"

class YGraphEditor;

// An envelope graph in a graph editor with preset buttons, editing a list
// that belongs to somebody else. Without a list it is disabled and shows an
// empty curve of its own. Every change of the curve is passed on as the
// control's notification.
class YEnvelopeEditorControl : public YControl {
public:
    YEnvelopeEditorControl(YControl* parent, const YString& id, YEnvelopePoints* points);
    ~YEnvelopeEditorControl() override;

    // The graph edits the list (not owned) and the control is enabled; null
    // gives an empty list of the graph's own and disables it.
    void SetPointList(YEnvelopePoints* points);

    YEnvelopeGraphPresetManager presetManager;
    YEnvelopeGraph graph;
    YGraphEditor* graphEditor = nullptr;

private:
    void OnGraphChange(YOnNotifyParams* params);
};

// A modal window that edits the caller's list in place; any way of closing
// it other than OK puts the list back as it was.
class YEnvelopeEditor : public YWindow {
public:
    // points: required; must outlive the window.
    YEnvelopeEditor(const YString& name, const YString& caption, YEnvelopePoints* points);
    ~YEnvelopeEditor() override;

    int32 ShowModal(YControl* parentControl) override;

    YOkCancelButtons buttons;
    YEnvelopeGraphPresetManager presetManager;
    YEnvelopePoints backup;
    YEnvelopeGraph graph;
    YGraphEditor* graphEditor = nullptr;

private:
    void OnGraphChange(YOnNotifyParams* params);
    void OnOkClick(YOnClickParams* params);
    void OnCancelClick(YOnClickParams* params);
    void RestoreBackup();
};
