#pragma once

#include "core/YEncoding.h"

namespace YStreamReaderState {
// Detaches a text reader from its stream: no source, no codec, nothing
// pending. The buffer itself is left to its owner.
void Reset(YTextReader& reader);
}  // namespace YStreamReaderState
