#include "io/YXmlBlockCarver.h"

#include <sys/mman.h>

#include <cstdlib>
#include <mutex>
#include <new>

namespace YLibraryInternals {

namespace {

// A reader's first block, small so that a small document takes little;
// each next one is twice as large up to the standard size, the only size
// the pool keeps.
constexpr size_t kFirstBlockBytes = 1024;
constexpr size_t kBlockBytes = 64 * 1024;
// The pool holds at most 32 MB, the items of some 250,000 elements: what a
// larger tree takes beyond it comes from the heap and goes back to it.
constexpr size_t kKeptBlocks = 512;
// The share of a block's count its carver holds: more than it can carve.
constexpr int64 kHold = int64(1) << 62;

static_assert(sizeof(YXmlBlock) % alignof(YXmlBlock*) == 0, "objects after the header stay aligned");

// The blocks of the standard size that the pool owns, at most kKeptBlocks,
// each either in use or kept for the next reader (linked through its first
// object's place); a reader that needs more takes them from the heap and
// gives them back to it. Lives as long as the process: objects may go after
// static destruction has begun.
struct Pool {
    std::mutex lock;
    YXmlBlock* first = nullptr;
    size_t kept = 0;
    size_t made = 0;
};

Pool& ThePool() {
    static Pool* const pool = new Pool;
    return *pool;
}

YXmlBlock*& NextOf(YXmlBlock* block) { return *reinterpret_cast<YXmlBlock**>(block + 1); }

// The pool's blocks come straight from the system and are never given back:
// in the heap they would stand among its free memory and cut it into pieces
// that every other allocation then searches. Under the address sanitizer
// they come from its heap, since its leak check reads only what it handed out.
void* SystemBlock() {
#if defined(__SANITIZE_ADDRESS__)
    return std::malloc(kBlockBytes);
#else
    void* block = mmap(nullptr, kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
#endif
}

// The objects' room of a block, poisoned: carving unpoisons what it hands out.
YXmlBlock* TakeBlock(size_t bytes) {
    YXmlBlock* block = nullptr;
    bool pooled = false;
    if (bytes == kBlockBytes) {
        Pool& pool = ThePool();
        std::lock_guard<std::mutex> hold(pool.lock);
        if (pool.first) {
            block = pool.first;
            // The link is the only word of a kept block left readable.
            pool.first = NextOf(block);
            --pool.kept;
        } else if (pool.made < kKeptBlocks) {
            ++pool.made;
            pooled = true;
        }
    }
    if (!block) {
        block = static_cast<YXmlBlock*>(pooled ? SystemBlock() : std::malloc(bytes));
        if (!block) {
            if (pooled) {
                Pool& pool = ThePool();
                std::lock_guard<std::mutex> hold(pool.lock);
                --pool.made;
            }
            throw std::bad_alloc();
        }
        ::new (&block->live) std::atomic<int64>(0);
        block->bytes = bytes;
        block->pooled = pooled;
    }
    YXmlPoison(block + 1, bytes - sizeof(YXmlBlock));
    block->live.store(kHold, std::memory_order_relaxed);
    return block;
}

// The last object of the block has gone.
void GiveBack(YXmlBlock* block) {
    if (block->pooled) {
        Pool& pool = ThePool();
        std::lock_guard<std::mutex> hold(pool.lock);
        YXmlUnpoison(block + 1, sizeof(YXmlBlock*));
        NextOf(block) = pool.first;
        pool.first = block;
        ++pool.kept;
        return;
    }
    YXmlUnpoison(block + 1, block->bytes - sizeof(YXmlBlock));
    block->live.~atomic<int64>();
    std::free(block);
}

}  // namespace

void YXmlBlockCarver::Refill(size_t slot) {
    Release();
    size_t bytes = nextBytes_ ? nextBytes_ : kFirstBlockBytes;
    while (bytes - sizeof(YXmlBlock) < slot)
        bytes *= 2;
    block_ = TakeBlock(bytes);
    nextBytes_ = bytes < kBlockBytes ? 2 * bytes : bytes;
    next_ = reinterpret_cast<char*>(block_ + 1);
    end_ = reinterpret_cast<char*>(block_) + bytes;
}

void YXmlBlockCarver::Release() {
    if (!block_)
        return;
    YXmlBlock* block = block_;
    const int64 unused = kHold - carved_;
    block_ = nullptr;
    next_ = end_ = nullptr;
    carved_ = 0;
    if (block->live.fetch_sub(unused, std::memory_order_acq_rel) == unused)
        GiveBack(block);
}

void* YXmlBlockCarver::NewAlone(size_t size) {
    void* raw = std::malloc(sizeof(YXmlBlock*) + size);
    if (!raw)
        throw std::bad_alloc();
    YXmlBlock** word = static_cast<YXmlBlock**>(raw);
    *word = nullptr;
    return word + 1;
}

void YXmlBlockCarver::Delete(void* object, size_t size) {
    if (!object)
        return;
    YXmlBlock** word = static_cast<YXmlBlock**>(object) - 1;
    YXmlBlock* block = *word;
    if (!block) {
        std::free(word);
        return;
    }
    YXmlPoison(word, sizeof(YXmlBlock*) + size);
    if (block->live.fetch_sub(1, std::memory_order_acq_rel) == 1)
        GiveBack(block);
}

size_t YXmlBlockCarver::KeptBytesLimit() { return kKeptBlocks * kBlockBytes; }

size_t YXmlBlockCarver::KeptBytes() {
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> hold(pool.lock);
    return pool.kept * kBlockBytes;
}

}  // namespace YLibraryInternals
