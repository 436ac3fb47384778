// Kept apart from the SSSE3 long transforms: the forward column twiddle forms
// the imaginary part as re wi + im wr (SSSE3: im wr + re wi), which decides
// which NaN comes out, and rows and column blocks have this build's sizes.
#include "vector/simd/splitfft/YSimdSplitFftLarge.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "vector/YFftTables.h"
#include "vector/YVectorOrderedAdd.h"
#include "vector/simd/splitfft/YSimdSplitFftKernels.h"
#include "vector/simd/splitfft/YSimdSplitFftTables.h"

using YFft::AlignUp32;

namespace {

// Indexed by length - 9, lengths 9..32.
// The builds split the large lengths into rows and column blocks of
// their own sizes, and the SSE3 build's radix-4 rows go one length further.
#if YSIMD_SPLIT_FFT_ON_SSSE3_ENGINES
constexpr int32_t kRowBits[24] = {0, 0, 0, 0, 0, 0, 0, 0, 3, 4, 4, 4, 5, 8, 8, 8, 8, 8, 8, 8, 8, 8, 0, 0};
// Shares its index with kRowBits; the difference of the two entries is log2 of the columns in a
// block. Length 17 has 9 - 3 = 6, so a block is 64 columns of 8 rows, 512 elements.
constexpr int32_t kBlockBits[24] = {0, 0, 0, 0, 0, 0, 0, 0, 9, 10, 10, 10, 13, 15, 15, 15, 15, 15, 15, 15, 15, 15, 0, 0};
constexpr int kMaxRowBits = 16;
#else
constexpr int32_t kRowBits[24] = {0, 0, 0, 0, 0, 0, 0, 4, 4, 4, 5, 6, 6, 8, 8, 8, 8, 8, 8, 8, 8, 8, 0, 0};
constexpr int32_t kBlockBits[24] = {0, 0, 0, 0, 0, 0, 0, 9, 10, 10, 13, 13, 13, 14, 14, 14, 14, 14, 14, 14, 14, 14, 0, 0};
// Length 24 leaves rows of 24 - 8 = 16 bits, too long here, so they are split again into 4 and 12.
// Length 23 leaves 15 and goes straight to the radix-4 passes.
constexpr int kMaxRowBits = 15;
#endif
constexpr int kTileBits = 6;

int64_t RoundDown32(int64_t x) { return x & ~int64_t(31); }

// The lengths of the levels, level 0 first, and the innermost row length.
int Levels(int length, int* levels, int* innermost) {
  int count = 0;
  int lv = length;
  for (;;) {
    levels[count++] = lv;
    const int row = lv - YSIMD_SPLIT_FFT::LargeRowBits(lv);
    // The limit of three matches the callers' levels arrays. Length 26 gives 26 - 8 = 18, then 18
    // - 4 = 14, so levels holds 26 and 18, innermost is 14 and the count is 2.
    if (row <= kMaxRowBits || count == 3) {
      *innermost = row;
      return count;
    }
    lv = row;
  }
}

// Four complex values, stored as four real parts and then four imaginary parts. A group fills the
// same 32 bytes as four interleaved values, so element offsets that are multiples of four hold in
// both layouts.
struct Split {
  __m128 re, im;
};
// The aligned load needs p on a 16-byte boundary, which the work buffer and the twiddle tables
// have to provide.
inline Split LoadGroup(const float* p) { return {_mm_load_ps(p), _mm_load_ps(p + 4)}; }
inline void StoreGroup(float* p, Split v) {
  _mm_store_ps(p, v.re);
  _mm_store_ps(p + 4, v.im);
}
// When both operands are NaN, an SSE add returns the first one, so swapping a and b here or in
// Twist can change the result bits.
inline Split Add(Split a, Split b) { return {YVecOrderedAdd(a.re, b.re), YVecOrderedAdd(a.im, b.im)}; }
inline Split Sub(Split a, Split b) { return {_mm_sub_ps(a.re, b.re), _mm_sub_ps(a.im, b.im)}; }
// Multiplies by w, or by its conjugate for the inverse, so both directions read one table. For a =
// 1 + 2i and w = 3 + 4i the forward form gives -5 + 10i and the inverse 11 + 2i.
template <bool Inv>
inline Split Twist(Split a, const float* w) {
  const __m128 wr = _mm_load_ps(w), wi = _mm_load_ps(w + 4);
  if (Inv) {
    return {YVecOrderedAdd(_mm_mul_ps(a.re, wr), _mm_mul_ps(a.im, wi)),
            _mm_sub_ps(_mm_mul_ps(a.im, wr), _mm_mul_ps(a.re, wi))};
  }
  return {_mm_sub_ps(_mm_mul_ps(a.re, wr), _mm_mul_ps(a.im, wi)),
          YVecOrderedAdd(_mm_mul_ps(a.re, wi), _mm_mul_ps(a.im, wr))};
}
// Multiplies by -i forward and by i for the inverse: 1 + 2i becomes 2 - i or -2 + i. The xor flips
// the sign bit itself, so a zero changes sign too, which subtracting from zero would not do.
template <bool Inv>
inline Split QuarterTurn(Split a) {
  const __m128 sign = _mm_set1_ps(-0.0f);
  if (Inv) return {_mm_xor_ps(a.im, sign), a.re};
  return {a.im, _mm_xor_ps(a.re, sign)};
}

// Radix-4 butterflies on count blocks, each joining four transforms of l elements into one of 4 l.
// The twiddles start over for every block, since they depend only on the position inside it. All
// four groups are loaded before any is stored, so dst may be src, as Level uses it.
template <bool Inv>
void Fact4(const float* src, float* dst, int64_t l, int64_t count, const float* twiddles) {
  for (int64_t b = 0; b < count; ++b) {
    const float* in = src + 8 * l * b;
    float* out = dst + 8 * l * b;
    const float* t = twiddles;
    for (int64_t t4 = 0; t4 < l; t4 += 4, t += 24) {
      const int64_t at = 2 * t4;
      const Split q0 = LoadGroup(in + at), q1 = LoadGroup(in + at + 2 * l);
      const Split q2 = LoadGroup(in + at + 4 * l), q3 = LoadGroup(in + at + 6 * l);
      // The data is in bit-reversed order, so the second and third quarters have changed places:
      // q2 takes the first power of the twiddle, q1 the second and q3 the third. The init function
      // writes the powers at floats 0, 8 and 16 of each group in that order.
      const Split b1 = Twist<Inv>(q2, t), b2 = Twist<Inv>(q1, t + 8), b3 = Twist<Inv>(q3, t + 16);
      const Split s02 = Add(q0, b2), d02 = Sub(q0, b2);
      const Split s13 = Add(b1, b3), d13 = QuarterTurn<Inv>(Sub(b1, b3));
      StoreGroup(out + at, Add(s02, s13));
      StoreGroup(out + at + 2 * l, Add(d02, d13));
      StoreGroup(out + at + 4 * l, Sub(s02, s13));
      StoreGroup(out + at + 6 * l, Sub(d02, d13));
    }
  }
}

// The radix-2 step that finishes an odd number of row bits. It joins two halves of l elements with
// one twiddle group of eight floats per four lanes, and like Fact4 it may run in place.
template <bool Inv>
void Fact2(const float* src, float* dst, int64_t l, int64_t count, const float* twiddles) {
  for (int64_t b = 0; b < count; ++b) {
    const float* in = src + 4 * l * b;
    float* out = dst + 4 * l * b;
    const float* t = twiddles;
    for (int64_t t4 = 0; t4 < l; t4 += 4, t += 8) {
      const int64_t at = 2 * t4;
      const Split a = LoadGroup(in + at);
      const Split w = Twist<Inv>(LoadGroup(in + at + 2 * l), t);
      StoreGroup(out + at, Add(a, w));
      StoreGroup(out + at + 2 * l, Sub(a, w));
    }
  }
}

inline float* Floats(uint8_t* p) { return reinterpret_cast<float*>(p); }

// Bit reversal of 2^length complex values into dst by 64 x 64 tiles (or the
// plain permutation for the first large length).
void Reverse(const YSplitFftSpec* spec, const float* src, float* dst, int length, uint8_t* work) {
  const int64_t n = int64_t(1) << length;
  const int32_t* table = YFft::TableAt<int32_t>(spec, spec->bitReversal);
  if (length == YSIMD_SPLIT_FFT::kLargeFrom) {
    if (src != dst) std::memcpy(dst, src, size_t(8 * n));
    YSIMD(ipps_BitRev1_C)(dst, int(n), table);
    return;
  }
  // The table starts with one entry per tile, the element offset of its partner tile, and the
  // index pairs for reversal inside a tile follow. For 2^18 points there are 64 tiles, tile u
  // starts at element 64 u, and its 64 rows lie 4096 elements apart.
  const int64_t tiles = n >> (2 * kTileBits);
  const int32_t* pairs = table + tiles;
  const int64_t side = int64_t(1) << kTileBits;
  const int64_t rowStride = n >> kTileBits;  // elements between tile rows
  float* first = Floats(work);
  float* second = first + 2 * side * side;
  auto gather = [&](const float* from, int64_t offset, float* tile) {
    for (int64_t r = 0; r < side; ++r)
      std::memcpy(tile + 2 * side * r, from + 2 * (offset + r * rowStride), size_t(8 * side));
  };
  auto scatter = [&](float* to, int64_t offset, const float* tile) {
    for (int64_t r = 0; r < side; ++r)
      std::memcpy(to + 2 * (offset + r * rowStride), tile + 2 * side * r, size_t(8 * side));
  };
  // Out of place, each destination tile is read from its partner in src, so one tile buffer is
  // enough and src stays unchanged. Longer transforms are copied first and then permuted in place.
  if (src != dst && length <= 18) {
    for (int64_t u = 0; u < tiles; ++u) {
      gather(src, table[u], first);
      YSIMD(ipps_cBitRev1_Blk)(first, int(side * side), pairs);
      scatter(dst, side * u, first);
    }
    return;
  }
  if (src != dst) std::memcpy(dst, src, size_t(8 * n));
  for (int64_t u = 0; u < tiles; ++u) {
    const int64_t own = side * u, partner = table[u];
    // The pair was already exchanged when the loop stood at the lower of the two offsets; doing it
    // again would undo the swap.
    if (own > partner) continue;
    gather(dst, own, first);
    YSIMD(ipps_cBitRev1_Blk)(first, int(side * side), pairs);
    if (own == partner) {
      scatter(dst, own, first);
      continue;
    }
    gather(dst, partner, second);
    YSIMD(ipps_cBitRev1_Blk)(second, int(side * side), pairs);
    // Both tiles are in the work buffer by now, so writing one over the other's place loses
    // nothing.
    scatter(dst, partner, first);
    scatter(dst, own, second);
  }
}

// One level in place on bit-reversed data: rows, then column blocks. The
// result is interleaved at level 0 and stays in the split layout below it.
// Kept apart from its callers: the recursion never goes deeper than the three
// column tables of the record, which the compiler cannot tell from copies of
// itself specialised for deeper levels.
template <bool Inv>
__attribute__((noipa)) void Level(const YSplitFftSpec* spec, float* data, int length, int level, uint8_t* work) {
  const int rowBits = YSIMD_SPLIT_FFT::LargeRowBits(length);
  const int blockBits = YSIMD_SPLIT_FFT::LargeBlockBits(length);
  const int64_t rows = int64_t(1) << rowBits;
  const int64_t rowLength = int64_t(1) << (length - rowBits);
  const int64_t width = int64_t(1) << (blockBits - rowBits);
  const bool scaled = Inv ? spec->inverseScaled != 0 : spec->forwardScaled != 0;
  const float* radix4 = YFft::TableAt<float>(spec, spec->radix4);
  for (int64_t q = 0; q < rows; ++q) {
    float* row = data + 2 * rowLength * q;
    if (length - rowBits <= kMaxRowBits) {
      (Inv ? YSIMD(ipps_cRadix4Inv_32fc) : YSIMD(ipps_cRadix4Fwd_32fc))(row, int(rowLength), radix4, work, 0);
      // Scaling belongs to the innermost rows alone. Deeper levels reach this line through the
      // recursion, so each element is multiplied once however many levels there are.
      if (scaled) {
        const __m128 f = _mm_set1_ps(spec->scale);
        for (int64_t i = 0; i < 2 * rowLength; i += 4) _mm_storeu_ps(row + i, _mm_mul_ps(_mm_loadu_ps(row + i), f));
      }
    } else {
      Level<Inv>(spec, row, length - rowBits, level + 1, work);
    }
  }
  const float* tw = YFft::TableAt<float>(spec, spec->columns[level]);
  // The rows, deeper levels included, are done with work at this point, so the column buffer can
  // take the same memory. That is why the size function takes the largest need and not the sum.
  float* buffer = Floats(work);
  for (int64_t f = 0; f < rowLength; f += width) {
    YSIMD(ipps_cFft_BlkMerge_32fc)(data + 2 * f, buffer, int(rowLength), int(rows), int(width));
    int p = 0;
    // Each pass makes l four times longer, and tw runs on through all passes and blocks without a
    // reset, in the order the init function wrote it. With 32 rows the counts are 8 and 2, and the
    // radix-2 step below joins the last two halves.
    for (int64_t l = width; 2 * (p + 1) <= rowBits; ++p, l *= 4) {
      Fact4<Inv>(buffer, buffer, l, rows / (4 * l / width), tw);
      tw += 6 * l;
    }
    if (rowBits % 2 == 1) {
      const int64_t l = width << (rowBits - 1);
      Fact2<Inv>(buffer, buffer, l, 1, tw);
      tw += 2 * l;
    }
    // Only level 0 converts to interleaved order. A deeper level's output is a row of the level
    // above, whose column passes load it as split groups.
    YSIMD(ipps_cFft_BlkSplit_32fc)(data + 2 * f, buffer, int(rowLength), int(rows), int(width), level == 0 ? 1 : 0);
  }
}

}  // namespace

