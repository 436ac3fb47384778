#pragma once

#include "core/YTypes.h"
#include "crypto/YCryptoStream.h"

// The Blowfish block cipher as a stream: blocks of 8 bytes chained by the
// buffering stream's CBC processor, a short last block masked rather than
// enciphered, so the coded data is as long as the plain data.
//
// Two choices bind every file it writes: the key is always the 56-byte key
// buffer (a shorter key is padded with zero bytes and the schedule cycles
// over all 56), and each block is two 32-bit halves stored least
// significant byte first (bytes 0-3 the left half, 4-7 the right).
//
// Write always enciphers and Read always deciphers; flush after the last
// Write. A stream moves no data before a key is set.
class YBlowfishStream : public YCryptoStream {
public:
    static constexpr int32 kKeyBytes = 56;

    YBlowfishStream(YStream* inner, bool direction);
    ~YBlowfishStream() override;

    // The first 56 characters, the low 8 bits of each.
    void SetKeyText(const YString& text) override;
    // 56 bytes, read until they are there; a source that ends before
    // throws (code 256) and the key stays as it was. The flag is ignored.
    void SetKey(YStream& source, bool privateKey) override;
    // The 56 key bytes in one Write. The flag is ignored.
    void RetrieveKey(YStream& target, bool privateKey) override;
    // 56 bytes from the system's random source. The flag is ignored.
    void GenerateKeys(int32 flag) override;

    void Write(const void* data, int32 count) override;
    int32 Read(void* data, int32 count) override;

    void EncryptBlock(const uint8* plain, uint8* coded) override;
    void DecryptBlock(const uint8* coded, uint8* plain) override;

    const uint8* GetKeyBytes() const { return key_; }

protected:
    // With its own chaining, whole runs in one loop: the chain stays in two
    // words instead of going through the processor per block.
    void EncodeBlocks(const uint8* plain, uint8* coded, int32 count) override;
    void DecodeBlocks(const uint8* coded, uint8* plain, int32 count) override;

private:
    // The processor when it is the stream's kind of chaining over 8 bytes.
    CBCBlockModification* OwnChain() const;
    void KeySchedule();
    void CheckKeyed() const;
    uint32 F(uint32 x) const {
        return ((s_[0][x >> 24] + s_[1][(x >> 16) & 255]) ^ s_[2][(x >> 8) & 255]) + s_[3][x & 255];
    }
    // Inlined into the block loops, so that the halves stay in registers.
    __attribute__((always_inline)) inline void Encipher(uint32& l, uint32& r) const;
    __attribute__((always_inline)) inline void Decipher(uint32& l, uint32& r) const;
    // Two independent blocks, their rounds interleaved.
    void DecipherTwo(uint32& l0, uint32& r0, uint32& l1, uint32& r1) const;

    uint8 key_[kKeyBytes] = {};
    uint32 p_[18] = {};
    uint32 s_[4][256] = {};
    bool keyed_ = false;
};
