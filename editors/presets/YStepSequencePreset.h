#pragma once

#include "core/YTypes.h"

class YXmlItem;

// The payload of a step-sequence preset: "Count", the number of steps in
// decimal, and "Item0" to "Item31", the 32 step values.
namespace YStepSequencePreset {
constexpr int32 kSteps = 32;
constexpr int32 kMinSteps = 2;

// Reads a plain preset: a missing "Count" keeps count, one outside 2..32 is
// held to it, one beyond 32 bits throws; a missing or
// non-numeric value reads as 0.
void Load(YXmlItem& preset, int32& count, float* values);
// Writes "Count" and the values with six decimals into preset.
void Save(YXmlItem& preset, int32 count, float* values);
}  // namespace YStepSequencePreset
