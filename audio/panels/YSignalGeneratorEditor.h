#pragma once

#include <memory>

#include "app/YEventParams.h"
#include "audio/YSignalGenerator.h"
#include "core/YString.h"
#include "gui/window/YControl.h"

class YButton;
class YContainer;
class YLayoutGrid;
class YLayoutRight;
class YTracker;
class YValue;

// Edits a signal generator: trackers for the shape position, the shares of
// the custom shape and the step sequencer and the smoothness; windows for
// the custom shape, the steps and the advanced settings; one period of the
// wave drawn below them. A click on the drawing offers the predefined
// shapes. Every change goes to the generator at once, which is rebuilt,
// and is passed on as the editor's notification.
class YSignalGeneratorEditor : public YControl {
public:
    // source: when its target is another generator, that one is edited;
    // otherwise the editor edits a generator of its own, a copy of the
    // source when the source is attached, else with the defaults. wide:
    // two lines of five cells instead of four lines of three.
    YSignalGeneratorEditor(YControl* parent, const YString& id, YSignalGenerator& source, bool wide = false);
    ~YSignalGeneratorEditor() override;

    // The base's attributes, then "type": the name of a predefined shape
    // (case ignored) that becomes the shape position.
    void LoadFromXml(YXmlItem& item) override;
    void GetMinimalContentSize(int32& width, int32& height) override;
    uint8 GetResizableDirections() override { return 3; }
    void UpdateClientArea() override;
    void Paint(YDrawer* drawer) override;
    // Reloads the values and trackers from the target and rebuilds it.
    void Redraw() override;
    void ExportHelp(YXmlItem& item) override;
    int32 GetHelpContext() override { return 1; }
    // The target's settings go into the child "value" of the state.
    bool SaveState(YXmlItem& item) override;
    void LoadState(YXmlItem& item) override;

    YSignalGenerator& Target() { return *generator.target; }

    void OnParameterChange(YOnNotifyParams* params);
    void OnShapeClick(YOnClickParams* params);
    void OnEditCustomShape(YOnClickParams* params);
    void OnEditStepSequencer(YOnClickParams* params);
    // Any end but OK puts the shape parameters back as they were.
    void OnAdvanced(YOnClickParams* params);

    // The editor's own generator; its target is the one edited.
    YSignalGenerator generator;
    YTracker* shapeTracker = nullptr;
    YTracker* envelopeDepthTracker = nullptr;
    YTracker* stepDepthTracker = nullptr;
    YTracker* smoothnessTracker = nullptr;
    // Working copies of the four settings, keeping their own numbers.
    std::unique_ptr<YValue> shapeValue;
    std::unique_ptr<YValue> envelopeDepthValue;
    std::unique_ptr<YValue> stepDepthValue;
    std::unique_ptr<YValue> smoothnessValue;
    YContainer* container = nullptr;
    YButton* advancedButton = nullptr;

private:
    void AddShapeRow(YLayoutGrid* grid);
    void AddCustomShapeRow(YLayoutGrid* grid);
    void AddStepSequencerRow(YLayoutGrid* grid);
    void AddSmoothnessRow(YLayoutGrid* grid);
    YTracker* AddRow(const char* id, const char* label, std::unique_ptr<YValue>& value, double setting);
    YButton* AddEditButton(YLayoutGrid* grid, void (YSignalGeneratorEditor::*handler)(YOnClickParams*));
    // Runs a handler's body; errors end it as the window handlers' do.
    template <class F>
    void Guarded(const char* context, F body);
    // The four values' numbers written into the target.
    void StoreValues();
    // The target rebuilt and the drawing invalidated.
    void Rebuild();
};

// The shape position of "type" for the code of the predefined shape whose
// name the text is (case ignored); throws "Invalid caption type identifier
// to parse ({0})." for any other text.
int32 YParseSignalShapeType(const YString& text);
