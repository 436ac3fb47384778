#pragma once

#include <atomic>
#include <cstddef>

// The most heap bytes a piece of code holds at once, above what was held
// when it began. Read through the address sanitizer's allocator, so only a
// sanitizer build can tell (Measurable() is false otherwise).
#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
#endif

namespace ytest {

class PeakHeap {
public:
    static bool Measurable() {
#if defined(__SANITIZE_ADDRESS__)
        return true;
#else
        return false;
#endif
    }

    // Runs f and gives the peak it held, in bytes; 0 where not measurable.
    template <class F>
    static size_t Of(F f) {
#if defined(__SANITIZE_ADDRESS__)
        static const int installed = __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnFree);
        (void)installed;
        const size_t before = __sanitizer_get_current_allocated_bytes();
        Peak().store(before);
        Watching().store(true);
        try {
            f();
        } catch (...) {
            Watching().store(false);
            throw;
        }
        Watching().store(false);
        const size_t peak = Peak().load();
        return peak > before ? peak - before : 0;
#else
        f();
        return 0;
#endif
    }

private:
    static std::atomic<bool>& Watching() {
        static std::atomic<bool> on{false};
        return on;
    }
    static std::atomic<size_t>& Peak() {
        static std::atomic<size_t> peak{0};
        return peak;
    }
#if defined(__SANITIZE_ADDRESS__)
    static void OnAllocate(const volatile void*, size_t) {
        if (!Watching().load(std::memory_order_relaxed))
            return;
        const size_t now = __sanitizer_get_current_allocated_bytes();
        size_t seen = Peak().load(std::memory_order_relaxed);
        while (now > seen && !Peak().compare_exchange_weak(seen, now)) {
        }
    }
    static void OnFree(const volatile void*) {}
#endif
};

}  // namespace ytest
