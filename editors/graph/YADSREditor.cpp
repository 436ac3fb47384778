/*
 * Builds a panel that edits an envelope in one of two containers: trackers for all stages with a
 * preview graph, or a custom shape mode with a selector and a zoomable graph. The trackers work on
 * value objects bound to the fields of the envelope that Current returns, and a change leads to a
 * rebuild and a Redraw. Both graph editors show the same graph member. Redraw decides whether it
 * holds a scaled copy of the resulting points or works on the envelope's own attack or release
 * list.
 */
#include "editors/graph/YADSREditor.h"

#include "app/YSynchronization.h"
#include "core/YEnumNames.h"
#include "core/YTranslation.h"
#include "editors/graph/YGraphEditor.h"
#include "gui/markup/YContentData.h"
#include "gui/style/YCaptionButton.h"
#include "gui/values/YValueScale.h"
#include "gui/values/YValueUnits.h"
#include "gui/widgets/YPanelHelpers.h"
#include "gui/widgets/YSelector.h"
#include "gui/widgets/YStatic.h"
#include "gui/widgets/YTracker.h"
#include "gui/window/YLayout.h"
#include "gui/window/YLayoutGrid.h"
#include "gui/window/YLayoutSwitch.h"

namespace {

// Single-precision constants, as the steps were always given.
constexpr double kTimeIncrement = double(0.001f);
// Widening the float keeps its rounding: this is about 0.00999999978, not the double 0.01.
constexpr double kTimeLargeIncrement = double(0.01f);
constexpr double kVolumeIncrement = double(0.0004f);
constexpr double kVolumeLargeIncrement = double(0.1f);

// The value keeps a link to field instead of a number of its own, so the field must outlive it.
template <class V>
std::unique_ptr<V> MakeValue(double* field, double min, double max, double defaultValue) {
    std::unique_ptr<V> value(new V(YLink<double>::Bind(field), min, max));
    value->SetDefaultValue(defaultValue);
    value->SetFormat(YString("{0}"));
    value->SetName(YString("value"));
    return value;
}

// All stage times share the range 0 to 10 and the same two steps; only the default differs.
std::unique_ptr<YValueTimeMS> MakeTime(double* field, double defaultValue) {
    auto value = MakeValue<YValueTimeMS>(field, 0.0, 10.0, defaultValue);
    value->SetIncrements(kTimeIncrement, kTimeLargeIncrement);
    return value;
}

// Called once for each container with the same graph. The normal editor passes no options, the
// custom one passes the zoom flags.
YGraphEditor* MakeGraphEditor(YControl* parent, YEnvelopeGraph* graph, uint32 options) {
    auto* editor = new YGraphEditor(parent, YString("envelope"));
    editor->minclientsizex = 250;
    editor->layoutratioy = 100;
    editor->options = options;
    editor->controltype = YControlType::NoBackground;
    editor->AddGraph(graph, true);
    return editor;
}

}  // namespace

