/*
 * Stores 8-bit coverage in 16 x 16 tiles and derives the list of non-zero runs from it. A mask is
 * filled pixel by pixel or row by row after Create, in one go by CreateFromRows, or by a producer
 * writing between StartRows and FinishRows. The last two put blocks directly behind the tile table
 * in one allocation, while single writes allocate blocks one at a time; ReleaseBlock tells them
 * apart by address. New storage is obtained before the old is released, so a failed request keeps
 * the mask. Row scanning works on 16-byte chunks turned into bit masks.
 */
#include "gfx/bitmap/YAlphaMask.h"

#include <emmintrin.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YMemory.h"
#include "gfx/bitmap/YBlockArena.h"

namespace {

// The block comes from malloc because ReleaseBlock returns it with free. Filling it with the
// tile's uniform value keeps the pixels that are not being written unchanged.
uint8* NewTileBlock(uint8 value) {
    uint8* block = static_cast<uint8*>(std::malloc(256));
    if (block == nullptr)
        YThrowOutOfMemory();
    std::memset(block, value, 256);
    return block;
}

// The n (1 to 16) bytes at p, zero beyond them. Bytes up to readable may
// be read: with 16 of them one load and a mask do, otherwise short rows (a
// glyph's last) take two overlapping loads, not a byte loop.
inline __m128i LoadRow16(const uint8* p, int32 n, const uint8* readable) {
    if (readable - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (n == 16)
            return v;
        const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        // Lanes whose index is below n compare as all ones: n = 5 keeps bytes 0 to 4 and clears
        // the rest.
        return _mm_and_si128(v, _mm_cmpgt_epi8(_mm_set1_epi8(char(n)), index));
    }
    uint64 lo = 0, hi = 0;
    if (n >= 8) {
        std::memcpy(&lo, p, 8);
        if (n > 8) {
            // The second load ends at the row's last byte and the shift drops what lo already
            // holds. For n = 11 it reads bytes 3 to 10, and shifting by 40 bits leaves bytes 8 to
            // 10.
            std::memcpy(&hi, p + n - 8, 8);
            hi >>= 8 * (16 - n);
        }
    } else if (n >= 4) {
        uint32 a, b;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + n - 4, 4);
        // The loads may overlap, which is harmless because the shared bytes land on the same bits:
        // for n = 6, b holds bytes 2 to 5 and moves up by 16 bits.
        lo = a | (uint64(b) << (8 * (n - 4)));
    } else {
        lo = p[0];
        if (n > 1)
            lo |= uint64(p[1]) << 8;
        if (n > 2)
            lo |= uint64(p[2]) << 16;
    }
    return _mm_set_epi64x(int64(hi), int64(lo));
}

// One bit per non-zero byte of v.
inline uint32 NonZeroBits(__m128i v) {
    // The comparison marks the zero bytes, hence the inversion; the mask removes the upper 16 bits
    // that the inversion sets.
    return ~uint32(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128()))) & 0xFFFF;
}

// Scans a row of width coverage bytes 16 at a time: each chunk (zero
// beyond the row) and its non-zero bits go to chunk(x0, bytes, bits), each
// maximal non-zero run to run(x1, x2), left to right. A run changes state only where a bit differs from the one
// before it, so the runs come from those bits, not from every byte.
template <class Chunk, class Run>
void ScanRow(const uint8* row, int32 width, const uint8* readable, Chunk chunk, Run run) {
    uint32 before = 0;  // the bit left of the chunk's first
    int32 start = 0;
    bool inside = false;
    for (int32 x0 = 0; x0 < width; x0 += 16) {
        const int32 n = width - x0 < 16 ? width - x0 : 16;
        const __m128i bytes = LoadRow16(row + x0, n, readable);
        const uint32 bits = NonZeroBits(bytes);
        chunk(x0, bytes, bits);
        // A set bit marks a column that differs from its left neighbour. Non-zero columns 2 to 4
        // are 0x1C, which gives 0x24: bit 2 opens the run and bit 5 closes it at column 4. The bit
        // carried in before lets a run continue across chunks without being split.
        uint32 changes = (bits ^ ((bits << 1) | before)) & 0xFFFF;
        while (changes != 0) {
            const int32 x = x0 + __builtin_ctz(changes);
            changes &= changes - 1;
            if (inside)
                run(start, x - 1);
            else
                start = x;
            inside = !inside;
        }
        before = bits >> 15;
    }
    // Reached with a run still open only when the width is a multiple of 16; otherwise the zero
    // bytes past the row have already closed it in the loop.
    if (inside)
        run(start, width - 1);
}

