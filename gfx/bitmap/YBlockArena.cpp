#include "gfx/bitmap/YBlockArena.h"

#include <cstdlib>

#include "core/YMemory.h"

namespace {

constexpr size_t kAlign = 16;
// The chunk header, rounded up so that the first block is aligned too.
constexpr size_t kHeader = (sizeof(void*) + kAlign - 1) & ~(kAlign - 1);

}  // namespace

void* YBlockArena::Take(size_t bytes) {
    const size_t rounded = (bytes + kAlign - 1) & ~(kAlign - 1);
    if (rounded < bytes)
        YThrowOutOfMemory();
    if (size_t(end_ - free_) >= rounded && free_ != nullptr) {
        void* block = free_;
        free_ += rounded;
        return block;
    }
    // A block larger than a chunk gets a chunk of its own size.
    const size_t body = rounded > kChunkBytes - kHeader ? rounded : kChunkBytes - kHeader;
    if (body > size_t(-1) - kHeader)
        YThrowOutOfMemory();
    uint8* raw = static_cast<uint8*>(std::malloc(kHeader + body));
    if (raw == nullptr)
        YThrowOutOfMemory();
    Chunk* chunk = reinterpret_cast<Chunk*>(raw);
    chunk->next = chunks_;
    chunks_ = chunk;
    free_ = raw + kHeader + rounded;
    end_ = raw + kHeader + body;
    return raw + kHeader;
}

void YBlockArena::Release() {
    while (chunks_ != nullptr) {
        Chunk* next = chunks_->next;
        std::free(chunks_);
        chunks_ = next;
    }
    free_ = end_ = nullptr;
}
