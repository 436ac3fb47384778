/*
 * Reads the numbers inside a placeholder by copying a few pattern characters into a string and
 * letting YString::ToInt64 decide how many of them belong to the number.
 */
#include "core/YPlaceholder.h"

#include "core/YException.h"
#include "core/YFormat.h"

namespace YPlaceholder {

int64 ReadNumber(const YString& pattern, int32& i, int32 maxChars) {
    char16 digits[4];
    int32 n = 0;
    // Characters are copied unchecked: from "12}" all three go in, two are consumed and i lands on
    // the brace.
    while (n < maxChars && n < 4 && i + n < pattern.Length()) {
        digits[n] = pattern[i + n];
        ++n;
    }
    YString piece;
    piece.AppendChars(digits, n);
    int32 consumed = 0;
    const int64 value = YString::ToInt64(piece, 10, &consumed);
    i += consumed;
    return value;
}

int32 ReadIndex(const YString& pattern, int32& i) {
    const int64 number = ReadNumber(pattern, i, 3);
    if (number < 0 || number >= 32) {
        throw YException("",
                         YFormat::Create("Placeholder number {0} is out of range (0 to 31).").ArgInt64(number).GetResult(),
                         YException::kInvalidArgument);
    }
    return static_cast<int32>(number);
}

void ThrowUnterminated() {
    throw YException("", "Formatting string ends in an argument specification.", YException::kGeneral);
}

}  // namespace YPlaceholder
