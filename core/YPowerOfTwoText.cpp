/*
 * Converts between a power-of-two exponent and its decimal text, choosing the direction by whether
 * the text is empty.
 */
#include "core/YPowerOfTwoText.h"

#include <cmath>

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"

YString YPowerOfTwoText(int32& exponent, const YString& text) {
    if (text.Length() > 0) {
        const int64 value = YString::ToInt64(text, 10);
        if (value < 1 || value > int64(0xFFFFFFFF)) {
            const YString message =
                YFormat::Create(YTranslate("Invalid power of two ({0}).")).Arg(text).GetResult();
            throw YException(YString(), message, YException::kInvalidArgument);
        }
        // For 1000 the quotient is about 9.97 and the cast drops the fraction.
        exponent = static_cast<int32>(std::log(static_cast<double>(value)) / std::log(2.0));
        return YString();
    }
    // Masking keeps the shift below the 32-bit width: 33 acts as 1.
    const uint32 power = uint32(1) << (uint32(exponent) & 31u);
    return YString::FromUInt64(power, 10, 0, u' ');
}
