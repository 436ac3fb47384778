#include <immintrin.h>

#include <atomic>

#include "crypto/YSHA1Stream.h"
#include "platform/YProcessor.h"

namespace {

// -1 until the processor was asked, then 0 or 1.
std::atomic<int> gUsesInstructions{-1};

bool ProcessorHasShaInstructions() {
    const YPlatform::Processor& processor = YPlatform::CurrentProcessor();
    if (!processor.HasCpuid() || processor.Cpuid(0, 0).eax < 7) return false;
    const uint32 features = processor.Cpuid(1, 0).ecx;
    const bool ssse3 = (features >> 9 & 1) != 0;
    const bool sse41 = (features >> 19 & 1) != 0;
    const bool sha = (processor.Cpuid(7, 0).ebx >> 29 & 1) != 0;
    return ssse3 && sse41 && sha;
}

}  // namespace

bool YSHA1UsesInstructions() {
    int uses = gUsesInstructions.load(std::memory_order_relaxed);
    if (uses < 0) {
        uses = ProcessorHasShaInstructions() ? 1 : 0;
        gUsesInstructions.store(uses, std::memory_order_relaxed);
    }
    return uses == 1;
}

void YSHA1ForgetProcessorProbe() { gUsesInstructions.store(-1, std::memory_order_relaxed); }

void YSHA1TransformBlocks(uint32 state[5], const uint8* data, int32 blocks) {
    if (YSHA1UsesInstructions()) {
        YSHA1TransformWithInstructions(state, data, blocks);
        return;
    }
    for (int32 i = 0; i < blocks; ++i) YSHA1Transform(state, data + 64 * i);
}

// Four rounds per instruction. The registers hold A..D with A in the top
// word, E in the top word of its own register, and the message words of a
// group of four rounds in the same order; the next E comes from the A of
// four rounds before.
__attribute__((target("sha,sse4.1,ssse3"))) void YSHA1TransformWithInstructions(uint32 state[5], const uint8* data,
                                                                               int32 blocks) {
    // Reverses the bytes of the whole register: big-endian words, first word on top.
    const __m128i order = _mm_set_epi64x(0x0001020304050607LL, 0x08090A0B0C0D0E0FLL);
    __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
    __m128i e0 = _mm_set_epi32(int(state[4]), 0, 0, 0);
    for (int32 block = 0; block < blocks; ++block, data += 64) {
        const __m128i savedAbcd = abcd;
        const __m128i savedE = e0;
        __m128i m0 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data)), order);
        __m128i m1 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16)), order);
        __m128i m2 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 32)), order);
        __m128i m3 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 48)), order);
        __m128i e;
        __m128i previous = abcd;  // A..D at the start of the last group
        e = _mm_add_epi32(e0, m0);
        abcd = _mm_sha1rnds4_epu32(abcd, e, 0);
// The next four schedule words from the sixteen before them, into the oldest register.
#define Y_SHA1_NEXT(w0, w1, w2, w3) \
    w0 = _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(w0, w1), w2), w3)
#define Y_SHA1_GROUP(w, f)                    \
    e = _mm_sha1nexte_epu32(previous, w);     \
    previous = abcd;                          \
    abcd = _mm_sha1rnds4_epu32(abcd, e, f)
        Y_SHA1_GROUP(m1, 0);
        Y_SHA1_GROUP(m2, 0);
        Y_SHA1_GROUP(m3, 0);
        Y_SHA1_NEXT(m0, m1, m2, m3);
        Y_SHA1_GROUP(m0, 0);
        Y_SHA1_NEXT(m1, m2, m3, m0);
        Y_SHA1_GROUP(m1, 1);
        Y_SHA1_NEXT(m2, m3, m0, m1);
        Y_SHA1_GROUP(m2, 1);
        Y_SHA1_NEXT(m3, m0, m1, m2);
        Y_SHA1_GROUP(m3, 1);
        Y_SHA1_NEXT(m0, m1, m2, m3);
        Y_SHA1_GROUP(m0, 1);
        Y_SHA1_NEXT(m1, m2, m3, m0);
        Y_SHA1_GROUP(m1, 1);
        Y_SHA1_NEXT(m2, m3, m0, m1);
        Y_SHA1_GROUP(m2, 2);
        Y_SHA1_NEXT(m3, m0, m1, m2);
        Y_SHA1_GROUP(m3, 2);
        Y_SHA1_NEXT(m0, m1, m2, m3);
        Y_SHA1_GROUP(m0, 2);
        Y_SHA1_NEXT(m1, m2, m3, m0);
        Y_SHA1_GROUP(m1, 2);
        Y_SHA1_NEXT(m2, m3, m0, m1);
        Y_SHA1_GROUP(m2, 2);
        Y_SHA1_NEXT(m3, m0, m1, m2);
        Y_SHA1_GROUP(m3, 3);
        Y_SHA1_NEXT(m0, m1, m2, m3);
        Y_SHA1_GROUP(m0, 3);
        Y_SHA1_NEXT(m1, m2, m3, m0);
        Y_SHA1_GROUP(m1, 3);
        Y_SHA1_NEXT(m2, m3, m0, m1);
        Y_SHA1_GROUP(m2, 3);
        Y_SHA1_NEXT(m3, m0, m1, m2);
        Y_SHA1_GROUP(m3, 3);
#undef Y_SHA1_GROUP
#undef Y_SHA1_NEXT
        e0 = _mm_sha1nexte_epu32(previous, savedE);
        abcd = _mm_add_epi32(abcd, savedAbcd);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B));
    state[4] = uint32(_mm_extract_epi32(e0, 3));
}
