/*
 * Measures, resamples, softens and turns bitmaps, and derives samples, interior marks and
 * distances from alpha masks. ComputeHistogram has to fill a histogram before the level-table
 * functions read its counts, peaks and means to build 256-byte tables that stretch the used range.
 * The resampling, halving and turning methods resize the bitmap they write to, so they work from a
 * copy or through a temporary when source and target are the same object. The two mask methods
 * that build a map both start with NewFloatMap, which discards the earlier map.
 */
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "core/YException.h"
#include "core/YTranslation.h"
#include "gfx/bitmap/YAlphaMask.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YHistogram.h"

namespace {

// Rounds half up: floor + 1 when the fraction is at least 0.5.
int32 RoundHalfUp(double v) {
    // Working from the floor sends negative halves upwards too: -2.5 has the floor -3 and the
    // fraction 0.5, which gives -2.
    const double f = std::floor(v);
    return int32(f) + (v - f >= 0.5 ? 1 : 0);
}

// Maps low to 0 and high to 255 along a straight line and holds values beyond them at the ends.
// With low 100 and high 200, entry 150 is 50 * 255 / 100 = 127.5, stored as 128. Equal bounds
// would divide by zero, so high moves up by one and the table becomes a step: 0 up to low, 255
// above it.
void WriteLevelTable(uint8* table, int32 low, int32 high) {
    if (low == high)
        high = low + 1;
    // Multiplied before the division, so that a midpoint such as 127.5 is
    // met exactly and rounds up.
    for (int32 v = 0; v < 256; ++v) {
        int32 e = RoundHalfUp(double(v - low) * 255.0 / double(high - low));
        table[v] = uint8(e < 0 ? 0 : e > 255 ? 255 : e);
    }
}

// A bitmap whose pixels can be read as direct colour: the bitmap itself, or
// a direct copy of a palettised one.
class DirectView {
public:
    explicit DirectView(const YBitmap& bitmap) : bitmap_(&bitmap) {
        if (bitmap.palettised) {
            copy_.Assign(bitmap);
            copy_.ConvertToDirect();
            bitmap_ = &copy_;
        }
    }
    // The reference may lead to copy_ inside this object, so the view has to outlive every use of
    // it.
    const YBitmap& operator*() const { return *bitmap_; }

private:
    const YBitmap* bitmap_;
    YBitmap copy_;
};

[[noreturn]] void ThrowNeedsDirect() {
    throw YException(YString(), YTranslate("The operation needs a direct-colour bitmap."),
                     YException::kInvalidArgument);
}

}  // namespace

// --- Histogram and level tables ----------------------------------------------

void YBitmap::ComputeHistogram(YHistogram& histogram) const {
    // The counting below adds to what is already there, so the results of an earlier run have to
    // go first.
    for (YHistogramChannel& channel : histogram.channels) {
        std::memset(channel.counts, 0, sizeof channel.counts);
        channel.peak = 0;
        channel.meanCount = 0;
    }
    // Both start at the opposite end so that the first pixel replaces them. Without pixels they
    // stay as they are, and the result is minimum 255, maximum 0 and mean 0.
    uint8 minimum[3] = {255, 255, 255};
    uint8 maximum[3] = {0, 0, 0};
    uint64 sums[3] = {0, 0, 0};
    const uint64 count = pixels == nullptr ? 0 : uint64(uint32(width)) * uint32(height);
    const uint8* indices = palettised && count > 0 ? Indices() : nullptr;
    for (uint64 i = 0; i < count; ++i) {
        // A palettised block begins with its colours at four bytes each, so index 10 reads from
        // offset 40.
        const uint8* p = indices != nullptr ? pixels + uint32(indices[i]) * 4 : pixels + i * 4;
        uint8 value = 0;
        for (int32 c = 0; c < 3; ++c) {
            ++histogram.channels[c].counts[p[c]];
            if (p[c] < minimum[c])
                minimum[c] = p[c];
            if (p[c] > maximum[c])
                maximum[c] = p[c];
            sums[c] += p[c];
            if (p[c] > value)
                value = p[c];
        }
        // The value channel counts the largest of the three colour bytes: a pixel (10, 200, 30)
        // adds one at 200.
        ++histogram.channels[YHistogram::kValue].counts[value];
    }
    for (YHistogramChannel& channel : histogram.channels) {
        uint64 total = 0;
        for (uint64 n : channel.counts) {
            if (n > channel.peak)
                channel.peak = n;
            total += n;
        }
        // The shift divides by the 256 bins, giving the average count per bin, rounded down.
        channel.meanCount = total >> 8;
    }
    const uint64 divisor = count > 0 ? count : 1;
    for (int32 c = 0; c < 3; ++c) {
        histogram.channels[c].minimum = minimum[c];
        histogram.channels[c].maximum = maximum[c];
        histogram.channels[c].mean = uint8(sums[c] / divisor);
    }
}

