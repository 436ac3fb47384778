#pragma once

#include <cstddef>
#include <new>
#include <vector>

// Vectors whose storage starts on a 64-byte boundary, for the vector tests
// and benchmarks: a kernel's path (and its speed) goes by the alignment of its
// arrays, so those must be the ones a case chooses, not wherever the
// allocator happened to put the block.
namespace ytest {

template <typename T>
struct Aligned64 {
  using value_type = T;
  Aligned64() = default;
  template <typename U>
  Aligned64(const Aligned64<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(64))); }
  void deallocate(T* p, size_t) { ::operator delete(p, std::align_val_t(64)); }
  template <typename U>
  bool operator==(const Aligned64<U>&) const { return true; }
  template <typename U>
  bool operator!=(const Aligned64<U>&) const { return false; }
};

template <typename T>
using AlignedBuffer = std::vector<T, Aligned64<T>>;

}  // namespace ytest
