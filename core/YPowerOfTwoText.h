#pragma once

#include "core/YString.h"
#include "core/YTypes.h"

// The text form of a setting stored as a power-of-two exponent.
// With a text: reads it as a decimal number, stores the exponent of the
// largest power of two not above it and returns the empty text ("1000"
// stores 9). With the empty text: returns 2 to the stored exponent in
// decimal ("512"). A number below 1 or at or above 2^32 (whose exponent
// could not be read back) throws "Invalid power of two ({0})." and leaves
// the exponent as it was.
YString YPowerOfTwoText(int32& exponent, const YString& text);
