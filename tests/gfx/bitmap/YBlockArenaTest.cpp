#include "gfx/bitmap/YBlockArena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Blocks of every size, some larger than a chunk, stay aligned, apart and
// whole until the arena is emptied; it then serves again (the sanitizer
// sees an overlap, an overrun or a chunk freed twice).
TEST(BlockArena, BlocksStayApartUntilReleased) {
    YBlockArena arena;
    for (int32 round = 0; round < 2; ++round) {
        std::vector<std::pair<uint8*, size_t>> blocks;
        for (size_t bytes : {1, 16, 17, 300, 16000, 40000, 0, 5, 16384, 2}) {
            uint8* block = static_cast<uint8*>(arena.Take(bytes));
            EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 16) << bytes;
            std::memset(block, int(blocks.size()), bytes);
            blocks.emplace_back(block, bytes);
        }
        for (size_t i = 0; i < blocks.size(); ++i)
            for (size_t j = 0; j < blocks[i].second; ++j)
                ASSERT_EQ(uint8(i), blocks[i].first[j]) << "block " << i;
        arena.Release();
    }
    arena.Release();
}

}  // namespace