YADSREditor::YADSREditor(YControl* parent, const YString& id, YADSREnvelope& model, bool graphAtRight, bool narrow,
                         YPanel* captionPanel)
    : YPanel(parent, id, true) {
    privateModel.valid = model.valid;
    // An envelope that refers to another one passes that target on. Otherwise privateModel becomes
    // its own target and starts as a copy of model when model is valid.
    if (model.target != nullptr && model.target != &model) {
        privateModel.target = model.target;
    } else {
        if (model.valid)
            privateModel.CopyFrom(model);
        // Assigned after CopyFrom, so the self-reference holds whatever the copy did to this
        // field.
        privateModel.target = &privateModel;
    }
    // Fetched only once the target is settled, because the values below are bound to the addresses
    // of this envelope's fields.
    YADSREnvelope& m = Current();
    delayValue = MakeTime(&m.delay, 0.0);
    attackValue = MakeTime(&m.attack, 0.01);
    holdValue = MakeTime(&m.hold, 0.0);
    decayValue = MakeTime(&m.decay, 0.01);
    releaseValue = MakeTime(&m.release, 0.05);
    sustainValue = MakeValue<YValueVolume>(&m.sustain, 0.0, 1.0, 0.5);
    sustainValue->SetIncrements(kVolumeIncrement, kVolumeLargeIncrement);
    attackShapeValue = MakeValue<YValuePercents>(&m.attackShape, -1.0, 1.0, 0.0);
    decayShapeValue = MakeValue<YValuePercents>(&m.decayShape, -1.0, 1.0, 0.0);
    releaseShapeValue = MakeValue<YValuePercents>(&m.releaseShape, -1.0, 1.0, 0.0);
    smoothingValue = MakeValue<YValuePercents>(&m.smoothing, 0.0, 1.0, 0.0);

    YSharedContent* pencil = nullptr;
    YSharedContent::Create(pencil);
    pencil->data.SetStdIcon(YStdIcon::Pencil);
    try {
        customShapeButton = new YCaptionButton(
            YString("CustomShape"), pencil,
            YTranslate(YString("<name><img icon=pencil> button</name> enables custom shape mode, which lets you draw "
                               "your own attack and release stages using the envelope system. Both parts are then "
                               "automatically connected to form the resulting envelope.")),
            YCaptionButton::kVisible | YCaptionButton::kEnabled | YCaptionButton::kSwitchable);
    } catch (...) {
        // The hold on pencil is given up here on failure and after the try block on success, so
        // neither path leaks it.
        YSharedContent::Release(pencil);
        throw;
    }
    YSharedContent::Release(pencil);
    // The button may sit in the caption of another panel, but its clicks are handled here either
    // way.
    customShapeButton->OnClicked.AddHandler(this, &YADSREditor::OnCustomShapeClicked);
    (captionPanel != nullptr ? static_cast<YControl*>(captionPanel) : this)->AppendCaptionButton(customShapeButton);

    normalContainer = new YContainer(this, YString("EditorNormal"));
    customContainer = new YContainer(this, YString("EditorCustom"));
    layoutSwitch = new YLayoutSwitch(this);
    layoutSwitch->AddControl(normalContainer);
    layoutSwitch->AddControl(customContainer);

    normalEditor = MakeGraphEditor(normalContainer, &graph, 0);
    if (graphAtRight)
        (new YLayoutRight(normalContainer))->AddControl(normalEditor);
    else
        normalContainer->SetClientControl(normalEditor);
    if (!narrow)
        minclientsizex = 340;
    // A label and its tracker fill two cells. The wide grid therefore puts a stage and its shape
    // in one row, and skip fills the second half for stages without a shape; the narrow grid has
    // one pair per row and skips nothing. The order of the calls below is the layout.
    auto* grid = new YLayoutGrid(normalContainer, narrow ? 2 : 4, 0);
    auto skip = [grid, narrow] {
        if (!narrow)
            grid->SkipCells(2);
    };
    AddTracker(normalContainer, "Delay", "Delay", delayValue.get(), true, false);
    skip();
    AddTracker(normalContainer, "Attack", "Attack", attackValue.get(), true, true);
    // In the narrow grid a shape no longer stands beside its stage, so the caption names the
    // stage.
    AddTracker(normalContainer, "AttackShape", narrow ? "Attack shape" : "Shape", attackShapeValue.get(), false,
               false);
    AddTracker(normalContainer, "Hold", "Hold", holdValue.get(), true, false);
    skip();
    AddTracker(normalContainer, "Decay", "Decay", decayValue.get(), true, true);
    AddTracker(normalContainer, "DecayShape", narrow ? "Decay shape" : "Shape", decayShapeValue.get(), false, false);
    AddTracker(normalContainer, "Sustain", "Sustain", sustainValue.get(), false, true);
    skip();
    AddTracker(normalContainer, "Release", "Release", releaseValue.get(), true, true);
    AddTracker(normalContainer, "ReleaseShape", narrow ? "Release shape" : "Shape", releaseShapeValue.get(), false,
               false);
    AddTracker(normalContainer, "Smoothing", "Smoothing", smoothingValue.get(), false, false);

    new YLayoutGrid(customContainer, 2, 0);
    // These trackers show the same value objects as their counterparts in the normal container, so
    // an edit in one mode appears in the other.
    AddTracker(customContainer, "Attack", "Attack", attackValue.get(), true, true);
    AddTracker(customContainer, "Release", "Release", releaseValue.get(), true, true);
    selector = new YSelector(customContainer, YString("Selector"), nullptr, false);
    // The order fixes the numbers that Redraw tests: 0 for the preview, 1 for attack, 2 for
    // release.
    for (const char* item : {"Preview", "Attack", "Release"}) {
        YSharedContent* option = nullptr;
        YSharedContent::Create(option);
        option->data.SetText(YTranslate(YString(item)));
        try {
            selector->AddOption(option);
        } catch (...) {
            YSharedContent::Release(option);
            throw;
        }
        YSharedContent::Release(option);
    }
    selector->SetHelpText(YTranslate(YString(
        "<name>Selector</name> lets you select current part of the custom envelope. <value>Preview</value> displays "
        "the resulting envelope. <value>Attack</value> lets you edit attack part of the envelope and "
        "<value>Release</value> lets you edit the release part.")));
    selector->OnNotify.AddHandler(this, &YADSREditor::OnSelectorChanged);
    (new YLayoutTop(customContainer))->AddControl(selector);
    customEditor = MakeGraphEditor(customContainer, &graph, YGraphEditor::XZoom | YGraphEditor::YZoom);
    customContainer->SetClientControl(customEditor);
    // Must come last: Redraw uses the button, the layout switch, the trackers and the selector
    // without null checks.
    Redraw();
}

