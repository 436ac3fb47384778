#pragma once

#include "app/YEvent.h"
#include "app/YEventParams.h"
#include "core/YObject.h"
#include "core/YTypes.h"
#include "editors/graph/YEnvelopePoints.h"
#include "editors/graph/YEnvelopePresetBase.h"

class YSynchronizer;

// The editable envelope of a graph editor, as the models that own one see
// it: a point list (its own, or one lent by the owner), the event that every
// edit of the points fires, and the least number of points an edit leaves.
// Presets save and load it through its preset interface.
class YEnvelopeGraph : public YObject, public YEnvelopePresetBase {
public:
    // The label of one point: reads the graph's point text data.
    typedef YString (*PointTextFunction)(const YEnvelopeGraph& graph, const YEnvelopePoint& point);
    // Kinds of the point text data.
    enum DataKind : int32 { kNoData = 0, kBorrowedData = 1, kOwnedData = 2 };

    // Starts with an empty list of its own over x 0..1 and y 0..1.
    YEnvelopeGraph();
    ~YEnvelopeGraph() override;
    YEnvelopeGraph(const YEnvelopeGraph&) = delete;
    YEnvelopeGraph& operator=(const YEnvelopeGraph&) = delete;

    YEnvelopePoints& Points() { return *points_; }
    const YEnvelopePoints& Points() const { return *points_; }
    // Replaces the list; an owned previous list is deleted with its points.
    void SetPointList(YEnvelopePoints* points, bool owned);
    bool OwnsPoints() const { return owned_; }

    // Takes an independent copy of the other graph's points, ranges,
    // drawing and snap settings and least point count; the change event and
    // its handlers stay this graph's.
    void CopyFrom(const YEnvelopeGraph& other);

    // Fires the change event as an edit of the points does.
    void NotifyChanged();

    // The preset interface: the point list, the owner's lock, and the
    // change event after a load.
    YEnvelopePoints& GetPoints() override { return *points_; }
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

    YEvent<YOnNotifyParams, YHandlerNoAdditionals> OnChange;
    int32 minimumPointCount = 0;
    // Null: the editor's own text of the point.
    PointTextFunction pointTextFunction = nullptr;
    // Supplied by the owner; none by default.
    YSynchronizer* lock = nullptr;

private:
    YEnvelopePoints* points_;
    bool owned_;
    YObject* pointTextData_ = nullptr;
    int32 pointTextDataKind_ = kNoData;
};

// Replaces target's points, ranges and flags by an independent copy of source's.
void YCopyEnvelopePoints(YEnvelopePoints& target, const YEnvelopePoints& source);
