#pragma once

#include "core/YString.h"
#include "core/YTypes.h"

class YXmlItem;

// The argument of the serialise functions that both write and read one
// model: saving writes the model into the item's attributes and children,
// otherwise it is read back from them.
struct YXmlArchive {
    bool saving;
    YXmlItem* item;

    // Numbers stored as the attributes prefix + (first + i), i from 0, each
    // written with six decimals. Loading prefers a child element of that name
    // (its required "value"); a missing or non-numeric text loads as 0.
    void SerializeFloats32(float* values, const YString& prefix, int32 first) const;
    // The same for count values; nothing when count is 0 or less.
    void SerializeFloats(float* values, int32 count, const YString& prefix, int32 first) const;
};
