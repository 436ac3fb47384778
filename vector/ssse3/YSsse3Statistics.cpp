// Maximum, minimum and their positions, SSSE3 build.
// The SSE2 build's position search (vector/sse2/YVectorSse2MinMax.cpp) runs
// lanes with their own indices over the whole array, not blocks of 2048.
#include <emmintrin.h>

#include <cstring>

#include "vector/ssse3/YSsse3Name.h"
#include "vector/YVectorStatistics.h"
#include "vector/ssse3/YSsse3Kernels.h"

namespace {

// Finds the largest or smallest float of an array and, where asked, its position; the direction
// reaches the templates as Greater or Less. Extreme gives the value alone, while Index sends up to
// 33 elements to ShortIndex, which tracks positions lane by lane, and longer arrays to LongIndex,
// which reduces blocks and searches only those that improve the result. The operand order of the
// keeps decides which NaN or signed zero survives, so reordering them can change results. The
// searches read element 0 unconditionally and need len of at least 1.
inline uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// keep-greater(a, b) is a when a > b, else b (so a NaN or an equal zero in
// either place yields b); keep-less likewise with <. The accumulator is a.
struct Greater {
  static float Keep(float a, float b) { return a > b ? a : b; }
  // _mm_max_ps returns its second operand for a NaN or two zeros, the same rule as the scalar
  // form, so vector lanes and scalar tails agree.
  static __m128 Keep(__m128 a, __m128 b) { return _mm_max_ps(a, b); }
  // Strict, so an equal or NaN candidate does not displace the position already held.
  static bool Beyond(float x, float r) { return x > r; }
};
struct Less {
  static float Keep(float a, float b) { return a < b ? a : b; }
  static __m128 Keep(__m128 a, __m128 b) { return _mm_min_ps(a, b); }
  static bool Beyond(float x, float r) { return x < r; }
};

inline float Lane(__m128 v, int k) {
  float lanes[4];
  _mm_storeu_ps(lanes, v);
  return lanes[k];
}

inline __m128 SetLane0(__m128 v, float x) { return _mm_move_ss(v, _mm_set_ss(x)); }

template <typename R>
float Extreme(const float* s, int32_t len) {
  __m128 acc = _mm_set1_ps(s[0]);
  int32_t i = 0;
  // Steps of whole floats cannot bring such an address to a 16-byte boundary, so this path uses
  // unaligned loads throughout.
  if ((Address(s) & 3) != 0) {
    for (; len - i >= 4; i += 4) acc = R::Keep(acc, _mm_loadu_ps(s + i));
  } else {
    float lane0 = s[0];
    for (; i < len && (Address(s + i) & 15) != 0; ++i) lane0 = R::Keep(lane0, s[i]);
    if (i == len) return lane0;
    // Only lane 0 has seen the head; the other lanes still hold s[0], a real element, so they
    // bring in no foreign value.
    acc = SetLane0(acc, lane0);
    // One more vector moves from a 16-byte to a 32-byte boundary. With fewer than four elements
    // left, lane 0 alone has covered everything read so far and can finish.
    if ((Address(s + i) & 16) != 0) {
      if (len - i >= 4) {
        acc = R::Keep(acc, _mm_load_ps(s + i));
        i += 4;
      } else {
        for (; i < len; ++i) lane0 = R::Keep(lane0, s[i]);
        return lane0;
      }
    }
    __m128 a1 = acc, a2 = acc, a3 = acc;
    for (; len - i >= 16; i += 16) {
      _mm_prefetch(reinterpret_cast<const char*>(s + i) + 128, _MM_HINT_T0);
      acc = R::Keep(acc, _mm_load_ps(s + i));
      a1 = R::Keep(a1, _mm_load_ps(s + i + 4));
      a2 = R::Keep(a2, _mm_load_ps(s + i + 8));
      a3 = R::Keep(a3, _mm_load_ps(s + i + 12));
    }
    acc = R::Keep(acc, a2);
    a1 = R::Keep(a1, a3);
    acc = R::Keep(acc, a1);
    for (; len - i >= 4; i += 4) acc = R::Keep(acc, _mm_load_ps(s + i));
  }
  const float t0 = R::Keep(Lane(acc, 0), Lane(acc, 2));
  const float t1 = R::Keep(Lane(acc, 1), Lane(acc, 3));
  float result = R::Keep(t0, t1);
  for (; i < len; ++i) result = R::Keep(result, s[i]);
  return result;
}

struct Found {
  float value;
  int32_t index;
};

template <typename R>
Found ShortIndex(const float* s, int32_t len) {
  Found r{s[0], 0};
  int32_t i = 1;
  // Counts the elements after s[0] up to a 16-byte boundary. For an aligned s the count is 3, so
  // the lanes start at index 4 and the vector path needs len of at least 12.
  int32_t head = 0;
  while (head < 3 && (Address(s + 1 + head) & 15) != 0) ++head;
  if ((Address(s) & 3) == 0 && len - 1 >= head + 8) {
    for (; i <= head; ++i)
      if (R::Beyond(s[i], r.value)) r = {s[i], i};
    Found lane[4] = {r, r, r, r};
    for (; len - i >= 8; i += 8) {
      for (int k = 0; k < 4; ++k)
        if (R::Beyond(s[i + k], lane[k].value)) lane[k] = {s[i + k], i + k};
      for (int k = 0; k < 4; ++k)
        if (R::Beyond(s[i + 4 + k], lane[k].value)) lane[k] = {s[i + 4 + k], i + 4 + k};
    }
    const float t0 = R::Keep(lane[0].value, lane[2].value);
    const float t1 = R::Keep(lane[1].value, lane[3].value);
    const float best = R::Keep(t0, t1);
    // Lanes can tie, so the smallest position wins: a best value at index 5 in one lane and index
    // 8 in another gives 5.
    int32_t index = -1;
    for (const Found& l : lane)
      if (l.value == best && (index < 0 || l.index < index)) index = l.index;
    // Only a NaN first element leaves no lane equal to the result; it keeps position 0.
    r = {best, index < 0 ? r.index : index};
  }
  for (; i < len; ++i)
    if (R::Beyond(s[i], r.value)) r = {s[i], i};
  return r;
}

// Needs a 16-byte aligned block and a count that is a multiple of 8 and at least 8, because the
// first two vectors are loaded unconditionally.
template <typename R>
float BlockExtreme(const float* block, int32_t count) {
  __m128 a0 = _mm_load_ps(block);
  __m128 a1 = _mm_load_ps(block + 4);
  for (int32_t i = 8; i < count; i += 8) {
    a0 = R::Keep(a0, _mm_load_ps(block + i));
    a1 = R::Keep(a1, _mm_load_ps(block + i + 4));
  }
  a0 = R::Keep(a0, a1);
  const float t0 = R::Keep(Lane(a0, 0), Lane(a0, 2));
  const float t1 = R::Keep(Lane(a0, 1), Lane(a0, 3));
  return R::Keep(t0, t1);
}

// Has no length limit: it ends because value came out of this block unchanged. Comparing bits also
// tells -0 from +0.
int32_t FirstWithBits(const float* block, float value) {
  uint32_t want;
  std::memcpy(&want, &value, 4);
  for (int32_t i = 0;; ++i) {
    uint32_t bits;
    std::memcpy(&bits, block + i, 4);
    if (bits == want) return i;
  }
}

template <typename R>
Found LongIndex(const float* s, int32_t len) {
  Found r{s[0], 0};
  int32_t i = 0;
  // When s is not a multiple of 4 bytes, no boundary is met and this loop handles the whole array,
  // leaving body at 0.
  for (; i < len && (Address(s + i) & 15) != 0; ++i)
    if (R::Beyond(s[i], r.value)) r = {s[i], i};
  const int32_t body = (len - i) & ~7;
  if (body > 0) {
    // Subtracting 1 keeps the last block from being empty: a body of 4096 gives two blocks of
    // 2048, and 4104 adds a third of 8.
    const int32_t whole = (body - 1) / 2048;
    for (int32_t b = 0; b <= whole; ++b) {
      const int32_t count = b < whole ? 2048 : body - whole * 2048;
      const float* block = s + i;
      const float best = BlockExtreme<R>(block, count);
      // A later block with an equal extreme fails the strict test, so the earlier position stays
      // and the block is not searched.
      if (R::Beyond(best, r.value)) r = {best, i + FirstWithBits(block, best)};
      i += count;
    }
  }
  for (; i < len; ++i)
    if (R::Beyond(s[i], r.value)) r = {s[i], i};
  return r;
}

template <typename R>
Found Index(const float* s, int32_t len) {
  return len <= 33 ? ShortIndex<R>(s, len) : LongIndex<R>(s, len);
}

}  // namespace

