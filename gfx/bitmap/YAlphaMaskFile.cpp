/*
 * Saves an alpha mask tile by tile to a stream and builds one back from it. Writing compacts the
 * mask, then emits header, tile records and end mark in one pass. Reading collects the records in
 * a list, moves them into a temporary mask and hands its table to the caller's mask only after the
 * end mark has matched. Ownership of the tile blocks moves along that chain, so an exception while
 * reading frees what was collected and the target keeps its tiles.
 */
#include "gfx/bitmap/YAlphaMaskFile.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/YException.h"
#include "core/YMemory.h"
#include "core/YTranslation.h"
#include "gfx/bitmap/YAlphaMask.h"
#include "io/YStream.h"

namespace {

constexpr uint32 kTerminator = 0x4B53414D;  // "MASK" read as a little-endian word

[[noreturn]] void ThrowContents(const char* message) {
    YString text = YTranslate("Invalid file contents. ");
    text.Append(YTranslate(message));
    throw YException(YString(), text, YException::kDataFailure);
}

void ReadExactly(YStream& stream, void* data, int32 count) {
    uint8* out = static_cast<uint8*>(data);
    // Short reads are accepted: 256 bytes that arrive as 200 and then 56 fill the block in two
    // rounds. A count of zero or less before the end is a read error.
    while (count > 0) {
        const int32 n = stream.Read(out, count);
        if (n <= 0)
            YStream::ThrowReadError();
        out += n;
        count -= n;
    }
}

uint32 ReadWord(YStream& stream) {
    uint8 b[4];
    ReadExactly(stream, b, 4);
    // Each byte is widened to uint32 before its shift; as a plain int, a top byte of 0x80 or more
    // would be shifted into the sign bit.
    return uint32(b[0]) | (uint32(b[1]) << 8) | (uint32(b[2]) << 16) | (uint32(b[3]) << 24);
}

void PutWord(uint8* p, uint32 v) {
    p[0] = uint8(v);
    p[1] = uint8(v >> 8);
    p[2] = uint8(v >> 16);
    p[3] = uint8(v >> 24);
}

// Tiles read before the mask exists; owns their blocks until they move.
struct TileRecords {
    std::vector<YMaskTile> list;
    ~TileRecords() {
        for (YMaskTile& tile : list)
            std::free(tile.block);
    }
};

}  // namespace

void YWriteAlphaMask(YAlphaMask& mask, YStream& stream) {
    mask.Compact();
    uint8 header[20];
    PutWord(header, uint32(mask.width));
    PutWord(header + 4, uint32(mask.height));
    header[8] = uint8(mask.tilesAcross);
    header[9] = uint8(uint16(mask.tilesAcross) >> 8);
    header[10] = uint8(mask.tilesDown);
    header[11] = uint8(uint16(mask.tilesDown) >> 8);
    PutWord(header + 12, 0);
    PutWord(header + 16, 0);
    stream.Write(header, 20);
    for (int32 i = 0, n = int32(mask.tilesAcross) * mask.tilesDown; i < n; ++i) {
        const YMaskTile& tile = mask.tiles[i];
        uint8 record[8];
        if (tile.block != nullptr) {
            PutWord(record, 1);
            stream.Write(record, 4);
            stream.Write(tile.block, 256);
        } else {
            PutWord(record, 0);
            PutWord(record + 4, tile.value);
            stream.Write(record, 8);
        }
    }
    uint8 terminator[4];
    PutWord(terminator, kTerminator);
    stream.Write(terminator, 4);
}

void YReadAlphaMask(YAlphaMask& mask, YStream& stream) {
    const int32 width = int32(ReadWord(stream));
    const int32 height = int32(ReadWord(stream));
    uint8 rest[12];
    // These bytes are consumed but not used: the grid is computed again below from width and
    // height, so stored tile counts cannot disagree with it.
    ReadExactly(stream, rest, 12);
    // A size the tile grid cannot hold is no mask.
    const int32 kMaxSize = 0x7FFF * 16;
    if (width < 0 || height < 0 || width > kMaxSize || height > kMaxSize)
        ThrowContents("Invalid alpha mask size.");
    // The tiles are read aside, into a table that grows with the records that
    // arrive: a header's size is not trusted for the table before its data is
    // there, and a failure leaves the mask as it was.
    const int32 across = (width + 15) >> 4;
    const int32 down = (height + 15) >> 4;
    const uint64 count = uint64(across) * uint64(down);
    TileRecords records;
    for (uint64 i = 0; i < count; ++i) {
        const uint32 state = ReadWord(stream);
        if (state == 0) {
            records.list.push_back(YMaskTile{uint8(ReadWord(stream)), nullptr});
        } else if (state == 1) {
            uint8 block[256];
            ReadExactly(stream, block, 256);
            // The record goes in before its block is allocated. If growing the list throws, no
            // block exists yet, and from the assignment below the list's destructor frees it.
            records.list.push_back(YMaskTile{0, nullptr});
            uint8* copy = static_cast<uint8*>(std::malloc(256));
            if (copy == nullptr)
                YThrowOutOfMemory();
            std::memcpy(copy, block, 256);
            records.list.back().block = copy;
        } else {
            ThrowContents("Invalid sector state.");
        }
    }
    if (ReadWord(stream) != kTerminator)
        ThrowContents("No alpha mask terminator found.");
    // Built while the list still owns the blocks, so a failure here frees them. The plain copies
    // that follow leave both tables naming the same blocks until the list is cleared, which drops
    // its records without running the destructor that frees them.
    YAlphaMask read(width, height);
    for (uint64 i = 0; i < count; ++i)
        read.tiles[i] = records.list[i];
    records.list.clear();
    mask.FreeTiles();
    mask.width = read.width;
    mask.height = read.height;
    mask.clip = read.clip;
    mask.tiles = read.tiles;
    mask.tilesAcross = read.tilesAcross;
    mask.tilesDown = read.tilesDown;
    // Must follow the copying of the fields: the table now belongs to mask, and the temporary must
    // not release it when it goes out of scope.
    read.InitEmpty();
}
