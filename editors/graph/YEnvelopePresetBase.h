#pragma once

#include "core/YTypes.h"

class YEnvelopePoints;
class YSynchronizer;
class YXmlItem;

// The preset interface of an envelope: how the preset manager saves an
// envelope into a preset element and loads one back. The functions reach
// the envelope only through the three operations below.
class YEnvelopePresetBase {
public:
    virtual ~YEnvelopePresetBase() {}

    virtual YEnvelopePoints& GetPoints() = 0;
    // The lock around the point list; none by default.
    virtual YSynchronizer* GetLock() { return nullptr; }
    // Called after a preset was loaded; nothing by default.
    virtual void OnPresetLoaded() {}

    // Under the lock: "minx", "maxx", "miny", "maxy" with 12 decimals, then
    // the point list's attributes and "Point" children. Always true.
    bool SavePreset(YXmlItem& element);
    // Under the lock: the point list from the element, normalised into the
    // envelope's own ranges (the stored ranges are not applied); then
    // OnPresetLoaded. Always true.
    bool LoadPreset(YXmlItem& element);
};
