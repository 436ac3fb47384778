/*
 * Computes large complex FFTs by bit-reversing the input into dst and then working there in place.
 * Short lengths run 1024-point transforms and join them with radix-2 stages. Longer ones are
 * treated as u rows of a points: the rows are transformed, nested once more if still too long,
 * then twiddled and transformed down the columns. The size functions, the table builders and the
 * transforms all follow the same split from LargeSplitOrder, so a change to the split or a table
 * layout must reach all three. Sizes come first, then the tables, then any number of transforms.
 */
#include "vector/YFftLarge.h"

#include <algorithm>

#include "vector/YFftComplex.h"
#include "vector/YFftKernels.h"
#include "vector/YFftTables.h"

using namespace YFft;

namespace {

// Column bits for c = 9..32.
constexpr int32_t kSplitOrder[24] = {0, 0, 0, 0, 5, 6, 7, 8, 8, 8, 10, 10, 10, 10, 8, 8, 10, 10, 10, 10, 10, 10, 0, 0};

constexpr int64_t RoundUp32(int64_t x) { return (x + 31) & ~int64_t(31); }

// The blocked method's radix-4 table of order 10 with room to spare.
constexpr int64_t kBlockedRadix4Bytes = 8224;

// Adds up what the builders write: inner tables, the column radix-4 table, then 8 bytes for each
// of the n twiddles. For c = 13, t = 5 leaves rows of 256, giving 2080 + 288 + 65536 = 67904
// bytes. The bit-reversal table is not counted.
int64_t TableBytes(int c) {
  const int t = LargeSplitOrder(c);
  const int64_t n = int64_t(1) << c;
  if (t == 0) return RoundUp32(2 * n) + kBlockedRadix4Bytes;
  const int ci = c - t;
  const int64_t a = int64_t(1) << ci;
  const int64_t u = int64_t(1) << t;
  int64_t inner;
  if (ci >= 11) {
    inner = LargeSplitOrder(ci) != 0 ? TableBytes(ci) : RoundUp32(2 * a) + kBlockedRadix4Bytes;
  } else {
    inner = RoundUp32(8 * a + 8);
  }
  return inner + RoundUp32(8 * u + 8) + 8 * n;
}

int64_t ScratchBytes(int c) {
  const int t = LargeSplitOrder(c);
  if (t == 0) return 0;
  const int ci = c - t;
  const int64_t u = int64_t(1) << t;
  const int64_t inner = (ci >= 11 && LargeSplitOrder(ci) != 0) ? ScratchBytes(ci) : 0;
  return inner + RoundUp32(u + 4) + 32 * u;
}

// Takes the maximum over levels, not the sum, because a nested level finishes with the work area
// before the outer level's columns use it. Four columns of u complex floats need 32 * u bytes: for
// c = 23, max(4096, 8192) = 8192.
int64_t WorkBytes(int c) {
  const int t = LargeSplitOrder(c);
  if (t == 0) return 0;
  const int ci = c - t;
  const int64_t u = int64_t(1) << t;
  const int64_t inner = (ci >= 11 && LargeSplitOrder(ci) != 0) ? WorkBytes(ci) : 0;
  return std::max(inner, 32 * u);
}

uint8_t* BuildBlocked(FFTSpec_R_32f* spec, int c, const float* sine, int sineOrder, uint8_t* at) {
  spec->radix4 = OffsetOf(spec, at);
  uint8_t* end = px_ipps_initTabTwd_L1_32f(10, sine, sineOrder, reinterpret_cast<float*>(at));
  spec->blocked = OffsetOf(spec, end);
  float* table = reinterpret_cast<float*>(end);
  // A quarter turn of twiddles is enough, since Blocked derives the second quarter from the first.
  const int64_t quarter = (int64_t(1) << c) / 4;
  for (int64_t i = 0; i < quarter; ++i) Twiddle(sine, sineOrder, c, i, &table[2 * i], &table[2 * i + 1]);
  return AlignUp32(table + 2 * quarter);
}

// The header has room for three four-step levels; the split-order table
// nests at most two.
constexpr int kLevels = 3;

template <int d>
uint8_t* BuildLevel(FFTSpec_R_32f* spec, int c, const float* sine, int sineOrder, uint8_t* at, uint8_t* scratch) {
  const int t = LargeSplitOrder(c);
  const int ci = c - t;
  const int64_t u = int64_t(1) << t;
  const int64_t a = int64_t(1) << ci;
  uint8_t* end = at;
  if (ci <= 10) {
    spec->radix4 = OffsetOf(spec, at);
    end = px_ipps_initTabTwd_L1_32f(ci, sine, sineOrder, reinterpret_cast<float*>(at));
  } else if (LargeSplitOrder(ci) != 0) {
    // The constexpr test ends the template recursion, which would otherwise instantiate without
    // limit.
    if constexpr (d + 1 < kLevels) end = BuildLevel<d + 1>(spec, ci, sine, sineOrder, at, scratch);
  } else {
    end = BuildBlocked(spec, ci, sine, sineOrder, at);
  }
  // Each level keeps its own column tables under index d, while radix4 and blocked are single
  // fields because only the innermost level sets them.
  spec->levelRadix4[d] = OffsetOf(spec, end);
  uint8_t* columnsAt = px_ipps_initTabTwd_L1_32f(t, sine, sineOrder, reinterpret_cast<float*>(end));
  spec->levelColumns[d] = OffsetOf(spec, columnsAt);
  float* columns = reinterpret_cast<float*>(columnsAt);

  // Four column buffers, then the bit-reversal table of the column length.
  float* buffers = reinterpret_cast<float*>(scratch);
  int32_t* bitReversal = reinterpret_cast<int32_t*>(scratch + 32 * u);
  px_ipps_initTabBitRev(t, bitReversal);
  for (int64_t g = 0; g < a / 4; ++g) {
    for (int j = 0; j < 4; ++j) {
      float* buffer = buffers + 2 * u * j;
      // Row i holds the transform of the samples with residue rev(i), so its twiddle exponent at
      // column p is rev(i) * p. The buffer is filled by r and then bit-reversed to get that order.
      // With c = 13, row 1 has r = 16, so column 5 takes exponent 80.
      for (int64_t r = 0; r < u; ++r) Twiddle(sine, sineOrder, c, r * (4 * g + j), &buffer[2 * r], &buffer[2 * r + 1]);
      px_ipps_BitRev1_8(buffer, int(u), bitReversal);
    }
    // Interleaves the four columns so that Level reads the twiddles strictly in sequence; row 1 of
    // column 5 lands at (1 * 32 + 1) * 4 + 1 = 133 when u = 32.
    for (int64_t i = 0; i < u; ++i) {
      for (int j = 0; j < 4; ++j) {
        const float* buffer = buffers + 2 * u * j;
        float* slot = columns + 2 * ((g * u + i) * 4 + j);
        slot[0] = buffer[2 * i];
        slot[1] = buffer[2 * i + 1];
      }
    }
  }
  // A nested level has already stored its own need here, so the larger one must win.
  spec->workSize = int32_t(std::max<int64_t>(spec->workSize, 32 * u));
  return columnsAt + 8 * (int64_t(1) << c);
}

template <bool Inv>
bool Scaled(const FFTSpec_R_32f* spec) {
  return (Inv ? spec->inverseScaled : spec->forwardScaled) == 1;
}

template <bool Inv>
void Radix4(float* x, int length, const float* table) {
  if (Inv) {
    px_ipps_cRadix4Inv_32fc(x, length, table);
  } else {
    px_ipps_cRadix4Fwd_32fc(x, length, table);
  }
}

void ScaleRun(float* x, int64_t floats, float factor) {
  for (int64_t i = 0; i < floats; ++i) x[i] *= factor;
}

template <bool Inv>
inline void Butterfly(float* y, int64_t k, int64_t r, Cx w) {
  const Cx t = Twist<Inv>(Load(y, k + r), w);
  const Cx a = Load(y, k);
  Store(y, k, Add(a, t));
  Store(y, k + r, Sub(a, t));
}

template <bool Inv>
void Blocked(const FFTSpec_R_32f* spec, float* x, int c) {
  const int64_t nb = int64_t(1) << c;
  const float* radix4 = TableAt<const float>(spec, spec->radix4);
  const float* table = TableAt<const float>(spec, spec->blocked);
  for (int64_t run = 0; run < nb; run += 1024) {
    Radix4<Inv>(x + 2 * run, 1024, radix4);
    // Scaling happens only in the innermost row passes, here or in Level, so each point is scaled
    // exactly once however deep the nesting.
    if (Scaled<Inv>(spec)) ScaleRun(x + 2 * run, 2048, spec->scale);
  }
  // Radix-2 stages; the twiddles go in chunks of 128 consecutive k of the
  // first half-run, each chunk applied to every pair of runs, with k + R/2
  // taken together since W^(k + R/2) = -i W^k (only a quarter turn is stored).
  for (int64_t r = 1024; 2 * r <= nb; r *= 2) {
    // The table holds powers for length nb, so a stage joining runs of r steps through it by nb /
    // (2r). For nb = 4096 and r = 1024 the stride is 2 and the last index is 511 * 2 = 1022,
    // inside the 1024 stored entries.
    const int64_t stride = nb / (2 * r);
    for (int64_t chunk = 0; chunk < r / 2; chunk += 128) {
      for (int64_t g = 0; g < nb; g += 2 * r) {
        float* y = x + 2 * g;
        for (int64_t k = chunk; k < chunk + 128; ++k) {
          const Cx w = Load(table, k * stride);
          const Cx quarter = {w.im, -w.re};
          Butterfly<Inv>(y, k, r, w);
          Butterfly<Inv>(y, k + r / 2, r, quarter);
        }
      }
    }
  }
}

template <bool Inv, int d>
void Level(const FFTSpec_R_32f* spec, int c, float* data, float* work) {
  const int t = LargeSplitOrder(c);
  const int ci = c - t;
  const int64_t u = int64_t(1) << t;
  const int64_t a = int64_t(1) << ci;
  // All rows must be finished before the column pass, which reads from every one of them.
  for (int64_t i = 0; i < u; ++i) {
    float* run = data + 2 * i * a;
    if (ci <= 10) {
      Radix4<Inv>(run, int(a), TableAt<const float>(spec, spec->radix4));
      if (Scaled<Inv>(spec)) ScaleRun(run, 2 * a, spec->scale);
    } else if (LargeSplitOrder(ci) != 0) {
      if constexpr (d + 1 < kLevels) Level<Inv, d + 1>(spec, ci, run, work);
    } else {
      Blocked<Inv>(spec, run, ci);
    }
  }
  const float* columns = TableAt<const float>(spec, spec->levelColumns[d]);
  const float* radix4 = TableAt<const float>(spec, spec->levelRadix4[d]);
  // Columns are gathered four at a time into contiguous storage, since neighbours in a column lie
  // a points apart in data. The grouping needs a to be a multiple of 4.
  for (int64_t g = 0; g < a / 4; ++g) {
    for (int64_t i = 0; i < u; ++i) {
      for (int j = 0; j < 4; ++j) {
        Cx v = Load(data, i * a + 4 * g + j);
        Cx w = Load(columns, (g * u + i) * 4 + j);
        Store(work, j * u + i, Twist<Inv>(v, w));
      }
    }
    for (int j = 0; j < 4; ++j) Radix4<Inv>(work + 2 * u * j, int(u), radix4);
    for (int64_t q = 0; q < u; ++q) {
      for (int j = 0; j < 4; ++j) Store(data, q * a + 4 * g + j, Load(work, j * u + q));
    }
  }
}

template <bool Inv>
void Transform(const FFTSpec_R_32f* spec, const float* src, float* dst, int c, uint8_t* work) {
  const int32_t* bitReversal = TableAt<const int32_t>(spec, spec->bitReversal);
  const int n = 1 << c;
  // Only identical pointers select the in-place reordering; both paths leave bit-reversed data in
  // dst, the order the row and column kernels expect.
  if (src == dst) {
    px_ipps_BitRev1_8(dst, n, bitReversal);
  } else {
    px_ipps_BitRev2_8(src, dst, n, bitReversal);
  }
  if (LargeSplitOrder(c) == 0) {
    Blocked<Inv>(spec, dst, c);
  } else {
    Level<Inv, 0>(spec, c, dst, reinterpret_cast<float*>(work));
  }
}

}  // namespace

