/*
 * Paints a bitmap scaled to its control and, on request, four strips with the histogram of its
 * channels. SetImage stores the pointer and counts the pixels under the exclusive window lock, and
 * both Paint methods read the result under the shared one. The strips hold no counts of their own:
 * their block pointers lead into the viewer's histogram member. YDrawHistogram does the drawing
 * for a strip and works on a plain bitmap, without any control.
 */
#include "gui/dialogs/YImageViewer.h"

#include <algorithm>

#include "app/YSynchronizationObject.h"
#include "core/YEnumNames.h"
#include "core/YTranslation.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/draw/YDrawer.h"
#include "gui/window/YLayout.h"

namespace {

constexpr uint32 kAlphablend = YColorOp::Alphablend;

// Both ends are included and the remainder is dropped: counts 3 and 4 give 7 / 2 = 3. last must
// not be below first, or the divisor can become 0.
uint64 MeanOfBins(const YHistogramChannel& block, int32 first, int32 last) {
    uint64 sum = 0;
    for (int32 b = first; b <= last; ++b)
        sum += block.counts[b];
    return sum / uint64(last - first + 1);
}

// A fully transparent pixel has no colour worth mixing, so it takes the new one outright.
// Otherwise the shift divides by 256, not 255: white at a = 255 over black gives 65025 >> 8 = 254.
// Alpha adds up and stops at 255.
void BlendPixel(uint8* p, const YColor& color, uint32 a) {
    if (p[3] == 0) {
        p[0] = color.red;
        p[1] = color.green;
        p[2] = color.blue;
        p[3] = uint8(a);
        return;
    }
    p[0] = uint8((p[0] * (255 - a) + color.red * a) >> 8);
    p[1] = uint8((p[1] * (255 - a) + color.green * a) >> 8);
    p[2] = uint8((p[2] * (255 - a) + color.blue * a) >> 8);
    p[3] = uint8(std::min<uint32>(p[3] + a, 255));
}

}  // namespace

void YDrawHistogram(const YHistogramChannel& block, YBitmap& target, int32 x1, int32 y1, int32 x2, int32 y2,
                    const YColor& color) {
    if (block.peak == 0)
        return;
    // A small image counts fewer pixels than bins, so its mean may be 0;
    // the scale never divides by nothing.
    const uint64 reference = std::max<uint64>(1, std::min(block.peak, 4 * block.meanCount));
    // With a peak of 1000 and a mean of 100 the reference is 400: a bin of 400 spans the full H,
    // and one of 1000 would be 2.5 times as tall.
    const double k = 1.0 / double(reference);
    const int32 columns = x2 - x1 + 1;
    const int32 H = y2 - y1;
    const YRect clip = target.clip;
    // Keeps both ends of the range: alpha 0 stays 0 and 255 gives 256 * 255 >> 8 = 255.
    const uint32 a = ((uint32(color.alpha) + 1) * 255) >> 8;
    int32 previous = 0;
    for (int32 i = 0; i < columns; ++i) {
        uint64 value;
        if (columns == 1) {
            value = MeanOfBins(block, 0, 255);
        } else {
            // Spreads bins 0 to 255 over the columns. With 64 columns, column 1 falls on bin 255 /
            // 63 = 4 and shows the mean of bins 0 to 4; with 256 columns each column shows its own
            // bin.
            const int32 bin = 255 * i / (columns - 1);
            value = i == 0 || bin - previous <= 1 ? block.counts[bin] : MeanOfBins(block, previous, bin);
            // Moved on before the clip test below, so a column that is skipped does not widen the
            // range of the next one.
            previous = bin;
        }
        const int32 x = x1 + i;
        if (x < clip.left || x > clip.right)
            continue;
        // Bars above the reference are cut at the clip edge; the height is
        // bounded before it becomes an integer.
        const double height = std::min(k * double(value) * H, double(1 << 30));
        // A count of 0 gives top == bottom, which still paints the single row y2. If y2 is less
        // than y1, H is negative and top lands beyond y2, hence the swap.
        int32 top = y2 - int32(height);
        int32 bottom = y2;
        if (top > bottom)
            std::swap(top, bottom);
        top = std::max(top, clip.top);
        bottom = std::min(bottom, clip.bottom);
        for (int32 y = top; y <= bottom; ++y)
            BlendPixel(target.PixelAt(x, y), color, a);
    }
}

// --- Histogram strip ------------------------------------------------------------------------

YImageViewer::HistogramViewer::HistogramViewer(YControl* parent, const YString& viewerId, const YString& caption,
                                               int32 color)
    : YControl(parent, viewerId), channelColor(color) {
    SetCaption(caption, 2);
}

void YImageViewer::HistogramViewer::GetMinimalContentSize(int32& width, int32& height) {
    width = 64;
    height = 64;
}

