/*
 * Draws two display controls that are no tab stops: a box filled with one colour, and a row of
 * step labels above a line with a dot for each step. Both paint under the shared window lock from
 * fields that callers may set directly. The time line measures its labels in GetMinimalContentSize
 * and splits its width evenly among them in Paint, so the two must agree on the 16 pixels kept
 * below the labels.
 */
#include "gui/widgets/YColorBox.h"

#include <algorithm>

#include "app/YSynchronizationObject.h"
#include "core/YEnumNames.h"
#include "gfx/draw/YDrawer.h"
#include "gui/window/YRenderer.h"
#include "gui/markup/YContentData.h"
#include "gui/window/YStyle.h"

namespace {

constexpr uint32 kAlphablend = 1;

}  // namespace

YColorBox::YColorBox(YControl* parent, const YString& id) : YControl(parent, id) {
    SetFlag(Flag::TabStop, false);
    controltype = YControlType::NoBackground;
    UpdateStyleSize();
}

void YColorBox::GetMinimalContentSize(int32& width, int32& height) {
    width = 1;
    height = 1;
}

void YColorBox::Paint(YDrawer* drawer) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YColor c = explicitColor;
    if (indexOpacity != 0) {
        c = drawer->GetStdColor(colorIndex);
        // Adding 1 before the shift keeps full values exact: alpha 255 at opacity 255 gives 256 *
        // 255 >> 8 = 255, and at opacity 128 it gives 128.
        c.alpha = uint8(((c.alpha + 1) * indexOpacity) >> 8);
    }
    c.alpha = uint8(((c.alpha + 1) * drawer->GetControlAlpha()) >> 8);
    const int32 x1 = clientRect.left + inset, y1 = clientRect.top + inset;
    const int32 x2 = clientRect.right - inset, y2 = clientRect.bottom - inset;
    if (cornerRadius != 0)
        drawer->FillRoundRect(x1, y1, x2, y2, cornerRadius, c, kAlphablend);
    else
        drawer->FillRectangle(x1, y1, x2, y2, c, kAlphablend);
}

// --- Time line -------------------------------------------------------------------------

YTimeLine::YTimeLine(YControl* parent, const YString& id, YList<YSharedContent*>* steps_)
    : YControl(parent, id), steps(steps_) {
    controltype = YControlType::NoBackground;
    SetFlag(Flag::TabStop, false);
    layoutratioy = 0;
    layoutbordery = 10;
}

void YTimeLine::GetMinimalContentSize(int32& width, int32& height) {
    const int32 n = steps != nullptr ? steps->count : 0;
    // Without steps the sizes passed in stay as they are.
    if (n == 0)
        return;
    YStyle* s = GetEffectiveStyle();
    YRenderer* renderer = s != nullptr ? s->GetRenderer(this) : nullptr;
    YDrawer* drawer = renderer != nullptr ? renderer->CreateDrawer(this) : nullptr;
    int32 widest = 0, tallest = 0;
    if (drawer != nullptr) {
        for (int32 i = 0; i < n; ++i) {
            YSharedContent* label = steps->items[i];
            int32 w = 0, h = 0;
            label->data.Measure(label, *drawer, w, h);
            widest = std::max(widest, w);
            tallest = std::max(tallest, h);
        }
        renderer->DeleteDrawer(this, drawer);
    }
    // Paint uses equal slots, so each step needs the width of the widest label: labels of 40, 70
    // and 50 ask for 210.
    width = n * widest;
    height = tallest + 16;
}

void YTimeLine::Paint(YDrawer* drawer) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    const int32 n = steps != nullptr ? steps->count : 0;
    if (n == 0)
        return;
    const int32 x1 = clientRect.left, y1 = clientRect.top, x2 = clientRect.right, y2 = clientRect.bottom;
    const int32 w = x2 - x1;
    const YColor shape = drawer->GetStdColor(1);
    // With a width of 300 and three steps a slot is 100 wide and half is 50. The dots then sit 50,
    // 150 and 250 from the left edge, and the line runs from the first to the last.
    const int32 slot = (w + 1) / n;
    const int32 half = slot / 2;
    drawer->MoveTo(YVector2DT<int>{x1 + half, y2 - 8});
    drawer->LineTo(YVector2DT<int>{x2 - half, y2 - 8}, shape, kAlphablend);
    for (int32 i = 0; i < n; ++i) {
        // Scaling from the full width keeps rounding from adding up over the steps; the 64-bit
        // product cannot overflow.
        const int32 x = int32(int64(i) * w / n) + x1;
        const bool current = i == currentStep;
        drawer->FillCircle(x + half, y2 - 8, current ? 4 : 2, shape, kAlphablend);
        // The alphas below are set for this list's label alone. The pointer is read after the
        // call, which works on the list slot and may replace what it holds.
        YSharedContent::MakeUnique(steps->items[i]);
        YSharedContent* label = steps->items[i];
        label->data.textAlpha = current ? 255 : 150;
        label->data.imageAlpha = current ? 255 : 150;
        label->data.Draw(label, *drawer, x, y1, x + slot, y2 - 16);
    }
}
