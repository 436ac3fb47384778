/*
 * Computes SHA-1 over data that arrives in pieces of any size. Write counts the bits, collects
 * bytes in buffer_ until a 64-byte block is full, and passes blocks to YSHA1TransformBlocks, which
 * uses the processor's instructions or falls back to YSHA1Transform here. Finish sends padding and
 * length through the same Write and stores the result in digest_, from which WriteDigest copies.
 * The fill level of buffer_ is not stored but derived from count_, so the two must change
 * together. A new message needs Reset first, because Finish leaves the padded state behind.
 */
#include "crypto/YSHA1Stream.h"

#include <cstring>

#include "core/YException.h"
#include "core/YTranslation.h"

namespace {

// The count must lie between 1 and 31, since a shift by 32 is undefined; 1, 5 and 30 are used
// here.
inline uint32 Rotl(uint32 v, int s) { return (v << s) | (v >> (32 - s)); }

// The casts come before the shifts because a uint8 is promoted to a signed int, which a top byte
// of 0x80 or more would overflow. Bytes 61 62 63 80 give 0x61626380.
inline uint32 LoadBE(const uint8* p) {
    return uint32(p[0]) << 24 | uint32(p[1]) << 16 | uint32(p[2]) << 8 | uint32(p[3]);
}

inline void StoreBE(uint8* p, uint32 v) {
    p[0] = uint8(v >> 24);
    p[1] = uint8(v >> 16);
    p[2] = uint8(v >> 8);
    p[3] = uint8(v);
}

}  // namespace

// Picks bits: where x is 1 the result is y, where x is 0 it is z, without needing the complement
// of x.
#define SHA_F1(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define SHA_F2(x, y, z) ((x) ^ (y) ^ (z))
// Majority: a result bit is 1 when at least two of the three inputs have it set.
#define SHA_F3(x, y, z) (((x) & (y)) | ((z) & ((x) | (y))))
// The schedule kept in sixteen words, each replaced when it is next needed.
#define SHA_W(i) \
    (w[(i) & 15] = Rotl(w[((i) + 13) & 15] ^ w[((i) + 8) & 15] ^ w[((i) + 2) & 15] ^ w[(i) & 15], 1))
// One round without moving the five variables: the new value lands in e, and the next call names
// the variables one place on. The sum must come before b is rotated, as it reads the old b. x is
// expanded only once, which matters because SHA_W assigns to the schedule.
#define SHA_STEP(f, a, b, c, d, e, x, k) \
    e += Rotl(a, 5) + f(b, c, d) + (x) + (k); \
    b = Rotl(b, 30)