// Orders outside the table read as 0, as do those left unsplit. For c = 23 the result is 8,
// leaving rows of order 15, which split again into 7 and 8.
int YFft::LargeSplitOrder(int c) { return (c >= 9 && c <= 32) ? kSplitOrder[c - 9] : 0; }

extern "C" void px_ipps_getSizesTwd_Large_32f(int c, int* tableBytes, int* scratchBytes, int* workBytes) {
  *tableBytes = int(TableBytes(c));
  *scratchBytes = int(ScratchBytes(c));
  *workBytes = int(WorkBytes(c));
}

extern "C" uint8_t* px_ipps_initTabTwd_Large_32f(FFTSpec_R_32f* spec, int c, const float* sine, int sineOrder,
                                                 uint8_t* first, uint8_t* scratch) {
  // The caller must have set spec->bitReversal to its place beforehand; the other offsets are
  // filled in here as the tables are laid out from first.
  px_ipps_initTabBitRev(c, TableAt<int32_t>(spec, spec->bitReversal));
  if (LargeSplitOrder(c) == 0) {
    spec->workSize = 0;
    return BuildBlocked(spec, c, sine, sineOrder, first);
  }
  return BuildLevel<0>(spec, c, sine, sineOrder, first, scratch);
}

extern "C" void px_ipps_cFftFwd_Large_32fc(const FFTSpec_R_32f* spec, const float* src, float* dst, int c,
                                           uint8_t* work) {
  Transform<false>(spec, src, dst, c, work);
}

extern "C" void px_ipps_cFftInv_Large_32fc(const FFTSpec_R_32f* spec, const float* src, float* dst, int c,
                                           uint8_t* work) {
  Transform<true>(spec, src, dst, c, work);
}
