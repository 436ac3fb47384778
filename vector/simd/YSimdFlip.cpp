// In-place reversals of every processor build. Elements move as bit
// patterns (no float loads: signalling NaNs stay as they are); where both
// ends share their alignment, whole blocks are exchanged from both ends.
#include <cstdint>
#include <cstring>
#include <utility>

#include "vector/simd/YSimdKernels.h"
#include "vector/simd/YSimdOps.h"

namespace {

using YSimdOps::Address;

}  // namespace

// Reverses arrays in place by exchanging elements from both ends towards the middle. Each function
// keeps front and back as the inclusive bounds of the part still to reverse; single swaps first
// bring both ends to a boundary, blocks follow where the alignments match, and a closing scalar
// loop finishes whatever is left.
extern "C" void YSIMD(ownsFlip_32f_I_W7)(float* v, int32_t count) {
  int32_t front = 0;
  int32_t back = count - 1;
  if ((count & 1) == 0 && (Address(v) & 3) == 0 && count >= 16) {
    const uintptr_t toBoundary = (16 - (Address(v) & 15)) & 15;
    const uintptr_t pastBoundary = Address(v + count) & 15;
    // Equal distances mean the same number of swaps aligns both ends. With v 8 bytes past a
    // boundary and count 20, both are 8: two swaps leave 16 elements, one block step.
    if (toBoundary == pastBoundary) {
      while ((Address(v + front) & 15) != 0) std::swap(v[front++], v[back--]);
      // At least 16 elements must remain so that the two blocks of 8 cannot overlap; all four
      // loads come before the first store.
      for (; back - front + 1 >= 16; front += 8, back -= 8) {
        float* f = v + front;
        float* b = v + back - 7;
        const __m128 f0 = _mm_load_ps(f), f1 = _mm_load_ps(f + 4);
        const __m128 b0 = _mm_load_ps(b), b1 = _mm_load_ps(b + 4);
        _mm_store_ps(f, _mm_shuffle_ps(b1, b1, _MM_SHUFFLE(0, 1, 2, 3)));
        _mm_store_ps(f + 4, _mm_shuffle_ps(b0, b0, _MM_SHUFFLE(0, 1, 2, 3)));
        _mm_store_ps(b, _mm_shuffle_ps(f1, f1, _MM_SHUFFLE(0, 1, 2, 3)));
        _mm_store_ps(b + 4, _mm_shuffle_ps(f0, f0, _MM_SHUFFLE(0, 1, 2, 3)));
      }
    } else {
      // The even count puts both ends 4 bytes off an 8-byte boundary together, so one swap aligns
      // both.
      if ((Address(v) & 7) == 4) std::swap(v[front++], v[back--]);
      // Two elements at a time from each end, exchanged within their 8 bytes.
      for (; back - front + 1 >= 4; front += 2, back -= 2) {
        uint64_t f, b;
        std::memcpy(&f, v + front, 8);
        std::memcpy(&b, v + back - 1, 8);
        f = (f >> 32) | (f << 32);
        b = (b >> 32) | (b << 32);
        std::memcpy(v + front, &b, 8);
        std::memcpy(v + back - 1, &f, 8);
      }
    }
  }
  // Bit-exact exchange as 32-bit words (no float loads: signalling NaNs stay as they are).
  auto* w = reinterpret_cast<uint32_t*>(v);
  // Also does the whole job for odd or short arrays; an odd count's middle element stays put, and
  // a count of 0 swaps nothing.
  for (; front < back; ++front, --back) std::swap(w[front], w[back]);
}

extern "C" void YSIMD(ownsFlip_16u_I_W7)(uint16_t* v, int32_t count) {
  int32_t front = 0;
  int32_t back = count - 1;
  // The second half of the test asks that both ends reach an 8-byte boundary after equally many
  // swaps.
  if ((count & 1) == 0 && (Address(v) & 1) == 0 && count >= 32 &&
      ((8 - (Address(v) & 7)) & 7) == (Address(v + count) & 7)) {
    while ((Address(v + front) & 7) != 0) std::swap(v[front++], v[back--]);
    // Both blocks are copied out before either is overwritten. From 28 remaining elements one step
    // leaves 12 for the closing loop.
    for (; back - front + 1 >= 16; front += 8, back -= 8) {
      uint16_t f[8], b[8], rf[8], rb[8];
      std::memcpy(f, v + front, 16);
      std::memcpy(b, v + back - 7, 16);
      for (int i = 0; i < 8; ++i) {
        rf[i] = b[7 - i];
        rb[i] = f[7 - i];
      }
      std::memcpy(v + front, rf, 16);
      std::memcpy(v + back - 7, rb, 16);
    }
  }
  for (; front < back; ++front, --back) std::swap(v[front], v[back]);
}

extern "C" void YSIMD(ownsFlip_8u_I_W7)(uint8_t* v, int32_t count) {
  int32_t front = 0;
  int32_t back = count - 1;
  if ((count & 1) == 0 && count >= 48 && (Address(v) & 3) == ((0 - Address(v + count)) & 3)) {
    while ((Address(v + front) & 3) != 0) std::swap(v[front++], v[back--]);
    // The ends now agree modulo 4, but 16-byte blocks need agreement modulo 16; otherwise the byte
    // loop does the rest.
    const bool wide = (Address(v + front) & 15) == ((0 - Address(v + back + 1)) & 15);
    if (wide) {
      for (; (Address(v + front) & 15) != 0 && back - front + 1 >= 8; front += 4, back -= 4) {
        uint32_t f, b;
        std::memcpy(&f, v + front, 4);
        std::memcpy(&b, v + back - 3, 4);
        f = __builtin_bswap32(f);
        b = __builtin_bswap32(b);
        std::memcpy(v + front, &b, 4);
        std::memcpy(v + back - 3, &f, 4);
      }
      for (; back - front + 1 >= 32; front += 16, back -= 16) {
        uint64_t f[2], b[2];
        std::memcpy(f, v + front, 16);
        std::memcpy(b, v + back - 15, 16);
        // Reversing 16 bytes takes both a byte swap within each half and an exchange of the
        // halves: bytes 0 to 15 become 15 to 8, then 7 to 0.
        const uint64_t rf[2] = {__builtin_bswap64(b[1]), __builtin_bswap64(b[0])};
        const uint64_t rb[2] = {__builtin_bswap64(f[1]), __builtin_bswap64(f[0])};
        std::memcpy(v + front, rf, 16);
        std::memcpy(v + back - 15, rb, 16);
      }
    }
  }
  for (; front < back; ++front, --back) std::swap(v[front], v[back]);
}
