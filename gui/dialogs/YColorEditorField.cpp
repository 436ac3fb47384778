/*
 * Edits a colour held as three bytes, hue, saturation and value, and shows it in two bitmaps: a
 * plane of two components and a strip of the one that mode selects. A mouse press or drag writes
 * the bytes, re-renders the bitmap that depends on them, repaints and notifies. SetColor and
 * SetMode re-render both bitmaps and repaint without notifying, so an owner that sets a colour
 * gets no change reported back. After construction, bytes and bitmaps change under the exclusive
 * window lock, while Paint reads them under the shared one.
 */
#include "gui/dialogs/YColorEditorField.h"

#include <algorithm>

#include "app/YSynchronizationObject.h"
#include "core/YEnumNames.h"
#include "gfx/bitmap/YColorConvert.h"
#include "gfx/draw/YDrawer.h"
#include "gui/window/YRenderer.h"
#include "gui/window/YStyle.h"
#include "gui/window/YControlMessage.h"

namespace {

constexpr uint32 kAlphablend = YColorOp::Alphablend;
constexpr uint32 kCopy = YColorOp::Copy;

void PutHSV(YBitmap& bitmap, int32 x, int32 y, uint8 h, uint8 s, uint8 v) {
    uint8* p = bitmap.PixelAt(x, y);
    YHSVToRGB(p, h, s, v);
    p[3] = 255;
}

}  // namespace

YColorEditorField::YColorEditorField(YControl* parent, const YString& fieldId)
    : YControl(parent, fieldId), plane(kPlaneSize, kPlaneSize), strip(kStripWidth, kPlaneSize) {
    SetFlag(Flag::TabStop, false);
    controltype = YControlType::NoBackground;
    UpdateStyleSize();
    RenderPlane();
    RenderStrip();
}

void YColorEditorField::GetMinimalContentSize(int32& width, int32& height) {
    // Paint draws the right ticks up to and including offset 256 + 48 = 304 from the plane's left
    // edge, so 305 columns are needed.
    width = kPlaneSize + kTicksEnd + 1;
    height = kPlaneSize;
}

void YColorEditorField::Prepare(YBitmap& bitmap) {
    YStyle* s = GetEffectiveStyle();
    if (YRenderer* renderer = s != nullptr ? s->GetRenderer(this) : nullptr)
        renderer->BitmapChanged(&bitmap);
}

// Rows are stored top down while the vertical component grows upwards, hence the mirrored row. In
// hue mode i = 200 and j = 255 fill row 0 with saturation 200 and value 255. The pixels depend on
// the mode and the strip's component alone, so moving the marker inside the plane needs no new
// plane.
void YColorEditorField::RenderPlane() {
    // SetColor, SetMode and OnMessage call this while holding the same lock exclusively, so the
    // code relies on the lock being re-entrant.
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    for (int32 j = 0; j < kPlaneSize; ++j)
        for (int32 i = 0; i < kPlaneSize; ++i) {
            const int32 row = kPlaneSize - 1 - j;
            if (mode == kHue)
                PutHSV(plane, i, row, hue, uint8(i), uint8(j));
            else if (mode == kSaturation)
                PutHSV(plane, i, row, uint8(i), saturation, uint8(j));
            else
                PutHSV(plane, i, row, uint8(i), uint8(j), value);
        }
    Prepare(plane);
}

void YColorEditorField::RenderStrip() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    for (int32 t = 0; t < kPlaneSize; ++t)
        for (int32 x = 0; x < kStripWidth; ++x) {
            const int32 row = kPlaneSize - 1 - t;
            // The hue strip uses full saturation and value, so it stays readable for dark or grey
            // colours. The other two strips depend on both remaining components.
            if (mode == kHue)
                PutHSV(strip, x, row, uint8(t), 255, 255);
            else if (mode == kSaturation)
                PutHSV(strip, x, row, hue, uint8(t), value);
            else
                PutHSV(strip, x, row, hue, saturation, uint8(t));
        }
    Prepare(strip);
}

YColor YColorEditorField::GetColor() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YColor c{0, 0, 0, 255};
    YHSVToRGB(&c, hue, saturation, value);
    return c;
}

void YColorEditorField::SetColor(const YColor& color) {
    {
        YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
        uint8 h = 0, s = 0, v = 0;
        YColor::ToHSV(&color, &h, &s, &v);
        value = v;
        // The grey 128, 128, 128 gives v = 128 and s = 0: saturation becomes 0, hue stays as it
        // was.
        if (v != 0) {
            saturation = s;
            if (s != 0)
                hue = h;
        }
        RenderStrip();
        RenderPlane();
    }
    Invalidate();
}

