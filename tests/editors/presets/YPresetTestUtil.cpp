/*
 * Joins the names of the presets that YCollectPresets gathers with commas; one without a name
 * shows as "<missing>".
 */
#include "tests/editors/presets/YPresetTestUtil.h"

#include "editors/presets/YPresetFile.h"

std::string PresetNames(YXmlItem& root) {
    YXmlItem::ItemPointers presets;
    YCollectPresets(root, presets);
    std::string names;
    for (int32 i = 0; i < presets.count; i++) {
        if (i > 0)
            names += ",";
        names += Attr(*presets.items[i], "name");
    }
    return names;
}
