#pragma once

#include "core/YString.h"

struct YEnvelopePoint;

// The text of an envelope point's value, as the graph's tips and labels call
// for it (the context is unused).
YString YFrequencyTextOfPoint(void* context, const YEnvelopePoint& point);
YString YVolumeTextOfPoint(void* context, const YEnvelopePoint& point);
YString YPercentsTextOfPoint(void* context, const YEnvelopePoint& point);
