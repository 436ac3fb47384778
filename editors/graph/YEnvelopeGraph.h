#pragma once

#include "app/YEvent.h"
#include "app/YEventParams.h"
#include "core/YObject.h"
#include "core/YTypes.h"
#include "core/YVector2D.h"
#include "editors/graph/YEnvelopeComputer.h"
#include "editors/graph/YEnvelopePoints.h"
#include "editors/graph/YEnvelopePresetBase.h"
#include "editors/graph/YGraphWithRanges.h"

class YSynchronizer;

// A graph whose full range is its point list's.
class YEnvelopeGraphBase : public YGraph {
public:
    void GetFullRange(double& xMin, double& xMax, double& yMin, double& yMax) const;

    YEnvelopePoints* points = nullptr;
};

// What the current left-button gesture moves.
enum class YEnvelopeDragMode : int32 {
    Select = 0,
    MovePoint = 1,
    MoveSelection = 2,
    Curvature = 3,
    Segment = 4,
    SmoothLeft = 5,
    SmoothRight = 6,
};

// The editable envelope of a graph editor: a point list (its own, or one
// lent by the owner together with the owner's lock), an envelope computer
// rebuilt at every paint, hit tests and edits under that lock, and the
// change event. Presets save and load it through its preset interface.
class YEnvelopeGraph : public YGraphWithRanges<YEnvelopeGraphBase>, public YEnvelopePresetBase {
public:
    // The label of one point: reads the graph's point text data.
    typedef YString (*PointTextFunction)(const YEnvelopeGraph& graph, const YEnvelopePoint& point);
    // Kinds of the point text data.
    enum DataKind : int32 { kNoData = 0, kBorrowedData = 1, kOwnedData = 2 };

    // Flag bits above the graph base's.
    enum : uint32 {
        Dragging = 0x10,
        Filled = 0x20,
        Changed = 0x80,
        NotifyEachChange = 0x400,
        OwnsPoints = 0x800,
    };

    // Starts with an empty list of its own over x 0..1 and y 0..1.
    YEnvelopeGraph();
    ~YEnvelopeGraph() override;
    YEnvelopeGraph(const YEnvelopeGraph&) = delete;
    YEnvelopeGraph& operator=(const YEnvelopeGraph&) = delete;

    YEnvelopePoints& Points() { return *points; }
    const YEnvelopePoints& Points() const { return *points; }
    // Replaces an owned list by a new empty one of its own.
    void CreatePointList();
    // Replaces the list; an owned previous list is deleted with its points.
    void SetPointList(YEnvelopePoints* list, bool owned);

    // Takes an independent copy of the other graph's points, ranges,
    // drawing and snap settings and least point count; the change event and
    // its handlers stay this graph's.
    void CopyFrom(const YEnvelopeGraph& other);

    // Posts the change event to the window manager whatever the flags; with
    // no window manager the handlers run at once.
    void NotifyChanged();
    // With NotifyEachChange posts the change event (whatever changed is);
    // without it only records changed in the Changed flag.
    void SetChanged(bool changed);

    // --- Graph operations ---------------------------------------------------

    void GetRange(double& xMin, double& xMax, double& yMin, double& yMax) override;
    void Paint(YGraphEditor* editor, YDrawer* drawer) override;
    int32 OnMessage(YGraphEditor* editor, YControlMessage* message) override;
    int32 GetCursorAt(YGraphEditor* editor, int32 x, int32 y, YCursor** cursorOut) override;
    void ExportHelp(YXmlItem& help) override;
    // The point list without the lock.
    bool SaveState(YXmlItem& item) override;
    void LoadState(YXmlItem& item) override;

    // --- Hit tests (editor pixels; -1 for none; all under the lock) -----------

    int32 PointAt(YGraphEditor* editor, int32 x, int32 y);
    // A segment index.
    int32 CurvatureHandleAt(YGraphEditor* editor, int32 x, int32 y);
    // A point index; left tells whether x lies left of the point.
    int32 SmoothingHandleAt(YGraphEditor* editor, int32 x, int32 y, bool& left);
    // Uses the computer of the last paint.
    int32 SegmentAt(YGraphEditor* editor, int32 x, int32 y);
    // The value position of a segment's curvature handle.
    void GetCurvatureHandle(int32 segment, double& x, double& y);

    // --- Edits ----------------------------------------------------------------

