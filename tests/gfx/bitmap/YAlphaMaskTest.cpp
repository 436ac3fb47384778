/*
 * Checks the tile storage of a coverage mask: 16 x 16 tiles that hold either one shared value or a
 * block of 256 bytes, plus a list of covered runs built from them. The tests mostly compare a
 * quick path (whole rows, CreateFromRows, StartRows with FinishRows) against the slow one that
 * sets one row or pixel at a time, and require the same tiles, blocks and runs. The helpers Rows,
 * RunsOf and ExpectSameAsRowByRow supply the input memory and the independent answer. Runs are not
 * kept up to date by writes, so BuildSpans has to follow changes before they are read.
 */
#include "gfx/bitmap/YAlphaMask.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/YException.h"
#include "gfx/bitmap/YBlockArena.h"

namespace {

// Writes each run as {y,x1,x2} with both ends inclusive, so a failed comparison prints the runs
// themselves. It dereferences m.spans, so the mask must have built its runs before the call.
std::string Spans(const YAlphaMask& m) {
    std::string out;
    for (const YMaskSpan& s : *m.spans)
        out += "{" + std::to_string(s.y) + "," + std::to_string(s.x1) + "," + std::to_string(s.x2) + "}";
    return out;
}

TEST(AlphaMask, TileGrid) {
    // The tile counts round up: 17 columns need 2 tiles, 33 rows need 3. Each direction is counted
    // by itself, so 0 x 5 has 0 tiles across but 1 down, and the loop over 0 x 1 tiles checks
    // nothing. The clip's edges are inclusive, which makes the right edge of a mask without
    // columns -1.
    struct {
        int32 w, h, across, down;
    } cases[] = {{17, 16, 2, 1}, {16, 16, 1, 1}, {1, 33, 1, 3}, {0, 0, 0, 0}, {0, 5, 0, 1}};
    for (const auto& c : cases) {
        YAlphaMask m(c.w, c.h);
        EXPECT_EQ(c.across, m.tilesAcross) << c.w;
        EXPECT_EQ(c.down, m.tilesDown) << c.h;
        EXPECT_EQ(c.w - 1, m.clip.right);
        EXPECT_EQ(c.h - 1, m.clip.bottom);
        for (int32 i = 0; i < c.across * c.down; ++i) {
            EXPECT_EQ(0, m.tiles[i].value);
            EXPECT_EQ(nullptr, m.tiles[i].block);
        }
    }
}

TEST(AlphaMask, SetCoverageGivesATileABlockOnlyWhenItDiffers) {
    YAlphaMask m(32, 16);
    // Writing the value the tile already shares must not allocate. The same is tried after
    // ResetTiles(9), so that a comparison with plain 0 instead of the tile's own value would fail.
    m.SetCoverage(20, 5, 0);
    EXPECT_EQ(nullptr, m.tiles[1].block);
    m.ResetTiles(9);
    m.SetCoverage(20, 5, 9);
    EXPECT_EQ(nullptr, m.tiles[1].block);
    m.SetCoverage(20, 5, 200);
    ASSERT_NE(nullptr, m.tiles[1].block);
    EXPECT_EQ(nullptr, m.tiles[0].block);
    EXPECT_EQ(200, m.GetCoverage(20, 5));
    // When a tile gets its block, the other 255 pixels have to keep the value they shared before,
    // here 9.
    EXPECT_EQ(9, m.GetCoverage(21, 5));
    EXPECT_EQ(9, m.GetCoverage(3, 5));
    // Tile (1, 0), row 5, column 4 of the block.
    EXPECT_EQ(200, m.tiles[1].block[5 * 16 + 4]);
    m.SetCoverage(20, 5, 9);
    EXPECT_EQ(9, m.GetCoverage(20, 5));
}

TEST(AlphaMask, PositionsOutsideTheMaskAreRefused) {
    YAlphaMask m(4, 4);
    // A 4 x 4 mask still has a full 16 x 16 tile, so (4, 0) lies inside the tile but outside the
    // mask. The check must therefore use the mask's size and not the tile grid.
    const int32 outside[][2] = {{-1, 0}, {0, -1}, {4, 0}, {0, 4}};
    for (const auto& p : outside) {
        EXPECT_THROW(m.SetCoverage(p[0], p[1], 1), YException);
        EXPECT_THROW(m.GetCoverage(p[0], p[1]), YException);
    }
    EXPECT_EQ(nullptr, m.tiles[0].block);
}

// A row written at once leaves the mask as writing its pixels one by one
// does: the same coverage, and blocks only in the tiles where a pixel
// differs from its tile's value.
TEST(AlphaMask, SetCoverageRowEqualsSettingEachPixel) {
    // A width of 37 gives three tiles, the last with 5 columns in use. With r[20] = 3 just the
    // middle tile differs from its value; with r[0] = 255 and r[36] = 0 the outer two differ and
    // the middle one must stay without a block.
    const struct {
        int32 width;
        uint8 tileValue;
        std::vector<uint8> row;
    } cases[] = {
        {37, 0, std::vector<uint8>(37, 0)},
        {37, 7, std::vector<uint8>(37, 7)},
        {37, 0, [] { std::vector<uint8> r(37, 0); r[20] = 3; return r; }()},
        {37, 9, [] { std::vector<uint8> r(37, 9); r[36] = 0; r[0] = 255; return r; }()},
        {5, 0, {0, 200, 0, 1, 255}},
        {16, 4, std::vector<uint8>(16, 4)},
    };
    for (const auto& c : cases)
        for (int32 y : {0, 17}) {
            // Row 0 is the first of the upper tiles, and row 17 is row 17 - 16 = 1 of the lower
            // ones, so both the choice of tile row and the offset within a block are exercised.
            YAlphaMask whole(c.width, 20), single(c.width, 20);
            whole.ResetTiles(c.tileValue);
            single.ResetTiles(c.tileValue);
            whole.SetCoverageRow(y, c.row.data());
            for (int32 x = 0; x < c.width; ++x)
                single.SetCoverage(x, y, c.row[size_t(x)]);
            for (int32 i = 0; i < whole.tilesAcross * whole.tilesDown; ++i)
                EXPECT_EQ(whole.tiles[i].block == nullptr, single.tiles[i].block == nullptr) << c.width << " tile " << i;
            for (int32 v = 0; v < 20; ++v)
                for (int32 x = 0; x < c.width; ++x)
                    ASSERT_EQ(whole.GetCoverage(x, v), single.GetCoverage(x, v)) << c.width << " at " << x << ", " << v;
        }
    YAlphaMask m(4, 4);
    const uint8 row[4] = {1, 2, 3, 4};
    EXPECT_THROW(m.SetCoverageRow(-1, row), YException);
    EXPECT_THROW(m.SetCoverageRow(4, row), YException);
    EXPECT_EQ(nullptr, m.tiles[0].block);
    // With no columns there is nothing to write, and row 7 of a mask 3 rows high is accepted
    // without an exception.
    YAlphaMask empty(0, 3);
    empty.SetCoverageRow(7, row);
}

TEST(AlphaMask, BuildSpans) {
    YAlphaMask m(40, 3);
    const uint8 row[] = {0, 5, 5, 0, 9};
    for (int32 x = 0; x < 5; ++x)
        m.SetCoverage(x, 1, row[x]);
    // A run across a tile boundary and one that reaches the row's end.
    for (int32 x = 14; x <= 17; ++x)
        m.SetCoverage(x, 2, 1);
    m.SetCoverage(39, 2, 255);
    m.BuildSpans();
    ASSERT_NE(nullptr, m.spans);
    // Runs end at zero coverage, not at a change of value: 5, 5 is one run, and the 9 after the
    // zero is another. Row 0 has no coverage and adds nothing. Columns 14 to 17 must come out as
    // one run although the tile changes at 16.
    EXPECT_EQ("{1,1,2}{1,4,4}{2,14,17}{2,39,39}", Spans(m));

    // A second build replaces the list.
    m.SetCoverage(4, 1, 0);
    m.BuildSpans();
    EXPECT_EQ("{1,1,2}{2,14,17}{2,39,39}", Spans(m));

    // No tile has a block here, so the runs have to come from the shared value, and they must stop
    // at column 2 although the tile is 16 wide.
    YAlphaMask full(3, 2);
    full.ResetTiles(1);
    full.BuildSpans();
    EXPECT_EQ("{0,0,2}{1,0,2}", Spans(full));
}

TEST(AlphaMask, CopyTakesCoverageButNotSpansOrFloatMap) {
    YAlphaMask m(20, 20);
    m.SetCoverage(18, 18, 77);
    // Drops the block made by the first write, so the next one has to allocate again before the
    // copy is taken.
    m.ResetTiles(0);
    m.SetCoverage(18, 18, 77);
    m.SetCoverage(1, 1, 3);
    // Set directly on a tile without a block, so that the copy has a shared value to carry over
    // too. Tile 2 covers columns 0 to 15 of rows 16 to 19, which is why (0, 17) reads 5 in the
    // copy.
    m.tiles[2].value = 5;
    m.BuildSpans();
    m.clip = YRect{1, 1, 2, 2};

    YAlphaMask copy(m);
    EXPECT_EQ(20, copy.width);
    EXPECT_EQ(nullptr, copy.spans);
    EXPECT_EQ(nullptr, copy.floatMap);
    // The copy's clip covers the whole 20 x 20 mask again instead of the narrowed 1 to 2 set on
    // the source.
    EXPECT_EQ(19, copy.clip.right);
    // Blocks are duplicated, not shared. Otherwise the write to the copy below would change the
    // source, and both masks would hold the same memory.
    EXPECT_NE(m.tiles[3].block, copy.tiles[3].block);
    EXPECT_EQ(77, copy.GetCoverage(18, 18));
    EXPECT_EQ(3, copy.GetCoverage(1, 1));
    EXPECT_EQ(5, copy.GetCoverage(0, 17));
    copy.SetCoverage(18, 18, 1);
    EXPECT_EQ(77, m.GetCoverage(18, 18));
}

TEST(AlphaMask, ResetTilesKeepsTheGrid) {
    YAlphaMask m(33, 17);
    // 33 x 17 makes 3 x 2 tiles. This pixel falls into the last of them and the next write into
    // the first, so the reset has blocks to drop at both ends of the table.
    m.SetCoverage(32, 16, 4);
    m.SetCoverage(0, 0, 4);
    m.BuildSpans();
    m.ResetTiles(128);
    EXPECT_EQ(33, m.width);
    EXPECT_EQ(3, m.tilesAcross);
    EXPECT_EQ(2, m.tilesDown);
    EXPECT_EQ(nullptr, m.spans);
    EXPECT_EQ(nullptr, m.floatMap);
    for (int32 i = 0; i < 6; ++i) {
        EXPECT_EQ(128, m.tiles[i].value);
        EXPECT_EQ(nullptr, m.tiles[i].block);
    }
    EXPECT_EQ(128, m.GetCoverage(32, 16));
}

TEST(AlphaMask, CreateReplacesAndFreeTilesEmpties) {
    YAlphaMask m(20, 20);
    m.SetCoverage(5, 5, 1);
    m.BuildSpans();
    // Create on a mask in use must give up the old tiles and runs, and the new coverage starts at
    // 0.
    m.Create(3, 40);
    EXPECT_EQ(1, m.tilesAcross);
    EXPECT_EQ(3, m.tilesDown);
    EXPECT_EQ(0, m.GetCoverage(2, 39));
    EXPECT_EQ(nullptr, m.spans);

    m.FreeTiles();
    EXPECT_EQ(0, m.width);
    EXPECT_EQ(nullptr, m.tiles);
    EXPECT_EQ(0, m.tilesAcross);
    EXPECT_EQ(-1, m.clip.right);
}

TEST(AlphaMask, InvalidSizesAreRefusedAndKeepTheMask) {
    YAlphaMask m(5, 5);
    m.SetCoverage(4, 4, 9);
    // 0x7FFF x 16 + 1 = 524273 columns would need 32768 tiles, one more than 0x7FFF. The height
    // 0x7FFFFFFF leaves no room in an int32 for adding 15 to round up.
    const int32 sizes[][2] = {{-1, 4}, {4, -1}, {0x7FFF * 16 + 1, 1}, {1, 0x7FFFFFFF}};
    for (const auto& s : sizes)
        EXPECT_THROW(m.Create(s[0], s[1]), YException) << s[0] << " x " << s[1];
    // The size has to be judged before anything of the old mask is released, or a refused Create
    // would leave it damaged.
    EXPECT_EQ(5, m.width);
    EXPECT_EQ(9, m.GetCoverage(4, 4));
}

// Rows pitch bytes apart (negative: the first row last in memory) in a
// block exactly as long as they need, the bytes between rows non-zero.
struct Rows {
    std::vector<uint8> bytes;
    // Points into bytes, so a copied Rows would still refer to the buffer of the one it was copied
    // from.
    const uint8* top = nullptr;
    int32 width, height;
    int64 pitch;
    Rows(int32 w, int32 h, int64 p) : width(w), height(h), pitch(p) {
        const int64 step = p < 0 ? -p : p;
        // For 33 x 18 at pitch -36 this is 36 x 17 + 33 = 645 bytes with top at offset 612, and
        // row 17 is back at offset 0. The last row has no padding, so reading past its width
        // leaves the allocation. The filler 0xA5 would show up as coverage if padding were read. A
        // negative pitch needs at least one row, since the offset would otherwise be negative.
        bytes.assign(h == 0 ? 0 : size_t(step * (h - 1) + w), 0xA5);
        top = bytes.data() + (p < 0 ? step * (h - 1) : 0);
    }
    uint8* Row(int32 y) { return const_cast<uint8*>(top) + pitch * y; }
};

// The runs of the rows, found byte by byte.
std::string RunsOf(Rows& rows) {
    std::string out;
    for (int32 y = 0; y < rows.height; ++y)
        for (int32 x = 0; x < rows.width; ++x) {
            if (rows.Row(y)[x] == 0)
                continue;
            // The inner loop leaves x on the run's last column, and the outer ++x then steps past
            // it. For 0 5 5 0 9 the runs are 1 to 2 and 4 to 4.
            const int32 x1 = x;
            while (x + 1 < rows.width && rows.Row(y)[x + 1] != 0)
                ++x;
            out += "{" + std::to_string(y) + "," + std::to_string(x1) + "," + std::to_string(x) + "}";
        }
    return out;
}

// The tiles of the rows written one at a time, and the runs found byte by byte.
void ExpectSameAsRowByRow(YAlphaMask& fast, Rows& rows, const std::string& what) {
    // The reference mask is built through SetCoverageRow, which an earlier test ties to single
    // pixel writes.
    YAlphaMask slow(rows.width, rows.height);
    for (int32 y = 0; y < rows.height; ++y)
        slow.SetCoverageRow(y, rows.Row(y));
    // Asserted rather than expected, because the loop below indexes the tiles of fast with the
    // counts of slow.
    ASSERT_EQ(slow.width, fast.width) << what;
    ASSERT_EQ(slow.height, fast.height) << what;
    ASSERT_EQ(slow.tilesAcross, fast.tilesAcross) << what;
    ASSERT_EQ(slow.tilesDown, fast.tilesDown) << what;
    EXPECT_EQ(slow.clip.right, fast.clip.right) << what;
    EXPECT_EQ(slow.clip.bottom, fast.clip.bottom) << what;
    for (int32 i = 0; i < slow.tilesAcross * slow.tilesDown; ++i) {
        EXPECT_EQ(slow.tiles[i].value, fast.tiles[i].value) << what << " tile " << i;
        ASSERT_EQ(slow.tiles[i].block == nullptr, fast.tiles[i].block == nullptr) << what << " tile " << i;
        if (slow.tiles[i].block != nullptr) {
            // Compares all 16 x 16 bytes, so the part of an edge tile that lies outside the mask
            // must match as well.
            EXPECT_EQ(0, std::memcmp(slow.tiles[i].block, fast.tiles[i].block, 256)) << what << " tile " << i;
        }
    }
    // The run list must exist even when it is empty, as for a 0 x 0 mask. The caller must not have
    // changed fast since creating it.
    ASSERT_NE(nullptr, fast.spans) << what;
    const std::string runs = RunsOf(rows);
    EXPECT_EQ(runs, Spans(fast)) << what;
    // Rebuilding from the tiles must give the same runs as the ones made together with them. This
    // replaces the list in the caller's mask.
    fast.BuildSpans();
    EXPECT_EQ(runs, Spans(fast)) << what;
}

TEST(AlphaMask, CreateFromRowsEqualsSettingEveryRowAndBuildingTheRuns) {
    // Shapes that meet the 16-byte chunks and tile edges in each way, then
    // random ones; widths below 16 are a glyph's.
    struct Case {
        int32 w, h;
        int64 pitch;
        const char* fill;  // "zero", "full", "edges" or "random"
    };
    std::vector<Case> cases = {
        {0, 0, 0, "zero"},    {0, 3, 0, "zero"},    {5, 0, 5, "zero"},     {1, 1, 1, "full"},
        {3, 2, 4, "edges"},   {7, 3, 9, "full"},    {16, 17, 16, "full"},  {17, 16, 20, "edges"},
        {32, 2, 32, "edges"}, {40, 33, -41, "full"}, {13, 20, 13, "zero"}, {33, 18, -36, "edges"},
    };
    // A fixed seed repeats the same cases on each run, so a failure can be reproduced.
    std::mt19937 random(54);
    for (int32 i = 0; i < 300; ++i) {
        const int32 w = 1 + int32(random() % 40), h = 1 + int32(random() % 40);
        const int64 pitch = w + int64(random() % 4);
        cases.push_back(Case{w, h, random() % 3 == 0 ? -pitch : pitch, "random"});
    }
    for (const Case& c : cases) {
        Rows rows(c.w, c.h, c.pitch);
        // Out of 8 parts, so 0 leaves a random mask empty and 7 covers about seven pixels in
        // eight.
        const uint32 density = random() % 8;
        for (int32 y = 0; y < c.h; ++y)
            for (int32 x = 0; x < c.w; ++x) {
                // "full" gives 1 to 255 and never 0. "edges" covers the first and last column of
                // each tile and the last column of the mask, but leaves rows with y % 3 == 1
                // empty: at width 17, row 0 has the runs 0 to 0 and 15 to 16.
                uint8 v = 0;
                if (std::strcmp(c.fill, "full") == 0)
                    v = uint8(1 + (x + y) % 255);
                else if (std::strcmp(c.fill, "edges") == 0)
                    v = (x % 16 == 15 || x % 16 == 0 || x == c.w - 1) && y % 3 != 1 ? 200 : 0;
                else if (std::strcmp(c.fill, "random") == 0)
                    v = random() % 8 < density ? uint8(1 + random() % 255) : 0;
                rows.Row(y)[x] = v;
            }
        // Starts with a block and a run list of its own, so that CreateFromRows has old memory to
        // replace.
        YAlphaMask fast(3, 3);
        fast.SetCoverage(1, 1, 9);
        fast.BuildSpans();
        fast.CreateFromRows(c.w, c.h, rows.top, c.pitch);
        ExpectSameAsRowByRow(fast, rows, std::to_string(c.w) + " x " + std::to_string(c.h) + " pitch " +
                                             std::to_string(c.pitch) + " " + c.fill);
    }
}

// A mask of at most 16 columns written in place is the mask CreateFromRows
// makes of the same rows: its tiles (a band of rows left all zero keeps no
// block), its runs, and the memory given up once, also from an arena.
TEST(AlphaMask, RowsWrittenInPlaceAreTheMaskOfThoseRows) {
    struct Case {
        int32 w, h;
        const char* fill;  // "edges", "gap" (rows 16 to 31 empty) or "random"
    };
    std::vector<Case> cases = {{1, 1, "edges"}, {16, 16, "edges"}, {16, 17, "edges"}, {9, 40, "gap"}, {3, 48, "gap"}};
    std::mt19937 random(541);
    for (int32 i = 0; i < 100; ++i)
        cases.push_back(Case{1 + int32(random() % 16), 1 + int32(random() % 40), "random"});
    // Declared before the masks that draw from it, so it is destroyed after them. One arena serves
    // the whole list of cases, which makes it take memory back and hand it out repeatedly.
    YBlockArena arena;
    for (const Case& c : cases) {
        Rows rows(c.w, c.h, c.w);
        const uint32 density = random() % 8;
        for (int32 y = 0; y < c.h; ++y)
            for (int32 x = 0; x < c.w; ++x) {
                uint8 v;
                if (std::strcmp(c.fill, "edges") == 0)
                    v = (x == 0 || x == c.w - 1) && y % 3 != 1 ? 200 : 0;
                else if (std::strcmp(c.fill, "gap") == 0)
                    v = y >= 16 && y < 32 ? 0 : uint8(1 + (x * 7 + y) % 255);
                else
                    v = random() % 8 < density ? uint8(1 + random() % 255) : 0;
                rows.Row(y)[x] = v;
            }
        for (YBlockArena* from : {static_cast<YBlockArena*>(nullptr), &arena}) {
            YAlphaMask fast(3, 3);
            fast.SetCoverage(1, 1, 9);
            fast.BuildSpans();
            // The returned rows lie 16 bytes apart whatever the width, because they are the rows
            // of the tile blocks themselves. Just w bytes of each are written here, while
            // ExpectSameAsRowByRow later compares the full 16. FinishRows must follow before the
            // tiles and runs are read.
            uint8* in = fast.StartRows(c.w, c.h, from);
            for (int32 y = 0; y < c.h; ++y)
                std::memcpy(in + 16 * y, rows.Row(y), size_t(c.w));
            fast.FinishRows();
            const std::string what = std::to_string(c.w) + " x " + std::to_string(c.h) + " " + c.fill +
                                     (from != nullptr ? " arena" : "");
            ExpectSameAsRowByRow(fast, rows, what);
            if (std::strcmp(c.fill, "gap") == 0) {
                EXPECT_EQ(nullptr, fast.tiles[1].block) << what;
            }
            // Changed like any mask afterwards (a dropped tile gets a block of
            // its own again).
            const int32 y = std::strcmp(c.fill, "gap") == 0 ? 20 : c.h - 1;
            fast.SetCoverage(0, y, 5);
            EXPECT_EQ(5, fast.GetCoverage(0, y)) << what;
            fast.Compact();
        }
    }
    YAlphaMask kept(5, 5);
    kept.SetCoverage(4, 4, 9);
    // One column more than a single tile holds. As with Create, a refused call must leave the old
    // mask as it was.
    EXPECT_THROW(kept.StartRows(17, 3, nullptr), YException);
    EXPECT_THROW(kept.StartRows(-1, 3, &arena), YException);
    EXPECT_EQ(5, kept.width);
    EXPECT_EQ(9, kept.GetCoverage(4, 4));
}

// Blocks that came with the tile table are given up with it, whatever
// the mask does afterwards (the sanitizer sees a bad or double free).
TEST(AlphaMask, AMaskFromRowsChangesLikeAnyOther) {
    Rows rows(20, 20, 20);
    for (int32 y = 0; y < 20; ++y)
        for (int32 x = 0; x < 20; ++x)
            rows.Row(y)[x] = x < 16 ? 7 : uint8(x + y);
    YAlphaMask m;
    m.CreateFromRows(20, 20, rows.top, 20);
    // Tile 0 holds nothing but 7, yet it has a block at first: CreateFromRows does not look for
    // uniform tiles, and it is Compact that turns them into shared values.
    ASSERT_NE(nullptr, m.tiles[0].block);
    // Uniform blocks become shared values; a changed tile gets a block again.
    m.Compact();
    EXPECT_EQ(nullptr, m.tiles[0].block);
    EXPECT_EQ(7, m.tiles[0].value);
    m.SetCoverage(3, 18, 99);
    EXPECT_EQ(99, m.GetCoverage(3, 18));
    EXPECT_EQ(23, m.GetCoverage(17, 6));
    YAlphaMask copy(m);
    EXPECT_EQ(23, copy.GetCoverage(17, 6));
    m.spans->Clear();
    m.BuildSpans();
    // Row 0 has 7 in columns 0 to 15 and 16 to 19 after them, none of it zero, so its run spans
    // all 20 columns.
    EXPECT_EQ(std::string("{0,0,19}"), Spans(m).substr(0, 8));
    m.ResetTiles(3);
    EXPECT_EQ(3, m.GetCoverage(17, 6));
    // From here the mask is filled, replaced by Create, filled again and freed, so blocks that
    // came with the table go through both ways of giving them up.
    m.CreateFromRows(20, 20, rows.top, 20);
    m.Create(4, 4);
    m.CreateFromRows(20, 20, rows.top, 20);
    m.FreeTiles();
    EXPECT_EQ(nullptr, m.tiles);
    EXPECT_THROW(m.CreateFromRows(-1, 2, rows.top, 20), YException);
}

}  // namespace
