#include "editors/presets/YStepSequencePreset.h"

#include <cstdint>

#include "core/YException.h"
#include "core/YString.h"
#include "io/YXmlArchive.h"
#include "io/YXmlItem.h"

namespace {
const YString kCount("Count");
const YString kItem("Item");
}  // namespace

void YStepSequencePreset::Load(YXmlItem& preset, int32& count, float* values) {
    if (preset.HasAttribute(kCount)) {
        const int64 value = YString::ToInt64(preset.GetCachedAttribute(), 10);
        if (value < INT32_MIN || value > INT32_MAX)
            throw YException(YString(), YString("Number out of range."), YException::kInvalidArgument);
        // Presets also come from the exchange server: a count beyond the
        // 32 values would have the bar graph read and write past them.
        count = int32(value < kMinSteps ? kMinSteps : (value > kSteps ? kSteps : value));
    }
    YXmlArchive archive{false, &preset};
    archive.SerializeFloats32(values, kItem, 0);
}

void YStepSequencePreset::Save(YXmlItem& preset, int32 count, float* values) {
    preset.SetAttribute(kCount, YString::FromInt64(count, 10, 0, u' '));
    YXmlArchive archive{true, &preset};
    archive.SerializeFloats32(values, kItem, 0);
}
