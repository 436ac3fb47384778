/*
 * Encodes the text into a temporary buffer, then copies that to the target, skipping memcpy when
 * empty.
 */
#include <cstring>

#include "core/YSharedBuffer.h"
#include "core/YString.h"

int32 YString::CopyUtf8(const YString& text, void* target, bool withTerminator) {
    const YSharedBuffer bytes = text.EncodeUtf8(withTerminator);
    const int32 n = bytes.Size();
    if (n > 0) std::memcpy(target, bytes.Data(), static_cast<size_t>(n));
    return n;
}
