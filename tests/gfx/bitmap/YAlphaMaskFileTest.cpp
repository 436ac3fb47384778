/*
 * Builds alpha mask files byte by byte and compares them with what the writer produces and the
 * reader accepts. A file is a 20-byte header, one record for each 16 by 16 tile in row order, and
 * the closing text MASK. A record is state 0 with one shared value, or state 1 with 256 coverage
 * bytes. Word and Header assemble the bytes without using the code under test, and Written and
 * Read pass masks through memory streams. A refused file has to leave the target mask as it was.
 */
#include "gfx/bitmap/YAlphaMaskFile.h"

#include <gtest/gtest.h>

#include <string>

#include "gfx/bitmap/YAlphaMask.h"
#include "io/YMemoryStream.h"
#include "tests/gfx/bitmap/YImageTestUtil.h"
#include "tests/support/YTestSupport.h"

using imagetest::Failure;

namespace {

std::string Word(uint32 v) {
    // Lowest byte first: 1 becomes 01 00 00 00.
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}

std::string Header(int32 w, int32 h) {
    // Rounds up to whole tiles: 20 pixels give (20 + 15) >> 4 = 2. The sum is taken in 64 bits,
    // because a width of 0x7FFFFFFF would overflow 32.
    const uint32 across = uint32((int64(w) + 15) >> 4), down = uint32((int64(h) + 15) >> 4);
    // The tile counts take two bytes each, so higher bits of an oversized count are dropped.
    return Word(uint32(w)) + Word(uint32(h)) + std::string{char(across), char(across >> 8), char(down), char(down >> 8)} +
           Word(0) + Word(0);
}

// The reference is not const, because writing may compact tiles of the mask.
std::string Written(YAlphaMask& m) {
    YMemoryStream s;
    YWriteAlphaMask(m, s);
    return imagetest::Contents(s);
}

void Read(YAlphaMask& m, const std::string& bytes) {
    YMemoryStream s;
    imagetest::Fill(s, bytes);
    YReadAlphaMask(m, s);
}

TEST(YAlphaMaskFile, EmptyTileIsEightBytes) {
    YAlphaMask m(16, 16);
    // State 0 and value 0, four bytes each, are the eight bytes.
    EXPECT_EQ(Written(m), Header(16, 16) + Word(0) + Word(0) + "MASK");
}

TEST(YAlphaMaskFile, TilesInRowOrderWithBlocksAndSharedValues) {
    YAlphaMask m(20, 20);
    m.SetCoverage(17, 3, 9);                    // tile 1 gets a block
    for (int32 y = 16; y < 20; ++y)            // tile 2: a block that is uniform
        for (int32 x = 0; x < 16; ++x)
            m.SetCoverage(x, y, 5);
    // Rows 20 to 31 lie below the mask but belong to the tile, so they are set in its block
    // directly, which exists thanks to the calls above. With all 256 bytes at 5, the tile can be
    // stored as one value.
    for (int32 y = 20; y < 32; ++y)
        for (int32 x = 0; x < 16; ++x)
            m.tiles[2].block[(y & 15) * 16 + x] = 5;
    std::string block(256, '\0');
    // Pixel (17, 3) is column 1 of tile 1, so its byte is at 3 * 16 + 1 = 49.
    block[3 * 16 + 1] = 9;
    EXPECT_EQ(Written(m), Header(20, 20) + Word(0) + Word(0) + Word(1) + block + Word(0) + Word(5) + Word(0) +
                              Word(0) + "MASK");
    EXPECT_EQ(m.tiles[2].block, nullptr);  // compacted on the way
}

TEST(YAlphaMaskFile, WrittenMasksReadBack) {
    YAlphaMask m(37, 20);
    for (int32 y = 0; y < 20; ++y)
        for (int32 x = 0; x < 37; ++x)
            if ((x * 3 + y) % 7 == 0 && x < 30)
                m.SetCoverage(x, y, uint8(x * 7 + y));
    for (int32 y = 0; y < 16; ++y)
        for (int32 x = 32; x < 37; ++x)
            m.SetCoverage(x, y, 200);
    const std::string bytes = Written(m);

    // The target starts with another size, a set pixel and built spans, so leftovers would show.
    // The old spans must be dropped, as they describe the old pixels.
    YAlphaMask back(3, 3);
    back.SetCoverage(1, 1, 4);
    back.BuildSpans();
    Read(back, bytes);
    ASSERT_EQ(back.width, 37);
    ASSERT_EQ(back.height, 20);
    // The clip bounds are inclusive, one less than width and height.
    EXPECT_EQ(back.clip.right, 36);
    EXPECT_EQ(back.clip.bottom, 19);
    EXPECT_EQ(back.spans, nullptr);
    for (int32 y = 0; y < 20; ++y)
        for (int32 x = 0; x < 37; ++x)
            ASSERT_EQ(back.GetCoverage(x, y), m.GetCoverage(x, y)) << x << "," << y;
    // Pixels of the edge tiles beyond the size travel too.
    EXPECT_EQ(back.tiles[2].value, m.tiles[2].value);

    // A mask without a size makes a valid file too, and reading it takes the 2 by 2 target down to
    // nothing.
    YAlphaMask none;
    YAlphaMask emptyBack(2, 2);
    Read(emptyBack, Written(none));
    EXPECT_EQ(emptyBack.width, 0);
    EXPECT_EQ(emptyBack.tilesAcross, 0);
}

TEST(YAlphaMaskFile, MalformedFilesAreRefusedAndTheMaskKept) {
    const std::string contents = "Invalid file contents. ";
    const std::string readError = "Could not read required data from stream.";
    const std::string block(256, '\x07');
    // The last check reads this file successfully, and the wrong terminator case differs from it
    // in one letter only.
    const std::string good = Header(16, 16) + Word(1) + block + "MASK";
    struct Case {
        const char* name;
        std::string bytes;
        std::string message;
    };
    // The size cases have no tile records yet expect the size message and not the read error, so
    // the size is judged first. A width of 0x7FFFFFFF needs 134217728 tiles across, far more than
    // a two-byte count can hold.
    const Case cases[] = {
        {"header cut short", Header(16, 16).substr(0, 14), readError},
        {"state cut short", Header(16, 16) + "\x01", readError},
        {"value cut short", Header(16, 16) + Word(0) + "\x05", readError},
        {"tile bytes cut short", Header(16, 16) + Word(1) + block.substr(0, 100), readError},
        {"terminator cut short", Header(16, 16) + Word(0) + Word(0) + "MA", readError},
        {"state 2", Header(16, 16) + Word(2) + Word(0) + "MASK", contents + "Invalid sector state."},
        {"wrong terminator", Header(16, 16) + Word(1) + block + "MASQ", contents + "No alpha mask terminator found."},
        {"negative width", Header(-16, 16) + "MASK", contents + "Invalid alpha mask size."},
        {"width beyond the tile grid", Header(0x7FFFFFFF, 1) + "MASK", contents + "Invalid alpha mask size."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YAlphaMask m(2, 3);
        // A known pixel in a mask of another size shows whether the failed read touched the
        // target.
        m.SetCoverage(1, 2, 99);
        EXPECT_EQ(Failure([&] { Read(m, c.bytes); }), std::make_pair(c.message, 256));
        EXPECT_EQ(m.width, 2);
        EXPECT_EQ(m.GetCoverage(1, 2), 99);
    }
    YAlphaMask m;
    Read(m, good);
    EXPECT_EQ(m.GetCoverage(15, 15), 7);
}

// A 20-byte header declaring a tile table of nearly 2 GiB: the records are
// read before the table is made, so a short file costs nothing.
TEST(YAlphaMaskFile, DeclaredSizeBeyondTheDataAllocatesNothing) {
    // 180000 / 16 = 11250 tiles each way, 126562500 in all, while the data ends after a single
    // record with state 0 and value 3.
    const std::string bytes = Header(180000, 180000) + Word(0) + Word(3);
    const std::string result = ytest::RunWithMemoryLimit([&] {
        YAlphaMask m;
        return Failure([&] { Read(m, bytes); }).first;
    });
    // The read error, and not a failed allocation, shows that the reader ran out of data first.
    EXPECT_EQ(result, "Could not read required data from stream.");
}

}  // namespace