// Mixes one 64-byte block into the state in 80 rounds. The block may have any alignment, as it is
// read byte by byte.
void YSHA1Transform(uint32 state[5], const uint8 block[64]) {
    uint32 w[16];
    for (int i = 0; i < 16; ++i) w[i] = LoadBE(block + 4 * i);
    uint32 a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    SHA_STEP(SHA_F1, a, b, c, d, e, w[0], 0x5A827999u);
    SHA_STEP(SHA_F1, e, a, b, c, d, w[1], 0x5A827999u);
    SHA_STEP(SHA_F1, d, e, a, b, c, w[2], 0x5A827999u);
    SHA_STEP(SHA_F1, c, d, e, a, b, w[3], 0x5A827999u);
    SHA_STEP(SHA_F1, b, c, d, e, a, w[4], 0x5A827999u);
    SHA_STEP(SHA_F1, a, b, c, d, e, w[5], 0x5A827999u);
    SHA_STEP(SHA_F1, e, a, b, c, d, w[6], 0x5A827999u);
    SHA_STEP(SHA_F1, d, e, a, b, c, w[7], 0x5A827999u);
    SHA_STEP(SHA_F1, c, d, e, a, b, w[8], 0x5A827999u);
    SHA_STEP(SHA_F1, b, c, d, e, a, w[9], 0x5A827999u);
    SHA_STEP(SHA_F1, a, b, c, d, e, w[10], 0x5A827999u);
    SHA_STEP(SHA_F1, e, a, b, c, d, w[11], 0x5A827999u);
    SHA_STEP(SHA_F1, d, e, a, b, c, w[12], 0x5A827999u);
    SHA_STEP(SHA_F1, c, d, e, a, b, w[13], 0x5A827999u);
    SHA_STEP(SHA_F1, b, c, d, e, a, w[14], 0x5A827999u);
    SHA_STEP(SHA_F1, a, b, c, d, e, w[15], 0x5A827999u);
    // From here each word is computed as it is used, so the rounds must stay in order. For 16 the
    // indexes 13, 8, 2 and 0 are combined and the result replaces w[0], which no later round needs
    // in its old form.
    SHA_STEP(SHA_F1, e, a, b, c, d, SHA_W(16), 0x5A827999u);
    SHA_STEP(SHA_F1, d, e, a, b, c, SHA_W(17), 0x5A827999u);
    SHA_STEP(SHA_F1, c, d, e, a, b, SHA_W(18), 0x5A827999u);
    SHA_STEP(SHA_F1, b, c, d, e, a, SHA_W(19), 0x5A827999u);
    // Rounds 20 to 39 switch to the plain exclusive or.
    SHA_STEP(SHA_F2, a, b, c, d, e, SHA_W(20), 0x6ED9EBA1u);
    SHA_STEP(SHA_F2, e, a, b, c, d, SHA_W(21), 0x6ED9EBA1u);
    SHA_STEP(SHA_F2, d, e, a, b, c, SHA_W(22), 0x6ED9EBA1u);
    SHA_STEP(SHA_F2, c, d, e, a, b, SHA_W(23), 0x6ED9EBA1u);
    SHA_STEP(SHA_F2, b, c, d, e, a, SHA_W(24), 0x6ED9EBA1u);
    SHA_STEP(SHA_F2, a, b, c, d, e, SHA_W(25), 0x6ED9EBA1u);
    SHA_STEP(SHA_F2, e, a, b, c, d, SHA_W(26), 0x6ED9EBA1u);
    SHA_STEP(SHA_F2, d, e, a, b, c, SHA_W(27), 0x6ED9EBA1u);
    SHA_STEP(SHA_F2, c, d, e, a, b, SHA_W(28), 0x6ED9EBA1u);
    SHA_STEP(SHA_F2, b, c, d, e, a, SHA_W(29), 0x6ED9EBA1u);
    SHA_STEP(SHA_F2, a, b, c, d, e, SHA_W(30), 0x6ED9EBA1u);
    SHA_STEP(SHA_F2, e, a, b, c, d, SHA_W(31), 0x6ED9EBA1u);
    SHA_STEP(SHA_F2, d, e, a, b, c, SHA_W(32), 0x6ED9EBA1u);
    SHA_STEP(SHA_F2, c, d, e, a, b, SHA_W(33), 0x6ED9EBA1u);
    SHA_STEP(SHA_F2, b, c, d, e, a, SHA_W(34), 0x6ED9EBA1u);
    SHA_STEP(SHA_F2, a, b, c, d, e, SHA_W(35), 0x6ED9EBA1u);
    SHA_STEP(SHA_F2, e, a, b, c, d, SHA_W(36), 0x6ED9EBA1u);
    SHA_STEP(SHA_F2, d, e, a, b, c, SHA_W(37), 0x6ED9EBA1u);
    SHA_STEP(SHA_F2, c, d, e, a, b, SHA_W(38), 0x6ED9EBA1u);
    SHA_STEP(SHA_F2, b, c, d, e, a, SHA_W(39), 0x6ED9EBA1u);
    // Rounds 40 to 59 use the majority function.
    SHA_STEP(SHA_F3, a, b, c, d, e, SHA_W(40), 0x8F1BBCDCu);
    SHA_STEP(SHA_F3, e, a, b, c, d, SHA_W(41), 0x8F1BBCDCu);
    SHA_STEP(SHA_F3, d, e, a, b, c, SHA_W(42), 0x8F1BBCDCu);
    SHA_STEP(SHA_F3, c, d, e, a, b, SHA_W(43), 0x8F1BBCDCu);
    SHA_STEP(SHA_F3, b, c, d, e, a, SHA_W(44), 0x8F1BBCDCu);
    SHA_STEP(SHA_F3, a, b, c, d, e, SHA_W(45), 0x8F1BBCDCu);
    SHA_STEP(SHA_F3, e, a, b, c, d, SHA_W(46), 0x8F1BBCDCu);
    SHA_STEP(SHA_F3, d, e, a, b, c, SHA_W(47), 0x8F1BBCDCu);
    SHA_STEP(SHA_F3, c, d, e, a, b, SHA_W(48), 0x8F1BBCDCu);
    SHA_STEP(SHA_F3, b, c, d, e, a, SHA_W(49), 0x8F1BBCDCu);
    SHA_STEP(SHA_F3, a, b, c, d, e, SHA_W(50), 0x8F1BBCDCu);
    SHA_STEP(SHA_F3, e, a, b, c, d, SHA_W(51), 0x8F1BBCDCu);
    SHA_STEP(SHA_F3, d, e, a, b, c, SHA_W(52), 0x8F1BBCDCu);
    SHA_STEP(SHA_F3, c, d, e, a, b, SHA_W(53), 0x8F1BBCDCu);
    SHA_STEP(SHA_F3, b, c, d, e, a, SHA_W(54), 0x8F1BBCDCu);
    SHA_STEP(SHA_F3, a, b, c, d, e, SHA_W(55), 0x8F1BBCDCu);
    SHA_STEP(SHA_F3, e, a, b, c, d, SHA_W(56), 0x8F1BBCDCu);
    SHA_STEP(SHA_F3, d, e, a, b, c, SHA_W(57), 0x8F1BBCDCu);
    SHA_STEP(SHA_F3, c, d, e, a, b, SHA_W(58), 0x8F1BBCDCu);
    SHA_STEP(SHA_F3, b, c, d, e, a, SHA_W(59), 0x8F1BBCDCu);
    // The last twenty rounds return to the function of rounds 20 to 39, with another constant.
    SHA_STEP(SHA_F2, a, b, c, d, e, SHA_W(60), 0xCA62C1D6u);
    SHA_STEP(SHA_F2, e, a, b, c, d, SHA_W(61), 0xCA62C1D6u);
    SHA_STEP(SHA_F2, d, e, a, b, c, SHA_W(62), 0xCA62C1D6u);
    SHA_STEP(SHA_F2, c, d, e, a, b, SHA_W(63), 0xCA62C1D6u);
    SHA_STEP(SHA_F2, b, c, d, e, a, SHA_W(64), 0xCA62C1D6u);
    SHA_STEP(SHA_F2, a, b, c, d, e, SHA_W(65), 0xCA62C1D6u);
    SHA_STEP(SHA_F2, e, a, b, c, d, SHA_W(66), 0xCA62C1D6u);
    SHA_STEP(SHA_F2, d, e, a, b, c, SHA_W(67), 0xCA62C1D6u);
    SHA_STEP(SHA_F2, c, d, e, a, b, SHA_W(68), 0xCA62C1D6u);
    SHA_STEP(SHA_F2, b, c, d, e, a, SHA_W(69), 0xCA62C1D6u);
    SHA_STEP(SHA_F2, a, b, c, d, e, SHA_W(70), 0xCA62C1D6u);
    SHA_STEP(SHA_F2, e, a, b, c, d, SHA_W(71), 0xCA62C1D6u);
    SHA_STEP(SHA_F2, d, e, a, b, c, SHA_W(72), 0xCA62C1D6u);
    SHA_STEP(SHA_F2, c, d, e, a, b, SHA_W(73), 0xCA62C1D6u);
    SHA_STEP(SHA_F2, b, c, d, e, a, SHA_W(74), 0xCA62C1D6u);
    SHA_STEP(SHA_F2, a, b, c, d, e, SHA_W(75), 0xCA62C1D6u);
    SHA_STEP(SHA_F2, e, a, b, c, d, SHA_W(76), 0xCA62C1D6u);
    SHA_STEP(SHA_F2, d, e, a, b, c, SHA_W(77), 0xCA62C1D6u);
    SHA_STEP(SHA_F2, c, d, e, a, b, SHA_W(78), 0xCA62C1D6u);
    SHA_STEP(SHA_F2, b, c, d, e, a, SHA_W(79), 0xCA62C1D6u);
    // The names shift by one place a round and line up again every five, so after 80 rounds a
    // belongs to state[0] once more. Adding instead of storing chains this block to those before
    // it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

#undef SHA_F1
#undef SHA_F2
#undef SHA_F3
#undef SHA_W
#undef SHA_STEP

YSHA1Stream::YSHA1Stream() {
    // Gives digest_ defined contents before the first Finish.
    std::memset(digest_, 0, sizeof(digest_));
    Reset();
}

// Clearing count_ also empties buffer_, since its fill level comes from there; old bytes in it are
// overwritten before they are hashed.
void YSHA1Stream::Reset() {
    state_[0] = 0x67452301u;
    state_[1] = 0xEFCDAB89u;
    state_[2] = 0x98BADCFEu;
    state_[3] = 0x10325476u;
    state_[4] = 0xC3D2E1F0u;
    count_[0] = count_[1] = 0;
    YHashStream::Reset();
}

// A null pointer is accepted only with a count of zero, which changes nothing.
void YSHA1Stream::Write(const void* data, int32 count) {
    if (count < 0 || (count > 0 && !data)) {
        throw YException("", YTranslate("Invalid data to be written."), YException::kInvalidArgument);
    }
    if (count == 0) return;
    const uint8* bytes = static_cast<const uint8*>(data);
    // Bytes already waiting in buffer_, 0 to 63, taken before count_ moves on.
    const uint32 j = (count_[0] >> 3) & 63;
    const uint32 bits = static_cast<uint32>(count) << 3;
    count_[0] += bits;
    // An unsigned sum smaller than what was added has wrapped, so one is carried into the high
    // word.
    if (count_[0] < bits) ++count_[1];
    // The shift by 3 above dropped the top bits of the count; they belong to the high word. A
    // count of 0x20000000 bytes adds 0 to the low word and 1 here.
    count_[1] += static_cast<uint32>(count) >> 29;
    const uint32 length = static_cast<uint32>(count);
    uint32 i = 0;
    // With 10 bytes waiting and 200 arriving, 54 complete the buffer, two blocks (128 bytes) are
    // hashed straight from the input, and the last 18 are kept.
    if (j + length >= 64) {
        i = 64 - j;
        std::memcpy(buffer_ + j, bytes, i);
        YSHA1TransformBlocks(state_, buffer_, 1);
        const uint32 blocks = (length - i) / 64;
        // A block count of zero leaves the state as it is.
        YSHA1TransformBlocks(state_, bytes + i, int32(blocks));
        i += 64 * blocks;
        std::memcpy(buffer_, bytes + i, length - i);
    } else {
        std::memcpy(buffer_ + j, bytes, length);
    }
}

// The length must be saved before the padding is written, because Write counts the padding too.
void YSHA1Stream::Finish() {
    uint8 lengthBytes[8];
    StoreBE(lengthBytes, count_[1]);
    StoreBE(lengthBytes + 4, count_[0]);
    const uint32 index = (count_[0] >> 3) & 63;
    // Fills up to 56 bytes modulo 64, leaving room for the 8 length bytes. At least one byte is
    // always added: 3 waiting bytes take 53, 55 take 1, and 56 take 64, which spills into a
    // further block.
    const uint32 padding = index < 56 ? 56 - index : 120 - index;
    // The marker byte is followed by zeros; 64 bytes cover the longest padding.
    uint8 pad[64] = {0x80};
    Write(pad, static_cast<int32>(padding));
    // Ends exactly on a block boundary, so this call hashes the last block and state_ is final
    // afterwards.
    Write(lengthBytes, 8);
    for (int i = 0; i < 5; ++i) StoreBE(digest_ + 4 * i, state_[i]);
}

// Writes what the last Finish stored; bytes written since then are not included.
void YSHA1Stream::WriteDigest(YStream& target) { target.Write(digest_, 20); }

int32 YSHA1Stream::GetDigestSize() { return 20; }
