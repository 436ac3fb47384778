#pragma once

#include "editors/graph/YEnvelopeGraph.h"
#include "editors/presets/YPresetManager.h"

// The load operation of envelope presets: the graph's preset interface.
bool YLoadPresetInto(YEnvelopeGraph& graph, YXmlItem& preset, YObject* control);

// The preset manager of the envelope editors (kind "yenvelope").
class YEnvelopeGraphPresetManager : public YPresetManagerT<YEnvelopeGraph> {};
