/*
 * Converts between a control's outer size and its client and layout rectangles, and answers the
 * hit tests and size queries that go with them. ControlBorders supplies the borders, with kind 0
 * for the client and kind 1 for the layout rectangle, and CaptionHeightOf supplies the caption.
 * Borders count on both sides, but a caption takes the place of the top border instead of adding
 * to it. Rectangles include their last row and column.
 */
#include <algorithm>

#include "gui/style/YBaseStyle.h"
#include "gui/window/YControl.h"

// The frame arithmetic: everything follows from the concrete style's border
// sizes and caption heights. A collapsed control measures with its collapsed
// size on each axis where that is set.

namespace {

bool HasCaption(const YControl* control) { return control->captiontype != YCaptionType::None; }

bool KnownType(int32 type) { return type >= 0 && type < YControlType::kCount; }

}  // namespace

// With a window border the kind makes no difference: both rectangles get the same two metrics and
// the type's own border is not asked for.
void YBaseStyle::ControlBorders(YControl* control, int32 kind, int32& x, int32& y) {
    if (control->HasFlag(YControl::Flag::WindowBorder)) {
        x = metrics_[YStdMetric::WindowBorderSizeX];
        y = metrics_[YStdMetric::WindowBorderSizeY];
        return;
    }
    x = 0;
    y = 0;
    GetBorderSize(control->controltype, kind, x, y);
}

int32 YBaseStyle::CaptionHeightOf(YControl* control) {
    return GetCaptionHeight(control->controltype, control->captiontype,
                            control->HasFlag(YControl::Flag::WindowBorder));
}

void YBaseStyle::AdjustRectForCaption(YControl* control, YRect& rect) {
    // The height replaces the top set from the border. With a border of 2 and a caption of 20 the
    // top becomes 20, not 22.
    if (HasCaption(control))
        rect.top = CaptionHeightOf(control);
}

int32 YBaseStyle::ClientToOuter(YControl* control, bool height, int32 size) {
    int32 bx, by;
    ControlBorders(control, 0, bx, by);
    // Only the borders are added here; GetOuterSize is the one that also counts a caption.
    return size + 2 * (height ? by : bx);
}

int32 YBaseStyle::OuterToClient(YControl* control, bool height, int32 size) {
    int32 bx, by;
    ControlBorders(control, 0, bx, by);
    return size - 2 * (height ? by : bx);
}

void YBaseStyle::ComputeClientRects(YControl* control, YRect& clientRect, YRect& layoutRect) {
    // These are the last column and row, not sizes. A control 100 wide with a border of 2 gets
    // client columns 2 to 97, which is 96 pixels.
    const int32 w = control->DisplayedWidth() - 1;
    const int32 h = control->DisplayedHeight() - 1;
    int32 bx, by;
    ControlBorders(control, 0, bx, by);
    clientRect = YRect{bx, by, w - bx, h - by};
    AdjustRectForCaption(control, clientRect);
    ControlBorders(control, 1, bx, by);
    layoutRect = YRect{bx, by, w - bx, h - by};
    AdjustRectForCaption(control, layoutRect);
}

bool YBaseStyle::IsInClientArea(YControl* control, int32 x, int32 y) {
    const YRect& v = control->visibleRect;
    return v.left <= x && x <= v.right && v.top <= y && y <= v.bottom;
}

bool YBaseStyle::IsInCaption(YControl* control, int32, int32 y) {
    int32 limit;
    if (HasCaption(control)) {
        limit = GetCaptionHeight(control->controltype, control->captiontype, false);
    } else {
        int32 bx = 0;
        limit = 0;
        // Without a caption the top layout border acts as the strip, so a border of 2 matches rows
        // 0 and 1.
        GetBorderSize(control->controltype, 1, bx, limit);
    }
    return y < limit;
}

void YBaseStyle::GetMinimalClientSize(YControl* control, int32& width, int32& height) {
    const int32 type = control->controltype;
    if (!KnownType(type)) {
        width = 0;
        height = 0;
        return;
    }
    int32 bx, by;
    ControlBorders(control, 0, bx, by);
    // The table holds outer sizes, so both borders come off. The type check above keeps the index
    // inside the table.
    width = minimalSizes_[type].x - 2 * bx;
    height = minimalSizes_[type].y - 2 * by;
}

void YBaseStyle::GetDefaultSize(YControl* control, int32& width, int32& height) {
    const int32 type = control->controltype;
    if (!KnownType(type)) {
        width = 0;
        height = 0;
        return;
    }
    width = std::max(defaultSizes_[type].x, minimalSizes_[type].x);
    height = std::max(defaultSizes_[type].y, minimalSizes_[type].y);
}

void YBaseStyle::GetCollapsedSize(YControl* control, int32& width, int32& height) {
    // Width 0 leaves that axis unset, so collapsing changes the height only.
    width = 0;
    if (HasCaption(control)) {
        height = CaptionHeightOf(control);
        return;
    }
    int32 bx, by;
    ControlBorders(control, 1, bx, by);
    height = 2 * by;
}

int32 YBaseStyle::GetOuterSize(YControl* control, int32 clientWidth, int32 clientHeight, int32& width,
                               int32& height, int32 borderKind) {
    int32 bx, by;
    ControlBorders(control, borderKind, bx, by);
    width = clientWidth + 2 * bx;
    // A client height of 50 with a border of 2 and a caption of 20 gives 72, since the caption
    // stands in for the top border; without a caption it gives 54.
    height = HasCaption(control) ? clientHeight + by + CaptionHeightOf(control) : clientHeight + 2 * by;
    return height;
}
