/*
 * Produces 8-bit text, lending a borrowed text's bytes unchanged and encoding owned text character
 * by character.
 */
#include "core/YSharedBuffer.h"
#include "core/YString.h"

YSharedBuffer YString::ToAscii(bool withTerminator) const {
    if (!IsBorrowed())
        return EncodeAscii(withTerminator);
    // A borrowed text is a literal that outlives the buffer; its own 0 byte
    // serves as the terminator.
    YSharedBuffer buffer;
    buffer.Writable().Attach(reinterpret_cast<uint8*>(const_cast<char*>(BorrowedText())),
                             length_ + (withTerminator ? 1 : 0));
    return buffer;
}

YSharedBuffer YString::EncodeAscii(bool withTerminator) const {
    YSharedBuffer buffer;
    // CopyToAscii checks no bounds, so the buffer gets its full size first.
    buffer.Resize(length_ + (withTerminator ? 1 : 0));
    CopyToAscii(reinterpret_cast<char*>(buffer.Writable().Data()), withTerminator);
    return buffer;
}

int32 YString::CopyToAscii(char* out, bool withTerminator) const {
    // After the base letter step only the low byte stays: U+20AC has no base letter and becomes
    // 0xAC.
    for (int32 i = 0; i < length_; ++i)
        out[i] = static_cast<char>(YBaseLetter(CharAt(i)) & 0xFF);
    if (withTerminator)
        out[length_] = 0;
    return length_ + (withTerminator ? 1 : 0);
}
