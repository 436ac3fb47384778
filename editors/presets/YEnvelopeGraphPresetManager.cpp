#include "editors/presets/YEnvelopeGraphPresetManager.h"

bool YLoadPresetInto(YEnvelopeGraph& graph, YXmlItem& preset, YObject*) {
    return graph.LoadPreset(preset);
}
