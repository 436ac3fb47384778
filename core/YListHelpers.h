#pragma once

#include "core/YList.h"
#include "core/YTypes.h"

// True when the list holds value.
bool YListContainsInt(const YList<int32>& list, int32 value);
