/*
 * Writes an envelope's ranges and point list to an XML preset element and reads the points back,
 * touching the envelope only through GetPoints and GetLock.
 */
#include "editors/graph/YEnvelopePresetBase.h"

#include "app/YSynchronization.h"
#include "core/YString.h"
#include "editors/graph/YEnvelopePoints.h"
#include "io/YXmlArchive.h"
#include "io/YXmlItem.h"

namespace {

YString Number(double value) { return YString::FromDouble(value, 12); }

}  // namespace

bool YEnvelopePresetBase::SavePreset(YXmlItem& element) {
    YSynchronizerScope guard(GetLock());
    YEnvelopePoints& points = GetPoints();
    element.SetAttribute(YString("minx"), Number(points.minX));
    element.SetAttribute(YString("maxx"), Number(points.maxX));
    element.SetAttribute(YString("miny"), Number(points.minY));
    element.SetAttribute(YString("maxy"), Number(points.maxY));
    points.Serialize(YXmlArchive{true, &element});
    return true;
}

bool YEnvelopePresetBase::LoadPreset(YXmlItem& element) {
    {
        YSynchronizerScope guard(GetLock());
        GetPoints().Serialize(YXmlArchive{false, &element});
    }
    // Called once the guard's scope has closed, so an override does not run under the lock taken
    // here for reading.
    OnPresetLoaded();
    return true;
}
