#pragma once

#include "crypto/YHashStream.h"

// RIPEMD-160 over the base block buffering (64-byte blocks). The digest is
// 20 bytes, five little-endian words.
class YRIPEMDStream : public YHashStream {
public:
    YRIPEMDStream();

    void Reset() override;
    void Finish() override;
    void WriteDigest(YStream& target) override;
    int32 GetDigestSize() override;
    void ProcessBlock(const uint8* block) override;

private:
    uint32 state_[5];
    uint32 count_[2];  // message bytes taken into the state, low word first
};

// The RIPEMD-160 compression function over sixteen words.
void YRIPEMD160Compress(uint32 state[5], const uint32 words[16]);
// The last block(s) from the pending bytes and the total byte count.
void YRIPEMD160Final(uint32 state[5], const uint8* pending, uint32 countLow, uint32 countHigh);