// The runs of a mask being made, in order; a glyph's fit on the stack.
class RunCollector {
public:
    void Add(int32 y, int32 x1, int32 x2) {
        if (count_ < int32(std::size(near_))) {
            near_[count_] = YMaskSpan{y, x1, x2};
        } else {
            // On the 257th run the first 256 move over as well, so CopyTo always finds the whole
            // list in one contiguous array.
            if (far_.empty())
                far_.assign(near_, near_ + count_);
            far_.push_back(YMaskSpan{y, x1, x2});
        }
        ++count_;
    }
    // The runs of row y when it fits one chunk: they begin and end (one
    // past) where a bit of its non-zero bits differs from the one before
    // it, in pairs.
    void AddChunk(int32 y, uint32 bits) {
        // The shifted bits are not cut to 16, so a run reaching column 15 gets its end at bit 16.
        // 0x8001 gives changes at 0, 1, 15 and 16: the runs 0 to 0 and 15 to 15.
        for (uint32 changes = bits ^ (bits << 1); changes != 0;) {
            const int32 x1 = __builtin_ctz(changes);
            changes &= changes - 1;
            Add(y, x1, __builtin_ctz(changes) - 1);
            changes &= changes - 1;
        }
    }
    int32 Count() const { return count_; }
    // list must have room for them.
    void CopyTo(YList<YMaskSpan>& list) const {
        if (count_ > 0)
            std::memcpy(list.items, far_.empty() ? near_ : far_.data(), size_t(count_) * sizeof(YMaskSpan));
        list.count = count_;
    }

private:
    YMaskSpan near_[256];
    std::vector<YMaskSpan> far_;
    int32 count_ = 0;
};

// The tile counts are 16-bit: (size + 15) >> 4 must stay within int16.
constexpr int32 kMaxSize = 0x7FFF * 16;

// Runs before any rounding up to tiles, so adding 15 cannot overflow. The largest size, 524272,
// makes 32767 tiles, the int16 maximum.
void CheckMaskSize(int32 newWidth, int32 newHeight, int32 maxWidth = kMaxSize) {
    if (newWidth < 0 || newHeight < 0 || newWidth > maxWidth || newHeight > kMaxSize) {
        throw YException(YString(),
                         YFormat::Create(YString("Invalid mask size ({0} x {1})."))
                             .ArgInt64(newWidth)
                             .ArgInt64(newHeight)
                             .GetResult(),
                         YException::kInvalidArgument);
    }
}

}  // namespace

// Callers must record in tableOwned_ whether an arena was used, since only a heap table may be
// passed to free.
YMaskTile* YAlphaMask::TakeTable(uint64 bytes, int32 newWidth, int32 newHeight, YBlockArena* arena) {
    if (arena == nullptr)
        return static_cast<YMaskTile*>(AllocateBlock(bytes, newWidth, newHeight));
    CheckBlockBytes(bytes, newWidth, newHeight);
    return static_cast<YMaskTile*>(arena->Take(size_t(bytes)));
}

YAlphaMask::YAlphaMask(int32 newWidth, int32 newHeight) {
    Create(newWidth, newHeight);
}

// Each block is duplicated, never shared, as a source block may lie inside the source's table or
// an arena. Create leaves tableBlocks_ at 0, so the copy's blocks are freed one by one and need no
// arena.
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
    ReleaseAll();
}

void YAlphaMask::InitEmpty() {
    tableBlocks_ = 0;
    tableOwned_ = true;
    width = 0;
    height = 0;
    floatMap = nullptr;
    tiles = nullptr;
    tilesAcross = 0;
    tilesDown = 0;
    spans = nullptr;
    // The right and bottom edges are inclusive, so -1 is the empty rectangle, the same one a 0 x 0
    // Create sets.
    clip = YRect{0, 0, -1, -1};
}

void YAlphaMask::ReleaseExtras() {
    if (floatMap != nullptr) {
        std::free(floatMap);
        floatMap = nullptr;
    }
    if (runs_.items != nullptr)
        runs_.Clear();
    spans = nullptr;
}

// Blocks within the tableBlocks_ * 256 bytes after the last table entry belong to the table's
// allocation and are only forgotten. This relies on the tile counts still being those the table
// was made with. A null block ends up in free, which ignores it.
void YAlphaMask::ReleaseBlock(YMaskTile& tile) {
    const uint8* first = reinterpret_cast<const uint8*>(tiles + int32(tilesAcross) * tilesDown);
    if (tile.block < first || tile.block >= first + size_t(tableBlocks_) * 256)
        std::free(tile.block);
    tile.block = nullptr;
}

// Blocks go before the table because their pointers are stored in it. The fields are left
// dangling, so only the destructor or a following InitEmpty may come next.
void YAlphaMask::ReleaseAll() {
    if (tiles != nullptr) {
        for (int32 i = int32(tilesAcross) * tilesDown - 1; i >= 0; --i)
            ReleaseBlock(tiles[i]);
        if (tableOwned_)
            std::free(tiles);
    }
    ReleaseExtras();
}