namespace YSIMD_SPLIT_FFT {
int LargeRowBits(int length) { return (length >= 9 && length <= 32) ? kRowBits[length - 9] : 0; }
int LargeBlockBits(int length) { return (length >= 9 && length <= 32) ? kBlockBits[length - 9] : 0; }
}  // namespace YSIMD_SPLIT_FFT

extern "C" {

// The table holds the innermost radix-4 twiddles plus 8 * 2^lv bytes for each level, the same
// amount by which the init function advances. The work size has to cover the longest radix-4 row
// and the largest column block.
void YSIMD(ipps_getSizesTwd_Large_32f)(int length, int* tableBytes, int* initBytes, int* workBytes) {
  int levels[3];
  int innermost = 0;
  const int count = Levels(length, levels, &innermost);
  int64_t table = RoundDown32(8 * (int64_t(1) << innermost) + 39);
  int64_t work = 8 * (int64_t(1) << innermost);
  for (int i = 0; i < count; ++i) {
    table += 8 * (int64_t(1) << levels[i]);
    work = std::max(work, 8 * (int64_t(1) << YSIMD_SPLIT_FFT::LargeBlockBits(levels[i])));
  }
  // Reverse needs two tiles of 64 x 64 complex values, 2 * 4096 * 8 = 65536 bytes. The plain
  // permutation at kLargeFrom uses no work memory.
  if (length > YSIMD_SPLIT_FFT::kLargeFrom) work = std::max<int64_t>(work, 65536);
  *tableBytes = int(table);
  *initBytes = 0;
  *workBytes = int(work);
}

// Writes the radix-4 table at destination, then the column tables from the innermost level
// outwards, and returns the aligned end for the caller's next table. spec->bitReversal must be set
// before the call, because the permutation is written through it.
uint8_t* YSIMD(ipps_initTabTwd_Large_32f)(YSplitFftSpec* spec, int length, const float* sine, int sineOrder,
                                      uint8_t* destination, uint8_t* /*scratch*/) {
  int32_t* bitReversal = YFft::TableAt<int32_t>(spec, spec->bitReversal);
  if (length == YSIMD_SPLIT_FFT::kLargeFrom) {
    YSIMD(ipps_initTabBitRevNorm)(length, bitReversal);
  } else {
    YSIMD(ipps_initTabBitRevLarge)(length, kTileBits, bitReversal);
  }
  int levels[3];
  int innermost = 0;
  const int count = Levels(length, levels, &innermost);
  float* radix4 = reinterpret_cast<float*>(destination);
  spec->radix4 = YFft::OffsetOf(spec, radix4);
  uint8_t* next = YSIMD(ipps_initTabTwd_L1_32f)(innermost, sine, sineOrder, radix4);
  for (int level = count - 1; level >= 0; --level) {
    const int lv = levels[level];
    const int rowBits = YSIMD_SPLIT_FFT::LargeRowBits(lv);
    const int64_t rowLength = int64_t(1) << (lv - rowBits);
    const int64_t width = int64_t(1) << (YSIMD_SPLIT_FFT::LargeBlockBits(lv) - rowBits);
    float* out = reinterpret_cast<float*>(next);
    spec->columns[level] = YFft::OffsetOf(spec, out);
    for (int64_t f = 0; f < rowLength; f += width) {
      int p = 0;
      for (int64_t quarterRows = 1; 2 * (p + 1) <= rowBits; ++p, quarterRows *= 4) {
        // log2 of the transform length once this pass is done, which is the full turn of its
        // twiddles. For length 16 with 4 row bits the passes have 14 and then 16.
        const int spanBits = lv - rowBits + 2 * (p + 1);
        for (int64_t t = 0; t < width * quarterRows; t += 4, out += 24) {
          for (int lane = 0; lane < 4; ++lane) {
            // The element's position within its quarter: the column, plus one row length for each
            // row already joined. With 32 columns, rows of 4096 and f = 32, t + lane = 35 is
            // column 35 of row 1, so j = 35 + 4096 = 4131.
            const int64_t j = f + (t + lane) % width + rowLength * ((t + lane) / width);
            for (int m = 1; m <= 3; ++m)
              YFft::Twiddle(sine, sineOrder, spanBits, m * j, &out[8 * (m - 1) + lane], &out[8 * (m - 1) + 4 + lane]);
          }
        }
      }
      if (rowBits % 2 == 1) {
        const int64_t lanes = width << (rowBits - 1);
        for (int64_t t = 0; t < lanes; t += 4, out += 8) {
          for (int lane = 0; lane < 4; ++lane) {
            const int64_t j = f + (t + lane) % width + rowLength * ((t + lane) / width);
            YFft::Twiddle(sine, sineOrder, lv, j, &out[lane], &out[4 + lane]);
          }
        }
      }
    }
    // The passes fill 2 * rowLength * (rows - 1) floats, a little less than the space skipped:
    // 122880 of 131072 for length 16 with 16 rows. The step has to agree with the size function.
    next = AlignUp32(reinterpret_cast<float*>(next) + 2 * (int64_t(1) << lv));
  }
  int tableBytes = 0, initBytes = 0, workBytes = 0;
  YSIMD(ipps_getSizesTwd_Large_32f)(length, &tableBytes, &initBytes, &workBytes);
  spec->workSize = workBytes;
  return next;
}

// Reverse must run first, as Level expects bit-reversed input. src may equal dst, and the result
// in dst is interleaved.
void YSIMD(ipps_cFftFwd_Large_32fc)(const YSplitFftSpec* spec, const float* src, float* dst, int length, uint8_t* work) {
  Reverse(spec, src, dst, length, work);
  Level<false>(spec, dst, length, 0, work);
}

void YSIMD(ipps_cFftInv_Large_32fc)(const YSplitFftSpec* spec, const float* src, float* dst, int length, uint8_t* work) {
  Reverse(spec, src, dst, length, work);
  Level<true>(spec, dst, length, 0, work);
}

// Runs one level and those below it without the permutation, so data must already be in
// bit-reversed order. For a level other than 0 the result stays split, and level also picks the
// column table.
void YSIMD(ipps_cFftFwd_LargeLevel_32fc)(const YSplitFftSpec* spec, float* data, int length, int level, uint8_t* work) {
  Level<false>(spec, data, length, level, work);
}

void YSIMD(ipps_cFftInv_LargeLevel_32fc)(const YSplitFftSpec* spec, float* data, int length, int level, uint8_t* work) {
  Level<true>(spec, data, length, level, work);
}

void YSIMD(ipps_cFftFwd_Fact4_32fc)(const float* src, float* dst, int l, int count, const float* twiddles) {
  Fact4<false>(src, dst, l, count, twiddles);
}
void YSIMD(ipps_cFftInv_Fact4_32fc)(const float* src, float* dst, int l, int count, const float* twiddles) {
  Fact4<true>(src, dst, l, count, twiddles);
}
void YSIMD(ipps_cFftFwd_Fact2_32fc)(const float* src, float* dst, int l, int count, const float* twiddles) {
  Fact2<false>(src, dst, l, count, twiddles);
}
void YSIMD(ipps_cFftInv_Fact2_32fc)(const float* src, float* dst, int l, int count, const float* twiddles) {
  Fact2<true>(src, dst, l, count, twiddles);
}

// Gathers one column block: the rows, stride elements apart in src, become adjacent in buffer, so
// the column passes work on compact memory.
void YSIMD(ipps_cFft_BlkMerge_32fc)(const float* src, float* buffer, int stride, int rows, int width) {
  for (int64_t r = 0; r < rows; ++r)
    std::memcpy(buffer + 2 * int64_t(width) * r, src + 2 * int64_t(stride) * r, size_t(8) * width);
}

void YSIMD(ipps_cFft_BlkSplit_32fc)(float* dst, const float* buffer, int stride, int rows, int width, int convert) {
  for (int64_t r = 0; r < rows; ++r) {
    float* to = dst + 2 * int64_t(stride) * r;
    const float* from = buffer + 2 * int64_t(width) * r;
    if (!convert) {
      std::memcpy(to, from, size_t(8) * width);
      continue;
    }
    // Unpacking re0..re3 and im0..im3 gives re0 im0 re1 im1 and then re2 im2 re3 im3. The buffer
    // must be 16-byte aligned, while the destination need not be.
    for (int64_t g = 0; g < width; g += 4) {
      const __m128 re = _mm_load_ps(from + 2 * g), im = _mm_load_ps(from + 2 * g + 4);
      _mm_storeu_ps(to + 2 * g, _mm_unpacklo_ps(re, im));
      _mm_storeu_ps(to + 2 * g + 4, _mm_unpackhi_ps(re, im));
    }
  }
}

// The same gathering for data that keeps real and imaginary parts in separate arrays, hence 4
// bytes per element and not 8.
void YSIMD(ipps_crFft_BlkMerge_32f)(const float* srcRe, const float* srcIm, float* bufferRe, float* bufferIm, int stride,
                                int rows, int width) {
  for (int64_t r = 0; r < rows; ++r) {
    std::memcpy(bufferRe + int64_t(width) * r, srcRe + int64_t(stride) * r, size_t(4) * width);
    std::memcpy(bufferIm + int64_t(width) * r, srcIm + int64_t(stride) * r, size_t(4) * width);
  }
}

void YSIMD(ipps_crFft_BlkSplit_32f)(float* dstRe, float* dstIm, const float* bufferRe, const float* bufferIm, int stride,
                                int rows, int width) {
  for (int64_t r = 0; r < rows; ++r) {
    std::memcpy(dstRe + int64_t(stride) * r, bufferRe + int64_t(width) * r, size_t(4) * width);
    std::memcpy(dstIm + int64_t(stride) * r, bufferIm + int64_t(width) * r, size_t(4) * width);
  }
}

}  // extern "C"
