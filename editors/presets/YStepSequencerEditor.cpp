/*
 * Edits a step count and step values directly in the caller's memory. The constructor points the
 * bars and the count tracker at that memory and keeps a copy; edits are announced through OnNotify
 * as they happen, and a modal run that ends with anything but 1 writes the copy back. A preset is
 * loaded over the live values, held to the bars' range and then announced by Refresh. A function
 * pointer set while the program loads opens the window on an envelope graph's own steps.
 */
#include "editors/presets/YStepSequencerEditor.h"

#include <algorithm>
#include <cmath>

#include "core/YEnumNames.h"
#include "core/YTranslation.h"
#include "editors/graph/YEnvelopeGraph.h"
#include "editors/graph/YEnvelopeGraphMenu.h"
#include "editors/graph/YGraphEditor.h"
#include "editors/presets/YPresetNaming.h"
#include "editors/presets/YPresetPreview.h"
#include "editors/presets/YStepSequencePreset.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YTracker.h"

template class YPresetManagerT<YStepSequencerEditor>;

// ownCount is declared before countValue, so it already holds 8 when the link is bound to it; keep
// that order in the class.
YStepSequencerEditor::YStepSequencerEditor(const YString& name, const YString& caption, int32* count, float* values)
    : YWindow(nullptr, name, caption, 0),
      countValue(YLink<int>::Bind(count != nullptr ? count : &ownCount), YStepSequencePreset::kMinSteps,
                 YStepSequencePreset::kSteps) {
    int32* n = count != nullptr ? count : &ownCount;
    bars.stepValues = values;
    bars.stepCount = n;
    countValue.SetName(YString("value"));
    countValue.SetFormat(YString("{0}"));
    countValue.SetIncrements(1, 10);
    *n = std::max(YStepSequencePreset::kMinSteps, std::min(YStepSequencePreset::kSteps, *n));
    countValue.SetDefaultValue(*n);
    SetCaptionType(YCaptionType::Normal);
    SetCaptionFlags(8);
    // The saved count is the one already held to the range: a caller's 40 becomes 32 here, and a
    // cancel restores 32.
    savedCount = *n;
    std::copy(values, values + YStepSequencerGraphBase::kMaxSteps, savedValues);
    // Only a starting range: an owner with other limits sets these three after construction and
    // before ShowModal, as RunEnvelopeStepSequencer does.
    bars.minValue = -1.0;
    bars.maxValue = 1.0;
    bars.baseValue = 0.0;
    bars.onChange.AddHandler(this, &YStepSequencerEditor::OnBarsChanged);

    countTracker = new YTracker(this, YString("Count"), &countValue, false, nullptr, false);
    AttachLabel(this, YTranslate(YString("Number of steps")), countTracker);
    countTracker->OnNotify.AddHandler(this, &YStepSequencerEditor::OnCountChanged);

    graphEditor = new YGraphEditor(this, YString("graph"));
    graphEditor->AddGraph(&bars, true);
    graphEditor->minclientsizex = 300;
    graphEditor->minclientsizey = 200;
    graphEditor->options &= ~uint32(YGraphEditor::XZoom | YGraphEditor::YZoom);
    SetClientControl(graphEditor);

    YAddOkCancelButtons(buttons, this, true);
    buttons.ok->SetDefault();
    buttons.cancel->OnClick.AddHandler(this, &YStepSequencerEditor::OnCancelClick);

    presetManager.managed = this;
    presetManager.kind = YString("StepSequence");
    presetManager.CreateCaptionButtons(this, true, false);
}

// Members are destroyed before the YWindow base, so children left to the base would outlive what
// they point to.
YStepSequencerEditor::~YStepSequencerEditor() {
    // The graph editor and tracker refer to the bars and the count value.
    DeleteChildren(0);
}

int32 YStepSequencerEditor::ShowModal(YControl* parentControl) {
    const int32 result = YWindow::ShowModal(parentControl);
    // The close box and Escape end the run as a cancel too.
    if (result != 1)
        RestoreSaved();
    return result;
}

// Fires no notification, so an owner that copied values during the run must read them again once
// ShowModal returns.
void YStepSequencerEditor::RestoreSaved() {
    std::copy(savedValues, savedValues + YStepSequencerGraphBase::kMaxSteps, bars.stepValues);
    *bars.stepCount = savedCount;
}

void YStepSequencerEditor::OnCancelClick(YOnClickParams*) { RestoreSaved(); }

// The tracker's value and the bars refer to the same integer, so a repaint is enough to show the
// new number of steps.
void YStepSequencerEditor::OnCountChanged(YOnNotifyParams*) {
    graphEditor->Invalidate();
    FireOnNotify();
}

void YStepSequencerEditor::OnBarsChanged(YOnNotifyParams* params) { OnNotify.Fire(params); }

void YStepSequencerEditor::Refresh() {
    countTracker->Redraw();
    graphEditor->Invalidate();
    FireOnNotify();
}

// All 32 values are held to the range, not just the first count of them, because raising the count
// later brings the others into view.
bool YLoadPresetInto(YStepSequencerEditor& editor, YXmlItem& preset, YObject*) {
    YBarGraph<YStepSequencerGraphBase>& bars = editor.bars;
    YStepSequencePreset::Load(preset, *bars.stepCount, bars.stepValues);
    // A preset may come from anywhere: its steps are held to the bars the
    // mouse can set, so no "nan" or huge value reaches the owner's row.
    for (int32 i = 0; i < YStepSequencePreset::kSteps; ++i) {
        // NaN needs its own test: it compares false with everything, so the min below would turn
        // it into maxValue instead of the base. With a range of -1 to 1, a loaded 3 becomes 1.
        const double v = std::isnan(bars.stepValues[i]) ? bars.baseValue : double(bars.stepValues[i]);
        bars.stepValues[i] = float(std::max(bars.minValue, std::min(bars.maxValue, v)));
    }
    editor.Refresh();
    return true;
}

bool YMakePresetPreview(YStepSequencerEditor&, YXmlItem& preset, YSharedContent*& holder, YDrawer&) {
    return YNamePresetPreview(preset, holder);
}

// Naming comes first, so a refusal returns before the count or the values are written.
bool YSavePresetFrom(YStepSequencerEditor& editor, YXmlItem& preset, int32 index, YControl* parent, bool replace) {
    if (!YNameNewPreset(preset, index, parent, replace))
        return false;
    YStepSequencePreset::Save(preset, *editor.bars.stepCount, editor.bars.stepValues);
    return true;
}

namespace {

int32 RunEnvelopeStepSequencer(YEnvelopeGraph* graph, YControl* parent) {
    YStepSequencerEditor editor(YString("EnvelopeStepSequencerEditor"), YTranslate(YString("Step sequencer")),
                                &graph->stepCount, graph->stepValues);
    editor.bars.minValue = graph->Points().minY;
    editor.bars.maxValue = graph->Points().maxY;
    editor.bars.baseValue = graph->fillBase;
    return editor.ShowModal(parent);
}

}  // namespace

void YBindEnvelopeStepSequencer() { YRunEnvelopeStepSequencer = &RunEnvelopeStepSequencer; }

namespace {
// The comma expression makes the binding run as part of this constant's initialisation; the value
// itself is not read.
const bool envelopeStepSequencerBound = (YBindEnvelopeStepSequencer(), true);
}  // namespace
