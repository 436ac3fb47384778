/*
 * Tests the base drawer, which passes calls to a target after adding its own origin, and the
 * composite drawing built on those calls: tiling, fitting, nine-part frames and gradients. A
 * Recorder at the end of the chain turns the calls it receives into lines of text, and the tests
 * compare those lines, so the order of calls and their arguments are both fixed. Forwarding tests
 * draw through a plain drawer placed over the recorder; the static helpers and gradient functions
 * get the recorder directly. Recorded calls pile up, so a test that draws again either clears them
 * or starts a new recorder.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/YEnumNames.h"
#include "core/YException.h"
#include "gfx/bitmap/YAlphaMask.h"
#include "gfx/draw/YDrawer.h"

namespace {

// Each number gets a leading space, so the result can follow a call's name or another list
// directly: {1, 2} gives " 1 2". The wide element type lets signed, unsigned and byte arguments
// share one braced list.
std::string Args(std::initializer_list<long long> values) {
    std::string s;
    for (long long v : values)
        s += " " + std::to_string(v);
    return s;
}

std::string Text(const YString& s) {
    std::string t;
    for (int32 i = 0; i < s.Length(); ++i)
        t += char(s.CharAt(i));
    return t;
}

std::string Col(const YColor& c) {
    return Args({c.red, c.green, c.blue, c.alpha});
}

// The end of a drawer chain that writes down every call it receives.
class Recorder : public YDrawer {
public:
    // Calls in the order of arrival, one line per call.
    std::vector<std::string> calls;
    // Edges are inclusive, so this is the whole area of the 100 x 50 size reported below.
    YRect clip{0, 0, 99, 49};
    // Kept only to compare addresses. It may point at a temporary list that is gone once the call
    // returns, so it must not be dereferenced.
    const void* lastList = nullptr;

    // Size and clip queries are answered without a note, so they leave no trace among the recorded
    // calls.
    int32 GetWidth() override { return 100; }
    int32 GetHeight() override { return 50; }
    // The comma expression records the call first and then yields the result. The shared empty
    // bitmap merely provides a pointer that is not null.
    YBitmap* GetStdIcon(int32 i) override { return Note("GetStdIcon" + Args({i})), &icon; }
    YBitmap* GetStdBitmap(int32 i) override { return Note("GetStdBitmap" + Args({i})), &icon; }
    // Returns null, so only the recorded line proves that the request arrived.
    YFont* GetStdFont(int32 i) override { return Note("GetStdFont" + Args({i})), nullptr; }
    YColor GetStdColor(int32 i) override { return Note("GetStdColor" + Args({i})), YColor{1, 2, 3, 4}; }
    int32 GetStdValue(int32 i) override { return Note("GetStdValue" + Args({i})), 77; }
    uint8 GetControlAlpha() override { return Note("GetControlAlpha"), 128; }
    // Doubling here and tripling in ResizeY makes a mix-up of the two visible.
    int32 ResizeX(int32 v) override { return Note("ResizeX" + Args({v})), 2 * v; }
    int32 ResizeY(int32 v) override { return Note("ResizeY" + Args({v})), 3 * v; }
    uint8 GetDrawState() override { return Note("GetDrawState"), 5; }
    void SetDrawState(uint8 s) override { Note("SetDrawState" + Args({s})); }
    YRect GetClipRect() override { return clip; }
    void SetClipRect(const YRect& r) override { Note("SetClipRect" + Args({r.left, r.top, r.right, r.bottom})); }
    void DrawBitmapPattern(int32 x1, int32 y1, int32 x2, int32 y2, const YBitmap& b, int32 sx1, int32 sy1, int32 sx2,
                           int32 sy2, uint8 a, uint32 op) override {
        // A bitmap is identified by its width alone, here and in the other bitmap calls, which is
        // why the expected lines carry a 3, 8, 10 or 200 between the destination and the source
        // numbers.
        Note("DrawBitmapPattern" + Args({x1, y1, x2, y2, b.width, sx1, sy1, sx2, sy2, a, op}));
    }
    void BitBlt(int32 x1, int32 y1, int32 x2, int32 y2, const YBitmap& b, int32 sx, int32 sy, uint8 a,
                uint32 op) override {
        Note("BitBlt" + Args({x1, y1, x2, y2, b.width, sx, sy, a, op}));
    }
    void FillAlphaMask(int32 x1, int32 y1, int32 x2, int32 y2, const YAlphaMask& m, int32 mx, int32 my, const YColor& c,
                       uint32 op) override {
        Note("FillAlphaMask" + Args({x1, y1, x2, y2, m.width, mx, my}) + Col(c) + Args({op}));
    }
    void BitBltStretched(int32 x1, int32 y1, int32 x2, int32 y2, const YBitmap& b, int32 sx1, int32 sy1, int32 sx2,
                         int32 sy2, uint8 a, uint32 op) override {
        Note("BitBltStretched" + Args({x1, y1, x2, y2, b.width, sx1, sy1, sx2, sy2, a, op}));
    }
    void DrawBitmapVPattern(int32 x1, int32 y1, int32 x2, int32 y2, const YBitmap& b, int32 sx1, int32 sy1, int32 sx2,
                            int32 sy2, uint8 a, uint32 op) override {
        Note("DrawBitmapVPattern" + Args({x1, y1, x2, y2, b.width, sx1, sy1, sx2, sy2, a, op}));
    }
    void DrawBitmapHPattern(int32 x1, int32 y1, int32 x2, int32 y2, const YBitmap& b, int32 sx1, int32 sy1, int32 sx2,
                            int32 sy2, uint8 a, uint32 op) override {
        Note("DrawBitmapHPattern" + Args({x1, y1, x2, y2, b.width, sx1, sy1, sx2, sy2, a, op}));
    }
    void AlignedTextOut(YFont*, int32 x1, int32 y1, int32 x2, int32 y2, const YString& text, uint8 flags,
                        const YColor& c, uint32 op) override {
        // The text is noted by its length and the font not at all; the flags appear in decimal.
        Note("AlignedTextOut" + Args({x1, y1, x2, y2, text.Length(), flags}) + Col(c) + Args({op}));
    }
    void MoveTo(const YVector2DT<int>& p) override { Note("MoveTo" + Args({p.x, p.y})); }
    void LineTo(const YVector2DT<int>& p, const YColor& c, uint32 op) override {
        Note("LineTo" + Args({p.x, p.y}) + Col(c) + Args({op}));
    }
    void MoveTo(const YVector2DT<double>& p) override {
        // The word "real" separates this overload from the integer one, and to_string prints six
        // decimals.
        Note("MoveTo real " + std::to_string(p.x) + " " + std::to_string(p.y));
    }
    void LineTo(const YVector2DT<double>& p, const YColor& c, uint32 op) override {
        Note("LineTo real " + std::to_string(p.x) + " " + std::to_string(p.y) + Col(c) + Args({op}));
    }
    void DrawRectangle(int32 x1, int32 y1, int32 x2, int32 y2, const YColor& c, uint32 op) override {
        Note("DrawRectangle" + Args({x1, y1, x2, y2}) + Col(c) + Args({op}));
    }
    void FillRectangle(int32 x1, int32 y1, int32 x2, int32 y2, const YColor& c, uint32 op) override {
        Note("FillRectangle" + Args({x1, y1, x2, y2}) + Col(c) + Args({op}));
    }
    void FillRectangleGradient(int32 x1, int32 y1, int32 x2, int32 y2, const YColor& a, const YColor& b, int32 mode,
                               uint32 op) override {
        Note("FillRectangleGradient" + Args({x1, y1, x2, y2}) + Col(a) + Col(b) + Args({mode, op}));
    }
    void DrawRoundRect(int32 x1, int32 y1, int32 x2, int32 y2, int32 r, const YColor& c, uint32 op) override {
        Note("DrawRoundRect" + Args({x1, y1, x2, y2, r}) + Col(c) + Args({op}));
    }
    void FillRoundRect(int32 x1, int32 y1, int32 x2, int32 y2, int32 r, const YColor& c, uint32 op) override {
        Note("FillRoundRect" + Args({x1, y1, x2, y2, r}) + Col(c) + Args({op}));
    }
    void DrawCircle(int32 cx, int32 cy, int32 r, const YColor& c, uint32 op) override {
        Note("DrawCircle" + Args({cx, cy, r}) + Col(c) + Args({op}));
    }
    void FillCircle(int32 cx, int32 cy, int32 r, const YColor& c, uint32 op) override {
        Note("FillCircle" + Args({cx, cy, r}) + Col(c) + Args({op}));
    }
    void DrawPolyline(const YList<YVector2DT<int>>& pts, const YColor& c, uint32 op) override {
        // Stored so that a test can tell whether the caller's own list arrived or a copy of it.
        lastList = &pts;
        Note("DrawPolyline" + Points(pts) + Col(c) + Args({op}));
    }
    void FillPolygon(const YList<YVector2DT<int>>& pts, const YColor& c, uint32 op) override {
        lastList = &pts;
        Note("FillPolygon" + Points(pts) + Col(c) + Args({op}));
    }
    YColor GetPixel(const YVector2DT<int>& p) override {
        return Note("GetPixel" + Args({p.x, p.y})), YColor{9, 8, 7, 6};
    }
    void SetPixel(const YVector2DT<int>& p, const YColor& c) override { Note("SetPixel" + Args({p.x, p.y}) + Col(c)); }

private:
    YBitmap icon;
    // Being void, it can stand only on the left of the comma expressions above.
    void Note(const std::string& s) { calls.push_back(s); }
    static std::string Points(const YList<YVector2DT<int>>& pts) {
        std::string s;
        // Writes x and y of each point in list order; an empty list adds nothing to the line.
        for (int32 i = 0; i < pts.count; ++i)
            s += Args({pts.items[i].x, pts.items[i].y});
        return s;
    }
};

// A plain drawer at an origin over a recorder.
struct Chain {
    // Declared before the drawer that points to it, so it is destroyed after that drawer.
    Recorder end;
    YDrawer sub;
    Chain(int32 ox, int32 oy) {
        // The drawer keeps the address of this object's own recorder, so a copied Chain would
        // still draw into the recorder of the original.
        sub.target = &end;
        sub.originX = ox;
        sub.originY = oy;
    }
};

// The two colours differ in alpha as well as in hue, so swapped colour arguments change the
// recorded line.
const YColor kRed{255, 0, 0, 200};
const YColor kBlue{0, 0, 255, 100};

YList<YVector2DT<int>> Points(std::initializer_list<YVector2DT<int>> pts) {
    YList<YVector2DT<int>> list;
    for (const auto& p : pts)
        list.Add(p);
    return list;
}

}  // namespace

TEST(YDrawer, SizeIsTheTargetsMinusTheOriginUnlessSet) {
    Chain c(10, 20);
    // The recorder is 100 x 50, so the origin (10, 20) leaves 90 x 30.
    EXPECT_EQ(c.sub.GetWidth(), 90);
    EXPECT_EQ(c.sub.GetHeight(), 30);
    // A size set on the drawer replaces the derived one; the origin is not subtracted from it.
    c.sub.width = 40;
    c.sub.height = 7;
    EXPECT_EQ(c.sub.GetWidth(), 40);
    EXPECT_EQ(c.sub.GetHeight(), 7);
}

TEST(YDrawer, ClipRectangleIsMovedBothWays) {
    Chain c(10, 20);
    // Reading subtracts the origin, so the target's 0 to 99 becomes -10 to 89 in the drawer's own
    // coordinates. Setting adds it, so 0 to 4 becomes 10 to 14.
    const YRect r = c.sub.GetClipRect();
    EXPECT_EQ(Args({r.left, r.top, r.right, r.bottom}), Args({-10, -20, 89, 29}));
    c.sub.SetClipRect(YRect{0, 0, 4, 4});
    EXPECT_EQ(c.end.calls, std::vector<std::string>{"SetClipRect 10 20 14 24"});
}

// Every forwarded slot: destination coordinates move by the origin, source
// positions in bitmaps and masks and all other arguments stay.
TEST(YDrawer, SlotsForwardWithTheOriginAdded) {
    // The widths 3 and 5 are what the expected lines show for the bitmap and the mask.
    YBitmap bmp(3, 2);
    YAlphaMask mask(5, 5);
    YFont* noFont = nullptr;
    struct Row {
        std::function<void(YDrawer&)> call;
        std::string want;
    };
    // In "BitBlt 10 21 12 23 3 5 6 99 1" the first four numbers are the moved destination, 3 is
    // the bitmap's width, 5 and 6 the unmoved source position, then alpha and operation. Copy is
    // recorded as 3 and Alphablend as 1. A radius stays as given: only the centre of a circle
    // moves.
    const Row rows[] = {
        {[&](YDrawer& d) { d.FillRectangle(0, 0, 4, 4, kRed, YColorOp::Copy); },
         "FillRectangle 10 20 14 24 255 0 0 200 3"},
        {[&](YDrawer& d) { d.DrawRectangle(1, 2, 3, 4, kRed, 7); }, "DrawRectangle 11 22 13 24 255 0 0 200 7"},
        {[&](YDrawer& d) { d.BitBlt(0, 1, 2, 3, bmp, 5, 6, 99, 1); }, "BitBlt 10 21 12 23 3 5 6 99 1"},
        {[&](YDrawer& d) { d.BitBltStretched(0, 1, 2, 3, bmp, 5, 6, 7, 8, 99, 16); },
         "BitBltStretched 10 21 12 23 3 5 6 7 8 99 16"},
        {[&](YDrawer& d) { d.FillAlphaMask(0, 1, 2, 3, mask, 4, 5, kBlue, 4); },
         "FillAlphaMask 10 21 12 23 5 4 5 0 0 255 100 4"},
        {[&](YDrawer& d) { d.FillRectangleGradient(0, 1, 2, 3, kRed, kBlue, 1, 2); },
         "FillRectangleGradient 10 21 12 23 255 0 0 200 0 0 255 100 1 2"},
        {[&](YDrawer& d) { d.DrawRoundRect(0, 1, 2, 3, 4, kRed, 1); }, "DrawRoundRect 10 21 12 23 4 255 0 0 200 1"},
        {[&](YDrawer& d) { d.FillRoundRect(0, 1, 2, 3, 4, kRed, 1); }, "FillRoundRect 10 21 12 23 4 255 0 0 200 1"},
        {[&](YDrawer& d) { d.DrawCircle(1, 2, 3, kRed, 1); }, "DrawCircle 11 22 3 255 0 0 200 1"},
        {[&](YDrawer& d) { d.FillCircle(1, 2, 3, kRed, 1); }, "FillCircle 11 22 3 255 0 0 200 1"},
        {[&](YDrawer& d) {
             d.MoveTo(YVector2DT<int>{1, 2});
         },
         "MoveTo 11 22"},
        {[&](YDrawer& d) {
             d.LineTo(YVector2DT<int>{1, 2}, kRed, 9);
         },
         "LineTo 11 22 255 0 0 200 9"},
        {[&](YDrawer& d) {
             // Halves and quarters are exact in binary, so the printed decimals are exact too.
             d.MoveTo(YVector2DT<double>{0.5, 0.25});
         },
         "MoveTo real 10.500000 20.250000"},
        {[&](YDrawer& d) {
             d.LineTo(YVector2DT<double>{0.5, 0.25}, kRed, 9);
         },
         "LineTo real 10.500000 20.250000 255 0 0 200 9"},
        {[&](YDrawer& d) {
             d.SetPixel(YVector2DT<int>{1, 2}, kRed);
         },
         "SetPixel 11 22 255 0 0 200"},
        // Text always arrives as Alphablend, whatever operation was asked.
        {[&](YDrawer& d) { d.AlignedTextOut(noFont, 0, 1, 2, 3, YString("abc"), 0x11, kRed, YColorOp::Copy); },
         "AlignedTextOut 10 21 12 23 3 17 255 0 0 200 1"},
        // Query slots pass through unchanged.
        {[&](YDrawer& d) { EXPECT_EQ(d.ResizeX(4), 8); }, "ResizeX 4"},
        {[&](YDrawer& d) { EXPECT_EQ(d.ResizeY(4), 12); }, "ResizeY 4"},
        {[&](YDrawer& d) { EXPECT_EQ(d.GetStdValue(26), 77); }, "GetStdValue 26"},
        {[&](YDrawer& d) { EXPECT_EQ(d.GetStdColor(7).alpha, 4); }, "GetStdColor 7"},
        {[&](YDrawer& d) { EXPECT_EQ(d.GetStdFont(-1), nullptr); }, "GetStdFont -1"},
        {[&](YDrawer& d) { EXPECT_NE(d.GetStdIcon(52), nullptr); }, "GetStdIcon 52"},
        {[&](YDrawer& d) { EXPECT_NE(d.GetStdBitmap(4), nullptr); }, "GetStdBitmap 4"},
        {[&](YDrawer& d) { EXPECT_EQ(d.GetControlAlpha(), 128); }, "GetControlAlpha"},
        {[&](YDrawer& d) { EXPECT_EQ(d.GetDrawState(), 5); }, "GetDrawState"},
        {[&](YDrawer& d) { d.SetDrawState(9); }, "SetDrawState 9"},
        {[&](YDrawer& d) {
             // The recorder answers with a fixed colour, so red 9 shows that its result came back
             // through the drawer.
             EXPECT_EQ(d.GetPixel(YVector2DT<int>{1, 2}).red, 9);
         },
         "GetPixel 11 22"},
    };
    for (const Row& row : rows) {
        // A new chain for each row means that the row's call must produce exactly one recorded
        // line; an additional query that gets noted would fail it too.
        Chain c(10, 20);
        row.call(c.sub);
        EXPECT_EQ(c.end.calls, std::vector<std::string>{row.want});
    }
}

TEST(YDrawer, TwoLevelsAddBothOrigins) {
    Recorder end;
    YDrawer outer, inner;
    outer.target = &end;
    outer.originX = 10;
    outer.originY = 20;
    // Drawers can be stacked because a target is itself a drawer. The inner one adds (1, 2), the
    // outer one (10, 20), so the corner (0, 0) arrives at (11, 22).
    inner.target = &outer;
    inner.originX = 1;
    inner.originY = 2;
    inner.FillRectangle(0, 0, 4, 4, kRed, 1);
    EXPECT_EQ(end.calls, std::vector<std::string>{"FillRectangle 11 22 15 26 255 0 0 200 1"});
    // Sizes shrink at each level as well: 100 - 10 - 1 = 89.
    EXPECT_EQ(inner.GetWidth(), 89);
}

TEST(YDrawer, PointListsAreCopiedOnlyWhenTheyMove) {
    const YList<YVector2DT<int>> pts = Points({{0, 0}, {3, 4}});
    {
        Chain c(0, 0);
        c.sub.DrawPolyline(pts, kRed, 1);
        c.sub.FillPolygon(pts, kRed, 1);
        // With a zero origin the caller's list itself is handed on, so its address must reach the
        // recorder.
        EXPECT_EQ(c.end.lastList, &pts);
        EXPECT_EQ(c.end.calls[0], "DrawPolyline 0 0 3 4 255 0 0 200 1");
    }
    {
        // One origin coordinate other than zero is enough to need moved points and therefore a new
        // list.
        Chain c(1, 0);
        c.sub.DrawPolyline(pts, kRed, 1);
        EXPECT_NE(c.end.lastList, &pts);
        c.sub.FillPolygon(pts, kBlue, 2);
        EXPECT_EQ(c.end.calls, (std::vector<std::string>{"DrawPolyline 1 0 4 4 255 0 0 200 1",
                                                         "FillPolygon 1 0 4 4 0 0 255 100 2"}));
        // The moving happens in the copy: the caller's constant list must still hold its old
        // points.
        EXPECT_EQ(Args({pts.items[0].x, pts.items[0].y, pts.items[1].x, pts.items[1].y}), Args({0, 0, 3, 4}));
    }
}

TEST(YDrawer, WithoutTargetQueriesAreNeutralAndDrawingIsRefused) {
    // With no target, lookups return null or 0, alpha is fully opaque and resizing returns its
    // argument. Drawing, the clip and a derived size have no meaningful answer and throw.
    YDrawer lone;
    EXPECT_EQ(lone.GetStdIcon(0), nullptr);
    EXPECT_EQ(lone.GetStdFont(-1), nullptr);
    EXPECT_EQ(lone.GetStdValue(3), 0);
    EXPECT_EQ(lone.GetControlAlpha(), 255);
    EXPECT_EQ(lone.ResizeX(7), 7);
    EXPECT_EQ(lone.ResizeY(7), 7);
    // The state is dropped and not stored in the drawer, so the query below still gives 0.
    lone.SetDrawState(3);
    EXPECT_EQ(lone.GetDrawState(), 0);
    EXPECT_THROW(lone.FillRectangle(0, 0, 1, 1, kRed, 1), YException);
    EXPECT_THROW(lone.GetClipRect(), YException);
    EXPECT_THROW(lone.GetWidth(), YException);
    // A width of its own needs no target, so the query that threw a moment ago now succeeds.
    lone.width = 5;
    EXPECT_EQ(lone.GetWidth(), 5);
}

// --- Bitmap filling built on BitBlt and BitBltStretched ----------------------

TEST(YDrawer, PatternTilesFromTheCornerAndCutsTheLastTiles) {
    YBitmap bmp(8, 8);
    Chain c(0, 0);
    // The source columns 2 to 5 and rows 3 to 6 make a 4 x 4 tile. Over ten pixels, tiles start at
    // 0, 4 and 8, and the last ones are cut to two pixels by a smaller destination. The source
    // corner stays (2, 3) throughout, and the tiles go row by row.
    c.sub.DrawBitmapPattern(0, 0, 9, 9, bmp, 2, 3, 5, 6, 200, 1);
    EXPECT_EQ(c.end.calls, (std::vector<std::string>{
                               "BitBlt 0 0 3 3 8 2 3 200 1",
                               "BitBlt 4 0 7 3 8 2 3 200 1",
                               "BitBlt 8 0 9 3 8 2 3 200 1",
                               "BitBlt 0 4 3 7 8 2 3 200 1",
                               "BitBlt 4 4 7 7 8 2 3 200 1",
                               "BitBlt 8 4 9 7 8 2 3 200 1",
                               "BitBlt 0 8 3 9 8 2 3 200 1",
                               "BitBlt 4 8 7 9 8 2 3 200 1",
                               "BitBlt 8 8 9 9 8 2 3 200 1",
                           }));
}

TEST(YDrawer, StretchedPatternsRepeatOneAxis) {
    YBitmap bmp(8, 8);
    Chain c(100, 0);
    // The tile is four columns wide, so pieces start at 0, 4 and 8. The last has room for two
    // columns, and its source is cut likewise to 1 to 2; otherwise four columns would be squeezed
    // into two. The origin of 100 shows that the pieces are forwarded through the drawer like
    // other calls.
    c.sub.DrawBitmapHPattern(0, 0, 9, 5, bmp, 1, 2, 4, 3, 255, 3);
    EXPECT_EQ(c.end.calls, (std::vector<std::string>{"BitBltStretched 100 0 103 5 8 1 2 4 3 255 3",
                                                     "BitBltStretched 104 0 107 5 8 1 2 4 3 255 3",
                                                     "BitBltStretched 108 0 109 5 8 1 2 2 3 255 3"}));
    // Without this the lines of the horizontal pattern would precede those expected below.
    c.end.calls.clear();
    // Three source rows, 2 to 4, repeat over seven: two full pieces and a last one of a single
    // row, with its source cut to row 2.
    c.sub.DrawBitmapVPattern(0, 0, 5, 6, bmp, 1, 2, 4, 4, 255, 3);
    EXPECT_EQ(c.end.calls, (std::vector<std::string>{"BitBltStretched 100 0 105 2 8 1 2 4 4 255 3",
                                                     "BitBltStretched 100 3 105 5 8 1 2 4 4 255 3",
                                                     "BitBltStretched 100 6 105 6 8 1 2 4 2 255 3"}));
}

TEST(YDrawer, PatternsOfAnEmptyBitmapOrReversedTileDrawNothing) {
    // The first three calls use the empty bitmap. The others reverse the tile on one axis, for the
    // stretched patterns the axis that repeats.
    YBitmap empty, bmp(4, 4);
    Chain c(0, 0);
    c.sub.DrawBitmapPattern(0, 0, 9, 9, empty, 0, 0, 3, 3, 255, 1);
    c.sub.DrawBitmapHPattern(0, 0, 9, 9, empty, 0, 0, 3, 3, 255, 1);
    c.sub.DrawBitmapVPattern(0, 0, 9, 9, empty, 0, 0, 3, 3, 255, 1);
    c.sub.DrawBitmapPattern(0, 0, 9, 9, bmp, 3, 0, 2, 3, 255, 1);
    c.sub.DrawBitmapPattern(0, 0, 9, 9, bmp, 0, 3, 3, 2, 255, 1);
    c.sub.DrawBitmapHPattern(0, 0, 9, 9, bmp, 3, 0, 2, 3, 255, 1);
    c.sub.DrawBitmapVPattern(0, 0, 9, 9, bmp, 0, 3, 3, 2, 255, 1);
    EXPECT_TRUE(c.end.calls.empty());
}

TEST(YDrawer, FittedDrawingPlacesAndScales) {
    YBitmap bmp(200, 100);
    struct Row {
        YRect dst, src;
        uint8 flags;
        const char* want;
    };
    const Row rows[] = {
        // Shrunk to the destination's width, centred vertically.
        {{0, 0, 99, 99}, {0, 0, 199, 99}, 0, "BitBltStretched 0 25 99 74 200 0 0 199 99 255 1"},
        // Smaller sources are never enlarged: drawn as they are, centred.
        {{0, 0, 99, 99}, {0, 0, 49, 19}, 0, "BitBlt 25 40 74 59 200 0 0 255 1"},
        {{0, 0, 99, 99}, {0, 0, 49, 19}, YDrawer::kFitRight | YDrawer::kFitBottom, "BitBlt 50 80 99 99 200 0 0 255 1"},
        {{0, 0, 99, 99}, {0, 0, 49, 19}, YDrawer::kFitLeft | YDrawer::kFitTop, "BitBlt 0 0 49 19 200 0 0 255 1"},
        // Filling the width stretches across but keeps the height.
        {{0, 0, 99, 99}, {0, 0, 49, 19}, YDrawer::kFitFillWidth, "BitBltStretched 0 40 99 59 200 0 0 49 19 255 1"},
        {{0, 0, 99, 99}, {0, 0, 49, 19}, YDrawer::kFitFillHeight, "BitBltStretched 25 0 74 99 200 0 0 49 19 255 1"},
        // Taller than wide: the height limits.
        {{0, 0, 99, 99}, {0, 0, 49, 199}, 0, "BitBltStretched 37 0 61 99 200 0 0 49 199 255 1"},
    };
    // A 200 x 100 source halves to 100 x 50 in the 100 x 100 area and starts at row (100 - 50) / 2
    // = 25. The 50 x 200 source becomes 25 x 100 and starts at column 75 / 2 = 37, rounded down.
    // An unscaled result goes out as BitBlt, a scaled one as BitBltStretched. The source rectangle
    // is passed on as given, even where it exceeds the bitmap's 100 rows.
    for (const Row& row : rows) {
        Chain c(0, 0);
        c.sub.DrawBitmapFitted(row.dst, bmp, row.src, row.flags, 255, 1);
        EXPECT_EQ(c.end.calls, std::vector<std::string>{row.want}) << row.want;
    }
    Chain c(0, 0);
    // Equal left and right edges count as empty here, first in the source and then in the
    // destination, so neither call may draw.
    c.sub.DrawBitmapFitted(YRect{0, 0, 99, 99}, bmp, YRect{0, 0, 0, 50}, 0, 255, 1);
    c.sub.DrawBitmapFitted(YRect{0, 0, 0, 99}, bmp, YRect{0, 0, 10, 50}, 0, 255, 1);
    EXPECT_TRUE(c.end.calls.empty());
}

TEST(YDrawer, BitmapFillPicksTheSlotByMode) {
    YBitmap bmp(8, 8);
    const YRect dst{1, 2, 3, 4}, src{5, 6, 7, 7};
    // Indexed by mode, so the order of the strings has to follow the mode numbers 0 to 3. The
    // arguments are the same for each; only the chosen slot differs.
    const char* wants[] = {"BitBltStretched 1 2 3 4 8 5 6 7 7 90 2", "DrawBitmapHPattern 1 2 3 4 8 5 6 7 7 90 2",
                           "DrawBitmapVPattern 1 2 3 4 8 5 6 7 7 90 2", "DrawBitmapPattern 1 2 3 4 8 5 6 7 7 90 2"};
    for (uint8 mode = 0; mode < 4; ++mode) {
        Recorder r;
        YDrawer::DrawBitmapFill(r, dst, bmp, src, mode, 90, 2);
        EXPECT_EQ(r.calls, std::vector<std::string>{wants[mode]});
    }
    Recorder r;
    // Caught by hand because the message, the context and the code of the exception are examined,
    // not just its type.
    try {
        YDrawer::DrawBitmapFill(r, dst, bmp, src, 4, 90, 2);
        FAIL() << "mode 4 accepted";
    } catch (const YException& e) {
        EXPECT_EQ(Text(e.Message()), "Invalid bitmap layout flags specified for processing.");
        EXPECT_EQ(e.Context().Length(), 0);
        EXPECT_EQ(e.Code(), 0);
    }
    EXPECT_TRUE(r.calls.empty());
    // An empty bitmap draws nothing, whatever the mode.
    YBitmap empty;
    // Mode 9 is invalid as well, yet nothing is thrown: the check for an empty bitmap has to come
    // before the check of the mode.
    YDrawer::DrawBitmapFill(r, dst, empty, src, 9, 90, 2);
    EXPECT_TRUE(r.calls.empty());
}

TEST(YDrawer, NinePartsDrawsEdgesCornersSidesAndCentre) {
    YBitmap bmp(10, 10);
    Recorder r;
    // Borders of 2 columns and 3 rows split the 10 x 10 source into columns 0-1, 2-7, 8-9 and rows
    // 0-2, 3-6, 7-9, and the 30 x 20 destination into columns 0-1, 2-27, 28-29 and rows 0-2, 3-16,
    // 17-19. Corners keep their size and are blitted. The modes are given as centre, then top and
    // bottom, then the two sides.
    YDrawer::DrawBitmapNineParts(r, YRect{0, 0, 29, 19}, bmp, YRect{0, 0, 9, 9}, YVector2DT<int>{2, 3},
                                 YBitmapFill::Stretch, YBitmapFill::HPattern, YBitmapFill::VPattern, 200, 1);
    EXPECT_EQ(r.calls, (std::vector<std::string>{
                           "DrawBitmapHPattern 2 0 27 2 10 2 0 7 2 200 1",
                           "DrawBitmapHPattern 2 17 27 19 10 2 7 7 9 200 1",
                           "BitBlt 0 0 1 2 10 0 0 200 1",
                           "BitBlt 0 17 1 19 10 0 7 200 1",
                           "BitBlt 28 0 29 2 10 8 0 200 1",
                           "BitBlt 28 17 29 19 10 8 7 200 1",
                           "DrawBitmapVPattern 0 3 1 16 10 0 3 1 6 200 1",
                           "DrawBitmapVPattern 28 3 29 16 10 8 3 9 6 200 1",
                           "BitBltStretched 2 3 27 16 10 2 3 7 6 200 1",
                       }));
}

TEST(YDrawer, NinePartsSpecialCases) {
    YBitmap bmp(10, 10);
    {
        // Same size: one blit, whatever the borders and modes.
        Recorder r;
        // Both areas are 10 x 10. The border of -1 and the modes 9 would be refused elsewhere, so
        // this shortcut must come before those checks.
        YDrawer::DrawBitmapNineParts(r, YRect{5, 5, 14, 14}, bmp, YRect{0, 0, 9, 9}, YVector2DT<int>{-1, 7}, 9, 9, 9,
                                     255, 3);
        EXPECT_EQ(r.calls, std::vector<std::string>{"BitBlt 5 5 14 14 10 0 0 255 3"});
    }
    {
        // No borders: the centre alone, over everything, by the centre mode.
        Recorder r;
        // Modes are checked only when their piece is drawn, so the invalid 9s for the edges do no
        // harm here.
        YDrawer::DrawBitmapNineParts(r, YRect{0, 0, 29, 19}, bmp, YRect{0, 0, 9, 9}, YVector2DT<int>{0, 0},
                                     YBitmapFill::Pattern, 9, 9, 255, 3);
        EXPECT_EQ(r.calls, std::vector<std::string>{"DrawBitmapPattern 0 0 29 19 10 0 0 9 9 255 3"});
    }
    {
        // A border on one axis only: no corners, the other pieces full length.
        Recorder r;
        // With no border rows there is no top or bottom edge, so the 9 in their place goes unused.
        // The sides and the centre take the full height, rows 0 to 19.
        YDrawer::DrawBitmapNineParts(r, YRect{0, 0, 29, 19}, bmp, YRect{0, 0, 9, 9}, YVector2DT<int>{2, 0},
                                     YBitmapFill::Stretch, 9, YBitmapFill::Stretch, 255, 3);
        EXPECT_EQ(r.calls, (std::vector<std::string>{"BitBltStretched 0 0 1 19 10 0 0 1 9 255 3",
                                                     "BitBltStretched 28 0 29 19 10 8 0 9 9 255 3",
                                                     "BitBltStretched 2 0 27 19 10 2 0 7 9 255 3"}));
    }
    {
        // A bad mode stops the drawing at its piece; earlier pieces stay.
        Recorder r;
        // Only the mode of the sides, 7, is invalid. Two edges and four corners are drawn before
        // it is reached, which gives the six calls counted below.
        EXPECT_THROW(YDrawer::DrawBitmapNineParts(r, YRect{0, 0, 29, 19}, bmp, YRect{0, 0, 9, 9}, YVector2DT<int>{2, 3},
                                                  0, 0, 7, 255, 3),
                     YException);
        EXPECT_EQ(r.calls.size(), 6u);
    }
    {
        Recorder r;
        // The sizes differ here, so the negative border is refused, and before the first piece is
        // drawn.
        EXPECT_THROW(YDrawer::DrawBitmapNineParts(r, YRect{0, 0, 29, 19}, bmp, YRect{0, 0, 9, 9},
                                                  YVector2DT<int>{-1, 3}, 0, 0, 0, 255, 3),
                     YException);
        EXPECT_TRUE(r.calls.empty());
        YBitmap empty;
        YDrawer::DrawBitmapNineParts(r, YRect{0, 0, 29, 19}, empty, YRect{0, 0, 9, 9}, YVector2DT<int>{2, 3}, 0, 0, 0,
                                     255, 3);
        EXPECT_TRUE(r.calls.empty());
    }
}

TEST(YDrawer, GradientIsDrawnLineByLine) {
    Recorder r;
    // Three columns from black to white: weights 0, 127 and 255.
    YFillGradient(r, 0, 0, 2, 4, YColor{0, 0, 0, 255}, YColor{255, 255, 255, 255}, 1, 7);
    // Channels fit (a x (255 - w) + b x w) >> 8. At weight 127 black to white gives 255 x 127 >> 8
    // = 126. The end colours lose one step as well, 255 to 254, and so does an alpha of 255 at
    // both ends.
    EXPECT_EQ(r.calls,
              (std::vector<std::string>{"FillRectangle 0 0 0 4 0 0 0 254 7", "FillRectangle 1 0 1 4 126 126 126 254 7",
                                        "FillRectangle 2 0 2 4 254 254 254 254 7"}));
    r.calls.clear();
    // Any mode but 1 runs down; a single row has e = 1 and i = 0 only.
    YFillGradient(r, 0, 0, 9, 0, YColor{200, 100, 0, 255}, YColor{0, 0, 0, 0}, 0, 1);
    // At weight 0 the second colour has no part, but the shift still takes 200 to 199 and 100 to
    // 99.
    EXPECT_EQ(r.calls, std::vector<std::string>{"FillRectangle 0 0 9 0 199 99 0 254 1"});
    r.calls.clear();
    // Reversed columns, then reversed rows: neither may produce a line.
    YFillGradient(r, 3, 0, 2, 4, kRed, kBlue, 1, 1);
    YFillGradient(r, 0, 5, 2, 4, kRed, kBlue, 2, 1);
    EXPECT_TRUE(r.calls.empty());
}

TEST(YDrawer, MirroredGradientSplitsByMode) {
    const YColor red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    struct Row {
        int32 mode;
        std::vector<std::string> want;
    };
    const Row rows[] = {
        {2,
         {"FillRectangleGradient 0 0 9 4 255 0 0 255 0 0 255 255 2 3",
          "FillRectangleGradient 0 5 9 9 0 0 255 255 255 0 0 255 2 3"}},
        {1,
         {"FillRectangleGradient 0 0 4 9 255 0 0 255 0 0 255 255 1 3",
          "FillRectangleGradient 5 0 9 9 0 0 255 255 255 0 0 255 1 3"}},
        {0,
         {"FillRectangleGradient 0 0 4 9 255 0 0 255 0 0 255 255 0 3",
          "FillRectangleGradient 5 0 9 9 0 0 255 255 255 0 0 255 0 3"}},
    };
    // Two gradients meet in the middle, the second with its colours exchanged, so the colour in
    // the first argument lies on both outer edges. Mode 2 splits the rows and the other two split
    // the columns, each 0 to 9 into 0 to 4 and 5 to 9, as 9 / 2 = 4. The mode itself is passed on
    // unchanged.
    for (const Row& row : rows) {
        Recorder r;
        YFillGradientMirrored(r, 0, 0, 9, 9, red, blue, row.mode, 3);
        EXPECT_EQ(r.calls, row.want);
    }
    // Negative halves truncate toward zero.
    Recorder r;
    // The middle is (-3 + 0) / 2 = -1, so the first half ends at row -1; rounding down would end
    // it at -2.
    YFillGradientMirrored(r, 0, -3, 0, 0, red, blue, 2, 3);
    EXPECT_EQ(r.calls[0], "FillRectangleGradient 0 -3 0 -1 255 0 0 255 0 0 255 255 2 3");
}
