#include "gfx/kernels/YPolygonFill.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/YException.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/kernels/YPixelOps.h"
#include "tests/gfx/kernels/YKernelTestMaps.h"
#include "tests/gfx/kernels/YSeededRandom.h"
#include "tests/support/YTestSupport.h"

using namespace ykerneltest;

void PrintTo(const YPolygonEdge& e, std::ostream* out) {
    *out << "{" << e.x << ", " << e.y << ", " << e.topX << ", " << e.topY << ", " << e.bottomX << ", "
         << e.bottomY << ", " << e.direction << "}";
}

namespace {

typedef YVector2DT<int> Point;

struct Span {
    int y, x1, x2;
    bool operator==(const Span& o) const { return y == o.y && x1 == o.x1 && x2 == o.x2; }
};

std::ostream& operator<<(std::ostream& out, const Span& s) {
    return out << "row " << s.y << ": " << s.x1 << ".." << s.x2;
}

YList<Point> Points(const std::vector<Point>& v) {
    YList<Point> list;
    for (const Point& p : v)
        list.Add(p);
    return list;
}

// The canvas is 48 x 48 and the shapes are drawn moved by (kShift, kShift),
// so that the examples' small negative coordinates lie inside it.
constexpr int kShift = 8;
constexpr int kSize = 48;

YList<Point> Shifted(const std::vector<Point>& v) {
    std::vector<Point> moved;
    for (const Point& p : v)
        moved.push_back(Point{p.x + kShift, p.y + kShift});
    return Points(moved);
}

// The runs of touched pixels of each row, in the shapes' coordinates; two
// spans that the fill plotted side by side show as one run here, so the
// count map tells them apart only through the pixels' counts.
std::vector<Span> Runs(const std::vector<std::string>& rows) {
    std::vector<Span> runs;
    for (int y = 0; y < int(rows.size()); ++y) {
        const std::string& r = rows[size_t(y)];
        for (int x = 0; x < int(r.size());) {
            if (r[size_t(x)] == '.') {
                ++x;
                continue;
            }
            int end = x;
            while (end + 1 < int(r.size()) && r[size_t(end + 1)] != '.')
                ++end;
            runs.push_back(Span{y - kShift, x - kShift, end - kShift});
            x = end + 1;
        }
    }
    return runs;
}

std::vector<std::string> Counts(const std::vector<Point>& polygon, const YRect* clip = nullptr) {
    YBitmap b;
    Canvas(b, kSize, kSize, YColor{0, 0, 0, 255});
    if (clip != nullptr)
        b.clip = YRect{clip->left + kShift, clip->top + kShift, clip->right + kShift, clip->bottom + kShift};
    const YList<Point> points = Shifted(polygon);
    EXPECT_TRUE(YDispatchColorOp<YFillPolygonOp>(YColorOp::AddAndOverflow, b, points, kCountColor));
    return CountRows(b);
}

// The spans the walk hands over, row by row, for the polygon under clip.
std::vector<Span> Spans(const std::vector<Point>& polygon, const YRect& clip = YRect{-100, -100, 100, 100}) {
    const YList<Point> points = Points(polygon);
    YPolygonEdgeList table;
    YPolygonDetail::BuildEdgeTable(points, table);
    std::vector<Span> spans;
    YPolygonDetail::WalkRows(table, clip, [&](int32 y, int32 x1, int32 x2) { spans.push_back(Span{y, x1, x2}); });
    return spans;
}

// Spans that touch end to end joined, as a count map shows them.
std::vector<Span> Joined(const std::vector<Span>& spans) {
    std::vector<Span> runs;
    for (const Span& s : spans)
        if (!runs.empty() && runs.back().y == s.y && runs.back().x2 + 1 == s.x1)
            runs.back().x2 = s.x2;
        else
            runs.push_back(s);
    return runs;
}

std::vector<Span> Only(const std::vector<Span>& runs, int y) {
    std::vector<Span> row;
    for (const Span& s : runs)
        if (s.y == y)
            row.push_back(s);
    return row;
}

// The spans the rule forms from active edges given as (column, direction).
std::vector<Span> RuleSpans(const std::vector<std::pair<int, int>>& edges, const YRect& clip) {
    std::vector<YPolygonEdge> e;
    for (const auto& [x, d] : edges)
        e.push_back(YPolygonEdge{x, 0, x, 0, x, 1, d});
    std::vector<Span> spans;
    YPolygonDetail::SpanRow(e.data(), int32(e.size()), clip,
                            [&](int32 x1, int32 x2) { spans.push_back(Span{0, x1, x2}); });
    return spans;
}

void ExpectEachPixelOnce(const std::vector<std::string>& rows) {
    for (const std::string& r : rows)
        EXPECT_EQ(r.find_first_not_of(".1"), std::string::npos) << r;
}

// ---------------------------------------------------------------- edge table

TEST(YPolygonEdgeTableTest, RecordsInEdgeOrderFromTheClosingEdge) {
    struct Case {
        const char* name;
        std::vector<Point> points;
        std::vector<YPolygonEdge> want;
    };
    const Case cases[] = {
        {"empty", {}, {}},
        {"one point", {{4, 4}}, {}},
        {"one row", {{1, 3}, {7, 3}, {9, 3}}, {}},
        {"two points", {{2, 2}, {8, 7}}, {{2, 2, 2, 2, 8, 7, -1}, {2, 2, 2, 2, 8, 7, +1}}},
        {"closed again", {{2, 2}, {9, 2}, {9, 8}, {2, 8}, {2, 2}}, {{9, 2, 9, 2, 9, 8, +1}, {2, 2, 2, 2, 2, 8, -1}}},
        {"clockwise", {{2, 2}, {9, 2}, {9, 8}, {2, 8}}, {{2, 2, 2, 2, 2, 8, -1}, {9, 2, 9, 2, 9, 8, +1}}},
        {"anticlockwise", {{2, 2}, {2, 8}, {9, 8}, {9, 2}}, {{2, 2, 2, 2, 2, 8, +1}, {9, 2, 9, 2, 9, 8, -1}}},
        {"outside",
         {{-5, -3}, {20, 2}, {6, 30}},
         {{-5, -3, -5, -3, 6, 30, -1}, {-5, -3, -5, -3, 20, 2, +1}, {20, 2, 20, 2, 6, 30, +1}}},
        // A repeated point and a horizontal edge add nothing.
        {"repeated point",
         {{2, 3}, {10, 5}, {6, 12}, {6, 12}, {1, 12}},
         {{2, 3, 2, 3, 1, 12, -1}, {2, 3, 2, 3, 10, 5, +1}, {10, 5, 10, 5, 6, 12, +1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const YList<Point> points = Points(c.points);
        YPolygonEdgeList table;
        YPolygonDetail::BuildEdgeTable(points, table);
        EXPECT_EQ(std::vector<YPolygonEdge>(table.begin(), table.end()), c.want);
        // The list keeps the core's capacity steps: 1, 2, 4, 8 ...
        const int32 n = table.count;
        EXPECT_EQ(table.capacity, n <= 2 ? n : (n <= 4 ? 4 : 8));
        EXPECT_EQ(points.count, int32(c.points.size()));
    }
}

TEST(YPolygonEdgeTableTest, SortLeavesTiesInTheCoreOrder) {
    // Two edges leave (19, 14) downwards: after the sort the +1 edge comes first.
    const std::vector<Point> a = {{17, 15}, {19, 14}, {16, 15}, {9, 14}, {11, 9}, {15, 11}};
    // Two edges leave (15, 8) downwards: the -1 edge comes first.
    const std::vector<Point> b = {{5, 16}, {-4, 18}, {2, 11}, {-1, 9}, {0, 6}, {9, 9}, {15, 8}, {10, 10}};
    struct Case {
        const std::vector<Point>* points;
        Point vertex;
        std::vector<int> directions;
    };
    const Case cases[] = {{&a, {19, 14}, {+1, -1}}, {&b, {15, 8}, {-1, +1}}};
    for (const Case& c : cases) {
        const YList<Point> points = Points(*c.points);
        YPolygonEdgeList table;
        YPolygonDetail::BuildEdgeTable(points, table);
        table.Sort(0, table.count - 1, YPolygonDetail::RowThenColumn());
        std::vector<int> directions;
        for (const YPolygonEdge& e : table)
            if (e.topX == c.vertex.x && e.topY == c.vertex.y)
                directions.push_back(e.direction);
        EXPECT_EQ(directions, c.directions);
        for (int32 i = 1; i < table.count; ++i)
            EXPECT_LE(YPolygonDetail::RowThenColumn()(table[i - 1], table[i]), 0);
    }
}

// The walk sorts the table through small keys; the edges must end in the
// order the list's quicksort gives the edges themselves, ties included.
TEST(YPolygonEdgeTableTest, TheWalksSortGivesTheListsOrder) {
    SeededRandom random(41);
    struct Case {
        int32 count;
        int32 spread;  // coordinates in -spread..spread; 0: any 32-bit value
    };
    const Case cases[] = {{0, 3}, {1, 3}, {2, 1}, {7, 1}, {8, 2}, {9, 1}, {40, 2}, {64, 3},
                          {64, 0}, {127, 4}, {128, 2}, {128, 0}, {129, 2}, {300, 5}};
    for (const Case& c : cases) {
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE(std::to_string(c.count) + " edges, round " + std::to_string(round));
            auto coordinate = [&] { return c.spread > 0 ? random.In(-c.spread, c.spread) : int32(random.Next() << 1); };
            YPolygonEdgeList table;
            for (int32 i = 0; i < c.count; ++i) {
                const int32 x = coordinate(), y = coordinate();
                table.Add(YPolygonEdge{x, y, x, y, coordinate(), coordinate(), (random.Next() & 1) != 0 ? 1 : -1});
            }
            YPolygonEdgeList expected;
            for (const YPolygonEdge& e : table)
                expected.Add(e);
            if (c.count > 0)
                expected.Sort(0, c.count - 1, YPolygonDetail::RowThenColumn());
            YPolygonDetail::SortTable(table);
            EXPECT_EQ(std::vector<YPolygonEdge>(table.begin(), table.end()),
                      std::vector<YPolygonEdge>(expected.begin(), expected.end()));
        }
    }
}

// Active edges step from row to row without dividing; each row's column
// must be the one ColumnAt divides out, from any starting row, for edges
// of any slope and size.
TEST(YPolygonEdgeTableTest, ActiveEdgesStepToTheColumnsOfTheirRows) {
    SeededRandom random(43);
    for (int round = 0; round < 3000; ++round) {
        const int32 scale = round % 3 == 0 ? 20 : (round % 3 == 1 ? 100000 : 0);
        auto coordinate = [&] { return scale > 0 ? random.In(-scale, scale) : int32(random.Next() << 1 ^ random.Next()); };
        int32 topY = coordinate(), bottomY = coordinate();
        if (topY > bottomY)
            std::swap(topY, bottomY);
        if (round % 7 == 0) {
            topY = INT32_MIN;
            bottomY = INT32_MAX;
        }
        const int32 topX = round % 11 == 0 ? INT32_MAX : coordinate();
        const int32 bottomX = round % 13 == 0 ? INT32_MIN : coordinate();
        const YPolygonEdge e{topX, topY, topX, topY, bottomX, bottomY, +1};
        const int64 height = int64(bottomY) - topY;
        const int32 start = int32(topY + int64(random.Next() % uint32(height + 1 > 0xFFFFFFFFll ? 0xFFFFFFFFll : height + 1)));
        SCOPED_TRACE(std::to_string(topX) + "," + std::to_string(topY) + " - " + std::to_string(bottomX) + "," +
                     std::to_string(bottomY) + " from row " + std::to_string(start));
        YPolygonDetail::YPolygonActiveEdge a = YPolygonDetail::ActiveEdge(e, start, YPolygonDetail::ColumnAt(e, start));
        for (int32 row = start; row < bottomY && row - int64(start) < 40; ++row) {
            YPolygonDetail::StepDown(a);
            ASSERT_EQ(a.y, row + 1);
            ASSERT_EQ(a.x, YPolygonDetail::ColumnAt(e, row + 1));
        }
    }
}

TEST(YPolygonEdgeTableTest, ColumnRoundsTowardTheTopEnd) {
    const YPolygonEdge e{0, 0, 0, 0, -5, 3, +1};
    std::vector<int> columns;
    for (int32 y = 0; y <= 3; ++y)
        columns.push_back(YPolygonDetail::ColumnAt(e, y));
    EXPECT_EQ(columns, (std::vector<int>{0, -1, -3, -5}));
    // Far-apart ends: the product does not fit 32 bits.
    const YPolygonEdge wide{0, 0, -2000000000, -2000000000, 2000000000, 2000000000, +1};
    EXPECT_EQ(YPolygonDetail::ColumnAt(wide, 0), 0);
    EXPECT_EQ(YPolygonDetail::ColumnAt(wide, 2000000000), 2000000000);
}

// ---------------------------------------------------------------- span rule

TEST(YPolygonSpanRuleTest, WorkedRows) {
    const YRect clip{-100, 0, 100, 0};
    struct Case {
        std::vector<std::pair<int, int>> edges;
        std::vector<Span> want;
    };
    const Case cases[] = {
        {{{2, -1}, {10, +1}}, {{0, 2, 10}}},
        {{{0, -1}, {6, +1}, {9, +1}, {14, -1}, {20, +1}}, {{0, 0, 9}, {0, 14, 20}}},
        {{{0, -1}, {5, +1}, {5, -1}, {8, +1}, {12, -1}, {15, +1}}, {{0, 0, 8}, {0, 12, 15}}},
        {{{2, -1}, {9, +1}, {9, +1}}, {{0, 2, 9}, {0, 10, 10}}},
        {{{2, -1}, {9, +1}, {9, +1}, {12, -1}, {16, +1}}, {{0, 2, 9}, {0, 12, 16}}},
        // A top vertex right of a span, its two edges in either order.
        {{{0, -1}, {6, +1}, {15, -1}, {15, +1}}, {{0, 0, 6}, {0, 15, 15}}},
        {{{0, -1}, {6, +1}, {15, +1}, {15, -1}}, {{0, 0, 15}, {0, 16, 16}}},
        // Crossings -1, +1, +1, -1 of a self-intersecting polygon.
        {{{0, -1}, {3, +1}, {7, +1}, {10, -1}}, {{0, 0, 7}, {0, 10, 10}}},
        {{{0, -1}, {5, +1}, {5, +1}, {10, -1}}, {{0, 0, 5}, {0, 10, 10}}},
        // The comb's row 4: a touching pair inside the left part.
        {{{0, -1}, {3, +1}, {3, -1}, {6, +1}, {9, -1}, {12, +1}}, {{0, 0, 6}, {0, 9, 12}}},
        {{{7, +1}}, {{0, 7, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.edges));
        EXPECT_EQ(RuleSpans(c.edges, clip), c.want);
    }
}

TEST(YPolygonSpanRuleTest, SpansAreClippedWhole) {
    const std::vector<std::pair<int, int>> edges = {{0, -1}, {6, +1}, {9, +1}, {14, -1}, {20, +1}};
    struct Case {
        YRect clip;
        std::vector<Span> want;
    };
    const Case cases[] = {
        {{3, 0, 16, 0}, {{0, 3, 9}, {0, 14, 16}}},
        {{10, 0, 12, 0}, {}},
        {{21, 0, 30, 0}, {}},
        {{9, 0, 14, 0}, {{0, 9, 9}, {0, 14, 14}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RuleSpans(edges, c.clip), c.want);
}

// ---------------------------------------------------------------- polygons

TEST(YFillPolygonOpTest, PolygonsRowByRow) {
    struct Case {
        const char* name;
        std::vector<Point> points;
        std::vector<Span> want;  // the spans of every row
    };
    const std::vector<Span> rectangle = {{1, 2, 10}, {2, 2, 10}, {3, 2, 10}, {4, 2, 10}, {5, 2, 10}, {6, 2, 10}};
    std::vector<Span> block;
    for (int y = 2; y <= 8; ++y)
        block.push_back(Span{y, 2, 9});
    const Case cases[] = {
        {"rectangle", {{2, 1}, {10, 1}, {10, 6}, {2, 6}}, rectangle},
        {"pentagon",
         {{5, 2}, {12, 4}, {14, 9}, {8, 14}, {2, 8}},
         {{2, 5, 5}, {3, 5, 8}, {4, 4, 12}, {4, 13, 13}, {5, 4, 12}, {6, 3, 12}, {7, 3, 13}, {8, 2, 13},
          {9, 3, 14}, {9, 15, 15},
          {10, 4, 13}, {11, 5, 12}, {12, 6, 11}, {13, 7, 10}, {14, 8, 8}}},
        {"two points", {{2, 2}, {8, 7}}, {{2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}, {6, 6, 6}, {7, 8, 8}}},
        {"two points again",
         {{3, 1}, {9, 7}},
         {{1, 3, 3}, {2, 4, 4}, {3, 5, 5}, {4, 6, 6}, {5, 7, 7}, {6, 8, 8}, {7, 9, 9}}},
        {"repeated closing point", {{2, 2}, {9, 2}, {9, 8}, {2, 8}, {2, 2}}, block},
        {"anticlockwise", {{2, 2}, {2, 8}, {9, 8}, {9, 2}}, block},
        {"one point", {{4, 4}}, {}},
        {"one row", {{1, 3}, {7, 3}, {9, 3}}, {}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Spans(c.points), c.want);
        const std::vector<std::string> rows = Counts(c.points);
        EXPECT_EQ(Runs(rows), Joined(c.want));
        ExpectEachPixelOnce(rows);
    }
}

TEST(YFillPolygonOpTest, RowsOfSelfIntersectingTiedAndCombPolygons) {
    struct Case {
        const char* name;
        std::vector<Point> points;
        int row;
        std::vector<Span> want;  // the spans of the row
    };
    const std::vector<Point> crossed = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
    const std::vector<Point> comb = {{0, 10}, {0, 0}, {3, 4}, {6, 0}, {6, 8}, {9, 8}, {9, 0}, {12, 0}, {12, 10}};
    const Case cases[] = {
        {"crossed, row 3", crossed, 3, {{3, 0, 7}, {3, 10, 10}}},
        {"crossed, row 5", crossed, 5, {{5, 0, 5}, {5, 10, 10}}},
        {"tie at (19, 14)",
         {{17, 15}, {19, 14}, {16, 15}, {9, 14}, {11, 9}, {15, 11}},
         14,
         {{14, 9, 19}, {14, 20, 20}}},
        {"tie at (15, 8)",
         {{5, 16}, {-4, 18}, {2, 11}, {-1, 9}, {0, 6}, {9, 9}, {15, 8}, {10, 10}},
         8,
         {{8, 0, 6}, {8, 15, 15}}},
        {"comb, row 3", comb, 3, {{3, 0, 2}, {3, 4, 6}, {3, 9, 12}}},
        {"comb, row 4", comb, 4, {{4, 0, 6}, {4, 9, 12}}},
        {"comb, row 8", comb, 8, {{8, 0, 6}, {8, 9, 12}}},
        {"comb, row 9", comb, 9, {{9, 0, 12}}},
        {"comb, row 10", comb, 10, {{10, 0, 12}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Only(Spans(c.points), c.row), c.want);
        const std::vector<std::string> rows = Counts(c.points);
        EXPECT_EQ(Runs(rows), Joined(Spans(c.points)));
        ExpectEachPixelOnce(rows);
    }
    // Columns 7 and 8 of the comb stay empty down to row 8.
    const std::vector<std::string> rows = Counts(comb);
    for (int y = 0; y <= 8; ++y)
        EXPECT_EQ(rows[size_t(y + kShift)].substr(7 + kShift, 2), "..") << y;
    // The crossed quadrilateral's top and bottom rows.
    const std::vector<std::string> crossedRows = Counts(crossed);
    EXPECT_EQ(Only(Spans(crossed), 0), (std::vector<Span>{{0, 0, 0}, {0, 10, 10}}));
    EXPECT_EQ(Only(Spans(crossed), 10), (std::vector<Span>{{10, 0, 0}, {10, 10, 10}}));
}

TEST(YFillPolygonOpTest, ClippedPolygons) {
    // The rectangle over the clip fills exactly the clip's 56 pixels.
    const YRect window{4, 3, 11, 9};
    std::vector<Span> want;
    for (int y = 3; y <= 9; ++y)
        want.push_back(Span{y, 4, 11});
    EXPECT_EQ(Runs(Counts({{0, 0}, {15, 0}, {15, 15}, {0, 15}}, &window)), want);

    // The triangle reaching out of (0, 0)-(15, 15) on three sides.
    const YRect square{0, 0, 15, 15};
    const std::vector<std::string> rows = Counts({{-5, -3}, {20, 2}, {6, 30}}, &square);
    std::vector<Span> triangle = {{0, 0, 10}};
    for (int y = 1; y <= 13; ++y)
        triangle.push_back(Span{y, 0, 15});
    triangle.push_back(Span{14, 0, 14});
    triangle.push_back(Span{15, 1, 14});
    EXPECT_EQ(Spans({{-5, -3}, {20, 2}, {6, 30}}, square), triangle);
    EXPECT_EQ(Runs(rows), triangle);
    ExpectEachPixelOnce(rows);
    // Unclipped, row 2 ends with the vertex's one-pixel span at column 21.
    EXPECT_EQ(Only(Spans({{-5, -3}, {20, 2}, {6, 30}}), 2).back(), (Span{2, 21, 21}));
}

TEST(YFillPolygonOpTest, FarFromTheClip) {
    const YRect square{0, 0, 15, 15};
    // Wholly outside on every side, near the limits of the coordinates: no
    // pixel changes, and the walk ends at once (a walk over the rows would
    // take billions of steps).
    const std::vector<std::vector<Point>> outside = {
        {{0, -2000000000}, {10, -2000000000}, {5, -1}},       // above
        {{0, 16}, {10, 2000000000}, {5, 2000000000}},          // below
        {{-2000000000, -2000000000}, {-1, 2000000000}, {-2000000000, 2000000000}},  // left
        {{16, -2000000000}, {2000000000, 2000000000}, {2000000000, -2000000000}},   // right
    };
    for (const std::vector<Point>& p : outside)
        EXPECT_EQ(Runs(Counts(p, &square)), std::vector<Span>{});
    // A rectangle whose top lies 100000 rows above the clip: its visible
    // rows are drawn.
    std::vector<Span> want;
    for (int y = 0; y <= 5; ++y)
        want.push_back(Span{y, 2, 9});
    EXPECT_EQ(Runs(Counts({{2, -100000}, {9, -100000}, {9, 5}, {2, 5}}, &square)), want);
    // An empty clip draws nothing.
    const YRect empty{5, 5, 4, 4};
    EXPECT_EQ(Runs(Counts({{2, 1}, {10, 1}, {10, 6}, {2, 6}}, &empty)), std::vector<Span>{});
}

TEST(YFillPolygonSpansOpTest, OneRecordAndEmptyTables) {
    YBitmap b;
    Canvas(b, 12, 12, YColor{0, 0, 0, 255});
    YPolygonEdgeList table;
    YDispatchColorOp<YFillPolygonSpansOp>(YColorOp::AddAndOverflow, b, table, kCountColor);
    EXPECT_EQ(table.capacity, 0);
    table.Add(YPolygonEdge{3, 1, 3, 1, 9, 7, +1});
    YDispatchColorOp<YFillPolygonSpansOp>(YColorOp::AddAndOverflow, b, table, kCountColor);
    const std::vector<std::string> rows = CountRows(b);
    for (int y = 0; y < 12; ++y) {
        // Row y (1 to 7) holds the edge's pixel at column y + 2.
        const std::string want =
            y >= 1 && y <= 7 ? std::string(size_t(y + 2), '.') + "1" + std::string(size_t(9 - y), '.')
                             : std::string(12, '.');
        EXPECT_EQ(rows[size_t(y)], want) << y;
    }
}

// An operation that fails on its third pixel.
struct FailingOp {
    static constexpr YColorOp::Enum kOp = YColorOp::Copy;
    static int& Calls() {
        static int calls = 0;
        return calls;
    }
    static void Pixel(uint8* d, const uint8*) {
        if (++Calls() == 3)
            throw YException(YString(), YString("pixel refused"), 7);
        d[0] = 1;
    }
};

// The exception reaches the caller unchanged; the edge table and the active
// edge list are freed on the way (the leak checker would report them).
TEST(YFillPolygonOpTest, ExceptionPassesThroughAndFreesTheLists) {
    YBitmap b;
    Canvas(b, 16, 16, YColor{0, 0, 0, 255});
    const YList<Point> points = Points({{1, 1}, {12, 2}, {14, 9}, {3, 12}});
    FailingOp::Calls() = 0;
    try {
        YFillPolygonOp<FailingOp>::Run(b, points, kOpaque);
        ADD_FAILURE() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(e.Code(), 7);
    }
    EXPECT_EQ(FailingOp::Calls(), 3);
    EXPECT_EQ(points.count, 4);
}

}  // namespace

// ------------------------------------------------------- rows above the clip

namespace {

std::vector<Span> WalkedSpans(const std::vector<Point>& polygon, const YRect& clip, bool skipAbove) {
    const YList<Point> points = Points(polygon);
    YPolygonEdgeList table;
    YPolygonDetail::BuildEdgeTable(points, table);
    std::vector<Span> spans;
    YPolygonDetail::WalkRows(
        table, clip, [&](int32 y, int32 x1, int32 x2) { spans.push_back(Span{y, x1, x2}); }, skipAbove);
    return spans;
}

}  // namespace

// Starting on the clip's top row hands over exactly the spans of the walk
// from the polygon's top row. The polygons are narrow and tall, so many
// edges share columns for long stretches and their order comes from rows
// far above; some double back along their own edges, which the start
// cannot always settle quickly and then walks from the top.
TEST(YFillPolygonOpTest, StartingAtTheClipTopHandsOverTheSpansOfTheWholeWalk) {
    ykerneltest::SeededRandom random(7);
    for (int round = 0; round < 400; ++round) {
        std::vector<Point> polygon;
        const int32 width = random.In(1, 12), depth = random.In(1, 3000);
        const int32 top = random.In(-5, 20);
        const YRect clip{random.In(-2, 4), top, random.In(2, 14), top + random.In(0, 12)};
        for (int32 k = random.In(2, 8); k > 0; --k) {
            polygon.push_back(Point{random.In(0, width), random.In(-depth, 30)});
            if (random.In(0, 5) == 0)
                polygon.push_back(polygon[size_t(random.In(0, int32(polygon.size()) - 1))]);
        }
        polygon.insert(polygon.begin() + random.In(0, int32(polygon.size())), Point{random.In(0, width), top + random.In(0, 15)});
        ASSERT_EQ(WalkedSpans(polygon, clip, true), WalkedSpans(polygon, clip, false)) << "round " << round;
    }
    // Wide polygons: edges of nearly one slope meeting at a vertex near the
    // clip share a column on rows scattered far above it, with rows of
    // different columns between.
    for (int round = 0; round < 300; ++round) {
        std::vector<Point> polygon;
        const int32 depth = random.In(100, 3000), slope = random.In(1, 3);
        const Point meet{random.In(0, 12), random.In(-4, 25)};
        for (int32 k = random.In(2, 5); k > 0; --k) {
            const int32 y = meet.y - random.In(depth - 40, depth);
            polygon.push_back(Point{meet.x - slope * (y - meet.y) * (random.In(0, 1) ? 1 : -1) + random.In(-3, 3), y});
            polygon.push_back(meet);
        }
        const YRect clip{random.In(-2, 4), random.In(-5, 10), random.In(2, 14), random.In(-5, 30)};
        ASSERT_EQ(WalkedSpans(polygon, clip, true), WalkedSpans(polygon, clip, false)) << "wide round " << round;
    }
    // Two edges of nearly one slope crossing somewhere above the clip, or
    // just inside it: which of them the walk keeps first comes from the
    // last row on which their columns differed, on either side of the
    // crossing.
    for (int round = 0; round < 300; ++round) {
        const int32 slope = random.In(-3, 3), m = random.In(2, 10), y0 = random.In(-600, 6);
        const int32 h = random.In(50, 3000), k = random.In(1, 30);
        const Point a{m - slope * h + random.In(-3, 3), y0 - h}, b{m + slope * k + random.In(-3, 3), y0 + k};
        const Point c{m - slope * h + random.In(-3, 3), y0 - h + random.In(-2, 2)},
            d{m + slope * k + random.In(-3, 3), y0 + k + random.In(0, 3)};
        const std::vector<Point> polygon = random.In(0, 1) ? std::vector<Point>{a, b, d, c} : std::vector<Point>{a, b, c, d};
        const YRect clip{random.In(-2, 4), random.In(-5, 3), random.In(2, 14), random.In(3, 30)};
        ASSERT_EQ(WalkedSpans(polygon, clip, true), WalkedSpans(polygon, clip, false)) << "crossing round " << round;
    }
    // An edge doubling back along a diagonal: the two share a new column on
    // every row above the clip.
    const std::vector<Point> doubled = {{0, -300}, {300, 0}, {0, -300}, {0, 10}};
    const YRect clip{0, -5, 400, 20};
    EXPECT_EQ(WalkedSpans(doubled, clip, true), WalkedSpans(doubled, clip, false));
    EXPECT_NE(WalkedSpans(doubled, clip, true), std::vector<Span>{});
}

// A vertex at the lowest row there is: the fill starts at the clip's top and
// leaves the pixels of the same polygon with that vertex moved just above
// the clip (its edges are vertical, so every column stays the same).
TEST(YFillPolygonOpTest, AVertexAtTheLowestRowLeavesThePixelsOfAClippedCopy) {
    const int32 lowest = -2147483647 - 1;
    const std::vector<std::vector<Point>> polygons = {
        {{3, lowest}, {3, 20}, {12, 28}, {25, 10}, {25, lowest}},
        // Two edges down the same column from the far vertex, in opposite
        // directions: their order comes from the vertex's row.
        {{5, lowest}, {5, 20}, {15, 25}, {5, 10}},
        {{8, 30}, {20, 3}, {20, lowest}, {28, lowest}, {28, 14}},
    };
    const double start = ytest::ThreadSeconds();
    for (const std::vector<Point>& far : polygons) {
        std::vector<Point> near = far;
        for (Point& p : near)
            if (p.y == lowest)
                p.y = -1;
        YBitmap a, b;
        Canvas(a, 32, 32, YColor{0, 0, 0, 255});
        Canvas(b, 32, 32, YColor{0, 0, 0, 255});
        YFillPolygonOp<YPixelOp::AddAndOverflow>::Run(a, Points(far), kCountColor);
        YFillPolygonOp<YPixelOp::AddAndOverflow>::Run(b, Points(near), kCountColor);
        EXPECT_EQ(CountRows(a), CountRows(b));
        EXPECT_NE(Runs(CountRows(a)), std::vector<Span>{});
    }
    // Walking the two billion rows above the clip took seconds a polygon.
    EXPECT_LT(ytest::ThreadSeconds() - start, 0.5);
}

// Edges from vertices two billion rows above the clip that run along one
// line, or so nearly along one that they share a column on most rows above
// the clip: their order on the clip's top row is worked out, not walked.
TEST(YFillPolygonOpTest, FarEdgesSharingColumnsCostNoWalkAboveTheClip) {
    const int32 lowest = -2147483647 - 1, highest = 2147483647;
    const YRect clip{0, 0, 31, 31};
    // The edge and its way back: one pixel per row, at the edge's column.
    const std::vector<Point> doubled = {{1073741823, highest}, {9, lowest + 1}};
    std::vector<Span> want;
    for (int32 y = 0; y <= 31; ++y) {
        const int32 x = int32(9 + (int64(y) - (lowest + 1)) * (1073741823 - 9) / (int64(highest) - (lowest + 1)));
        if (x <= 31)
            want.push_back(Span{y, x, x});
    }
    const double start = ytest::ThreadSeconds();
    EXPECT_EQ(WalkedSpans(doubled, clip, true), want);
    // Two edges meeting at (31, 21) with slopes just under 2.
    const std::vector<Point> spike = {{31, 21}, {lowest, lowest}, {-1073741800, -1073741824}};
    const std::vector<Span> spans = WalkedSpans(spike, clip, true);
    EXPECT_FALSE(spans.empty());
    EXPECT_LT(ytest::ThreadSeconds() - start, 0.5);
}
