#pragma once

#include "app/YEvent.h"
#include "app/YEventParams.h"
#include "core/YObject.h"
#include "core/YTypes.h"
#include "editors/graph/YEnvelopePoints.h"

// The editable envelope of a graph editor, as the models that own one see
// it: a point list (its own, or one lent by the owner), the event that every
// edit of the points fires, and the least number of points an edit leaves.
class YEnvelopeGraph : public YObject {
public:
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

    YEvent<YOnNotifyParams, YHandlerNoAdditionals> OnChange;
    int32 minimumPointCount = 0;

private:
    YEnvelopePoints* points_;
    bool owned_;
};

// Replaces target's points, ranges and flags by an independent copy of source's.
void YCopyEnvelopePoints(YEnvelopePoints& target, const YEnvelopePoints& source);
