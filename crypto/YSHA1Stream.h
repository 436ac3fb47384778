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

// The SHA-1 compression function over one 64-byte block, in portable code.
void YSHA1Transform(uint32 state[5], const uint8 block[64]);
// The compression function over consecutive 64-byte blocks: with the
// processor's SHA instructions when it reports them, else YSHA1Transform.
void YSHA1TransformBlocks(uint32 state[5], const uint8* data, int32 blocks);
// The same, always with the SHA instructions (SSSE3 and SSE4.1 too): only
// for a processor that has them.
void YSHA1TransformWithInstructions(uint32 state[5], const uint8* data, int32 blocks);
// Whether YSHA1TransformBlocks uses the SHA instructions. The current
// processor (YPlatform::CurrentProcessor) is asked once.
bool YSHA1UsesInstructions();
// Forgets the answer, for tests that present another processor.
void YSHA1ForgetProcessorProbe();
