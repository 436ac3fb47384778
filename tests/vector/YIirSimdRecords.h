#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "vector/YVectorIir.h"
#include "vector/YVectorMemory.h"
#include "vector/simd/iir/YSimdIir.h"

// States of the processor builds' IIR kinds that no initialiser makes, laid
// out by hand; their taps are then set through a build's own tap setting.
namespace YIirTest {

// Zeroed blocks from the library's allocator (32-byte aligned), released
// together.
struct Blocks {
  std::vector<void*> held;
  void* Take(size_t bytes) {
    void* p = ippMalloc(static_cast<int32_t>(bytes));
    std::memset(p, 0, bytes);
    held.push_back(p);
    return p;
  }
  ~Blocks() {
    for (void* p : held) ippFree(p);
  }
};

// An arbitrary-order state of order n with float (or, wide, double) taps.
inline YVecIirState* OrderRecord(Blocks& m, bool wide, int n) {
  const size_t e = wide ? 8 : 4;
  auto* s = static_cast<YVecSimdIirState*>(m.Take(sizeof(YVecSimdIirState)));
  s->id = wide ? YVec::kIirOrder64f : YVec::kIirOrder32f;
  s->delayLength = n;
  s->taps = m.Take(e * (2 * n + 1));
  s->delay = m.Take(e * (n + 1));
  s->feedForward = m.Take(e * (wide ? 2 : 4) * (n + 1));
  s->blockTable = m.Take(e * (4 * n + 12));
  s->work = m.Take(e * 1024);
  s->second = m.Take(e * 1024);
  return reinterpret_cast<YVecIirState*>(s);
}

}  // namespace YIirTest