YADSREditor::~YADSREditor() {
    // The trackers and graph editors go with the children; the graph and
    // the values they point at must outlive them.
    trackers.Clear();
    // Done in the destructor body because members are destroyed right after it, before the base
    // class destructor runs; by then the graph and values would be gone.
    DeleteChildren(0);
}

YTracker* YADSREditor::AddTracker(YControl* container, const char* id, const char* caption, YValue* value,
                                  bool scaled, bool bold) {
    // The scale wrapper is made for this one tracker and is deleted below only if the tracker's
    // constructor throws. A plain value belongs to its member pointer and must not be deleted
    // here.
    YValue* shown = scaled ? new YValueScalePower<4>(value, false) : value;
    YTracker* tracker = nullptr;
    try {
        tracker = new YTracker(container, YString(id), shown, scaled, nullptr, false);
    } catch (...) {
        if (scaled)
            delete shown;
        throw;
    }
    YStatic* label = AttachLabel(container, YTranslate(YString(caption)), tracker);
    if (bold)
        label->SetFont(YStdFont::Bold);
    tracker->OnNotify.AddHandler(this, &YADSREditor::OnValueChanged);
    trackers.Add(tracker);
    return tracker;
}

void YADSREditor::UpdateClientArea() {
    YControl::UpdateClientArea();
    Redraw();
}

void YADSREditor::Redraw() {
    YPanel::Redraw();
    YADSREnvelope& m = Current();
    // Sets the button from the envelope, so it follows changes made elsewhere;
    // OnCustomShapeChanged carries the state the other way.
    customShapeButton->StoreState(m.customShape);
    layoutSwitch->ShowControls(m.customShape ? customContainer : normalContainer, false);
    // Includes the trackers of the hidden container, which share values with the shown one.
    for (YTracker* tracker : trackers)
        tracker->Redraw();
    const int32 part = selector->GetValue();
    if (!m.customShape || part == 0) {
        // The preview is a private copy that cannot be edited, so the graph needs no lock of its
        // own.
        graph.lock = nullptr;
        graph.SetFlags(YGraph::Interactive, false);
        // After an edit mode the graph still refers to the envelope's attack or release list. It
        // needs its own list before the copy, or copying and scaling would alter those points.
        graph.CreatePointList();
        {
            // Held only while the points are copied; the scaling below works on the copy.
            YSynchronizerScope scope(m.lock);
            YCopyEnvelopePoints(graph.Points(), m.points);
        }
        YEnvelopePoints& preview = graph.Points();
        // The x of the last point is taken as the length: points at 0, 0.1 and 0.4 are scaled by
        // 2.5 to 0, 0.25 and 1.
        const double last = preview.Count() > 0 ? preview.Point(preview.Count() - 1).x : 0.0;
        // A list without length has no shape to show across the graph.
        if (last > 0.0)
            preview.ScaleX(1.0 / last, true);
        YGraphEditor* shown = m.customShape ? customEditor : normalEditor;
        if (shown != nullptr)
            shown->RequestGraphRepaint(&graph);
    } else if (part == 1 || part == 2) {
        // Here the graph works directly on a list of the envelope, so it shares the envelope's
        // lock and edits change the envelope itself.
        graph.lock = m.lock;
        graph.SetPointList(part == 1 ? &m.attackPoints : &m.releasePoints, false);
        graph.SetFlags(YGraph::Interactive, true);
        if (customEditor != nullptr)
            customEditor->RequestGraphRepaint(&graph);
    }
}

void YADSREditor::OnValueChanged(YOnNotifyParams*) {
    CallNotifyHandlers();
    Current().Rebuild();
    Redraw();
}

// Takes the button's path: the flag is stored again with its present state, and Redraw then reads
// the new selection.
void YADSREditor::OnSelectorChanged(YOnNotifyParams*) { OnCustomShapeChanged(); }

void YADSREditor::OnCustomShapeClicked(YOnItemParams<YCaptionButton*>*) { OnCustomShapeChanged(); }

void YADSREditor::OnCustomShapeChanged() {
    YADSREnvelope& m = Current();
    {
        // The flag and the rebuilt envelope change under one lock, so code holding it never meets
        // the new mode with the old points.
        YSynchronizerScope scope(m.lock);
        m.customShape = customShapeButton->IsOn();
        m.Rebuild();
    }
    CallNotifyHandlers();
    Redraw();
    // Follows Redraw, which has just switched the visible container; the layout has to be worked
    // out for that one.
    RecalculateLayout();
}
