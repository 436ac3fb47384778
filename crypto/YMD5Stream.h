#pragma once

#include "crypto/YHashStream.h"

// MD5 (RFC 1321) with a 32-bit seed added into the four initial chaining
// values; with the seed 0 it is exactly MD5. The digest is 16 bytes.
class YMD5Stream : public YHashStream {
public:
    explicit YMD5Stream(int32 seed = 0);

    void Write(const void* data, int32 count) override;
    void Reset() override;
    void Finish() override;
    void WriteDigest(YStream& target) override;
    int32 GetDigestSize() override;

private:
    int32 seed_;
    uint32 count_[2];  // message bits since Reset, low word first
    uint8 buffer_[64];
    uint32 state_[4];
};

// The MD5 compression function over one block of sixteen words.
void YMD5Transform(uint32 state[4], const uint32 words[16]);