// Builds one table per colour channel, 768 bytes in all. A bin counts as used from 1/64 of the
// channel's peak on: a peak of 6400 needs 100 pixels. The search runs from each end towards the
// mean and leaves the bound at the mean if no bin qualifies. With a peak below 64 the threshold is
// 0, so bins 0 and 255 qualify at once and the table changes nothing.
void YMakeLevelTables(uint8* table, const YHistogram& histogram) {
    for (int32 c = 0; c < 3; ++c) {
        const YHistogramChannel& ch = histogram.channels[c];
        const uint64 threshold = ch.peak / 64;
        const int32 mean = ch.mean;
        int32 low = mean;
        if (mean == 0 || ch.counts[0] >= threshold) {
            low = 0;
        } else {
            for (int32 v = 1; v < mean; ++v) {
                if (ch.counts[v] >= threshold) {
                    low = v;
                    break;
                }
            }
        }
        int32 high = mean;
        if (mean == 255 || ch.counts[255] >= threshold) {
            high = 255;
        } else {
            for (int32 v = 254; v > mean; --v) {
                if (ch.counts[v] >= threshold) {
                    high = v;
                    break;
                }
            }
        }
        WriteLevelTable(table + 256 * c, low, high);
    }
}

// Finds one range that covers the used bins of all three channels, so that equal input bytes stay
// equal across the channels. Each channel can only lower low or raise high: used ranges 10..200,
// 20..240 and 5..180 give 5..240. The threshold is still taken from each channel's own peak.
void YMakeLinkedLevelTables(uint8* table, const YHistogram& histogram) {
    int32 low = 255;
    for (int32 c = 0; c < 3; ++c) {
        const YHistogramChannel& ch = histogram.channels[c];
        const uint64 threshold = ch.peak / 64;
        for (int32 v = 0; v < low; ++v) {
            if (ch.counts[v] >= threshold) {
                low = v;
                break;
            }
        }
    }
    int32 high = 0;
    for (int32 c = 0; c < 3; ++c) {
        const YHistogramChannel& ch = histogram.channels[c];
        const uint64 threshold = ch.peak / 64;
        // Once high is 255 no channel can raise it further, so the remaining ones skip their
        // search.
        if (high > 254 || ch.counts[255] >= threshold) {
            high = 255;
            continue;
        }
        for (int32 v = 254; v >= high; --v) {
            if (ch.counts[v] >= threshold) {
                high = v;
                break;
            }
        }
    }
    WriteLevelTable(table, low, high);
    std::memcpy(table + 256, table, 256);
    std::memcpy(table + 512, table, 256);
}

// --- Resampling ---------------------------------------------------------------

void YBitmap::ResampleBilinear(const YBitmap& source, int32 newWidth, int32 newHeight) {
    if (newWidth == width && newHeight == height) {
        Recreate(source);
        return;
    }
    // The source may be this bitmap, whose pixels Resize releases.
    YBitmap own;
    const YBitmap* from = &source;
    if (&source == this) {
        own.Assign(source);
        from = &own;
    }
    // The view must exist before Resize, because it reads the source's pixels and palette. It also
    // gives the sampler direct colours when the source is palettised.
    DirectView view(*from);
    const YBitmap& src = *view;
    Resize(newWidth, newHeight);
    if (!src.IsValid() || !IsValid())
        return;
    // Dividing the last positions maps corner onto corner: from 5 pixels to 3 the ratio is 4 / 2 =
    // 2, which reads columns 0, 2 and 4. A target one pixel wide would divide by zero, so it takes
    // the first column.
    const float rx = width > 1 ? float(src.width - 1) / float(width - 1) : 0.0f;
    const float ry = height > 1 ? float(src.height - 1) / float(height - 1) : 0.0f;
    for (int32 y = 0; y < height; ++y) {
        uint8* out = PixelAt(0, y);
        for (int32 x = 0; x < width; ++x, out += 4) {
            const YColor c = src.SampleBilinear(float(x) * rx, float(y) * ry);
            out[0] = c.red;
            out[1] = c.green;
            out[2] = c.blue;
            // This gives back the same alpha for every byte value: 255 becomes 256 * 255 >> 8 =
            // 255, 128 becomes 129 * 255 >> 8 = 128, and 0 stays 0.
            out[3] = uint8(((c.alpha + 1) * 255) >> 8);
        }
    }
}

