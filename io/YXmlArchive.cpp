/*
 * Moves a float array to or from numbered entries of one XML item, in the direction that saving
 * gives; prefix m, first 1 and count 3 use the keys m1, m2 and m3.
 */
#include "io/YXmlArchive.h"

#include "core/YException.h"
#include "io/YXmlItem.h"

void YXmlArchive::SerializeFloats32(float* values, const YString& prefix, int32 first) const {
    SerializeFloats(values, 32, prefix, first);
}

void YXmlArchive::SerializeFloats(float* values, int32 count, const YString& prefix, int32 first) const {
    // An empty array returns before the null checks, so it needs no item.
    if (count <= 0)
        return;
    if (item == nullptr || values == nullptr)
        throw YException(YString(), YString("Invalid archive."), YException::kInvalidArgument);
    static const YString kValue("value");
    for (int32 i = 0; i < count; i++) {
        const YString key = prefix + YString::FromInt64(int64(first) + i, 10, 0, u' ');
        if (saving) {
            item->SetAttribute(key, YString::FromDouble(values[i], 6));
            continue;
        }
        YString text;
        // Saving writes attributes, but a child element named by the key is preferred when
        // reading. GetCachedSubItem takes no key and relies on the HasSubItem call just before it.
        if (item->HasSubItem(key))
            text = item->GetCachedSubItem()->GetRequiredAttribute(kValue);
        else
            text = item->GetAttribute(key, YString());
        values[i] = float(YString::ToDouble(text));
    }
}
