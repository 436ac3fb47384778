#pragma once

#include <cstddef>

#include "core/YTypes.h"

// Blocks handed out one after another from chunks of the heap and given
// back all at once, for objects that die together (a font's cached glyphs
// and their masks' tile tables): taking a block costs a few additions, and
// emptying frees a chunk per few dozen blocks instead of every block.
class YBlockArena {
public:
    YBlockArena() {}
    ~YBlockArena() { Release(); }
    YBlockArena(const YBlockArena&) = delete;
    YBlockArena& operator=(const YBlockArena&) = delete;

    // An uncleared block of the size, aligned to 16 bytes, valid until
    // Release. Throws "Out of memory." when the heap refuses.
    void* Take(size_t bytes);
    // Frees every chunk; every block taken so far becomes invalid.
    void Release();

private:
    struct Chunk {
        Chunk* next;
    };
    static constexpr size_t kChunkBytes = 16384;

    Chunk* chunks_ = nullptr;
    uint8* free_ = nullptr;
    uint8* end_ = nullptr;
};
