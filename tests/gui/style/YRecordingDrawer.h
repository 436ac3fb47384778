/*
 * Turns drawing calls into short strings, so that a test can compare what was drawn, and in what
 * order, with plain text. Each recording override appends one entry to a shared list, with two
 * static helpers spelling the rectangles and colours. Line entries also depend on a pen position
 * kept between calls. Tests match the strings exactly, so changing a format here means changing
 * the expected texts too.
 */
#pragma once

#include <string>
#include <vector>

#include "gfx/draw/YDrawer.h"

namespace ystyletest {

// Writes down every drawing call it is given.
class RecordingDrawer : public YDrawer {
public:
    void DrawBitmapFitted(const YRect& dst, const YBitmap& bitmap, const YRect& src, uint8 fitFlags, uint8 alpha,
                          uint32 op) override {
        // A bitmap is identified only by its width, so bitmaps a test must tell apart need
        // different widths. The uint8 values print as numbers, not characters, because
        // std::to_string promotes them to int.
        calls.push_back("fitted " + Rect(dst) + " w" + std::to_string(bitmap.width) + " src " + Rect(src) + " f" +
                        std::to_string(fitFlags) + " a" + std::to_string(alpha) + " op" + std::to_string(op));
    }
    // Fitted drawing through a forwarding drawer ends in these two.
    void BitBlt(int32 x1, int32 y1, int32 x2, int32 y2, const YBitmap& bitmap, int32 sx, int32 sy, uint8 alpha,
                uint32 op) override {
        calls.push_back("blit " + Rect({x1, y1, x2, y2}) + " w" + std::to_string(bitmap.width) + " from " +
                        std::to_string(sx) + "," + std::to_string(sy) + " a" + std::to_string(alpha) + " op" +
                        std::to_string(op));
    }
    void BitBltStretched(int32 x1, int32 y1, int32 x2, int32 y2, const YBitmap& bitmap, int32 sx1, int32 sy1,
                         int32 sx2, int32 sy2, uint8 alpha, uint32 op) override {
        calls.push_back("stretched " + Rect({x1, y1, x2, y2}) + " w" + std::to_string(bitmap.width) + " src " +
                        Rect({sx1, sy1, sx2, sy2}) + " a" + std::to_string(alpha) + " op" + std::to_string(op));
    }
    void FillRectangle(int32 x1, int32 y1, int32 x2, int32 y2, const YColor& c, uint32 op) override {
        calls.push_back("fill " + Rect({x1, y1, x2, y2}) + Color(c) + " op" + std::to_string(op));
    }
    void DrawRectangle(int32 x1, int32 y1, int32 x2, int32 y2, const YColor& c, uint32 op) override {
        calls.push_back("outline " + Rect({x1, y1, x2, y2}) + Color(c) + " op" + std::to_string(op));
    }
    void FillRoundRect(int32 x1, int32 y1, int32 x2, int32 y2, int32 r, const YColor& c, uint32 op) override {
        calls.push_back("roundfill " + Rect({x1, y1, x2, y2}) + " r" + std::to_string(r) + Color(c) + " op" +
                        std::to_string(op));
    }
    void DrawRoundRect(int32 x1, int32 y1, int32 x2, int32 y2, int32 r, const YColor& c, uint32 op) override {
        calls.push_back("roundoutline " + Rect({x1, y1, x2, y2}) + " r" + std::to_string(r) + Color(c) + " op" +
                        std::to_string(op));
    }

    // Corners are written as given, without sorting or clipping, so an empty rectangle such as
    // 1,1,0,8 stays visible in the record.
    static std::string Rect(const YRect& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    }
    // Green and blue are left out, so colours that differ only there give the same text.
    static std::string Color(const YColor& c) {
        return " c" + std::to_string(c.red) + "/" + std::to_string(c.alpha);
    }

    // Adds no entry; the position shows up as the start of the next line.
    void MoveTo(const YVector2DT<int>& p) override { pen = p; }
    void LineTo(const YVector2DT<int>& p, const YColor& c, uint32 op) override {
        calls.push_back("line " + Rect({pen.x, pen.y, p.x, p.y}) + Color(c) + " op" + std::to_string(op));
        // The next line starts where this one ended, so a chain of lines needs one move only.
        pen = p;
    }
    void DrawCircle(int32 cx, int32 cy, int32 r, const YColor& c, uint32 op) override {
        calls.push_back("circle " + std::to_string(cx) + "," + std::to_string(cy) + " r" + std::to_string(r) +
                        Color(c) + " op" + std::to_string(op));
    }

    // In call order. Clearing it between steps does not reset the pen.
    std::vector<std::string> calls;
    YVector2DT<int> pen{0, 0};
};

}  // namespace ystyletest
