/*
 * Computes the 20-byte RIPEMD-160 digest of a byte stream. YRIPEMD160Compress mixes one block of
 * sixteen words into five chaining values; ProcessBlock feeds it whole 64-byte blocks and counts
 * their bytes. Finish adds the bytes still waiting in block_ to the count and lets YRIPEMD160Final
 * pad and compress the end of the message. The digest is then simply the chaining state, so
 * WriteDigest belongs after Finish, and Reset has to come before another message.
 */
#include "crypto/YRIPEMDStream.h"

namespace {

// s must lie between 1 and 31, as a shift by 32 is undefined; the steps below use 5 to 15.
inline uint32 Rotl(uint32 v, int s) { return (v << s) | (v >> (32 - s)); }

// Assembling the word from bytes works for an unaligned p and on a host of either byte order: 01
// 02 03 04 becomes 0x04030201.
inline uint32 LoadLE(const uint8* p) {
    return uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24;
}

}  // namespace

// The five round functions act on each bit position separately; the left line uses them in the
// order R1 to R5, the right line from R5 to R1.
#define R1(x, y, z) ((x) ^ (y) ^ (z))
// Picks the bit of y where x is 1 and that of z where x is 0, without needing a complement.
#define R2(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define R3(x, y, z) (((x) | ~(y)) ^ (z))
// The same selection with z as the selector: x where z is 1, y where it is 0.
#define R4(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define R5(x, y, z) ((x) ^ ((y) | ~(z)))
// One step changes only a and c. Instead of moving five values along, the next call names the
// registers one place further round, so the arguments must keep their cyclic order. The macro
// expands to two statements and needs braces under an if or a loop.
#define RMD_STEP(f, a, b, c, d, e, w, k, s) \
    a = Rotl(a + f(b, c, d) + (w) + (k), s) + e; \
    c = Rotl(c, 10)