void YBitmap::ResampleNearest(const YBitmap& source, int32 newWidth, int32 newHeight) {
    if (newWidth == width && newHeight == height) {
        Recreate(source);
        return;
    }
    YBitmap own;
    const YBitmap* from = &source;
    if (&source == this) {
        own.Assign(source);
        from = &own;
    }
    DirectView view(*from);
    const YBitmap& src = *view;
    Resize(newWidth, newHeight);
    if (!src.IsValid() || !IsValid())
        return;
    const float rx = width > 1 ? float(src.width - 1) / float(width - 1) : 0.0f;
    const float ry = height > 1 ? float(src.height - 1) / float(height - 1) : 0.0f;
    for (int32 y = 0; y < height; ++y) {
        // Rounds to the nearest source row; from 2 rows to 4 the positions 0, 0.33, 0.67 and 1
        // pick rows 0, 0, 1 and 1. The clamp keeps a float product that lands slightly too high
        // inside the source.
        int32 sy = RoundHalfUp(double(float(y) * ry));
        if (sy > src.height - 1)
            sy = src.height - 1;
        uint8* out = PixelAt(0, y);
        for (int32 x = 0; x < width; ++x, out += 4) {
            int32 sx = RoundHalfUp(double(float(x) * rx));
            if (sx > src.width - 1)
                sx = src.width - 1;
            const uint8* in = src.PixelAt(sx, sy);
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = uint8(((in[3] + 1) * 255) >> 8);
        }
    }
}

// Halves both dimensions, rounding down, so an odd last column or row is dropped: 5 x 4 becomes 2
// x 2. Direct pixels are averaged over blocks of 2 x 2, whereas a palettised bitmap keeps its
// palette and takes the top left index of each block, since an average of indices would name an
// unrelated colour.
void YBitmap::HalveFrom(const YBitmap& source) {
    YBitmap own;
    const YBitmap* from = &source;
    if (&source == this) {
        own.Assign(source);
        from = &own;
    }
    const YBitmap& src = *from;
    const int32 w = src.width / 2, h = src.height / 2;
    if (src.palettised) {
        if (w < 1 || h < 1 || src.pixels == nullptr) {
            Free();
            return;
        }
        ResizePalettised(w, h);
        std::memcpy(pixels, src.pixels, 1024);
        const uint8* in = src.Indices();
        uint8* out = Indices();
        for (int32 y = 0; y < h; ++y) {
            for (int32 x = 0; x < w; ++x)
                out[uint64(y) * uint32(w) + uint32(x)] = in[uint64(2 * y) * uint32(src.width) + uint32(2 * x)];
        }
        return;
    }
    Resize(w, h);
    if (!IsValid() || src.pixels == nullptr)
        return;
    for (int32 y = 0; y < h; ++y) {
        uint8* out = PixelAt(0, y);
        for (int32 x = 0; x < w; ++x, out += 4) {
            const uint8* a = src.PixelAt(2 * x, 2 * y);
            const uint8* b = src.PixelAt(2 * x, 2 * y + 1);
            // Each byte is quartered before the sum, so the total stays within a byte, at the
            // price of the low bits: four bytes of 255 give 4 * 63 = 252.
            for (int32 c = 0; c < 4; ++c)
                out[c] = uint8((a[c] >> 2) + (a[c + 4] >> 2) + (b[c] >> 2) + (b[c + 4] >> 2));
        }
    }
}

// Blends each inner pixel with the average of its four direct neighbours, alpha included. The
// outermost rows and columns have no full set of neighbours and stay unchanged, so a bitmap under
// 3 pixels wide or high is not altered. An amount of 0.5 gives the weight 127, 1.0 gives 255.
void YBitmap::Soften(float amount) {
    if (palettised)
        ThrowNeedsDirect();
    // trunc(amount x 255) AND 255; a product beyond the integers counts as 0.
    const float scaled = amount * 255.0f;
    const int64 whole = std::fabs(scaled) < 9.0e18f ? int64(scaled) : 0;
    const int32 k = int32(whole & 255);
    // No amount, no change (the blend at weight 0 would still lower every
    // byte by one).
    if (k == 0)
        return;
    for (int32 y = 1; y < height - 1; ++y) {
        for (int32 x = 1; x < width - 1; ++x) {
            uint8* p = PixelAt(x, y);
            const uint8* left = p - 4;
            const uint8* right = p + 4;
            const uint8* above = PixelAt(x, y - 1);
            const uint8* below = PixelAt(x, y + 1);
            for (int32 c = 0; c < 4; ++c) {
                const int32 n = (left[c] >> 2) + (right[c] >> 2) + (above[c] >> 2) + (below[c] >> 2);
                // The blend is done in place: the left and upper neighbours already hold new
                // values while the right and lower ones hold old ones, so the result depends on
                // the loop order.
                p[c] = uint8((p[c] * (255 - k) + n * k) >> 8);
            }
        }
    }
}