void YAlphaMask::FreeTiles() {
    ReleaseAll();
    InitEmpty();
}

void YAlphaMask::Create(int32 newWidth, int32 newHeight) {
    CheckMaskSize(newWidth, newHeight);
    const int32 across = (newWidth + 15) >> 4;
    const int32 down = (newHeight + 15) >> 4;
    const uint64 count = uint64(across) * uint64(down);
    // Allocated before anything is released, so a refusal keeps the old mask.
    YMaskTile* table = static_cast<YMaskTile*>(AllocateBlock(count * sizeof(YMaskTile), newWidth, newHeight));
    // Also resets tableBlocks_ and tableOwned_ to 0 and true, which is what the new heap table
    // without blocks needs; the fields must therefore be set after this call.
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

// Blocks that live in the table's allocation stay there unused until the table itself is released.
void YAlphaMask::ResetTiles(uint8 value) {
    for (int32 i = 0, n = int32(tilesAcross) * tilesDown; i < n; ++i) {
        ReleaseBlock(tiles[i]);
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
    // The low four bits of each coordinate select the byte: (18, 5) is in the second tile of the
    // first row, at 5 * 16 + 2 = 82.
    return tile.block != nullptr ? tile.block[((y & 15) << 4) + (x & 15)] : tile.value;
}

// A block is allocated only at the first differing value. The span list is not updated, so call
// BuildSpans again after the last write.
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
    // Must precede the position check, which would reject column 0 in a mask without columns.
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

// Does no position check: y must lie inside the mask and out must have room for width bytes.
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
    runs_.Clear();
    // Stays null until the list is complete, so an exception on the way leaves no partial list
    // visible.
    spans = nullptr;
    std::vector<uint8> row(static_cast<size_t>(width));
    const auto noChunk = [](int32, __m128i, uint32) {};
    // Counted first, so the list is allocated once at its size.
    int32 count = 0;
    for (int32 y = 0; y < height; ++y) {
        CopyRow(y, row.data());
        ScanRow(row.data(), width, row.data() + width, noChunk, [&count](int32, int32) { ++count; });
    }
    runs_.Reserve(count);
    for (int32 y = 0; y < height; ++y) {
        CopyRow(y, row.data());
        ScanRow(row.data(), width, row.data() + width, noChunk,
                [this, y](int32 x1, int32 x2) { runs_.items[runs_.count++] = YMaskSpan{y, x1, x2}; });
    }
    spans = &runs_;
}

void YAlphaMask::CreateFromRows(int32 newWidth, int32 newHeight, const uint8* top, int64 pitch,
                                YBlockArena* arena) {
    CheckMaskSize(newWidth, newHeight);
    const int32 across = (newWidth + 15) >> 4;
    const int32 down = (newHeight + 15) >> 4;
    const size_t count = size_t(across) * size_t(down);
    // The rows are read once, into 256-byte tiles laid out as the blocks
    // are, while the runs and the tiles holding a non-zero byte (those, and
    // only those, get a block of their own) are noted. A glyph's fit on the
    // stack.
    alignas(16) uint8 nearTiles[8 * 256];
    std::vector<uint8> farTiles(count > 8 ? count * 256 : 0);
    uint8* staged = farTiles.empty() ? nearTiles : farTiles.data();
    uint8 nearUsed[8];
    std::vector<uint8> farUsed(count > 8 ? count : 0);
    uint8* used = farUsed.empty() ? nearUsed : farUsed.data();
    std::memset(used, 0, count);
    RunCollector runs;
    // The end of the highest row in memory: the last row for a positive pitch, the first for a
    // negative one. With width 10, pitch 12 and 3 rows it is top + 34, so the first two rows can
    // use full 16-byte loads and the last, with 10 bytes left, cannot.
    const uint8* readable =
        newHeight == 0 ? top : (pitch >= 0 ? top + pitch * (newHeight - 1) : top) + newWidth;
    if (across == 1) {
        // A row in one chunk, as a glyph's at text sizes.
        for (int32 y = 0; y < newHeight; ++y) {
            const __m128i bytes = LoadRow16(top + pitch * y, newWidth, readable);
            const uint32 bits = NonZeroBits(bytes);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(staged + size_t(y >> 4) * 256 + size_t((y & 15) << 4)), bytes);
            used[y >> 4] |= bits != 0;
            runs.AddChunk(y, bits);
        }
    } else {
        for (int32 y = 0; y < newHeight; ++y) {
            const size_t tileRow = size_t(y >> 4) * size_t(across);
            uint8* stagedRow = staged + tileRow * 256 + size_t((y & 15) << 4);
            uint8* usedRow = used + tileRow;
            ScanRow(
                top + pitch * y, newWidth, readable,
                [stagedRow, usedRow](int32 x0, __m128i bytes, uint32 bits) {
                    // One chunk is exactly one row of one tile, and its bytes beyond the mask's
                    // width are already zero.
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(stagedRow + (x0 >> 4) * 256), bytes);
                    usedRow[x0 >> 4] |= bits != 0;
                },
                [&runs, y](int32 x1, int32 x2) { runs.Add(y, x1, x2); });
        }
    }
    // used holds just 0 or 1 per tile, so the sum is the number of blocks.
    size_t blockCount = 0;
    for (size_t i = 0; i < count; ++i)
        blockCount += used[i];
    const uint64 tableBytes = uint64(count) * sizeof(YMaskTile);
    const uint64 allBytes = tableBytes + uint64(blockCount) * 256;
    YList<YMaskSpan> list;
    // Reserved before the table is taken: if this throws, no table is lost, and the old mask is
    // still untouched. CopyTo then needs no allocation.
    list.Reserve(runs.Count());
    YMaskTile* table = TakeTable(allBytes, newWidth, newHeight, arena);
    runs.CopyTo(list);
    // The rows below the mask in its last row of tiles were never written:
    // they keep the tiles' value, 0.
    const int32 below = (16 - (newHeight & 15)) & 15;
    uint8* next = reinterpret_cast<uint8*>(table) + tableBytes;
    for (size_t i = 0; i < count; ++i) {
        table[i] = YMaskTile{0, nullptr};
        if (used[i] == 0)
            continue;
        table[i].block = next;
        if (below != 0 && i >= count - size_t(across)) {
            std::memcpy(next, staged + i * 256, size_t(256 - below * 16));
            std::memset(next + 256 - below * 16, 0, size_t(below * 16));
        } else {
            std::memcpy(next, staged + i * 256, 256);
        }
        next += 256;
    }

    // The rows have been read by now, so the old storage can go. The fields follow because
    // FreeTiles resets them.
    FreeTiles();
    tiles = table;
    tilesAcross = int16(across);
    tilesDown = int16(down);
    // ReleaseBlock needs this count to recognise the blocks that must not be freed singly.
    tableBlocks_ = int32(blockCount);
    tableOwned_ = arena == nullptr;
    width = newWidth;
    height = newHeight;
    clip = YRect{0, 0, newWidth - 1, newHeight - 1};
    runs_ = std::move(list);
    spans = &runs_;
}

