#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YPathText.h"

void YXmlEscapeLookup::Set(char c, const YString& text) {
    // The table has a slot for every byte, but only ASCII characters are
    // escaped; a negative char would index before it.
    if (c < 0) {
        throw YException(YString(),
                         YFormat::Create(YString("Character {0} cannot be escaped.")).ArgInt64(uint8(c)).GetResult(),
                         YException::kInvalidArgument);
    }
    present[uint8(c)] = 1;
    replacements[uint8(c)] = text;
}
