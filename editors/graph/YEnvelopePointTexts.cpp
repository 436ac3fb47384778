/*
 * Adapters giving point texts one shared signature: each passes the point's y unchanged to a unit
 * formatter and ignores the context.
 */
#include "editors/graph/YEnvelopePointTexts.h"

#include "editors/graph/YEnvelopePoints.h"
#include "gui/values/YUnitTexts.h"

YString YFrequencyTextOfPoint(void*, const YEnvelopePoint& point) { return YFrequencyToText(point.y); }

YString YVolumeTextOfPoint(void*, const YEnvelopePoint& point) { return YVolumeToText(point.y); }

YString YPercentsTextOfPoint(void*, const YEnvelopePoint& point) { return YPercentsToText(point.y); }