// The limit of 16 columns keeps the grid one tile wide, which is why consecutive blocks form one
// continuous array of 16-byte rows. Width 0 yields no tiles at all.
uint8* YAlphaMask::StartRows(int32 newWidth, int32 newHeight, YBlockArena* arena) {
    CheckMaskSize(newWidth, newHeight, 16);
    const int32 across = newWidth > 0 ? 1 : 0;
    const int32 down = (newHeight + 15) >> 4;
    const int32 count = across * down;
    const uint64 tableBytes = uint64(count) * sizeof(YMaskTile);
    const uint64 allBytes = tableBytes + uint64(count) * 256;
    YMaskTile* table = TakeTable(allBytes, newWidth, newHeight, arena);
    uint8* rows = reinterpret_cast<uint8*>(table) + tableBytes;
    std::memset(rows, 0, size_t(count) * 256);
    for (int32 i = 0; i < count; ++i)
        table[i] = YMaskTile{0, rows + size_t(i) * 256};
    FreeTiles();
    tiles = table;
    tilesAcross = int16(across);
    tilesDown = int16(down);
    tableBlocks_ = count;
    tableOwned_ = arena == nullptr;
    width = newWidth;
    height = newHeight;
    clip = YRect{0, 0, newWidth - 1, newHeight - 1};
    return rows;
}

// Expects the layout of StartRows: one column of tiles, each with a block. That makes a bit's
// position in its chunk the column in the mask, and going down the tiles keeps the runs in row
// order.
void YAlphaMask::FinishRows() {
    runs_.Clear();
    RunCollector runs;
    const int32 count = int32(tilesAcross) * tilesDown;
    for (int32 t = 0; t < count; ++t) {
        const uint8* block = tiles[t].block;
        // Only rows inside the mask are scanned: at height 20 the second tile contributes 4.
        const int32 rowCount = height - 16 * t < 16 ? height - 16 * t : 16;
        uint32 any = 0;
        for (int32 r = 0; r < rowCount; ++r) {
            // An aligned load, so each block must start on a 16-byte boundary.
            const uint32 bits = NonZeroBits(_mm_load_si128(reinterpret_cast<const __m128i*>(block + 16 * r)));
            any |= bits;
            runs.AddChunk(16 * t + r, bits);
        }
        // The block stays in the table's allocation, unused.
        if (any == 0)
            tiles[t].block = nullptr;
    }
    runs_.Reserve(runs.Count());
    runs.CopyTo(runs_);
    spans = &runs_;
}
