#pragma once

#include <atomic>
#include <cstddef>

#include "core/YTypes.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace YLibraryInternals {

// Items and attributes stand behind a word that names the block they were
// carved from (null when made alone with malloc). A reader carves what it
// makes, in order, from large blocks; a block goes when the last object in
// it does, back to the pool when it is one of the pool's, so that the next
// document read finds its memory already in place instead of taking it from
// the system again. Objects may go on any thread: the count
// is atomic and the pool locked.
struct YXmlBlock {
    // Objects still in the block; while a carver holds the block it also
    // holds a large share, so the count never reaches 0 beneath it.
    std::atomic<int64> live;
    size_t bytes;
    // One of the pool's own blocks, which goes back to it.
    bool pooled;
};

// Under the address sanitizer a freed object, the uncarved rest of a block
// and a block in the pool are poisoned, so that a use after free is still
// caught although the memory stays with us.
inline void YXmlPoison(void* at, size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
    ASAN_POISON_MEMORY_REGION(at, bytes);
#else
    (void)at;
    (void)bytes;
#endif
}
inline void YXmlUnpoison(void* at, size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
    ASAN_UNPOISON_MEMORY_REGION(at, bytes);
#else
    (void)at;
    (void)bytes;
#endif
}

class YXmlBlockCarver {
public:
    YXmlBlockCarver() {}
    ~YXmlBlockCarver() { Release(); }
    YXmlBlockCarver(const YXmlBlockCarver&) = delete;
    YXmlBlockCarver& operator=(const YXmlBlockCarver&) = delete;

    // Room for an object of `size` bytes (a multiple of 8) behind its word.
    void* Carve(size_t size) {
        const size_t slot = sizeof(YXmlBlock*) + size;
        if (size_t(end_ - next_) < slot)
            Refill(slot);
        YXmlBlock** word = reinterpret_cast<YXmlBlock**>(next_);
        next_ += slot;
        ++carved_;
        YXmlUnpoison(word, slot);
        *word = block_;
        return word + 1;
    }

    // Makes an object alone, with malloc.
    static void* NewAlone(size_t size);
    // Frees an object of `size` bytes made by either.
    static void Delete(void* object, size_t size);

    // What the pool keeps at most, in bytes.
    static size_t KeptBytesLimit();
    // What the pool keeps now, in bytes.
    static size_t KeptBytes();

private:
    void Refill(size_t slot);
    // Gives up the hold on the current block and its uncarved rest.
    void Release();
    YXmlBlock* block_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
    int64 carved_ = 0;
    // The size of the next block: a small document takes little.
    size_t nextBytes_ = 0;
};

}  // namespace YLibraryInternals
