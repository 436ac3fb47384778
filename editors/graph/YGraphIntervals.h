#pragma once

#include "app/YEvent.h"
#include "app/YEventParams.h"
#include "core/YColor.h"
#include "core/YList.h"
#include "core/YTypes.h"
#include "core/YVector2D.h"
#include "editors/graph/YGraphWithRanges.h"
#include "gfx/bitmap/YRect.h"

class YValue;
struct YSharedContent;

// Consecutive intervals over x 0..1. The boundaries between neighbours are
// values whose normalised positions are their x positions; an interval may
// carry a level (a bar rising from the base level), a colour and labels.
// Clicks select intervals; boundaries, levels and whole intervals are
// dragged; every change is announced through the events, which are posted
// to the window manager.
class YGraphIntervals : public YGraphWithRanges<YGraphWithRangesBase<0, 1, 0, 1>> {
public:
    enum : uint32 {
        // A click inside an interval selects it.
        Selectable = 0x10,
        // A click on the selected interval deselects it.
        ToggleSelection = 0x20,
    };
    // Placement bits of a label.
    enum : uint8 { LabelLeft = 1, LabelRight = 2, LabelTop = 4, LabelBottom = 8 };

    struct Boundary {
        ~Boundary();
        // Owned.
        YValue* value = nullptr;
    };
    struct Label {
        ~Label();
        // True shows the alternative content; null shows the normal one.
        bool* showAlternative = nullptr;
        // One count of each holder is the label's.
        YSharedContent* content = nullptr;
        YSharedContent* alternative = nullptr;
        uint8 placement = 0;
        // Written by every paint, read by the hit tests.
        YRect rect{0, 0, -1, -1};
    };
    struct Interval {
        ~Interval();
        // Owned; null: no bar and no level line.
        YValue* level = nullptr;
        // Alpha 0: the graph's colour.
        YColor color{0, 0, 0, 0};
        YList<Label*> labels;
    };

    YGraphIntervals();
    ~YGraphIntervals() override;

    void Paint(YGraphEditor* editor, YDrawer* drawer) override;
    int32 OnMessage(YGraphEditor* editor, YControlMessage* message) override;
    int32 GetCursorAt(YGraphEditor* editor, int32 x, int32 y, YCursor** cursorOut) override;
    void ExportHelp(YXmlItem& help) override;
    // One interval from column start to column end.
    virtual void PaintInterval(YGraphEditor* editor, YDrawer* drawer, const YColor& color, int32 index, double startX,
                               double endX, bool selected);

    // --- Hit tests (editor coordinates) ----------------------------------------

    // -1 when there is no interval.
    int32 IntervalAt(int32 x) const;
    int32 BoundaryAt(int32 x) const;
    bool IsOnLevelLine(int32 index, int32 y) const;
    bool IsOnCentreHandle(int32 index, int32 x, int32 y) const;
    int32 LabelAt(int32 index, int32 x, int32 y) const;
    // The mapped x of a boundary's normalised value.
    double BoundaryX(int32 index) const;
    // Keeps boundary i strictly between its neighbours.
    void KeepOrder(int32 index);

    int32 selectionStorage = -1;
    // Where the selected index is read and written.
    int32* selection = &selectionStorage;
    int32 selectionChanged = 1;
    double baseLevel = 0.0;
    int32 draggedBoundary = -1;
    int32 draggedLevel = -1;
    // The left boundary of the interval being moved.
    int32 movedInterval = -1;
    double leftDistance = 0.0;
    double rightDistance = 0.0;
    YVector2DT<int32> lastPoint{0, 0};
    YList<Boundary*> boundaries;
    YList<Interval*> intervals;

    YEvent<YOnItemParams<int>, YHandlerNoAdditionals> OnBoundaryChange;
    YEvent<YOnItemParams<int>, YHandlerNoAdditionals> OnLevelChange;
    YEvent<YOnItemParams<int>, YHandlerNoAdditionals> OnLevelDoubleClick;
    YEvent<YOnNotifyParams, YHandlerNoAdditionals> OnSelectionChange;
    YEvent<YOnItemParams<YVector2DT<int>>, YHandlerNoAdditionals> OnRightClick;
    YEvent<YOnItemParams<YVector2DT<int>>, YHandlerNoAdditionals> OnLabelClick;

private:
    void FireItem(YEvent<YOnItemParams<int>, YHandlerNoAdditionals>& event, int32 item);
    void FirePoint(YEvent<YOnItemParams<YVector2DT<int>>, YHandlerNoAdditionals>& event, int32 x, int32 y);
    int32 OnMove(YGraphEditor* editor, YControlMessage* message, int32 x, int32 y);
    bool Dragging() const { return draggedBoundary >= 0 || draggedLevel >= 0 || movedInterval >= 0; }
};
