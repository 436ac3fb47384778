#pragma once

#include "core/YList.h"
#include "core/YTypes.h"
#include "core/YColor.h"
#include "gfx/bitmap/YBaseBitmap.h"

class YBitmap;
class YBlockArena;

// One 16 x 16 tile of a mask: a uniform value, or its own 256 bytes.
struct YMaskTile {
    uint8 value;
    uint8* block;  // row-major 16 x 16 coverage bytes, or null
};

// A run of non-zero coverage on row y, x1 to x2 inclusive.
struct YMaskSpan {
    int32 y;
    int32 x1;
    int32 x2;
};

// 8-bit coverage (0 nothing .. 255 full) in tiles of 16 x 16 pixels; a tile
// gets a block of its own only when its pixels differ from its value, so
// glyph and shape masks stay small.
class YAlphaMask : public YBaseBitmap {
public:
    // Per pixel, filled only by the mask analyses; otherwise null.
    float* floatMap = nullptr;
    YMaskTile* tiles = nullptr;  // tilesDown rows of tilesAcross tiles
    int16 tilesAcross = 0;
    int16 tilesDown = 0;
    // Every maximal run of non-zero coverage, rows from the top, left to
    // right; present after BuildSpans only, and then the mask's own list.
    YList<YMaskSpan>* spans = nullptr;

    YAlphaMask() {}
    YAlphaMask(int32 newWidth, int32 newHeight);
    // Copies size and coverage; not the float map, the spans or attachments.
    YAlphaMask(const YAlphaMask& other);
    YAlphaMask& operator=(const YAlphaMask&) = delete;
    ~YAlphaMask() override;

    // Forgets everything but the attachments, releasing nothing.
    void InitEmpty();
    // Releases blocks, tile table, float map and spans, then InitEmpty.
    void FreeTiles();
    // An all-zero mask of the size with a full clip rectangle. A negative
    // size, or one beyond the tile grid's reach, throws.
    void Create(int32 newWidth, int32 newHeight);
    // Every tile becomes uniform at value; the float map and spans go. The
    // grid and the size stay.
    void ResetTiles(uint8 value);

    uint8 GetCoverage(int32 x, int32 y) const;
    // The write of every mask producer; a position outside the mask throws.
    void SetCoverage(int32 x, int32 y, uint8 coverage);
    // SetCoverage of the width bytes of row to the pixels of row y, tile by
    // tile: a uniform tile whose pixels all keep its value stays uniform. A
    // row outside the mask throws (a mask without columns takes nothing).
    void SetCoverageRow(int32 y, const uint8* row);
    // Replaces the span list by the runs of the current coverage.
    void BuildSpans();
    // Create, SetCoverageRow of the height rows of 8-bit coverage that start
    // at top, pitch bytes apart, then BuildSpans: the same tiles, blocks and
    // runs, with the tile table and all its blocks in one allocation and the
    // runs in another (a glyph's mask costs two allocations, not one per
    // tile and per growth of its run list). With an arena the table comes
    // from it and the mask never frees it: the arena must outlive the mask's
    // use of it (until FreeTiles, Create or destruction). A refused size
    // keeps the mask.
    void CreateFromRows(int32 newWidth, int32 newHeight, const uint8* top, int64 pitch,
                        YBlockArena* arena = nullptr);
    // For a producer that writes a mask of at most 16 columns itself: the
    // mask becomes newWidth x newHeight (a wider or negative size throws),
    // every tile with a zeroed block, the blocks one after another in one
    // allocation with the table (the arena's when given, as with
    // CreateFromRows), so that row y is the 16 bytes at the result + 16 y;
    // the columns beyond the width must stay 0. FinishRows must follow
    // before any other use.
    uint8* StartRows(int32 newWidth, int32 newHeight, YBlockArena* arena);
    // Blocks left all zero go (their tiles stay uniform 0), and the run
    // list is built: the mask CreateFromRows makes of the same rows.
    void FinishRows();

    // --- Image processing -------------------------------------------------

    // target becomes a bitmap of the mask's size in the colour, each pixel's
    // alpha (coverage x (alpha + 1)) >> 8. A null colour throws.
    void ToBitmap(YBitmap& target, const YColor* color) const;
    // Coverage at (x, y) interpolated over the 2 x 2 neighbourhood; positions
    // outside the mask sample the nearest position inside. 0 when empty.
    uint8 SampleBilinear(float x, float y) const;
    // New float map: coverage / 255, or value where the 3 x 3 neighbourhood
    // lies inside the clip rectangle and has no zero coverage.
    void MarkInterior(float value);
    // New float map: coverage / 255 on and outside the edge; inside, the
    // steps (diagonals count 1) to the nearest edge pixel plus its coverage.
    void ComputeDistanceMap();
    // Every tile whose block holds 256 equal bytes becomes uniform.
    void Compact();

private:
    // Blocks placed right after the tile table, in its allocation; they go
    // with the table, never one by one.
    int32 tableBlocks_ = 0;
    // False when the table is an arena's.
    bool tableOwned_ = true;
    YList<YMaskSpan> runs_;

    // Frees the tile's block (unless it lives in the table) and leaves the tile uniform.
    void ReleaseBlock(YMaskTile& tile);
    // The 3 x 3 neighbourhood lies inside clip and mask and has no zero.
    bool IsInterior(int32 x, int32 y) const;
    void NewFloatMap();
    YMaskTile& TileAt(int32 x, int32 y) const { return tiles[(y >> 4) * tilesAcross + (x >> 4)]; }
    // The width coverage bytes of row y (inside the mask) into out.
    void CopyRow(int32 y, uint8* out) const;
    void CheckPosition(int32 x, int32 y) const;
    void ReleaseExtras();
    // FreeTiles without forgetting: the fields keep what they held.
    void ReleaseAll();
    // A tile table with its blocks: the arena's when given, else the heap's.
    static YMaskTile* TakeTable(uint64 bytes, int32 newWidth, int32 newHeight, YBlockArena* arena);
};