// Two parallel lines of five rounds each, their steps taken in turn so
// that the processor works on both chains at once.
void YRIPEMD160Compress(uint32 state[5], const uint32 x[16]) {
    // Both lines start from the same chaining values, and state itself stays unchanged until they
    // are combined at the end.
    uint32 la = state[0], lb = state[1], lc = state[2], ld = state[3], le = state[4];
    uint32 ra = la, rb = lb, rc = lc, rd = ld, re = le;
    // Round 1. The left line reads the words in order; the right one starts at word 5 and goes on
    // by 9 modulo 16: 5, 14, 7, 0 and so on. Left and right steps share no registers, so only the
    // order within each line matters.
    RMD_STEP(R1, la, lb, lc, ld, le, x[0], 0x00000000u, 11);
    RMD_STEP(R5, ra, rb, rc, rd, re, x[5], 0x50a28be6u, 8);
    RMD_STEP(R1, le, la, lb, lc, ld, x[1], 0x00000000u, 14);
    RMD_STEP(R5, re, ra, rb, rc, rd, x[14], 0x50a28be6u, 9);
    RMD_STEP(R1, ld, le, la, lb, lc, x[2], 0x00000000u, 15);
    RMD_STEP(R5, rd, re, ra, rb, rc, x[7], 0x50a28be6u, 9);
    RMD_STEP(R1, lc, ld, le, la, lb, x[3], 0x00000000u, 12);
    RMD_STEP(R5, rc, rd, re, ra, rb, x[0], 0x50a28be6u, 11);
    RMD_STEP(R1, lb, lc, ld, le, la, x[4], 0x00000000u, 5);
    RMD_STEP(R5, rb, rc, rd, re, ra, x[9], 0x50a28be6u, 13);
    RMD_STEP(R1, la, lb, lc, ld, le, x[5], 0x00000000u, 8);
    RMD_STEP(R5, ra, rb, rc, rd, re, x[2], 0x50a28be6u, 15);
    RMD_STEP(R1, le, la, lb, lc, ld, x[6], 0x00000000u, 7);
    RMD_STEP(R5, re, ra, rb, rc, rd, x[11], 0x50a28be6u, 15);
    RMD_STEP(R1, ld, le, la, lb, lc, x[7], 0x00000000u, 9);
    RMD_STEP(R5, rd, re, ra, rb, rc, x[4], 0x50a28be6u, 5);
    RMD_STEP(R1, lc, ld, le, la, lb, x[8], 0x00000000u, 11);
    RMD_STEP(R5, rc, rd, re, ra, rb, x[13], 0x50a28be6u, 7);
    RMD_STEP(R1, lb, lc, ld, le, la, x[9], 0x00000000u, 13);
    RMD_STEP(R5, rb, rc, rd, re, ra, x[6], 0x50a28be6u, 7);
    RMD_STEP(R1, la, lb, lc, ld, le, x[10], 0x00000000u, 14);
    RMD_STEP(R5, ra, rb, rc, rd, re, x[15], 0x50a28be6u, 8);
    RMD_STEP(R1, le, la, lb, lc, ld, x[11], 0x00000000u, 15);
    RMD_STEP(R5, re, ra, rb, rc, rd, x[8], 0x50a28be6u, 11);
    RMD_STEP(R1, ld, le, la, lb, lc, x[12], 0x00000000u, 6);
    RMD_STEP(R5, rd, re, ra, rb, rc, x[1], 0x50a28be6u, 14);
    RMD_STEP(R1, lc, ld, le, la, lb, x[13], 0x00000000u, 7);
    RMD_STEP(R5, rc, rd, re, ra, rb, x[10], 0x50a28be6u, 14);
    RMD_STEP(R1, lb, lc, ld, le, la, x[14], 0x00000000u, 9);
    RMD_STEP(R5, rb, rc, rd, re, ra, x[3], 0x50a28be6u, 12);
    RMD_STEP(R1, la, lb, lc, ld, le, x[15], 0x00000000u, 8);
    RMD_STEP(R5, ra, rb, rc, rd, re, x[12], 0x50a28be6u, 6);
    // Round 2. Each line reads its words in the previous round's order put through one fixed
    // permutation, which sends 0 to 7, 1 to 4 and 5 to 6. The left line therefore starts with 7, 4
    // and the right one with 6. Later rounds apply the same permutation again.
    RMD_STEP(R2, le, la, lb, lc, ld, x[7], 0x5a827999u, 7);
    RMD_STEP(R4, re, ra, rb, rc, rd, x[6], 0x5c4dd124u, 9);
    RMD_STEP(R2, ld, le, la, lb, lc, x[4], 0x5a827999u, 6);
    RMD_STEP(R4, rd, re, ra, rb, rc, x[11], 0x5c4dd124u, 13);
    RMD_STEP(R2, lc, ld, le, la, lb, x[13], 0x5a827999u, 8);
    RMD_STEP(R4, rc, rd, re, ra, rb, x[3], 0x5c4dd124u, 15);
    RMD_STEP(R2, lb, lc, ld, le, la, x[1], 0x5a827999u, 13);
    RMD_STEP(R4, rb, rc, rd, re, ra, x[7], 0x5c4dd124u, 7);
    RMD_STEP(R2, la, lb, lc, ld, le, x[10], 0x5a827999u, 11);
    RMD_STEP(R4, ra, rb, rc, rd, re, x[0], 0x5c4dd124u, 12);
    RMD_STEP(R2, le, la, lb, lc, ld, x[6], 0x5a827999u, 9);
    RMD_STEP(R4, re, ra, rb, rc, rd, x[13], 0x5c4dd124u, 8);
    RMD_STEP(R2, ld, le, la, lb, lc, x[15], 0x5a827999u, 7);
    RMD_STEP(R4, rd, re, ra, rb, rc, x[5], 0x5c4dd124u, 9);
    RMD_STEP(R2, lc, ld, le, la, lb, x[3], 0x5a827999u, 15);
    RMD_STEP(R4, rc, rd, re, ra, rb, x[10], 0x5c4dd124u, 11);
    RMD_STEP(R2, lb, lc, ld, le, la, x[12], 0x5a827999u, 7);
    RMD_STEP(R4, rb, rc, rd, re, ra, x[14], 0x5c4dd124u, 7);
    RMD_STEP(R2, la, lb, lc, ld, le, x[0], 0x5a827999u, 12);
    RMD_STEP(R4, ra, rb, rc, rd, re, x[15], 0x5c4dd124u, 7);
    RMD_STEP(R2, le, la, lb, lc, ld, x[9], 0x5a827999u, 15);
    RMD_STEP(R4, re, ra, rb, rc, rd, x[8], 0x5c4dd124u, 12);
    RMD_STEP(R2, ld, le, la, lb, lc, x[5], 0x5a827999u, 9);
    RMD_STEP(R4, rd, re, ra, rb, rc, x[12], 0x5c4dd124u, 7);
    RMD_STEP(R2, lc, ld, le, la, lb, x[2], 0x5a827999u, 11);
    RMD_STEP(R4, rc, rd, re, ra, rb, x[4], 0x5c4dd124u, 6);
    RMD_STEP(R2, lb, lc, ld, le, la, x[14], 0x5a827999u, 7);
    RMD_STEP(R4, rb, rc, rd, re, ra, x[9], 0x5c4dd124u, 15);
    RMD_STEP(R2, la, lb, lc, ld, le, x[11], 0x5a827999u, 13);
    RMD_STEP(R4, ra, rb, rc, rd, re, x[1], 0x5c4dd124u, 13);
    RMD_STEP(R2, le, la, lb, lc, ld, x[8], 0x5a827999u, 12);
    RMD_STEP(R4, re, ra, rb, rc, rd, x[2], 0x5c4dd124u, 11);
    // Round 3 is the middle one, where both lines use R3; they still differ in word order, added
    // constants and rotations.
    RMD_STEP(R3, ld, le, la, lb, lc, x[3], 0x6ed9eba1u, 11);
    RMD_STEP(R3, rd, re, ra, rb, rc, x[15], 0x6d703ef3u, 9);
    RMD_STEP(R3, lc, ld, le, la, lb, x[10], 0x6ed9eba1u, 13);
    RMD_STEP(R3, rc, rd, re, ra, rb, x[5], 0x6d703ef3u, 7);
    RMD_STEP(R3, lb, lc, ld, le, la, x[14], 0x6ed9eba1u, 6);
    RMD_STEP(R3, rb, rc, rd, re, ra, x[1], 0x6d703ef3u, 15);
    RMD_STEP(R3, la, lb, lc, ld, le, x[4], 0x6ed9eba1u, 7);
    RMD_STEP(R3, ra, rb, rc, rd, re, x[3], 0x6d703ef3u, 11);
    RMD_STEP(R3, le, la, lb, lc, ld, x[9], 0x6ed9eba1u, 14);
    RMD_STEP(R3, re, ra, rb, rc, rd, x[7], 0x6d703ef3u, 8);
    RMD_STEP(R3, ld, le, la, lb, lc, x[15], 0x6ed9eba1u, 9);
    RMD_STEP(R3, rd, re, ra, rb, rc, x[14], 0x6d703ef3u, 6);
    RMD_STEP(R3, lc, ld, le, la, lb, x[8], 0x6ed9eba1u, 13);
    RMD_STEP(R3, rc, rd, re, ra, rb, x[6], 0x6d703ef3u, 6);
    RMD_STEP(R3, lb, lc, ld, le, la, x[1], 0x6ed9eba1u, 15);
    RMD_STEP(R3, rb, rc, rd, re, ra, x[9], 0x6d703ef3u, 14);
    RMD_STEP(R3, la, lb, lc, ld, le, x[2], 0x6ed9eba1u, 14);
    RMD_STEP(R3, ra, rb, rc, rd, re, x[11], 0x6d703ef3u, 12);
    RMD_STEP(R3, le, la, lb, lc, ld, x[7], 0x6ed9eba1u, 8);
    RMD_STEP(R3, re, ra, rb, rc, rd, x[8], 0x6d703ef3u, 13);
    RMD_STEP(R3, ld, le, la, lb, lc, x[0], 0x6ed9eba1u, 13);
    RMD_STEP(R3, rd, re, ra, rb, rc, x[12], 0x6d703ef3u, 5);
    RMD_STEP(R3, lc, ld, le, la, lb, x[6], 0x6ed9eba1u, 6);
    RMD_STEP(R3, rc, rd, re, ra, rb, x[2], 0x6d703ef3u, 14);
    RMD_STEP(R3, lb, lc, ld, le, la, x[13], 0x6ed9eba1u, 5);
    RMD_STEP(R3, rb, rc, rd, re, ra, x[10], 0x6d703ef3u, 13);
    RMD_STEP(R3, la, lb, lc, ld, le, x[11], 0x6ed9eba1u, 12);
    RMD_STEP(R3, ra, rb, rc, rd, re, x[0], 0x6d703ef3u, 13);
    RMD_STEP(R3, le, la, lb, lc, ld, x[5], 0x6ed9eba1u, 7);
    RMD_STEP(R3, re, ra, rb, rc, rd, x[4], 0x6d703ef3u, 7);
    RMD_STEP(R3, ld, le, la, lb, lc, x[12], 0x6ed9eba1u, 5);
    RMD_STEP(R3, rd, re, ra, rb, rc, x[13], 0x6d703ef3u, 5);
    // From round 4 on the functions have changed sides: the left line now takes R4 and the right
    // line R2.
    RMD_STEP(R4, lc, ld, le, la, lb, x[1], 0x8f1bbcdcu, 11);
    RMD_STEP(R2, rc, rd, re, ra, rb, x[8], 0x7a6d76e9u, 15);
    RMD_STEP(R4, lb, lc, ld, le, la, x[9], 0x8f1bbcdcu, 12);
    RMD_STEP(R2, rb, rc, rd, re, ra, x[6], 0x7a6d76e9u, 5);
    RMD_STEP(R4, la, lb, lc, ld, le, x[11], 0x8f1bbcdcu, 14);
    RMD_STEP(R2, ra, rb, rc, rd, re, x[4], 0x7a6d76e9u, 8);
    RMD_STEP(R4, le, la, lb, lc, ld, x[10], 0x8f1bbcdcu, 15);
    RMD_STEP(R2, re, ra, rb, rc, rd, x[1], 0x7a6d76e9u, 11);
    RMD_STEP(R4, ld, le, la, lb, lc, x[0], 0x8f1bbcdcu, 14);
    RMD_STEP(R2, rd, re, ra, rb, rc, x[3], 0x7a6d76e9u, 14);
    RMD_STEP(R4, lc, ld, le, la, lb, x[8], 0x8f1bbcdcu, 15);
    RMD_STEP(R2, rc, rd, re, ra, rb, x[11], 0x7a6d76e9u, 14);
    RMD_STEP(R4, lb, lc, ld, le, la, x[12], 0x8f1bbcdcu, 9);
    RMD_STEP(R2, rb, rc, rd, re, ra, x[15], 0x7a6d76e9u, 6);
    RMD_STEP(R4, la, lb, lc, ld, le, x[4], 0x8f1bbcdcu, 8);
    RMD_STEP(R2, ra, rb, rc, rd, re, x[0], 0x7a6d76e9u, 14);
    RMD_STEP(R4, le, la, lb, lc, ld, x[13], 0x8f1bbcdcu, 9);
    RMD_STEP(R2, re, ra, rb, rc, rd, x[5], 0x7a6d76e9u, 6);
    RMD_STEP(R4, ld, le, la, lb, lc, x[3], 0x8f1bbcdcu, 14);
    RMD_STEP(R2, rd, re, ra, rb, rc, x[12], 0x7a6d76e9u, 9);
    RMD_STEP(R4, lc, ld, le, la, lb, x[7], 0x8f1bbcdcu, 5);
    RMD_STEP(R2, rc, rd, re, ra, rb, x[2], 0x7a6d76e9u, 12);
    RMD_STEP(R4, lb, lc, ld, le, la, x[15], 0x8f1bbcdcu, 6);
    RMD_STEP(R2, rb, rc, rd, re, ra, x[13], 0x7a6d76e9u, 9);
    RMD_STEP(R4, la, lb, lc, ld, le, x[14], 0x8f1bbcdcu, 8);
    RMD_STEP(R2, ra, rb, rc, rd, re, x[9], 0x7a6d76e9u, 12);
    RMD_STEP(R4, le, la, lb, lc, ld, x[5], 0x8f1bbcdcu, 6);
    RMD_STEP(R2, re, ra, rb, rc, rd, x[7], 0x7a6d76e9u, 5);
    RMD_STEP(R4, ld, le, la, lb, lc, x[6], 0x8f1bbcdcu, 5);
    RMD_STEP(R2, rd, re, ra, rb, rc, x[10], 0x7a6d76e9u, 15);
    RMD_STEP(R4, lc, ld, le, la, lb, x[2], 0x8f1bbcdcu, 12);
    RMD_STEP(R2, rc, rd, re, ra, rb, x[14], 0x7a6d76e9u, 8);
    // Round 5 mirrors round 1: the left line has R5 with an added constant, the right line R1 with
    // none.
    RMD_STEP(R5, lb, lc, ld, le, la, x[4], 0xa953fd4eu, 9);
    RMD_STEP(R1, rb, rc, rd, re, ra, x[12], 0x00000000u, 8);
    RMD_STEP(R5, la, lb, lc, ld, le, x[0], 0xa953fd4eu, 15);
    RMD_STEP(R1, ra, rb, rc, rd, re, x[15], 0x00000000u, 5);
    RMD_STEP(R5, le, la, lb, lc, ld, x[5], 0xa953fd4eu, 5);
    RMD_STEP(R1, re, ra, rb, rc, rd, x[10], 0x00000000u, 12);
    RMD_STEP(R5, ld, le, la, lb, lc, x[9], 0xa953fd4eu, 11);
    RMD_STEP(R1, rd, re, ra, rb, rc, x[4], 0x00000000u, 9);
    RMD_STEP(R5, lc, ld, le, la, lb, x[7], 0xa953fd4eu, 6);
    RMD_STEP(R1, rc, rd, re, ra, rb, x[1], 0x00000000u, 12);
    RMD_STEP(R5, lb, lc, ld, le, la, x[12], 0xa953fd4eu, 8);
    RMD_STEP(R1, rb, rc, rd, re, ra, x[5], 0x00000000u, 5);
    RMD_STEP(R5, la, lb, lc, ld, le, x[2], 0xa953fd4eu, 13);
    RMD_STEP(R1, ra, rb, rc, rd, re, x[8], 0x00000000u, 14);
    RMD_STEP(R5, le, la, lb, lc, ld, x[10], 0xa953fd4eu, 12);
    RMD_STEP(R1, re, ra, rb, rc, rd, x[7], 0x00000000u, 6);
    RMD_STEP(R5, ld, le, la, lb, lc, x[14], 0xa953fd4eu, 5);
    RMD_STEP(R1, rd, re, ra, rb, rc, x[6], 0x00000000u, 8);
    RMD_STEP(R5, lc, ld, le, la, lb, x[1], 0xa953fd4eu, 12);
    RMD_STEP(R1, rc, rd, re, ra, rb, x[2], 0x00000000u, 13);
    RMD_STEP(R5, lb, lc, ld, le, la, x[3], 0xa953fd4eu, 13);
    RMD_STEP(R1, rb, rc, rd, re, ra, x[13], 0x00000000u, 6);
    RMD_STEP(R5, la, lb, lc, ld, le, x[8], 0xa953fd4eu, 14);
    RMD_STEP(R1, ra, rb, rc, rd, re, x[14], 0x00000000u, 5);
    RMD_STEP(R5, le, la, lb, lc, ld, x[11], 0xa953fd4eu, 11);
    RMD_STEP(R1, re, ra, rb, rc, rd, x[0], 0x00000000u, 15);
    RMD_STEP(R5, ld, le, la, lb, lc, x[6], 0xa953fd4eu, 8);
    RMD_STEP(R1, rd, re, ra, rb, rc, x[3], 0x00000000u, 13);
    RMD_STEP(R5, lc, ld, le, la, lb, x[15], 0xa953fd4eu, 5);
    RMD_STEP(R1, rc, rd, re, ra, rb, x[9], 0x00000000u, 11);
    RMD_STEP(R5, lb, lc, ld, le, la, x[13], 0xa953fd4eu, 6);
    RMD_STEP(R1, rb, rc, rd, re, ra, x[11], 0x00000000u, 11);
    // After 80 steps, a multiple of five, the register names stand in their starting positions
    // again. Each new chaining value adds an old one, a left and a right register, all shifted
    // against each other. t holds the new state[0] back because the old one is still needed for
    // state[4].
    const uint32 t = state[1] + lc + rd;
    state[1] = state[2] + ld + re;
    state[2] = state[3] + le + ra;
    state[3] = state[4] + la + rb;
    state[4] = state[0] + lb + rc;
    state[0] = t;
}