    // Deletes the free, unlocked points a stroke from column previousX to x
    // passed over.
    void EraseRange(YGraphEditor* editor, int32 x, int32 y, int32 previousX);
    // False at the least point count or for a fixed or Locked point.
    bool RemovePointAt(YGraphEditor* editor, int32 x, int32 y);
    // direction < 0 drops the point before the new one when it lies on the
    // line from the point two back; > 0 the same after it; 0 neither.
    void InsertPointAt(YGraphEditor* editor, int32 x, int32 y, int32 direction);
    // One step of freehand drawing from column previousX to x.
    void DrawTo(YGraphEditor* editor, int32 x, int32 y, int32 previousX);

    // --- Preset interface -----------------------------------------------------

    YEnvelopePoints& GetPoints() override { return *points; }
    YSynchronizer* GetLock() override { return lock; }
    void OnPresetLoaded() override { NotifyChanged(); }

    // The object the point text function reads. Replacing it deletes an
    // owned previous object; the graph deletes an owned one with itself.
    void SetPointTextData(YObject* data, int32 kind);
    YObject* PointTextData() const { return pointTextData_; }
    int32 PointTextDataKind() const { return pointTextDataKind_; }

    // Point texts for graphs whose point text data is an audio generator:
    // the time of the point within the generator's length in whole
    // milliseconds (truncated), then the volume of y, or the frequency 10^y.
    static YString VolumeTipText(const YEnvelopeGraph& graph, const YEnvelopePoint& point);
    static YString FrequencyTipText(const YEnvelopeGraph& graph, const YEnvelopePoint& point);

    // The label shown for a point: the point text function's, else the
    // editor's text of its position and value.
    YString PointLabel(YGraphEditor* editor, const YEnvelopePoint& point) const;

    // --- Fields -----------------------------------------------------------------

    YEnvelopeDragMode dragMode = YEnvelopeDragMode::Select;
    int32 hitIndex = -1;
    YEnvelopePoint* segmentPoints[2] = {nullptr, nullptr};
    YVector2DT<int32> lastMouse{0, 0};
    // The rubber band in values: anchor, then the current corner.
    double selectionRect[4] = {0.0, 0.0, 0.0, 0.0};
    int32 minimumPointCount = 0;
    int32 maximumPointCount = 2147483647;
    // Null: the editor's own text of the point.
    PointTextFunction pointTextFunction = nullptr;
    // Supplied by the owner; none by default.
    YSynchronizer* lock = nullptr;
    YEnvelopeComputer computer;
    double fillBase = 0.0;
    // -1 until the step sequencer is first opened.
    int32 stepCount = -1;
    float stepValues[32] = {};
    YEvent<YOnNotifyParams, YHandlerNoAdditionals> OnChange;

private:
    int32 PixelX(double x) const { return int32(MapX(x)); }
    int32 PixelY(double y) const { return int32(MapY(y)); }
    // The value under pixel x (or y), moved to the editor's nearest grid
    // value when the list snaps in that axis.
    double SnappedX(YGraphEditor* editor, int32 x) const;
    double SnappedY(YGraphEditor* editor, int32 y) const;
    int32 OnLeftDown(YGraphEditor* editor, YControlMessage* message, int32 x, int32 y);
    int32 OnMove(YGraphEditor* editor, YControlMessage* message, int32 x, int32 y);
    void DragPoints(YGraphEditor* editor, bool fine, int32 x, int32 y);
    void DragCurvature(int32 x, int32 y);
    void DragSegment(YGraphEditor* editor, bool fine, int32 x, int32 y);
    void DragSmoothing(int32 x);
    int32 OnLeftUp(YGraphEditor* editor, YControlMessage* message);
    int32 OnDoubleClick(YGraphEditor* editor, int32 x, int32 y);
    int32 OnWheel(YGraphEditor* editor, YControlMessage* message, int32 x, int32 y);
    int32 OnKeyUp(YGraphEditor* editor, YControlMessage* message);
    int32 OnContextMenu(YGraphEditor* editor, int32 x, int32 y);

    YObject* pointTextData_ = nullptr;
    int32 pointTextDataKind_ = kNoData;
};

// Replaces target's points, ranges and flags by an independent copy of source's.
void YCopyEnvelopePoints(YEnvelopePoints& target, const YEnvelopePoints& source);
