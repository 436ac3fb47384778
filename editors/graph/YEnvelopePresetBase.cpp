#include "editors/graph/YEnvelopePresetBase.h"

#include "app/YSynchronization.h"
#include "core/YString.h"
#include "editors/graph/YEnvelopePoints.h"
#include "io/YXmlArchive.h"
#include "io/YXmlItem.h"

namespace {

// Holds the envelope's lock, when it has one, for one scope.
class EnvelopeLock {
public:
    explicit EnvelopeLock(YSynchronizer* lock) : lock_(lock) {
        if (lock_ && lock_->Enter(kYWaitForever))
            YThrowCouldNotAcquire();
    }
    ~EnvelopeLock() {
        if (lock_)
            lock_->Leave();
    }
    EnvelopeLock(const EnvelopeLock&) = delete;
    EnvelopeLock& operator=(const EnvelopeLock&) = delete;

private:
    YSynchronizer* lock_;
};

YString Number(double value) { return YString::FromDouble(value, 12); }

}  // namespace

bool YEnvelopePresetBase::SavePreset(YXmlItem& element) {
    EnvelopeLock guard(GetLock());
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
        EnvelopeLock guard(GetLock());
        GetPoints().Serialize(YXmlArchive{false, &element});
    }
    OnPresetLoaded();
    return true;
}
