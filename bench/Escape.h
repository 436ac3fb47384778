#pragma once
// A value the optimiser must take as read and changed, in place of
// benchmark::DoNotOptimize on a modifiable value. That one gives its operand
// the two alternatives "+m,r", which GCC 12 at -O2 compiles into a read of a
// stack slot it never wrote: the value comes back as garbage (a pointer read
// as null). One alternative per operand is compiled soundly.
#include <type_traits>

namespace ybench {

template <class T>
inline void Escape(T& value) {
    if constexpr (std::is_floating_point_v<T>)
        asm volatile("" : "+x"(value) : : "memory");
    else if constexpr (std::is_scalar_v<T>)
        asm volatile("" : "+r"(value) : : "memory");
    else
        asm volatile("" : "+m"(value) : : "memory");
}

}  // namespace ybench