namespace {

// Rotation by a quarter: target position of source pixel (x, y).
template <bool Clockwise>
void RotateQuarter(const YBitmap& source, YBitmap& target) {
    const int32 w = source.width, h = source.height;
    if (source.palettised) {
        if (w < 1 || h < 1 || source.pixels == nullptr) {
            target.Free();
            return;
        }
        target.ResizePalettisedWithPalette(h, w, source.Palette());
        const uint8* in = source.Indices();
        uint8* out = target.Indices();
        for (int32 y = 0; y < h; ++y) {
            for (int32 x = 0; x < w; ++x) {
                const int32 tx = Clockwise ? h - 1 - y : y;
                const int32 ty = Clockwise ? x : w - 1 - x;
                out[uint64(ty) * uint32(h) + uint32(tx)] = in[uint64(y) * uint32(w) + uint32(x)];
            }
        }
        return;
    }
    target.Resize(h, w);
    if (!target.IsValid() || source.pixels == nullptr)
        return;
    for (int32 y = 0; y < h; ++y) {
        for (int32 x = 0; x < w; ++x) {
            const int32 tx = Clockwise ? h - 1 - y : y;
            const int32 ty = Clockwise ? x : w - 1 - x;
            std::memcpy(target.PixelAt(tx, ty), source.PixelAt(x, y), 4);
        }
    }
}

}  // namespace

void YBitmap::RotateClockwiseInto(YBitmap& target) const {
    if (&target == this) {
        // Turning onto itself would resize the pixels still to be read, so the result is built
        // aside and then taken over.
        YBitmap temp;
        RotateQuarter<true>(*this, temp);
        target.TakeOver(temp);
        return;
    }
    RotateQuarter<true>(*this, target);
}

void YBitmap::RotateCounterClockwiseInto(YBitmap& target) const {
    if (&target == this) {
        YBitmap temp;
        RotateQuarter<false>(*this, temp);
        target.TakeOver(temp);
        return;
    }
    RotateQuarter<false>(*this, target);
}

// --- Masks ----------------------------------------------------------------------

void YAlphaMask::ToBitmap(YBitmap& target, const YColor* color) const {
    if (color == nullptr)
        throw YException(YString(), YTranslate("No colour given for the mask's bitmap."), YException::kInvalidArgument);
    // Copied before Resize, since the pointer could refer to a pixel of the target itself.
    const YColor k = *color;
    target.Resize(width, height);
    if (!target.IsValid())
        return;
    for (int32 y = 0; y < height; ++y) {
        uint8* out = target.PixelAt(0, y);
        for (int32 x = 0; x < width; ++x, out += 4) {
            out[0] = k.red;
            out[1] = k.green;
            out[2] = k.blue;
            // Adding 1 to alpha lets 255 leave the coverage unchanged; coverage 128 with alpha 127
            // gives 128 * 128 >> 8 = 64.
            out[3] = uint8((GetCoverage(x, y) * (k.alpha + 1)) >> 8);
        }
    }
}

namespace {

// Two neighbouring positions on one axis and the weight of the second.
void SampleAxis(float v, int32 size, int32& i0, int32& i1, float& f) {
    if (size < 2) {
        i0 = i1 = 0;
        f = 0.0f;
        return;
    }
    const float last = float(size - 1);
    // Written as a negation so that NaN ends up at 0 as well.
    if (!(v >= 0.0f))
        v = 0.0f;
    else if (v > last)
        v = last;
    i0 = int32(v);
    // At the far end the pair moves back by one and the weight becomes 1, so i1 stays inside: size
    // 4 and v = 3 give the positions 2 and 3 with f = 1.
    if (i0 >= size - 1)
        i0 = size - 2;
    i1 = i0 + 1;
    f = v - float(i0);
}

}  // namespace

// Blends along x in the two rows first, then between the rows. Each step drops the fraction: 100
// and 201 at fx = 0.5 give 150, not 150.5.
uint8 YAlphaMask::SampleBilinear(float x, float y) const {
    if (width < 1 || height < 1)
        return 0;
    int32 x0, x1, y0, y1;
    float fx, fy;
    SampleAxis(x, width, x0, x1, fx);
    SampleAxis(y, height, y0, y1, fy);
    const int32 top = int32(float(GetCoverage(x0, y0)) * (1.0f - fx) + float(GetCoverage(x1, y0)) * fx) & 255;
    const int32 bottom = int32(float(GetCoverage(x0, y1)) * (1.0f - fx) + float(GetCoverage(x1, y1)) * fx) & 255;
    return uint8(int32(float(top) * (1.0f - fy) + float(bottom) * fy) & 255);
}

