#pragma once

#include "app/YEventParams.h"
#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "gfx/bitmap/YBitmap.h"
#include "gui/lists/YWindowMenu.h"
#include "gui/widgets/YPanelHelpers.h"

class YCheckBox;
class YEnvelopeGraph;
class YEnvelopePoints;
class YGraphEditor;
class YSelector;
struct YEnvelopePoint;

// Runs the step sequencer over the graph's step row with parent as the
// owner and answers its modal result; bound by the presets library, which
// owns the window.
using YStepSequencerRunner = int32 (*)(YEnvelopeGraph* graph, YControl* parent);
extern YStepSequencerRunner YRunEnvelopeStepSequencer;

// Under the graph's lock, replaces its points by one stairs point per used
// step, evenly over the x range (none at its end).
void YEnvelopeFromSteps(YEnvelopeGraph& graph);

// The popup properties window of an envelope graph: switches of the whole
// point list, properties of the points it was opened for, and commands.
// Switches and buttons act on the graph's points at once; Insert and Clear
// close it and ExecuteMenu carries them out.
class YEnvelopeGraphMenu : public YWindowMenu {
public:
    // Modal results of the two closing commands.
    static constexpr int32 kInsert = 10;
    static constexpr int32 kClear = 12;

    // click: the editor pixel (x, y) where Insert puts its point. The
    // selection stays the caller's; it is emptied of points the window
    // deleted.
    YEnvelopeGraphMenu(YGraphEditor* editor, YEnvelopeGraph* graph, const int32* click,
                       YList<YEnvelopePoint*>* selection, bool insertAllowed);
    ~YEnvelopeGraphMenu() override;

    // Builds the window, shows it at the mouse over the editor and carries
    // out Insert or Clear. Failures after building are swallowed.
    static void ExecuteMenu(YEnvelopeGraph* graph, YGraphEditor* editor, const int32* click,
                            YList<YEnvelopePoint*>* selection, bool insertAllowed);

    // Posts the graph's change event and redraws the editor.
    void FireOnNotify() override;

    void OnGlobalChange(YOnNotifyParams* params);
    void OnLockChange(YOnNotifyParams* params);
    void OnLockSidesChange(YOnNotifyParams* params);
    void OnProportionalChange(YOnNotifyParams* params);
    void OnSmoothnessCheckChange(YOnNotifyParams* params);
    void OnCurvatureChange(YOnNotifyParams* params);
    void OnClearCurvature(YOnClickParams* params);
    void OnClearSmoothing(YOnClickParams* params);
    void OnDistribute(YOnClickParams* params);
    void OnRandomize(YOnClickParams* params);
    // The first use starts with 8 steps at the fill base; OK replaces the
    // points by the steps and closes the menu.
    void OnStepSequencer(YOnClickParams* params);
    // Deletes the selected points that are fixed in neither axis.
    void ClearSelected();

    YGraphEditor* editor;
    YEnvelopePoints* points;
    YEnvelopeGraph* graph;
    YList<YEnvelopePoint*>* selection;
    int32 clickX;
    int32 clickY;
    int32 lockedCount = 0;
    YCheckBox* drawingModeBox = nullptr;
    YCheckBox* snapXBox = nullptr;
    YCheckBox* snapYBox = nullptr;
    YCheckBox* lockedBox = nullptr;
    YCheckBox* proportionalBox = nullptr;
    YCheckBox* lockSidesBox = nullptr;
    YCheckBox* fasterSmoothingBox = nullptr;
    YSelector* typeSelector = nullptr;
    // The pictures of the segment types, by type code.
    YBitmap icons[8];
    YOkCancelButtons buttons;

private:
    void Build(bool insertAllowed);
    void DrawIcons();
    // Under the graph's lock: change, then the change event; failures are
    // swallowed and post nothing.
    template <class F>
    void ChangePoints(const char* context, F change);
    // Sets or clears the flag of every selected point by the box.
    void FlagFromBox(const char* context, YCheckBox* box, uint8 flag);
    // Points a normalisation deleted leave the selection.
    void DropDeletedFromSelection();
};