void YImageViewer::HistogramViewer::Paint(YDrawer* drawer) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (block == nullptr)
        return;
    // Client rectangles include their right and bottom edge, so 0 to 63 is 64 wide. An area
    // without pixels must return before the bitmap is made.
    const int32 cw = clientRect.right - clientRect.left + 1;
    const int32 ch = clientRect.bottom - clientRect.top + 1;
    if (cw < 1 || ch < 1)
        return;
    YBitmap strip(cw, ch);
    // Alpha 0 everywhere makes BlendPixel store the strip's colour unmixed; the blending with the
    // background happens in BitBlt.
    strip.Fill(YColor{0, 0, 0, 0});
    YDrawHistogram(*block, strip, 0, 0, cw - 1, ch - 1, drawer->GetStdColor(channelColor));
    drawer->BitBlt(clientRect.left, clientRect.top, clientRect.right, clientRect.bottom, strip, 0, 0, 255,
                   kAlphablend);
}

// --- Image viewer ---------------------------------------------------------------------------

YImageViewer::YImageViewer(YControl* parent, const YString& viewerId, bool withHistograms)
    : YControl(parent, viewerId), showHistograms(withHistograms) {
    if (!showHistograms)
        return;
    // The order must match SetImage, which assigns the channels to viewers by index.
    struct Strip {
        const char* id;
        const char* caption;
        int32 color;
    } const strips[4] = {{"v", "Value", YStdColor::Shape},
                         {"r", "Red", YStdColor::Red},
                         {"g", "Green", YStdColor::Green},
                         {"b", "Blue", YStdColor::Blue}};
    YLayoutBottom* row = new YLayoutBottom(this);
    for (int32 i = 0; i < 4; ++i) {
        viewers[i] = new HistogramViewer(this, YString(strips[i].id), YTranslate(YString(strips[i].caption)),
                                         strips[i].color);
        row->AddControl(viewers[i]);
    }
}

void YImageViewer::GetMinimalContentSize(int32& width, int32& height) {
    width = 300;
    height = 300;
}

void YImageViewer::SetImage(YBitmap* bitmap) {
    {
        // The inner scope gives up the exclusive lock before Invalidate is called. Only the
        // pointer is kept, so the bitmap has to outlive its use here or be replaced by another
        // SetImage call.
        YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
        image = bitmap;
        // The first strip stands for all four. Counting is skipped while it is not displayed, and
        // the strips then stay empty until the next SetImage. showHistograms is tested first
        // because viewers[0] is null without it.
        if (showHistograms && image != nullptr && viewers[0]->IsDisplayed()) {
            image->ComputeHistogram(histogram);
            viewers[0]->block = &histogram.channels[YHistogram::kValue];
            viewers[1]->block = &histogram.channels[YHistogram::kRed];
            viewers[2]->block = &histogram.channels[YHistogram::kGreen];
            viewers[3]->block = &histogram.channels[YHistogram::kBlue];
        } else {
            for (HistogramViewer* viewer : viewers)
                if (viewer != nullptr)
                    viewer->block = nullptr;
        }
    }
    Invalidate();
}

void YImageViewer::Paint(YDrawer* drawer) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (image == nullptr)
        return;
    const int32 x1 = clientRect.left, y1 = clientRect.top, x2 = clientRect.right, y2 = clientRect.bottom;
    const int32 cw = x2 - x1 + 1, ch = y2 - y1 + 1;
    const int32 w = image->width, h = image->height;
    if (w < 1 || h < 1)
        return;
    if (cw >= w && ch >= h) {
        const int32 x = (x1 + x2 - w) / 2, y = (y1 + y2 - h) / 2;
        drawer->BitBlt(x, y, x + w - 1, y + h - 1, *image, 0, 0, 255, kAlphablend);
        return;
    }
    int32 dw, dh;
    // Fits the width first and, if the height is still too large, shrinks both by it. A 400 x 800
    // image in 200 x 100 first becomes 200 x 400, then 50 x 100. The products are formed in 64
    // bits so that large images do not overflow.
    if (cw < w) {
        dw = cw;
        dh = int32(int64(h) * cw / w);
        if (dh > ch) {
            dw = int32(int64(cw) * ch / dh);
            dh = ch;
        }
    } else {
        // Here the width already fits, so only the height is too large; scaling by it makes the
        // width smaller still.
        dw = int32(int64(w) * ch / h);
        dh = ch;
    }
    const int32 x = (x1 + x2 - dw) / 2, y = (y1 + y2 - dh) / 2;
    drawer->BitBltStretched(x, y, x + dw - 1, y + dh - 1, *image, 0, 0, w - 1, h - 1, 255, kAlphablend);
}
