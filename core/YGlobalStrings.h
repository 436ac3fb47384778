#pragma once

#include "core/YList.h"
#include "core/YString.h"

// The process-wide string list. It is created on first use, which also
// registers YClearGlobalStringList to run at exit; the list object itself is
// never destroyed, so clearing it stays safe at any time.
YList<YString>& YGlobalStringList();
// Releases every string of the list and frees its buffer.
void YClearGlobalStringList();
