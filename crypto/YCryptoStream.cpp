/*
 * Supplies the throwing defaults of the key operations, so a cipher overrides just those it
 * supports, and a byte-wise stream cipher built on a linear congruential sequence. That cipher
 * uses one key byte per data byte, so both ends stay in step only while they process the same
 * number of bytes. Its data passes through a work buffer: Write encodes into it before sending,
 * and Read decodes out of it after receiving.
 */
#include "crypto/YCryptoStream.h"

#include "core/YDateTime.h"
#include "core/YException.h"
#include "core/YTranslation.h"
#include "platform/YRandom.h"

void YCryptoStream::SetKeyLength(int32 bits) { ThrowNotImplemented("set crypto key length"); }

void YCryptoStream::GenerateKeys(int32 flag) { ThrowNotImplemented("generate crypto-stream keys"); }

void YCryptoStream::RetrieveKey(YStream& target, bool privateKey) {
    ThrowNotImplemented("retrieve crypto-stream key");
}

void YCryptoStream::SetKey(YStream& source, bool privateKey) { ThrowNotImplemented("set crypto-stream key"); }

void YCryptoStream::SetKeyText(const YString& text) {
    ThrowNotImplemented("set crypto-stream key in text form");
}

YSimpleCryptoStream::YSimpleCryptoStream(YStream* inner, int32 seed)
    : state_(uint32(seed)), inner_(inner) {
    // The high half of the seed selects the increment: seed 5 gives factor 1, seed 0x20000 gives
    // factor 3. Seeds from -65536 to -1 shift to -1 and would give factor 0, hence an increment of
    // 0, so they take 1 instead.
    int32 factor = (seed >> 16) + 1;
    if (factor == 0)
        factor = 1;
    increment_ = uint32(factor) * 2531011u;
}

void YSimpleCryptoStream::Encode(const uint8* source, uint8* target, int32 count) {
    for (int32 i = 0; i < count; ++i) {
        target[i] = uint8(source[i] + uint8(state_));
        // The state moves on after its low 8 bits are used, so the first key byte is the seed's
        // own low byte: seed 5 turns a first byte 10 into 15.
        state_ = state_ * 214013u + increment_;
    }
}

void YSimpleCryptoStream::Decode(const uint8* source, uint8* target, int32 count) {
    for (int32 i = 0; i < count; ++i) {
        target[i] = uint8(source[i] - uint8(state_));
        state_ = state_ * 214013u + increment_;
    }
}

void YSimpleCryptoStream::Grow(int32 count) {
    if (work_.Size() < count)
        work_.Resize(count);
}

void YSimpleCryptoStream::Write(const void* data, int32 count) {
    Grow(count > 0 ? count : 1);
    if (count > 0)
        Encode(static_cast<const uint8*>(data), work_.Data(), count);
    inner_->Write(work_.Data(), count > 0 ? count : 0);
}

int32 YSimpleCryptoStream::Read(void* data, int32 count) {
    Grow(count > 0 ? count : 1);
    if (count <= 0)
        return inner_->Read(work_.Data(), 0);
    const int32 n = inner_->Read(work_.Data(), count);
    // Only the bytes that arrived are decoded, so a short read advances the key stream by n and
    // not by count.
    if (n > 0)
        Decode(work_.Data(), static_cast<uint8*>(data), n);
    return n;
}

void YFillKeyRandom(void* data, int32 count) {
    // A nonzero result means failure; a count of 0 or less asks for nothing and succeeds.
    if (count > 0 && YPlatform::FillRandom(data, size_t(count)) != 0) {
        throw YException(YString(), YTranslate("The keys could not be made: the system's random source failed."),
                         YException::kDataFailure);
    }
}

YTimeSeededRandom::YTimeSeededRandom() {
    YDateTime now;
    now.SetNow();
    const uint64 t = uint64(now.ToMicroseconds());
    state_ = 0xABCDEF12ull * t * (t + 1);
}

uint32 YTimeSeededRandom::Next() {
    state_ = state_ * 214013ull + 2531011ull;
    return uint32(state_);
}
