/*
 * Plots the frames of a stereo buffer as points in a cached picture and paints it over guide lines
 * with L and R labels. Paint asks UpdateImage for a current picture; that checks the source,
 * limits the frame range and lets DrawPoints accumulate the points, which also gathers the sums
 * for the optional mean angle line. The cache is judged by size alone, so after a change of
 * source, range or options the owner must call Redraw, which drops the picture.
 */
#include "audio/YAudioPhaseScope.h"

#include <algorithm>
#include <cmath>

#include "app/YSynchronizationObject.h"
#include "audio/YAudioBuffer.h"
#include "core/YEnumNames.h"
#include "gfx/bitmap/YBlit.h"
#include "gfx/bitmap/YTextLayout.h"
#include "gfx/draw/YDrawer.h"
#include "gui/window/YRenderer.h"
#include "gfx/kernels/YLineKernels.h"
#include "gfx/kernels/YPixelOps.h"
#include "gui/window/YStyle.h"

namespace {

// Frames per block; each block is scaled by its own peak, so quiet passages spread as wide as loud
// ones.
constexpr int32 kBlock = 10240;

}  // namespace

YAudioPhaseScope::YAudioPhaseScope(YControl* parent, const YString& id) : YControl(parent, id) {}

YAudioPhaseScope::~YAudioPhaseScope() {}

void YAudioPhaseScope::Redraw() {
    {
        // The guard has its own scope so that the lock is released before Invalidate.
        YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
        image.Free();
    }
    Invalidate();
}

bool YAudioPhaseScope::UpdateImage() {
    const int32 w = clientRect.right - clientRect.left + 1, h = clientRect.bottom - clientRect.top + 1;
    if (image.width == w && image.height == h)
        return false;
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // DrawPoints reads data[0] and data[1] as floats without further checks, so an unsuitable
    // source has to be turned away here.
    if (clientRect.IsEmpty() || source == nullptr || source->length < 1 || source->channelCount != 2 ||
        source->narrow != 0) {
        image.Free();
        return false;
    }
    image.Resize(w, h);
    image.Fill(YColor{0, 0, 0, 0});
    // Both ends are held inside the buffer: with 1000 frames, the default lastFrame becomes 999,
    // and a firstFrame of 5000 also becomes 999.
    const int32 first = std::max(0, std::min(firstFrame, source->length - 1));
    const int32 last = std::max(0, std::min(lastFrame, source->length - 1));
    // A reversed range still counts as drawn: the picture is valid but fully transparent.
    if (last < first)
        return true;
    double angleSum = 0.0;
    int32 angleCount = 0;
    DrawPoints(first, last, angleSum, angleCount);
    // The count is tested because it is the divisor below; it stays 0 when no point qualified.
    if ((options & ShowMeanAngle) != 0 && angleCount > 0) {
        const int32 cx = (image.width - 1) / 2, cy = (image.height - 1) / 2;
        const int32 hx = image.width / 2 - 1, hy = image.height / 2 - 1;
        const double u = angleSum / angleCount;
        // Offsets from the centre, applied in both directions, so the line runs through the
        // middle. A mean of pi/2 gives a vertical line.
        const double ox = std::cos(u) * hx, oy = std::sin(u) * hy;
        YColor color = GetStyleColor(YStdColor::Shape);
        // About a quarter of the style's alpha: 255 becomes 64.
        color.alpha = uint8((color.alpha + 1) >> 2);
        YDispatchColorOp<YDrawPolylineOp>(YColorOp::Overlay, image, int32(cx + ox), int32(cy + oy), int32(cx - ox),
                                          int32(cy - oy), color);
    }
    return true;
}

