/*
 * Computes MD5 digests, optionally from starting values shifted by a seed. Write counts the
 * message length in bits, completes any pending block and transforms whole blocks directly from
 * the caller's memory, keeping the remainder in buffer_. Finish pads through Write and then
 * transforms the last block itself, with the length in it. The four state words carry the result
 * from block to block and become the digest, so Finish has to come before WriteDigest, and Reset
 * before the next message.
 */
#include "crypto/YMD5Stream.h"

#include <cstring>

#include "core/YException.h"
#include "core/YTranslation.h"

namespace {

// Valid for s from 1 to 31, since a shift by 32 is undefined; the steps below use 4 to 23.
inline uint32 Rotl(uint32 v, int s) { return (v << s) | (v >> (32 - s)); }

// Built byte by byte, so neither the host's byte order nor the alignment of p matters: 01 02 00 00
// gives 0x0201, or 513.
inline uint32 LoadLE(const uint8* p) {
    return uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24;
}

inline void StoreLE(uint8* p, uint32 v) {
    p[0] = uint8(v);
    p[1] = uint8(v >> 8);
    p[2] = uint8(v >> 16);
    p[3] = uint8(v >> 24);
}

void TransformBlock(uint32 state[4], const uint8* block) {
    uint32 words[16];
    for (int i = 0; i < 16; ++i) words[i] = LoadLE(block + 4 * i);
    YMD5Transform(state, words);
}

}  // namespace

// Picks the bit of y where x is 1 and the bit of z where x is 0: with x at 1 the two z terms
// cancel and y remains.
#define F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
// (x & z) | (y & ~z) as a sum of the two disjoint parts: the part without x
// is ready before x is.
#define G(x, y, z) (((y) & ~(z)) + ((x) & (z)))
#define H(x, y, z) ((x) ^ (y) ^ (z))
#define I(x, y, z) ((y) ^ ((x) | ~(z)))
// The function of b is added last: b is the value computed just before.
#define MD5_STEP(f, a, b, c, d, w, t, s) a = b + Rotl(a + (w) + (t) + f(b, c, d), s)

