#pragma once

#include "core/YTypes.h"

class YDrawer;
class YEnvelopePoints;
struct YSharedContent;
class YSynchronizer;
class YXmlItem;

// The empty base of preset interfaces.
class YPresetBase {};

// The preset interface of an envelope: how the preset manager saves an
// envelope into a preset element and loads one back. The functions reach
// the envelope only through the three operations below.
class YEnvelopePresetBase : public YPresetBase {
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
    // Under the lock: a preview icon of the preset, 48 by 48 units in the
    // style's scaling, framed in the style's colour 7 with the curve in its
    // colour 1, stored in the holder (made its own, created when null) as an
    // image it owns. style answers the style queries of the control the
    // preview is made for. False, with the holder untouched, when the
    // preset's ranges differ from the envelope's.
    bool CreatePreview(YXmlItem& element, YSharedContent*& holder, YDrawer& style);
};
