#include "editors/graph/YEnvelopeGraph.h"

#include "core/YException.h"

void YCopyEnvelopePoints(YEnvelopePoints& target, const YEnvelopePoints& source) {
    if (&target == &source)
        return;
    target.points.Clear();
    target.points.Reserve(source.points.count);
    for (int32 i = 0; i < source.points.count; ++i)
        target.points.Add(new YEnvelopePoint(*source.points.items[i]));
    target.minX = source.minX;
    target.maxX = source.maxX;
    target.minY = source.minY;
    target.maxY = source.maxY;
    target.drawingMode = source.drawingMode;
    target.snapToGridX = source.snapToGridX;
    target.snapToGridY = source.snapToGridY;
}

YEnvelopeGraph::YEnvelopeGraph() : points_(new YEnvelopePoints()), owned_(true) {
    points_->maxX = 1.0;
    points_->maxY = 1.0;
}

YEnvelopeGraph::~YEnvelopeGraph() {
    if (owned_)
        delete points_;
}

void YEnvelopeGraph::SetPointList(YEnvelopePoints* points, bool owned) {
    // Every reader of the graph expects a list.
    if (points == nullptr)
        throw YException(YString(), YString("An envelope graph needs a point list."), YException::kInvalidArgument);
    if (points == points_) {
        owned_ = owned;
        return;
    }
    if (owned_)
        delete points_;
    points_ = points;
    owned_ = owned;
}

void YEnvelopeGraph::CopyFrom(const YEnvelopeGraph& other) {
    if (&other == this)
        return;
    YCopyEnvelopePoints(*points_, *other.points_);
    minimumPointCount = other.minimumPointCount;
}

void YEnvelopeGraph::NotifyChanged() {
    YOnNotifyParams params{nullptr, this};
    OnChange.Fire(&params);
}