void YAudioPhaseScope::DrawPoints(int32 first, int32 last, double& angleSum, int32& angleCount) {
    const int32 W = image.width, H = image.height;
    const int32 cx = (W - 1) / 2, cy = (H - 1) / 2, hx = W / 2 - 1, hy = H / 2 - 1;
    // Fewer frames or a larger picture make each point stronger. A 202 by 202 picture has hx and
    // hy of 100, so 44100 frames give 1280000 / 44100 = 29.
    const int64 s = int64(hx) * hy * 128 / (int64(last) - first + 1);
    const int32 strength = s >= 256 ? 255 : (s <= 0 ? 1 : int32(s));
    const YColor color = GetStyleColor(YStdColor::Shape);
    const YRect clip = YDrawableClip(image);
    const float* left = source->data[0];
    const float* right = source->data[1];
    for (int32 start = first; start <= last; start += kBlock) {
        // Computed in 64 bits, since start + kBlock - 1 could pass the int32 limit.
        const int32 end = int32(std::min<int64>(int64(start) + kBlock - 1, last));
        float peak = 0.0f;
        for (int32 i = start; i <= end; ++i)
            peak = std::max(peak, std::max(std::fabs(left[i]), std::fabs(right[i])));
        double gain = 1.0, brightness = 0.1;
        if (peak > 1e-10) {
            // A peak of 0.25 gives gain 4 and brightness 0.5, so a quiet block fills the picture
            // but is drawn fainter. Near silence the gain stays 1, which avoids dividing by about
            // zero.
            gain = std::min(1e10, 1.0 / peak);
            brightness = std::min(1.0, std::sqrt(double(peak)));
        }
        // At least 2, so that even the faintest point leaves a trace.
        const int32 p = std::max(2, std::min(255, int32(strength * brightness)));
        for (int32 i = start; i <= end; ++i) {
            // Works out as k = -(left + right) / 2 and h = (right - left) / 2, both scaled by the
            // gain. Equal channels at the peak give h = 0 and k = -1, the top centre; a signal on
            // the left alone goes up and to the left.
            const double a = gain * right[i], b = gain * left[i] * -0.5;
            const double k = -0.5 * a + b, h = 0.5 * a + b;
            // A sample that is not a number has no place.
            if (!std::isfinite(k) || !std::isfinite(h))
                continue;
            // Points very close to the centre have no meaningful direction and are left out of the
            // mean.
            if ((options & ShowMeanAngle) != 0 && std::sqrt(h * h + k * k) > 0.001) {
                const double t = std::atan2(k, h);
                // Only angles from 0 to pi count, so directions from the opposite half cannot
                // cancel them in the average.
                if (t >= 0.0) {
                    angleSum += t;
                    ++angleCount;
                }
            }
            const int64 row = int64(k * hy + cy), column = int64(h * hx + cx);
            if (!YInsideClip(clip, column, row))
                continue;
            uint8* px = image.PixelAt(int32(column), int32(row));
            // The first hit stores the plain colour with alpha p, so nothing of the transparent
            // background mixes in. Later hits blend the colour and add to the alpha up to 255:
            // with p = 14, three hits give 14, 28 and 42.
            if (px[3] == 0) {
                px[0] = color.red;
                px[1] = color.green;
                px[2] = color.blue;
                px[3] = uint8(p);
            } else {
                px[0] = uint8((px[0] * (255 - p) + color.red * p) >> 8);
                px[1] = uint8((px[1] * (255 - p) + color.green * p) >> 8);
                px[2] = uint8((px[2] * (255 - p) + color.blue * p) >> 8);
                px[3] = uint8(std::min(255, p + px[3]));
            }
        }
    }
}

void YAudioPhaseScope::Paint(YDrawer* drawer) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (UpdateImage()) {
        if (YStyle* style = GetEffectiveStyle())
            if (YRenderer* renderer = style->GetRenderer(this))
                renderer->BitmapChanged(&image);
    }
    // Without a picture the guides and labels are left out too.
    if (!image.IsValid())
        return;
    // The guides use the inverse of the shape colour, so they differ from the points, at reduced
    // alpha: 255 becomes 80.
    YColor guide = drawer->GetStdColor(YStdColor::Shape);
    guide = YColor{uint8(255 - guide.red), uint8(255 - guide.green), uint8(255 - guide.blue),
                   uint8((5 * (guide.alpha + 1)) >> 4)};
    int32 left = clientRect.left, top = clientRect.top, right = clientRect.right, bottom = clientRect.bottom;
    // The centre falls on a pixel.
    if ((right - left) % 2 == 0)
        ++right;
    if ((bottom - top) % 2 == 0)
        ++bottom;
    const int32 dx = (right - left + 1) / 6, dy = (bottom - top + 1) / 6;
    const uint32 blend = YColorOp::Alphablend;
    drawer->MoveTo(YVector2DT<int>{left + dx, top + dy});
    drawer->LineTo(YVector2DT<int>{right - dx, bottom - dy}, guide, blend);
    drawer->MoveTo(YVector2DT<int>{left + dx, bottom - dy});
    drawer->LineTo(YVector2DT<int>{right - dx, top + dy}, guide, blend);
    drawer->MoveTo(YVector2DT<int>{(left + right) / 2, top});
    drawer->LineTo(YVector2DT<int>{(left + right) / 2, bottom}, guide, blend);
    YFont* font = drawer->GetStdFont(YStdFont::Large2);
    // The labels sit at the upper ends of the diagonals, where a signal on only that channel
    // points.
    drawer->AlignedTextOut(font, 0, 0, left + dx, top + dy, YString("L"), YTextFlags::Bottom | YTextFlags::Right, guide,
                           blend);
    drawer->AlignedTextOut(font, right - dx, 0, right, top + dy, YString("R"), YTextFlags::Bottom, guide, blend);
    // Blended last, so the points lie over the guides.
    drawer->BitBltStretched(left, top, right, bottom, image, 0, 0, image.width - 1, image.height - 1, 255, blend);
}
