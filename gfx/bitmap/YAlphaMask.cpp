#include "gfx/bitmap/YAlphaMask.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YMemory.h"

namespace {

uint8* NewTileBlock(uint8 value) {
    uint8* block = static_cast<uint8*>(std::malloc(256));
    if (block == nullptr)
        YThrowOutOfMemory();
    std::memset(block, value, 256);
    return block;
}

}  // namespace

YAlphaMask::YAlphaMask(int32 newWidth, int32 newHeight) {
    Create(newWidth, newHeight);
}

YAlphaMask::YAlphaMask(const YAlphaMask& other) : YBaseBitmap(other) {
    Create(other.width, other.height);
    const int32 count = int32(tilesAcross) * tilesDown;
    for (int32 i = 0; i < count; ++i) {
        tiles[i].value = other.tiles[i].value;
        if (other.tiles[i].block != nullptr) {
            tiles[i].block = NewTileBlock(0);
            std::memcpy(tiles[i].block, other.tiles[i].block, 256);
        }
    }
}

YAlphaMask::~YAlphaMask() {
    FreeTiles();
}

void YAlphaMask::InitEmpty() {
    width = 0;
    height = 0;
    floatMap = nullptr;
    tiles = nullptr;
    tilesAcross = 0;
    tilesDown = 0;
    spans = nullptr;
    clip = YRect{0, 0, -1, -1};
}

void YAlphaMask::ReleaseExtras() {
    std::free(floatMap);
    floatMap = nullptr;
    delete spans;
    spans = nullptr;
}

void YAlphaMask::FreeTiles() {
    if (tiles != nullptr) {
        for (int32 i = int32(tilesAcross) * tilesDown - 1; i >= 0; --i)
            std::free(tiles[i].block);
        std::free(tiles);
    }
    ReleaseExtras();
    InitEmpty();
}

void YAlphaMask::Create(int32 newWidth, int32 newHeight) {
    // The tile counts are 16-bit: (size + 15) >> 4 must stay within int16.
    const int32 kMaxSize = 0x7FFF * 16;
    if (newWidth < 0 || newHeight < 0 || newWidth > kMaxSize || newHeight > kMaxSize) {
        throw YException(YString(),
                         YFormat::Create(YString("Invalid mask size ({0} x {1})."))
                             .ArgInt64(newWidth)
                             .ArgInt64(newHeight)
                             .GetResult(),
                         YException::kInvalidArgument);
    }
    const int32 across = (newWidth + 15) >> 4;
    const int32 down = (newHeight + 15) >> 4;
    const uint64 count = uint64(across) * uint64(down);
    // Allocated before anything is released, so a refusal keeps the old mask.
    YMaskTile* table = static_cast<YMaskTile*>(AllocateBlock(count * sizeof(YMaskTile), newWidth, newHeight));
    FreeTiles();
    for (uint64 i = 0; i < count; ++i)
        table[i] = YMaskTile{0, nullptr};
    tiles = table;
    tilesAcross = int16(across);
    tilesDown = int16(down);
    width = newWidth;
    height = newHeight;
    clip = YRect{0, 0, newWidth - 1, newHeight - 1};
}

void YAlphaMask::ResetTiles(uint8 value) {
    for (int32 i = 0, n = int32(tilesAcross) * tilesDown; i < n; ++i) {
        std::free(tiles[i].block);
        tiles[i].block = nullptr;
        tiles[i].value = value;
    }
    ReleaseExtras();
}

void YAlphaMask::CheckPosition(int32 x, int32 y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        throw YException(YString(),
                         YFormat::Create(YString("Position ({0}, {1}) lies outside the mask."))
                             .ArgInt64(x)
                             .ArgInt64(y)
                             .GetResult(),
                         YException::kInvalidArgument);
    }
}

uint8 YAlphaMask::GetCoverage(int32 x, int32 y) const {
    CheckPosition(x, y);
    const YMaskTile& tile = TileAt(x, y);
    return tile.block != nullptr ? tile.block[((y & 15) << 4) + (x & 15)] : tile.value;
}

void YAlphaMask::SetCoverage(int32 x, int32 y, uint8 coverage) {
    CheckPosition(x, y);
    YMaskTile& tile = TileAt(x, y);
    if (tile.block == nullptr) {
        if (coverage == tile.value)
            return;
        tile.block = NewTileBlock(tile.value);
    }
    tile.block[((y & 15) << 4) + (x & 15)] = coverage;
}

void YAlphaMask::SetCoverageRow(int32 y, const uint8* row) {
    if (width == 0)
        return;
    CheckPosition(0, y);
    const int32 within = (y & 15) << 4;
    for (int32 x0 = 0; x0 < width; x0 += 16) {
        const int32 n = width - x0 < 16 ? width - x0 : 16;
        YMaskTile& tile = TileAt(x0, y);
        const uint8* values = row + x0;
        if (tile.block == nullptr) {
            int32 i = 0;
            while (i < n && values[i] == tile.value)
                ++i;
            if (i == n)
                continue;
            tile.block = NewTileBlock(tile.value);
        }
        std::memcpy(tile.block + within, values, size_t(n));
    }
}

void YAlphaMask::CopyRow(int32 y, uint8* out) const {
    const int32 within = (y & 15) << 4;
    for (int32 x0 = 0; x0 < width; x0 += 16) {
        const int32 n = width - x0 < 16 ? width - x0 : 16;
        const YMaskTile& tile = TileAt(x0, y);
        if (tile.block != nullptr)
            std::memcpy(out + x0, tile.block + within, size_t(n));
        else
            std::memset(out + x0, tile.value, size_t(n));
    }
}

void YAlphaMask::BuildSpans() {
    delete spans;
    spans = nullptr;
    spans = new YList<YMaskSpan>();
    std::vector<uint8> row(static_cast<size_t>(width));
    for (int32 y = 0; y < height; ++y) {
        CopyRow(y, row.data());
        int32 x = 0;
        while (x < width) {
            if (row[size_t(x)] == 0) {
                ++x;
                continue;
            }
            const int32 x1 = x;
            while (x + 1 < width && row[size_t(x + 1)] != 0)
                ++x;
            spans->Add(YMaskSpan{y, x1, x});
            ++x;
        }
    }
}
