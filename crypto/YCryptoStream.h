#pragma once

#include "core/YByteBuffer.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "io/YBufferingStream.h"
#include "io/YStream.h"

// The interface of the block ciphers: a buffering stream whose block
// transform is the cipher, with the key operations. An operation a cipher
// does not support throws "Service \"{0}\" is not implemented." (code 1).
// The inner stream is not owned.
class YCryptoStream : public YBufferingStream {
public:
    YCryptoStream(YStream* inner, bool direction) : YBufferingStream(inner, direction) {}

    virtual void SetKeyLength(int32 bits);
    virtual void GenerateKeys(int32 flag);
    // Writes the key (the private one when asked) to the stream.
    virtual void RetrieveKey(YStream& target, bool privateKey);
    // Reads the key (the private one when asked) from the stream.
    virtual void SetKey(YStream& source, bool privateKey);
    virtual void SetKeyText(const YString& text);
};

// A byte-wise additive cipher over a linear congruential key stream. Write
// and Read advance the same key stream, so an object serves one direction;
// a second object with the same seed reads back what the first wrote,
// however the data is cut into calls. The inner stream is not owned.
class YSimpleCryptoStream : public YStream {
public:
    YSimpleCryptoStream(YStream* inner, int32 seed);

    void Write(const void* data, int32 count) override;
    int32 Read(void* data, int32 count) override;

    // target = source + key byte (Encode) or - key byte (Decode), modulo 256.
    virtual void Encode(const uint8* source, uint8* target, int32 count);
    virtual void Decode(const uint8* source, uint8* target, int32 count);

    uint32 GetState() const { return state_; }
    uint32 GetIncrement() const { return increment_; }

private:
    void Grow(int32 count);

    YByteBuffer work_;
    uint32 state_;
    uint32 increment_;
    YStream* inner_;
};

// Fills the buffer from the system's random source, from which every key and
// prime is made. When the source fails it throws "The keys could not be
// made: the system's random source failed." (code 256); there is no other
// source to fall back to.
void YFillKeyRandom(void* data, int32 count);

// A clock-seeded 64-bit linear congruential sequence. It starts from the local
// date and time in whole seconds, so two sequences started within one second
// are the same: nothing that makes keys draws from it.
class YTimeSeededRandom {
public:
    YTimeSeededRandom();

    // The low 32 bits of the next state.
    uint32 Next();
    // The low 8 bits of the next state.
    uint8 NextByte() { return uint8(Next()); }

private:
    uint64 state_;
};