#undef R1
#undef R2
#undef R3
#undef R4
#undef R5
#undef RMD_STEP

// Pads and compresses the end of the message. state must already cover all whole blocks, pending
// must hold the countLow & 63 bytes after them, and the count is the message length in bytes, not
// bits.
void YRIPEMD160Final(uint32 state[5], const uint8* pending, uint32 countLow, uint32 countHigh) {
    uint32 words[16] = {0};
    const uint32 n = countLow & 63;
    // The words start at zero, so the exclusive or simply places each byte, lowest first.
    for (uint32 i = 0; i < n; ++i) words[i >> 2] ^= uint32(pending[i]) << (8 * (i & 3));
    // Sets the byte 0x80 right after the message. With 3 pending bytes it is the top byte of
    // words[0], giving 1 << 31; with none it is the lowest byte.
    words[(countLow >> 2) & 15] ^= uint32(1) << (8 * (countLow & 3) + 7);
    // The length needs the last 8 bytes of a block. With 55 pending bytes the marker still fits
    // before them as byte 55; with 56 or more this block goes out without a length, and a further
    // one of zeros carries it.
    if (n > 55) {
        YRIPEMD160Compress(state, words);
        for (uint32& w : words) w = 0;
    }
    words[14] = countLow << 3;
    // The length in bits is the byte count times 8, and the three bits that leave the low word
    // move up here: 0x20000000 bytes give words[14] = 0 and words[15] = 1.
    words[15] = (countLow >> 29) | (countHigh << 3);
    YRIPEMD160Compress(state, words);
}

