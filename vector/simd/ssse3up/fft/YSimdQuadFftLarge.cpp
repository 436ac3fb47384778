// Long complex transforms (2^18 to 2^26 points): a full bit reversal, radix-4
// transforms of contiguous inner blocks, then the remaining stages column
// block by column block in a small buffer.
#include <cstring>

#include "vector/simd/YSimdBuild.h"
#include "vector/YFftSpec.h"
#include "vector/YFftTables.h"
#include "vector/simd/ssse3up/fft/YSimdQuadFft.h"

namespace {

inline int64_t Align32(int64_t x) { return (x + 31) & ~int64_t(31); }
inline uint8_t* AlignPtr(uint8_t* p) {
  return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + 31) & ~uintptr_t(31));
}

// Level twiddles: per column block, per stage, one record per four positions.
float* BuildLevel(int c, const float* base, int baseOrder, float* p) {
  const int k = YSIMD(LargeSplit)[c - 18];
  const int64_t R = int64_t(1) << (c - k);
  const int64_t w = int64_t(1) << (YSIMD(LargeBlockOrder)[c - 18] - k);
  // i numbers the column blocks, w columns wide, of which R / w cover a row.
  for (int64_t i = 0; i < R / w; ++i) {
    int64_t rows = 1;  // 4^s
    for (int s = 0; s < k / 2; ++s, rows *= 4) {
      const int64_t S = R * rows;
      // The stage joins four transforms of length S, so its twiddles are powers of the root of
      // order 4S; lengthOrder is the base-2 logarithm of 4S.
      int lengthOrder = 0;
      while ((int64_t(1) << lengthOrder) < 4 * S) ++lengthOrder;
      for (int64_t r = 0; r < rows; ++r) {
        for (int64_t u = 0; u < w; u += 4, p += 24) {
          for (int j = 0; j < 4; ++j) {
            // Position in the whole level's transform of an element in the packed block. With w =
            // 16, packed position 35 is row 2, column 3, so pos = 2R + 16i + 3.
            const int64_t pos = r * R + i * w + u + j;
            for (int m = 1; m <= 3; ++m) {
              YFft::Twiddle(base, baseOrder, lengthOrder, m * pos, &p[8 * (m - 1) + j], &p[8 * (m - 1) + 4 + j]);
            }
          }
        }
      }
    }
    // An odd k leaves one radix-2 stage, which spans the full length 2^c and needs a single
    // twiddle per position.
    if (k % 2 == 1) {
      for (int64_t r = 0; r < rows; ++r) {
        for (int64_t u = 0; u < w; u += 4, p += 8) {
          for (int j = 0; j < 4; ++j) {
            YFft::Twiddle(base, baseOrder, c, r * R + i * w + u + j, &p[j], &p[4 + j]);
          }
        }
      }
    }
  }
  return p;
}

// Lays out the tables from the inside out: the radix-4 table first, then the column tables of the
// deepest level, and those of depth 0 last. Returns the end of the space reserved.
uint8_t* BuildLevels(FFTSpec_R_32f* spec, int c, int depth, const float* base, int baseOrder, uint8_t* dst) {
  const int k = YSIMD(LargeSplit)[c - 18];
  uint8_t* next;
  if (c - k < 18) {
    spec->radix4 = YFft::OffsetOf(spec, dst);
    next = YSIMD(ipps_initTabTwd_L1_32f)(c - k, base, baseOrder, reinterpret_cast<float*>(dst));
    spec->workSize = int32_t(Align32(8 * (int64_t(1) << (c - k))));
  } else {
    next = BuildLevels(spec, c - k, depth + 1, base, baseOrder, dst);
  }
  spec->levelColumns[depth] = YFft::OffsetOf(spec, next);
  BuildLevel(c, base, baseOrder, reinterpret_cast<float*>(next));
  const int32_t block = int32_t(8 * (int64_t(1) << YSIMD(LargeBlockOrder)[c - 18]));
  if (spec->workSize < block) spec->workSize = block;
  // BuildLevel fills 8 (2^c - R) bytes of this. For k = 3 the radix-4 stage takes 24R and the
  // radix-2 stage 32R, together 56R out of 64R reserved.
  return next + 8 * (int64_t(1) << c);
}

// In-place bit reversal of d complex values with the normal table
// (t[j] = 2 rev(j) over c - 2 bits): rev(4j + s) = rev2(s) d/4 + t[j] / 2.
void BitReverse(float* data, int64_t d, const int32_t* table) {
  static const int kRev2[4] = {0, 2, 1, 3};
  const int64_t quarter = d / 4;
  for (int64_t j = 0; j < quarter; ++j) {
    for (int s = 0; s < 4; ++s) {
      const int64_t i = 4 * j + s;
      const int64_t r = kRev2[s] * quarter + table[j] / 2;
      // Each pair is met twice, once from either end; swapping only when i < r keeps the second
      // visit from undoing the first.
      if (i < r) {
        float t[2];
        std::memcpy(t, data + 2 * i, 8);
        std::memcpy(data + 2 * i, data + 2 * r, 8);
        std::memcpy(data + 2 * r, t, 8);
      }
    }
  }
}