void YColorEditorField::SetMode(int32 newMode) {
    {
        YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
        mode = newMode;
        RenderStrip();
        RenderPlane();
    }
    Invalidate();
}

uint8 YColorEditorField::ModeComponent() const {
    return mode == kHue ? hue : (mode == kSaturation ? saturation : value);
}

void YColorEditorField::Paint(YDrawer* drawer) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    const int32 x1 = clientRect.left, y1 = clientRect.top;
    drawer->BitBlt(x1, y1, x1 + kPlaneSize - 1, y1 + kPlaneSize - 1, plane, 0, 0, 255, kCopy);

    // The marker position inverts the mapping of RenderPlane: in hue mode saturation 128 and value
    // 128 give px = 128 and py = 127.
    int32 px = saturation, py = kPlaneSize - 1 - value;
    if (mode == kSaturation)
        px = hue;
    else if (mode == kValue) {
        px = hue;
        py = kPlaneSize - 1 - saturation;
    }
    const uint8* under = plane.PixelAt(px, py);
    // The weights add up to 65535, so white gives 254 and the sum never leaves the byte range.
    // From 128 on the marker is black, below it white, to stand out from the pixel beneath.
    const int32 luminance = (19595 * under[0] + 38469 * under[1] + 7471 * under[2]) >> 16;
    const YColor marker = luminance >= 128 ? YColor{0, 0, 0, 255} : YColor{255, 255, 255, 255};
    // The marker and the ticks follow the field wherever its client area lies.
    drawer->DrawCircle(x1 + px, y1 + py, 4, marker, kAlphablend);

    const int32 l = x1 + kPlaneSize;
    drawer->BitBlt(l + kStripGap, y1, l + kStripGap + kStripWidth - 1, y1 + kPlaneSize - 1, strip, 0, 0, 255, kCopy);
    // The ticks use the strip's mirrored rows and flank it: the strip covers offsets 16 to 39, the
    // ticks lie before and after it.
    const int32 row = y1 + kPlaneSize - 1 - ModeComponent();
    const YColor shape = drawer->GetStdColor(1);
    drawer->MoveTo(YVector2DT<int>{l + 8, row});
    drawer->LineTo(YVector2DT<int>{l + 15, row}, shape, kAlphablend);
    drawer->MoveTo(YVector2DT<int>{l + 40, row});
    drawer->LineTo(YVector2DT<int>{l + kTicksEnd, row}, shape, kAlphablend);
}

bool YColorEditorField::OnMessage(YControlMessage* message) {
    const bool press = message->kind == YControlMessage::LeftDown;
    // A move edits only while the left button drags; a hovering pointer
    // must not change the colour.
    const bool drag = message->kind == YControlMessage::MouseMove && (message->flags & YControlMessage::LeftButton) != 0;
    if ((!press && !drag) || !IsEnabledInTree())
        return YControl::OnMessage(message);
    {
        YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
        const int32 dx = message->x - GetWindowX() - clientRect.left;
        const int32 dy = message->y - GetWindowY() - clientRect.top;
        // Clamping lets a drag leave the field and stay at the limit: dy = -10 gives 255 and dy =
        // 300 gives 0.
        const uint8 t = uint8(std::clamp(kPlaneSize - 1 - dy, 0, kPlaneSize - 1));
        // Offsets from 264 on, where the left tick begins, belong to the strip. The test is made
        // for each message, so a drag that crosses this column goes on in the other part.
        if (dx > kPlaneSize + 7) {
            if (mode == kHue)
                hue = t;
            else if (mode == kSaturation)
                saturation = t;
            else
                value = t;
            RenderPlane();
        } else {
            const uint8 d = uint8(std::clamp(dx, 0, kPlaneSize - 1));
            if (mode == kHue) {
                saturation = d;
                value = t;
            } else if (mode == kSaturation) {
                hue = d;
                value = t;
            } else {
                hue = d;
                saturation = t;
            }
            // The plane's pixels do not depend on the two components just changed, but outside hue
            // mode the strip's do.
            RenderStrip();
        }
    }
    // Repainting and notifying come after the block, when this function's exclusive guard is gone.
    Invalidate();
    FireOnNotify();
    return true;
}
