#include <cmath>

#include "core/YFormat.h"
#include "editors/graph/YEnvelopeGraph.h"
#include "editors/graph/YLengthSource.h"
#include "gui/values/YUnitTexts.h"

namespace {

// Whole milliseconds of the point within the generator's length, truncated;
// kept in double so that no length overflows an integer. A graph without a
// length source (an audio generator) behind it has no length.
YString TimeOfPoint(const YEnvelopeGraph& graph, const YEnvelopePoint& point) {
    YLengthSource* generator = dynamic_cast<YLengthSource*>(graph.PointTextData());
    const double seconds = generator != nullptr ? generator->GetLength(1) : 0.0;
    return YString::FromDouble(std::trunc(point.x * 1000.0 * seconds) + 0.0, 0);
}

}  // namespace

YString YEnvelopeGraph::VolumeTipText(const YEnvelopeGraph& graph, const YEnvelopePoint& point) {
    return YFormat::Create("Time : {0}ms\nVolume : {1}")
        .Arg(TimeOfPoint(graph, point))
        .Arg(YVolumeToText(point.y))
        .GetResult();
}

YString YEnvelopeGraph::FrequencyTipText(const YEnvelopeGraph& graph, const YEnvelopePoint& point) {
    return YFormat::Create("Time : {0}ms\nFrequency : {1}")
        .Arg(TimeOfPoint(graph, point))
        .Arg(YFrequencyToText(std::pow(10.0, point.y)))
        .GetResult();
}