// Mixes one block of 16 words into the state. Each step replaces one of the four variables, and
// the next names them in rotated order, so no values are moved around. Every step depends on the
// one before, so the steps can't be reordered.
void YMD5Transform(uint32 state[4], const uint32 x[16]) {
    uint32 a = state[0], b = state[1], c = state[2], d = state[3];
    MD5_STEP(F, a, b, c, d, x[0], 0xd76aa478u, 7);
    MD5_STEP(F, d, a, b, c, x[1], 0xe8c7b756u, 12);
    MD5_STEP(F, c, d, a, b, x[2], 0x242070dbu, 17);
    MD5_STEP(F, b, c, d, a, x[3], 0xc1bdceeeu, 22);
    MD5_STEP(F, a, b, c, d, x[4], 0xf57c0fafu, 7);
    MD5_STEP(F, d, a, b, c, x[5], 0x4787c62au, 12);
    MD5_STEP(F, c, d, a, b, x[6], 0xa8304613u, 17);
    MD5_STEP(F, b, c, d, a, x[7], 0xfd469501u, 22);
    MD5_STEP(F, a, b, c, d, x[8], 0x698098d8u, 7);
    MD5_STEP(F, d, a, b, c, x[9], 0x8b44f7afu, 12);
    MD5_STEP(F, c, d, a, b, x[10], 0xffff5bb1u, 17);
    MD5_STEP(F, b, c, d, a, x[11], 0x895cd7beu, 22);
    MD5_STEP(F, a, b, c, d, x[12], 0x6b901122u, 7);
    MD5_STEP(F, d, a, b, c, x[13], 0xfd987193u, 12);
    MD5_STEP(F, c, d, a, b, x[14], 0xa679438eu, 17);
    MD5_STEP(F, b, c, d, a, x[15], 0x49b40821u, 22);
    // The second round takes the words from 1 in strides of 5, modulo 16: 1, 6, 11, 0 and so on.
    MD5_STEP(G, a, b, c, d, x[1], 0xf61e2562u, 5);
    MD5_STEP(G, d, a, b, c, x[6], 0xc040b340u, 9);
    MD5_STEP(G, c, d, a, b, x[11], 0x265e5a51u, 14);
    MD5_STEP(G, b, c, d, a, x[0], 0xe9b6c7aau, 20);
    MD5_STEP(G, a, b, c, d, x[5], 0xd62f105du, 5);
    MD5_STEP(G, d, a, b, c, x[10], 0x02441453u, 9);
    MD5_STEP(G, c, d, a, b, x[15], 0xd8a1e681u, 14);
    MD5_STEP(G, b, c, d, a, x[4], 0xe7d3fbc8u, 20);
    MD5_STEP(G, a, b, c, d, x[9], 0x21e1cde6u, 5);
    MD5_STEP(G, d, a, b, c, x[14], 0xc33707d6u, 9);
    MD5_STEP(G, c, d, a, b, x[3], 0xf4d50d87u, 14);
    MD5_STEP(G, b, c, d, a, x[8], 0x455a14edu, 20);
    MD5_STEP(G, a, b, c, d, x[13], 0xa9e3e905u, 5);
    MD5_STEP(G, d, a, b, c, x[2], 0xfcefa3f8u, 9);
    MD5_STEP(G, c, d, a, b, x[7], 0x676f02d9u, 14);
    MD5_STEP(G, b, c, d, a, x[12], 0x8d2a4c8au, 20);
    // The third round starts at word 5 and strides by 3: 5, 8, 11, 14, 1.
    MD5_STEP(H, a, b, c, d, x[5], 0xfffa3942u, 4);
    MD5_STEP(H, d, a, b, c, x[8], 0x8771f681u, 11);
    MD5_STEP(H, c, d, a, b, x[11], 0x6d9d6122u, 16);
    MD5_STEP(H, b, c, d, a, x[14], 0xfde5380cu, 23);
    MD5_STEP(H, a, b, c, d, x[1], 0xa4beea44u, 4);
    MD5_STEP(H, d, a, b, c, x[4], 0x4bdecfa9u, 11);
    MD5_STEP(H, c, d, a, b, x[7], 0xf6bb4b60u, 16);
    MD5_STEP(H, b, c, d, a, x[10], 0xbebfbc70u, 23);
    MD5_STEP(H, a, b, c, d, x[13], 0x289b7ec6u, 4);
    MD5_STEP(H, d, a, b, c, x[0], 0xeaa127fau, 11);
    MD5_STEP(H, c, d, a, b, x[3], 0xd4ef3085u, 16);
    MD5_STEP(H, b, c, d, a, x[6], 0x04881d05u, 23);
    MD5_STEP(H, a, b, c, d, x[9], 0xd9d4d039u, 4);
    MD5_STEP(H, d, a, b, c, x[12], 0xe6db99e5u, 11);
    MD5_STEP(H, c, d, a, b, x[15], 0x1fa27cf8u, 16);
    MD5_STEP(H, b, c, d, a, x[2], 0xc4ac5665u, 23);
    // The fourth round starts at word 0 and strides by 7: 0, 7, 14, 5.
    MD5_STEP(I, a, b, c, d, x[0], 0xf4292244u, 6);
    MD5_STEP(I, d, a, b, c, x[7], 0x432aff97u, 10);
    MD5_STEP(I, c, d, a, b, x[14], 0xab9423a7u, 15);
    MD5_STEP(I, b, c, d, a, x[5], 0xfc93a039u, 21);
    MD5_STEP(I, a, b, c, d, x[12], 0x655b59c3u, 6);
    MD5_STEP(I, d, a, b, c, x[3], 0x8f0ccc92u, 10);
    MD5_STEP(I, c, d, a, b, x[10], 0xffeff47du, 15);
    MD5_STEP(I, b, c, d, a, x[1], 0x85845dd1u, 21);
    MD5_STEP(I, a, b, c, d, x[8], 0x6fa87e4fu, 6);
    MD5_STEP(I, d, a, b, c, x[15], 0xfe2ce6e0u, 10);
    MD5_STEP(I, c, d, a, b, x[6], 0xa3014314u, 15);
    MD5_STEP(I, b, c, d, a, x[13], 0x4e0811a1u, 21);
    MD5_STEP(I, a, b, c, d, x[4], 0xf7537e82u, 6);
    MD5_STEP(I, d, a, b, c, x[11], 0xbd3af235u, 10);
    MD5_STEP(I, c, d, a, b, x[2], 0x2ad7d2bbu, 15);
    MD5_STEP(I, b, c, d, a, x[9], 0xeb86d391u, 21);
    // Adding the state from before the block chains the blocks; without it the steps could simply
    // be run backwards.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

#undef F
#undef G
#undef H
#undef I
#undef MD5_STEP

YMD5Stream::YMD5Stream(int32 seed) : seed_(seed) { Reset(); }

void YMD5Stream::Reset() {
    YHashStream::Reset();
    // Unsigned, so the products and sums wrap modulo 2^32 for negative seeds too. Seed 0 gives
    // standard MD5; seed 1 makes the first word 0x6745230C.
    const uint32 s = static_cast<uint32>(seed_);
    count_[0] = count_[1] = 0;
    state_[0] = 0x67452301u + 11u * s;
    state_[1] = 0xEFCDAB89u + 71u * s;
    state_[2] = 0x98BADCFEu + 37u * s;
    state_[3] = 0x10325476u + 97u * s;
}

void YMD5Stream::Write(const void* data, int32 count) {
    if (count < 0 || (count > 0 && !data)) {
        throw YException("", YTranslate("Invalid data to be written."), YException::kInvalidArgument);
    }
    if (count == 0) return;
    const uint8* bytes = static_cast<const uint8*>(data);
    // The fill of buffer_ is not stored but derived from the bit count: after 69 bytes the count
    // is 552, and 552 >> 3 is 69, which leaves 5 bytes pending.
    uint32 index = (count_[0] >> 3) & 63;
    const uint32 bits = static_cast<uint32>(count) << 3;
    count_[0] += bits;
    // A sum smaller than what was added means the low word wrapped, so one is carried into the
    // high word. The next line adds the top three bits of count that the shift by 3 pushed out.
    if (count_[0] < bits) ++count_[1];
    count_[1] += static_cast<uint32>(count) >> 29;
    uint32 rest = static_cast<uint32>(count);
    // Fill the pending block, then transform whole blocks straight from the data.
    if (index > 0) {
        // Takes no more than the block lacks: with 60 bytes pending and 10 written, 4 complete the
        // block and 6 remain for the code below.
        const uint32 take = rest < 64 - index ? rest : 64 - index;
        std::memcpy(buffer_ + index, bytes, take);
        bytes += take;
        rest -= take;
        index += take;
        if (index < 64) return;
        TransformBlock(state_, buffer_);
    }
    for (; rest >= 64; rest -= 64, bytes += 64) TransformBlock(state_, bytes);
    // The remainder goes to the start of buffer_, which is free here: either nothing was pending
    // or the pending block has just been transformed.
    if (rest > 0) std::memcpy(buffer_, bytes, rest);
}

void YMD5Stream::Finish() {
    // Saved before padding, because Write adds the padding to count_ while the digest must contain
    // the length of the message alone.
    const uint32 saved[2] = {count_[0], count_[1]};
    const uint32 index = (count_[0] >> 3) & 63;
    // Brings the pending bytes to 56, leaving 8 for the length, and always adds at least one byte:
    // 5 pending take 51, 55 take 1, 56 take 64 and 60 take 60. The most is 64, the size of pad.
    const uint32 padding = index < 56 ? 56 - index : 120 - index;
    uint8 pad[64] = {0x80};
    Write(pad, static_cast<int32>(padding));
    uint32 words[16];
    // Exactly 56 bytes are pending now, giving 14 words; the bit length fills the last two, low
    // word first.
    for (int i = 0; i < 14; ++i) words[i] = LoadLE(buffer_ + 4 * i);
    words[14] = saved[0];
    words[15] = saved[1];
    YMD5Transform(state_, words);
}

void YMD5Stream::WriteDigest(YStream& target) {
    uint8 digest[16];
    // Reads the state without changing it, so the same digest can be written more than once.
    for (int i = 0; i < 4; ++i) StoreLE(digest + 4 * i, state_[i]);
    target.Write(digest, 16);
}

int32 YMD5Stream::GetDigestSize() { return 16; }
