#pragma once

// Reading what a shape kernel handed over, three ways:
//
// - Handovers: the kernel instantiated with Record, a test operation that
//   logs each pixel it is given with the weight; with an opaque colour the
//   weight is the coverage, so the log is the exact sequence of handovers.
// - Coverage: Copy with an opaque colour on a transparent canvas stores the
//   coverage in the alpha byte; the colour's red byte tells a pixel handed
//   over at coverage 0 from one never touched.
// - Count: AddAndOverflow with (1, 0, 0) on a black canvas adds one to the
//   red byte per handover, whatever the coverage.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "core/YColor.h"
#include "core/YEnumNames.h"
#include "gfx/bitmap/YBitmap.h"

namespace ykerneltest {

constexpr YColor kOpaque{10, 20, 30, 255};
constexpr YColor kCountColor{1, 0, 0, 255};

struct Handover {
    int x;
    int y;
    int coverage;
    bool operator==(const Handover& o) const { return x == o.x && y == o.y && coverage == o.coverage; }
};

inline std::ostream& operator<<(std::ostream& out, const Handover& h) {
    return out << "(" << h.x << ", " << h.y << ": " << h.coverage << ")";
}

// Where Record writes to; set by Recorder.
inline std::vector<Handover>*& RecordLog() {
    static std::vector<Handover>* log = nullptr;
    return log;
}
inline const YBitmap*& RecordTarget() {
    static const YBitmap* target = nullptr;
    return target;
}

struct Record {
    static constexpr YColorOp::Enum kOp = YColorOp::Copy;
    static void Pixel(uint8* d, const uint8* s) {
        const YBitmap& t = *RecordTarget();
        const std::ptrdiff_t i = (d - t.pixels) / 4;
        RecordLog()->push_back(Handover{int(i % t.width), int(i / t.width), s[3]});
    }
};

// Runs draw(bitmap) with Record's log attached and returns the log.
template <class Draw>
std::vector<Handover> Recorded(YBitmap& bitmap, Draw&& draw) {
    std::vector<Handover> log;
    RecordLog() = &log;
    RecordTarget() = &bitmap;
    draw(bitmap);
    RecordLog() = nullptr;
    RecordTarget() = nullptr;
    return log;
}

inline void Canvas(YBitmap& bitmap, int32 w, int32 h, const YColor& fill) {
    bitmap.Resize(w, h);
    bitmap.Fill(fill);
    bitmap.ResetClip();
}

// -1 where the pixel was never handed over, else its coverage.
inline std::vector<std::vector<int>> CoverageMap(const YBitmap& bitmap) {
    std::vector<std::vector<int>> rows(size_t(bitmap.height), std::vector<int>(size_t(bitmap.width)));
    for (int32 y = 0; y < bitmap.height; ++y)
        for (int32 x = 0; x < bitmap.width; ++x) {
            const uint8* p = bitmap.PixelAt(x, y);
            rows[size_t(y)][size_t(x)] = p[0] == kOpaque.red ? p[3] : -1;
        }
    return rows;
}

// Touch counts as text: '.' untouched, '1' to '9'.
inline std::vector<std::string> CountRows(const YBitmap& bitmap) {
    std::vector<std::string> rows;
    for (int32 y = 0; y < bitmap.height; ++y) {
        std::string row;
        for (int32 x = 0; x < bitmap.width; ++x) {
            const int n = bitmap.PixelAt(x, y)[0];
            row += n == 0 ? '.' : (n < 10 ? char('0' + n) : '*');
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace ykerneltest
