#pragma once

#include "core/YString.h"
#include "core/YTypes.h"

// Pieces of the placeholder grammar shared by YFormat and YScan.
namespace YPlaceholder {

// Reads a decimal number, an optional "-" included, from at most maxChars
// characters of the pattern at index i, and moves i past the characters that
// were consumed. Nothing consumed gives 0.
int64 ReadNumber(const YString& pattern, int32& i, int32 maxChars);

// Reads a placeholder number (at most three characters); a number outside
// 0 to 31 is refused with a YException.
int32 ReadIndex(const YString& pattern, int32& i);

// "Formatting string ends in an argument specification." (code 0).
[[noreturn]] void ThrowUnterminated();

}  // namespace YPlaceholder
