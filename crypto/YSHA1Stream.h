#pragma once

#include "crypto/YHashStream.h"

// SHA-1 (FIPS 180-1). The digest is 20 bytes, five big-endian words.
class YSHA1Stream : public YHashStream {
public:
    YSHA1Stream();

    void Write(const void* data, int32 count) override;
    void Reset() override;
    void Finish() override;
    // The digest made by the last Finish (zeros before the first).
    void WriteDigest(YStream& target) override;
    int32 GetDigestSize() override;

private:
    uint32 state_[5];
    uint32 count_[2];  // message bits since Reset, low word first
    uint8 buffer_[64];
    uint8 digest_[20];
};

// The SHA-1 compression function over one 64-byte block.
void YSHA1Transform(uint32 state[5], const uint8 block[64]);
