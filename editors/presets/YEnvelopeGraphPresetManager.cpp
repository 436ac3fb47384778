/*
 * Connects the preset manager template to envelope graphs by forwarding load, preview and save,
 * and holds the instantiation that the header declares extern.
 */
#include "editors/presets/YEnvelopeGraphPresetManager.h"

template class YPresetManagerT<YEnvelopeGraph>;

bool YLoadPresetInto(YEnvelopeGraph& graph, YXmlItem& preset, YObject*) {
    return graph.LoadPreset(preset);
}

bool YMakePresetPreview(YEnvelopeGraph& graph, YXmlItem& preset, YSharedContent*& holder, YDrawer& style) {
    return graph.CreatePreview(preset, holder, style);
}

bool YSavePresetFrom(YEnvelopeGraph& graph, YXmlItem& preset, int32, YControl*, bool) {
    return graph.SavePreset(preset);
}
