#pragma once

#include "editors/graph/YEnvelopeGraph.h"
#include "editors/presets/YPresetManager.h"

// The preset operations of envelopes: the graph's preset interface.
bool YLoadPresetInto(YEnvelopeGraph& graph, YXmlItem& preset, YObject* control);
bool YMakePresetPreview(YEnvelopeGraph& graph, YXmlItem& preset, YSharedContent*& holder, YDrawer& style);
bool YSavePresetFrom(YEnvelopeGraph& graph, YXmlItem& preset, int32 index, YControl* parent, bool replace);

extern template class YPresetManagerT<YEnvelopeGraph>;

// The preset manager of the envelope editors (kind "yenvelope").
class YEnvelopeGraphPresetManager : public YPresetManagerT<YEnvelopeGraph> {};
