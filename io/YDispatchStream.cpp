/*
 * Forwards stream calls to a borrowed inner stream and, on top of that, turns bytes into
 * hexadecimal text and back. The forwarded calls go through Inner, so a missing inner stream ends
 * in one exception rather than a null access. The hexadecimal stream replaces the calls that carry
 * or count bytes and inherits Flush, IsEnd and IsOpen unchanged.
 */
#include "io/YDispatchStream.h"

#include <cstdint>

#include "core/YException.h"
#include "core/YTranslation.h"

YDispatchStream::YDispatchStream(YStream* inner) : inner_(inner) {}

YDispatchStream::~YDispatchStream() {}

YStream& YDispatchStream::Inner() {
    if (!inner_) throw YException("", YTranslate("The stream has no inner stream."), YException::kNotInitialized);
    return *inner_;
}

void YDispatchStream::Write(const void* data, int32 count) { Inner().Write(data, count); }

int32 YDispatchStream::Read(void* data, int32 count) { return Inner().Read(data, count); }

void YDispatchStream::Seek(int64 offset, int32 origin) { Inner().Seek(offset, origin); }

int64 YDispatchStream::GetPosition() { return Inner().GetPosition(); }

void YDispatchStream::Flush() { Inner().Flush(); }

bool YDispatchStream::IsEnd() { return Inner().IsEnd(); }

int64 YDispatchStream::GetSize() { return Inner().GetSize(); }

// Tests the pointer and does not ask the inner stream; unlike the forwarded calls, this one does
// not throw when there is none.
bool YDispatchStream::IsOpen() { return inner_ != nullptr; }

// --- Hexadecimal text ---

namespace {

const char kHexDigits[] = "0123456789ABCDEF";
const int32 kPiece = 128;

}  // namespace

YHexaStream::YHexaStream(YStream* inner) : YDispatchStream(inner) {}

void YHexaStream::Write(const void* data, int32 count) {
    YStream& inner = Inner();
    if (count < 1) return;
    const uint8* bytes = static_cast<const uint8*>(data);
    char text[2 * kPiece];
    while (count > 0) {
        // 300 bytes go out in pieces of 128, 128 and 44, as texts of 256, 256 and 88 characters;
        // the buffer holds the largest.
        const int32 piece = count < kPiece ? count : kPiece;
        for (int32 i = 0; i < piece; ++i) {
            text[2 * i] = kHexDigits[bytes[i] >> 4];
            text[2 * i + 1] = kHexDigits[bytes[i] & 15];
        }
        inner.Write(text, 2 * piece);
        bytes += piece;
        count -= piece;
    }
}

int32 YHexaStream::Read(void* data, int32 count) {
    YStream& inner = Inner();
    if (count <= 0) return 0;
    uint8* out = static_cast<uint8*>(data);
    char text[2 * kPiece];
    int32 total = 0;
    while (count > 0) {
        const int32 chunk = count < kPiece ? count : kPiece;
        const int32 got = inner.Read(text, 2 * chunk);
        const int32 pairs = got > 0 ? got / 2 : 0;
        for (int32 i = 0; i < pairs; ++i) {
            out[i] = static_cast<uint8>(YHexDigitValue(char16(uint8(text[2 * i]))) << 4 |
                                        YHexDigitValue(char16(uint8(text[2 * i + 1]))));
        }
        total += pairs;
        // A short piece ends the read. With 300 bytes asked for and 260 characters left, the first
        // round gives 128 bytes, the second 2, and the result is 130.
        if (pairs < chunk) break;
        out += chunk;
        count -= chunk;
    }
    return total;
}

// Offsets are bytes, as GetPosition and GetSize report them: the inner text
// holds two characters for each.
void YHexaStream::Seek(int64 offset, int32 origin) {
    // The doubling below must not overflow: twice this limit is INT64_MAX - 1, so an offset beyond
    // it is cut to the limit first.
    const int64 kLimit = INT64_MAX / 2;
    if (offset > kLimit) offset = kLimit;
    if (offset < -kLimit) offset = -kLimit;
    Inner().Seek(offset * 2, origin);
}

int64 YHexaStream::GetPosition() { return Inner().GetPosition() / 2; }

int64 YHexaStream::GetSize() { return Inner().GetSize() / 2; }
