#pragma once

#include "core/YTypes.h"

// (code, base letter) pairs sorted by code; see tools/make_base_letters.py.
enum { kYBaseLetterPairCount = 988 };
extern const uint16 kYBaseLetterPairs[kYBaseLetterPairCount][2];
