#include "gfx/bitmap/YAlphaMask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/YException.h"

namespace {

std::string Spans(const YAlphaMask& m) {
    std::string out;
    for (const YMaskSpan& s : *m.spans)
        out += "{" + std::to_string(s.y) + "," + std::to_string(s.x1) + "," + std::to_string(s.x2) + "}";
    return out;
}

TEST(AlphaMask, TileGrid) {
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
    m.SetCoverage(20, 5, 0);
    EXPECT_EQ(nullptr, m.tiles[1].block);
    m.ResetTiles(9);
    m.SetCoverage(20, 5, 9);
    EXPECT_EQ(nullptr, m.tiles[1].block);
    m.SetCoverage(20, 5, 200);
    ASSERT_NE(nullptr, m.tiles[1].block);
    EXPECT_EQ(nullptr, m.tiles[0].block);
    EXPECT_EQ(200, m.GetCoverage(20, 5));
    EXPECT_EQ(9, m.GetCoverage(21, 5));
    EXPECT_EQ(9, m.GetCoverage(3, 5));
    // Tile (1, 0), row 5, column 4 of the block.
    EXPECT_EQ(200, m.tiles[1].block[5 * 16 + 4]);
    m.SetCoverage(20, 5, 9);
    EXPECT_EQ(9, m.GetCoverage(20, 5));
}

TEST(AlphaMask, PositionsOutsideTheMaskAreRefused) {
    YAlphaMask m(4, 4);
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
    EXPECT_EQ("{1,1,2}{1,4,4}{2,14,17}{2,39,39}", Spans(m));

    // A second build replaces the list.
    m.SetCoverage(4, 1, 0);
    m.BuildSpans();
    EXPECT_EQ("{1,1,2}{2,14,17}{2,39,39}", Spans(m));

    YAlphaMask full(3, 2);
    full.ResetTiles(1);
    full.BuildSpans();
    EXPECT_EQ("{0,0,2}{1,0,2}", Spans(full));
}

TEST(AlphaMask, CopyTakesCoverageButNotSpansOrFloatMap) {
    YAlphaMask m(20, 20);
    m.SetCoverage(18, 18, 77);
    m.ResetTiles(0);
    m.SetCoverage(18, 18, 77);
    m.SetCoverage(1, 1, 3);
    m.tiles[2].value = 5;
    m.BuildSpans();
    m.clip = YRect{1, 1, 2, 2};

    YAlphaMask copy(m);
    EXPECT_EQ(20, copy.width);
    EXPECT_EQ(nullptr, copy.spans);
    EXPECT_EQ(nullptr, copy.floatMap);
    EXPECT_EQ(19, copy.clip.right);
    EXPECT_NE(m.tiles[3].block, copy.tiles[3].block);
    EXPECT_EQ(77, copy.GetCoverage(18, 18));
    EXPECT_EQ(3, copy.GetCoverage(1, 1));
    EXPECT_EQ(5, copy.GetCoverage(0, 17));
    copy.SetCoverage(18, 18, 1);
    EXPECT_EQ(77, m.GetCoverage(18, 18));
}

TEST(AlphaMask, ResetTilesKeepsTheGrid) {
    YAlphaMask m(33, 17);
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
    const int32 sizes[][2] = {{-1, 4}, {4, -1}, {0x7FFF * 16 + 1, 1}, {1, 0x7FFFFFFF}};
    for (const auto& s : sizes)
        EXPECT_THROW(m.Create(s[0], s[1]), YException) << s[0] << " x " << s[1];
    EXPECT_EQ(5, m.width);
    EXPECT_EQ(9, m.GetCoverage(4, 4));
}

}  // namespace