YRIPEMDStream::YRIPEMDStream() {
    // Within the constructor this call reaches this class's own Reset, so the chaining values are
    // set before any data arrives.
    Reset();
    SetBlockSize(64);
}

void YRIPEMDStream::Reset() {
    YHashStream::Reset();
    state_[0] = 0x67452301u;
    state_[1] = 0xEFCDAB89u;
    state_[2] = 0x98BADCFEu;
    state_[3] = 0x10325476u;
    state_[4] = 0xC3D2E1F0u;
    // The count is kept in bytes, low word first; the conversion to bits is left to
    // YRIPEMD160Final.
    count_[0] = count_[1] = 0;
}

void YRIPEMDStream::ProcessBlock(const uint8* block) {
    uint32 words[16];
    for (int i = 0; i < 16; ++i) words[i] = LoadLE(block + 4 * i);
    YRIPEMD160Compress(state_, words);
    count_[0] += 64;
    // A low word below 64 after adding 64 has wrapped, as from 0xFFFFFFC0 to 0, and carries into
    // the high word.
    if (count_[0] < 64) ++count_[1];
}

void YRIPEMDStream::Finish() {
    // ProcessBlock counted only whole blocks, so the bytes left in the buffer are added here. The
    // low six bits of the sum then tell YRIPEMD160Final how many bytes of block_ to take.
    const uint32 low = count_[0] + static_cast<uint32>(fill_);
    // A sum smaller than one of its addends has wrapped.
    if (low < count_[0]) ++count_[1];
    count_[0] = low;
    // This changes state_ in place; a second Finish without Reset would pad and compress again and
    // alter the digest.
    YRIPEMD160Final(state_, block_, count_[0], count_[1]);
    fill_ = 0;
}

void YRIPEMDStream::WriteDigest(YStream& target) {
    uint8 digest[20];
    for (int i = 0; i < 5; ++i) {
        // Each chaining value goes out lowest byte first, matching LoadLE: 0x67452301 is written
        // as 01 23 45 67.
        for (int j = 0; j < 4; ++j) digest[4 * i + j] = uint8(state_[i] >> (8 * j));
    }
    target.Write(digest, 20);
}

int32 YRIPEMDStream::GetDigestSize() { return 20; }