void YAlphaMask::NewFloatMap() {
    std::free(floatMap);
    // Cleared before the allocation so that no freed pointer remains if that throws. A mask
    // without pixels keeps a null map.
    floatMap = nullptr;
    const uint64 count = uint64(uint32(width)) * uint32(height);
    if (count > 0)
        floatMap = static_cast<float*>(AllocateBlock(count * sizeof(float), width, height));
}

// True when the pixel and its eight neighbours all lie inside the clip rectangle and the mask and
// have some coverage. The clip's right and bottom are inclusive. ComputeDistanceMap relies on this
// to read neighbours without bounds checks.
bool YAlphaMask::IsInterior(int32 x, int32 y) const {
    const int32 left = clip.left > 0 ? clip.left : 0;
    const int32 top = clip.top > 0 ? clip.top : 0;
    const int32 right = clip.right < width - 1 ? clip.right : width - 1;
    const int32 bottom = clip.bottom < height - 1 ? clip.bottom : height - 1;
    if (x - 1 < left || y - 1 < top || x + 1 > right || y + 1 > bottom)
        return false;
    for (int32 dy = -1; dy <= 1; ++dy) {
        for (int32 dx = -1; dx <= 1; ++dx) {
            if (GetCoverage(x + dx, y + dy) == 0)
                return false;
        }
    }
    return true;
}

void YAlphaMask::MarkInterior(float value) {
    NewFloatMap();
    for (int32 y = 0; y < height; ++y) {
        for (int32 x = 0; x < width; ++x) {
            floatMap[uint64(y) * uint32(width) + uint32(x)] =
                IsInterior(x, y) ? value : float(GetCoverage(x, y)) * 0.003921569f;
        }
    }
}

// Gives interior pixels their distance to the edge, where a step in any of the eight directions
// costs 1 and the other pixels start the count with their coverage scaled to 0..1. In a fully
// covered 5 x 5 mask with an unrestricted clip, the border holds about 1, the ring within it 2 and
// the centre 3.
void YAlphaMask::ComputeDistanceMap() {
    NewFloatMap();
    std::vector<std::pair<int32, int32>> interior;
    for (int32 y = 0; y < height; ++y) {
        for (int32 x = 0; x < width; ++x) {
            float& entry = floatMap[uint64(y) * uint32(width) + uint32(x)];
            if (IsInterior(x, y)) {
                entry = 1000000.0f;
                interior.emplace_back(x, y);
            } else {
                entry = float(GetCoverage(x, y)) * 0.003921569f;
            }
        }
    }
    auto relax = [this](const std::pair<int32, int32>& p) {
        const int32 x = p.first, y = p.second;
        float nearest = 3.4e38f;
        for (int32 dy = -1; dy <= 1; ++dy) {
            const float* row = floatMap + uint64(y + dy) * uint32(width);
            for (int32 dx = -1; dx <= 1; ++dx) {
                if ((dx != 0 || dy != 0) && row[x + dx] < nearest)
                    nearest = row[x + dx];
            }
        }
        float& entry = floatMap[uint64(y) * uint32(width) + uint32(x)];
        const float d = nearest + 1.0f;
        // The margin ignores rounding noise and ensures the sweeps end, because each change must
        // lower an entry by more than 0.01.
        if (d < entry - 0.01f) {
            entry = d;
            return true;
        }
        return false;
    };
    bool changed = !interior.empty();
    while (changed) {
        changed = false;
        // A forward sweep carries distances right and down, the backward one left and up; they
        // repeat until neither changes anything. relax has to stand before the ||, or it would be
        // skipped once changed is true.
        for (const auto& p : interior)
            changed = relax(p) || changed;
        for (auto it = interior.rbegin(); it != interior.rend(); ++it)
            changed = relax(*it) || changed;
    }
}

// Replaces each tile block whose 256 bytes are all equal by that single value. The value is read
// before ReleaseBlock gives the block up.
void YAlphaMask::Compact() {
    for (int32 i = 0, n = int32(tilesAcross) * tilesDown; i < n; ++i) {
        uint8* block = tiles[i].block;
        if (block == nullptr)
            continue;
        bool uniform = true;
        for (int32 j = 1; j < 256 && uniform; ++j)
            uniform = block[j] == block[0];
        if (uniform) {
            tiles[i].value = block[0];
            ReleaseBlock(tiles[i]);
        }
    }
}
