#pragma once

#include "core/YTypes.h"

// The cipher's published initial subkeys and substitution boxes.
extern const uint32 kYBlowfishInitialP[18];
extern const uint32 kYBlowfishInitialS[4][256];