// Kept apart from its callers: the recursion never goes deeper than the
// record's column tables, which the compiler cannot tell from copies of itself
// specialised for deeper levels.
template <bool kInverse>
__attribute__((noipa)) void Level(const FFTSpec_R_32f* spec, float* data, int c, int depth, float* work,
                                  bool scaled) {
  const int k = YSIMD(LargeSplit)[c - 18];
  const int64_t R = int64_t(1) << (c - k), K = int64_t(1) << k;
  const int64_t w = int64_t(1) << (YSIMD(LargeBlockOrder)[c - 18] - k);
  // Inner transforms, left in quad-split layout.
  for (int64_t j = 0; j < K; ++j) {
    float* block = data + 2 * j * R;
    if (c - k <= 17) {
      const float* tw = YFft::TableAt<const float>(spec, spec->radix4);
      if (kInverse) {
        YSIMD(ipps_cRadix4Inv_32fc)(block, int(R), tw, work, 0);
      } else {
        YSIMD(ipps_cRadix4Fwd_32fc)(block, int(R), tw, work, 0);
      }
      // Only the innermost transforms scale. Each value passes through one of them, so the factor
      // is applied once, and the linear column stages carry it through.
      if (scaled) {
        const float f = spec->scale;
        for (int64_t i = 0; i < 2 * R; ++i) block[i] *= f;
      }
    } else {
      Level<kInverse>(spec, block, int(c - k), depth + 1, work, scaled);
    }
  }
  // Column stages.
  const float* tau = YFft::TableAt<const float>(spec, spec->levelColumns[depth]);
  // tau is not reset between column blocks, because every block has its own twiddles. The inner
  // transforms are done with work by now, so the columns may reuse it.
  for (int64_t o = 0; o < R; o += w) {
    YSIMD(ipps_cFft_BlkMerge_32fc)(data + 2 * o, work, int(R), int(K), int(w));
    // For k = 3, blocks goes from 8 to 2: one radix-4 stage joins rows of w into two runs of 4w,
    // then the radix-2 stage joins those into 8w. tau moves on by 6w + 8w floats.
    int64_t L = w, blocks = K;
    for (int s = 0; s < k / 2; ++s) {
      blocks /= 4;
      if (kInverse) {
        YSIMD(ipps_cFftInv_Fact4_32fc)(work, work, int(L), int(blocks), tau);
      } else {
        YSIMD(ipps_cFftFwd_Fact4_32fc)(work, work, int(L), int(blocks), tau);
      }
      tau += 6 * L;
      L *= 4;
    }
    if (k % 2 == 1) {
      if (kInverse) {
        YSIMD(ipps_cFftInv_Fact2_32fc)(work, work, int(L), 1, tau);
      } else {
        YSIMD(ipps_cFftFwd_Fact2_32fc)(work, work, int(L), 1, tau);
      }
      tau += 2 * L;
    }
    // Only the outermost level interleaves; inner results are read again by the next level's
    // column stages, which expect quad-split groups.
    YSIMD(ipps_cFft_BlkSplit_32fc)(data + 2 * o, work, int(R), int(K), int(w), depth == 0 ? 1 : 0);
  }
}

template <bool kInverse>
void Large(const FFTSpec_R_32f* spec, const float* src, float* dst, int c, uint8_t* work) {
  const int64_t D = int64_t(1) << c;
  // src must be dst itself or not overlap it at all, as memcpy requires; all later steps work in
  // place on dst.
  if (src != dst) std::memcpy(dst, src, 8 * size_t(D));
  BitReverse(dst, D, YFft::TableAt<const int32_t>(spec, spec->bitReversal));
  const bool scaled = kInverse ? spec->inverseScaled == 1 : spec->forwardScaled == 1;
  Level<kInverse>(spec, dst, c, 0, reinterpret_cast<float*>(work), scaled);
}

}  // namespace

extern "C" uint8_t* YSIMD(ipps_initTabTwd_Large_32f)(FFTSpec_R_32f* spec, int c, const float* base, int baseOrder,
                                                 uint8_t* dst, uint8_t*) {
  // The normal table of c bits (t[j] = 2 rev(j) over c - 2 bits, then 0).
  int32_t* table = YFft::TableAt<int32_t>(spec, spec->bitReversal);
  const int64_t quarter = (int64_t(1) << c) / 4;
  for (int64_t j = 0; j < quarter; ++j) {
    uint32_t r = 0;
    // Bit b of j moves to bit c - 3 - b. With c = 5, j = 1 gives r = 4 and an entry of 8.
    for (int b = 0; b < c - 2; ++b) r |= uint32_t((j >> b) & 1) << (c - 3 - b);
    table[j] = int32_t(2 * r);
  }
  table[quarter] = 0;
  spec->workSize = 0;
  uint8_t* end = BuildLevels(spec, c, 0, base, baseOrder, dst);
  if (c >= 19 && spec->workSize < 65536) spec->workSize = 65536;
  return AlignPtr(end);
}

extern "C" void YSIMD(ipps_cFftFwd_Large_32fc)(const FFTSpec_R_32f* spec, const float* src, float* dst, int c,
                                           uint8_t* work) {
  Large<false>(spec, src, dst, c, work);
}

extern "C" void YSIMD(ipps_cFftInv_Large_32fc)(const FFTSpec_R_32f* spec, const float* src, float* dst, int c,
                                           uint8_t* work) {
  Large<true>(spec, src, dst, c, work);
}
