/*
 * Hosts a graph editor for envelope points in two forms, an embedded control and a modal window,
 * each with preset buttons that act on the same graph. The graph works on the caller's list
 * itself, so edits take effect at once, and its changes travel through OnGraphChange to OnNotify.
 * The window also copies the points before editing starts and writes them back unless it is closed
 * with OK.
 */
#include "editors/presets/YEnvelopeEditor.h"

#include "core/YEnumNames.h"
#include "core/YException.h"
#include "editors/graph/YGraphEditor.h"
#include "gui/widgets/YButton.h"

namespace {

const char* const kPresetKind = "yenvelope";

}  // namespace

YEnvelopeEditorControl::YEnvelopeEditorControl(YControl* parent, const YString& id, YEnvelopePoints* points)
    : YControl(parent, id) {
    graphEditor = new YGraphEditor(this, YString("Graph"));
    graphEditor->SetControlType(YControlType::NoBackground);
    SetClientControl(graphEditor);
    minclientsizex = 300;
    minclientsizey = 200;
    // Set before the handler is added, so nothing the graph announces while taking its first list
    // reaches OnNotify.
    SetPointList(points);
    graph.OnChange.AddHandler(this, &YEnvelopeEditorControl::OnGraphChange);
    graphEditor->AddGraph(&graph, true);
    presetManager.managed = &graph;
    presetManager.kind = YString(kPresetKind);
    presetManager.layoutControl = this;
    presetManager.CreateCaptionButtons(this, true, false);
}

YEnvelopeEditorControl::~YEnvelopeEditorControl() {
    // The graph editor refers to the graph: it goes first.
    DeleteChildren(0);
}

void YEnvelopeEditorControl::SetPointList(YEnvelopePoints* points) {
    if (points != nullptr) {
        graph.SetPointList(points, false);
        SetEnabled(true);
    } else {
        graph.CreatePointList();
        SetEnabled(false);
    }
}

void YEnvelopeEditorControl::OnGraphChange(YOnNotifyParams* params) { OnNotify.Fire(params); }

YEnvelopeEditor::YEnvelopeEditor(const YString& name, const YString& caption, YEnvelopePoints* points)
    : YWindow(nullptr, name, caption, 1) {
    // Must come before the copy into backup, which dereferences points.
    if (points == nullptr)
        throw YException(YString(), YString("The envelope editor needs a point list."), YException::kInvalidArgument);
    backup.maxX = 1.0;
    backup.maxY = 1.0;
    SetFlag(Flag::SaveSubControlState, false);
    SetCaptionType(YCaptionType::Normal);
    SetCaptionFlags(8);
    // Copied before the graph receives the list, so backup holds the points as the caller passed
    // them.
    YCopyEnvelopePoints(backup, *points);
    graph.SetPointList(points, false);
    graph.OnChange.AddHandler(this, &YEnvelopeEditor::OnGraphChange);
    graphEditor = new YGraphEditor(this, YString("graph"));
    graphEditor->AddGraph(&graph, true);
    graphEditor->minclientsizex = 300;
    graphEditor->minclientsizey = 200;
    SetClientControl(graphEditor);
    YAddOkCancelButtons(buttons, this, true);
    buttons.ok->SetDefault();
    buttons.ok->OnClick.AddHandler(this, &YEnvelopeEditor::OnOkClick);
    buttons.cancel->OnClick.AddHandler(this, &YEnvelopeEditor::OnCancelClick);
    presetManager.managed = &graph;
    presetManager.kind = YString(kPresetKind);
    presetManager.layoutControl = this;
    presetManager.CreateCaptionButtons(this, true, false);
}

// Members are destroyed after this body, so the graph outlives the graph editor that refers to it.
YEnvelopeEditor::~YEnvelopeEditor() { DeleteChildren(0); }

int32 YEnvelopeEditor::ShowModal(YControl* parentControl) {
    // Only result 1 keeps the edits. After the Cancel button the points are restored a second
    // time, which is harmless because backup itself does not change.
    const int32 result = YWindow::ShowModal(parentControl);
    // The close box and Escape end the run as a cancel too.
    if (result != 1)
        RestoreBackup();
    return result;
}

void YEnvelopeEditor::OnGraphChange(YOnNotifyParams* params) { OnNotify.Fire(params); }

// Nothing to store: the edits are already in the caller's list.
void YEnvelopeEditor::OnOkClick(YOnClickParams*) {}

void YEnvelopeEditor::OnCancelClick(YOnClickParams*) { RestoreBackup(); }

// The graph's points are the caller's list, so this overwrites the edits in place.
void YEnvelopeEditor::RestoreBackup() { YCopyEnvelopePoints(graph.Points(), backup); }