extern "C" void YV8(ownippsMax_32f)(const float* src, int32_t len, float* result) { *result = Extreme<Greater>(src, len); }

extern "C" void YV8(ownippsMin_32f)(const float* src, int32_t len, float* result) { *result = Extreme<Less>(src, len); }

extern "C" void YV8(MiniMax_32f_W7)(const float* src, int32_t len, float* min, float* max) {
  __m128 hi = _mm_set1_ps(src[0]);
  __m128 lo = hi;
  int32_t i = 0;
  const bool aligned = (Address(src) & 15) == 0;
  for (; len - i >= 8; i += 8) {
    const __m128 x = aligned ? _mm_load_ps(src + i) : _mm_loadu_ps(src + i);
    const __m128 y = aligned ? _mm_load_ps(src + i + 4) : _mm_loadu_ps(src + i + 4);
    hi = _mm_max_ps(hi, x);
    lo = _mm_min_ps(lo, x);
    hi = _mm_max_ps(hi, y);
    lo = _mm_min_ps(lo, y);
  }
  float hi0 = Lane(hi, 0), lo0 = Lane(lo, 0);
  // The tail joins lane 0 before the lanes are reduced, whereas Extreme adds its tail after the
  // reduction.
  for (; i < len; ++i) {
    hi0 = Greater::Keep(hi0, src[i]);
    lo0 = Less::Keep(lo0, src[i]);
  }
  const float ht0 = Greater::Keep(Lane(hi, 2), hi0);
  const float ht1 = Greater::Keep(Lane(hi, 3), Lane(hi, 1));
  *max = Greater::Keep(ht1, ht0);
  const float lt0 = Less::Keep(Lane(lo, 2), lo0);
  const float lt1 = Less::Keep(Lane(lo, 3), Lane(lo, 1));
  *min = Less::Keep(lt1, lt0);
}

extern "C" YVecStatus YV8(ippsMaxIndx_32f)(const float* src, int32_t len, float* max, int32_t* index) {
  // Without an index the call becomes the value-only function, which gets its arguments unchecked
  // from here.
  if (!index) return YV8(ippsMax_32f)(src, len, max);
  if (!src || !max) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  const Found r = Index<Greater>(src, len);
  *max = r.value;
  *index = r.index;
  return YVec::kOk;
}

extern "C" YVecStatus YV8(ippsMinIndx_32f)(const float* src, int32_t len, float* min, int32_t* index) {
  if (!index) return YV8(ippsMin_32f)(src, len, min);
  if (!src || !min) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  const Found r = Index<Less>(src, len);
  *min = r.value;
  *index = r.index;
  return YVec::kOk;
}
