/*
 * Paints controls from simple shapes in a small palette of greys and answers the matching geometry
 * questions. LoadDefinition fills the palette that the painting methods use; before it runs, each
 * entry is opaque black. DrawBackground works in two passes, first the fill, frame and caption
 * bar, then the parts special to check boxes, trackers, progress bars and scroll bars. The values
 * for the second pass come from the Read methods, and a part whose reader answers false is left
 * out. Scroll bar painting, hit testing and mouse handling share one arrow size and one minimal
 * thumb, so a click lands on the thumb that was drawn.
 */
#include "gui/style/YSimpleStyle.h"

#include <algorithm>

#include "gfx/bitmap/YColorConvert.h"
#include "gfx/draw/YDrawer.h"
#include "gui/window/YControl.h"

namespace {

constexpr uint32 kAlphablend = 1;
// The palette's grey levels, P0 to P5.
constexpr uint8 kGreys[YSimpleStyle_::kPaletteSize] = {40, 0, 80, 220, 255, 160};
// The scroll bar's arrows are one pixel; its thumb is at least 8 long.
constexpr int32 kArrowSize = 1;
constexpr int32 kMinimalThumb = 8;

// Types that can show a caption bar. For the others CaptionOf gives null even when the control has
// a caption type set.
bool HasCaptionRecordType(int32 type) {
    switch (type) {
        case YControlType::Window:
        case YControlType::Panel:
        case YControlType::Control:
        case YControlType::Edit:
        case YControlType::ListBox:
        case YControlType::TreeControl:
        case YControlType::Menu:
            return true;
        default:
            return false;
    }
}

YColor WithAlpha(YColor color, uint8 alpha) {
    color.alpha = alpha;
    return color;
}

// LineTo draws from the point MoveTo sets, so the two calls must stay together and in this order.
void Line(YDrawer* drawer, int32 x1, int32 y1, int32 x2, int32 y2, const YColor& color) {
    drawer->MoveTo(YVector2DT<int>{x1, y1});
    drawer->LineTo(YVector2DT<int>{x2, y2}, color, kAlphablend);
}

}  // namespace

YSimpleStyle_::YSimpleStyle_() {
    static const int32 kFonts[3] = {YStdFont::Normal, YStdFont::Bold, YStdFont::Large1};
    static const int32 kHeights[3] = {20, 24, 32};
    // CaptionOf picks a record by the caption type less one, so both arrays must keep the order of
    // the caption types from Small to Large.
    for (int32 i = 0; i < 3; ++i) {
        captions_[i].font = kFonts[i];
        captions_[i].barHeight = kHeights[i];
        captions_[i].secondHeight = kHeights[i];
    }
    for (YColor& c : palette_)
        c = YColor{0, 0, 0, 255};
}

YStyleDescriptor YSimpleStyle_::GetDescription() {
    YStyleDescriptor d;
    d.version = 0;
    d.textured = 1;
    d.name = YString("YSimpleVectorStyle");
    d.description = YString("Simple vector style designed for performance testing.");
    d.copyright = YString("Free to use and to change.");
    return d;
}

void YSimpleStyle_::LoadDefinition(YWindows* owner) {
    // The base load has to come first, because it reads the main colours from which the palette
    // below is made.
    YBaseStyle::LoadDefinition(owner);
    UseWindowRenderer(owner);
    // Each grey takes main colour 0's hue at its own saturation and value,
    // blended by that colour's alpha.
    const YColor key = mainColors_[0];
    uint8 keyHue, keySaturation, keyValue;
    YColor::ToHSV(&key, &keyHue, &keySaturation, &keyValue);
    for (int32 i = 0; i < kPaletteSize; ++i) {
        const YColor grey{kGreys[i], kGreys[i], kGreys[i], 255};
        uint8 hue, saturation, value;
        YColor::ToHSV(&grey, &hue, &saturation, &value);
        YColor tinted = grey;
        YHSVToRGB(&tinted, keyHue, saturation, value);
        const uint32 a = key.alpha;
        YColor& out = palette_[i];
        // The weights add up to 255 while the shift divides by 256, so the result comes out
        // slightly dark: where both colours hold 255 it is 254. The sum is at most 255 times 255,
        // so it cannot overflow.
        out.red = uint8(((255 - a) * grey.red + a * tinted.red) >> 8);
        out.green = uint8(((255 - a) * grey.green + a * tinted.green) >> 8);
        out.blue = uint8(((255 - a) * grey.blue + a * tinted.blue) >> 8);
        out.alpha = 255;
    }
}

const YSimpleStyle_::CaptionRecord* YSimpleStyle_::CaptionOf(const YControl* control) const {
    // Null means that no bar is drawn. The range test also keeps the index below inside the three
    // records, so a control without a caption never reaches it.
    const int32 caption = control->captiontype;
    if (!HasCaptionRecordType(control->controltype) || caption < YCaptionType::Small ||
        caption > YCaptionType::Large)
        return nullptr;
    return &captions_[caption - 1];
}

bool YSimpleStyle_::ReadCheckBox(YControl* control, int32& state, YBitmap*& icon, uint8& iconAlpha) {
    // The hook is a pointer that may be null, and then the answer is false and the outputs keep
    // what the caller put in them. The next two readers follow the same rule, so callers must test
    // the result before using the values.
    return YStyleReadCheckBox != nullptr && YStyleReadCheckBox(control, state, icon, iconAlpha);
}

bool YSimpleStyle_::ReadValueSpan(YControl* control, double& start, double& end) {
    return YStyleReadValueSpan != nullptr && YStyleReadValueSpan(control, start, end);
}

bool YSimpleStyle_::ReadScrollBar(YControl* control, YScrollBarRange& bar) {
    return YStyleReadScrollBar != nullptr && YStyleReadScrollBar(control, bar);
}

void YSimpleStyle_::DrawBackground(YControl* control, YDrawer* drawer) {
    const int32 type = control->controltype;
    if (type == YControlType::Empty || type == YControlType::NoBackground)
        return;
    const uint32 state = drawer->GetDrawState();
    const bool enabled = (state & 1) != 0;
    const bool focused = (state & 2) != 0;
    YColor fill;
    // Bit 8 wins over the enabled and focused bits. It gives a fill with alpha 100 instead of the
    // palette's 255, so what lies beneath shows through. The edge colour below does not depend on
    // this bit.
    if ((state & 8) != 0)
        fill = WithAlpha(palette_[0], 100);
    else if (enabled)
        fill = focused ? palette_[4] : palette_[3];
    else
        fill = palette_[5];
    const YColor edge = !enabled ? palette_[2] : focused ? palette_[1] : palette_[0];
    // Last column and row, since the rectangle calls take inclusive corners.
    const int32 w = control->DisplayedWidth() - 1;
    const int32 h = control->DisplayedHeight() - 1;

    switch (type) {
        case YControlType::Static:
        case YControlType::CheckBox:
        case YControlType::Tracker:
        case YControlType::MenuBar:
            // These types get a plain fill over the whole area and no frame here; a tracker
            // receives its frame in the second pass.
            drawer->FillRectangle(0, 0, w, h, fill, kAlphablend);
            break;
        case YControlType::Rotator:
            break;
        default:
            if (type >= YControlType::kCount)
                break;
            // The fill starts one pixel inside the frame, so it does not paint over the edge
            // lines.
            drawer->DrawRectangle(0, 0, w, h, edge, kAlphablend);
            drawer->FillRectangle(1, 1, w - 1, h - 1, fill, kAlphablend);
            // The bar goes over both the frame and the fill, so it has to be drawn after them.
            if (const CaptionRecord* caption = CaptionOf(control))
                drawer->FillRectangle(0, 0, w, caption->barHeight, edge, kAlphablend);
            break;
    }

    // The second pass adds the parts that depend on the control's value. It must follow the first,
    // whose fill would cover them.
    switch (type) {
        case YControlType::CheckBox: {
            int32 checkState = 0;
            YBitmap* icon = nullptr;
            uint8 iconAlpha = 255;
            if (!ReadCheckBox(control, checkState, icon, iconAlpha))
                break;
            const int32 size = metrics_[YStdMetric::CheckBoxIconSize];
            // Centres the box vertically and holds it at row 0 when the control is lower than the
            // icon. With h 23 and size 13 the box takes rows 5 to 17. The limits on its right and
            // bottom keep it inside the control.
            const int32 y0 = std::max(0, (h - size) / 2);
            const YRect box{0, y0, std::min(size - 1, w), std::min(size - 1 + y0, h)};
            // A picture from the reader replaces the drawn box and its mark, and the check state
            // is then not used.
            if (icon != nullptr) {
                const YRect whole{0, 0, icon->width - 1, icon->height - 1};
                drawer->DrawBitmapFitted(box, *icon, whole, 0, iconAlpha, kAlphablend);
            } else {
                DrawItemCheckBox(control, drawer, checkState, box);
            }
            break;
        }
        case YControlType::Tracker:
        case YControlType::ProgressBar: {
            double start = 0.0, end = 0.0;
            if (!ReadValueSpan(control, start, end))
                break;
            // A tracker has no frame yet at this point. If the reader failed above, it keeps only
            // its plain fill.
            drawer->DrawRectangle(0, 0, w, h, edge, kAlphablend);
            // The fraction is spread over the inside of the frame and cut to a whole pixel: w 101
            // and start 0.25 give 24.
            const int32 a = int32(start * (w - 2));
            drawer->FillRectangle(1, 1, a, h - 1, fill, kAlphablend);
            const int32 b = int32((w - 2) * end) + a + 1;
            drawer->FillRectangle(a + 1, 1, b, h - 1, edge, kAlphablend);
            drawer->FillRectangle(b + 1, 1, w - 1, h - 1, fill, kAlphablend);
            break;
        }
        case YControlType::HScrollBar:
        case YControlType::VScrollBar: {
            YScrollBarRange bar;
            if (!ReadScrollBar(control, bar))
                break;
            int32 first = 0, last = 0;
            // The thumb is found along the bar's direction only; across it, the fill below takes
            // the full height or width.
            YScrollBarGeometry::ComputeThumb(bar, kArrowSize, kMinimalThumb, first, last);
            if (type == YControlType::HScrollBar)
                drawer->FillRectangle(first, 0, last, h, edge, kAlphablend);
            else
                drawer->FillRectangle(0, first, w, last, edge, kAlphablend);
            break;
        }
        default:
            break;
    }
}

void YSimpleStyle_::AdjustContentRect(YControl*, YRect&) {}

double YSimpleStyle_::TrackerValueFromPosition(YControl* control, int32 position) {
    // Pixel 1, just inside the frame, stands for 0. In a control 102 wide, position 51 gives 50 /
    // 100 = 0.5. The result is not clamped, so a position outside the control gives a value below
    // 0 or above 1.
    return double(position - 1) / double(control->DisplayedWidth() - 2);
}

// Right and bottom lie before left and top, which makes the inclusive rectangle empty: this style
// has no value button.
YRect YSimpleStyle_::GetTrackerValueButtonRect(YControl*) { return YRect{0, 0, -1, -1}; }

// The edge of the drawn bar at the first value, inside the frame.
YRect YSimpleStyle_::GetTrackerThumbRect(YControl* control) {
    // Without a position the answer is the same empty rectangle as above.
    double position = 0.0;
    if (!TrackerThumbPosition(control, position))
        return YRect{0, 0, -1, -1};
    const int32 w = control->DisplayedWidth() - 1;
    // The formula matches a + 1 in DrawBackground, the first column of the span in the edge
    // colour. Change both together, or the thumb rectangle leaves the drawn bar.
    return TrackerThumbAround(control, int32(position * (w - 2)) + 1, 1, w - 1);
}

// DrawBackground paints nothing for a rotator, so its geometry is empty too: the centre here and
// the direction below keep the caller's values, and the value from a point is 0.
void YSimpleStyle_::GetRotatorCentre(YControl*, int32&, int32&) {}

double YSimpleStyle_::RotatorValueFromPoint(YControl*, int32, int32) { return 0.0; }

void YSimpleStyle_::GetRotatorDirection(YControl*, double, double&, double&) {}

void YSimpleStyle_::ScrollBarMouse(YControl* control, YControlMessage* message) {
    // The hook gets the same two sizes that painting uses; when it is null the message has no
    // effect here.
    if (YStyleScrollBarMouse != nullptr)
        YStyleScrollBarMouse(control, kArrowSize, kMinimalThumb, message);
}

int32 YSimpleStyle_::ScrollBarHitTest(YControl* control, int32 x, int32 y) {
    YScrollBarRange bar;
    // A control that gives no scroll bar data answers 0, the same code as a hit on the track.
    if (!ReadScrollBar(control, bar))
        return 0;
    return YScrollBarGeometry::HitTest(bar, x, y, kArrowSize, kMinimalThumb);
}

void YSimpleStyle_::DrawItemCheckBox(YControl*, YDrawer* drawer, int32 state, const YRect& rect) {
    const YColor shape = drawer->GetStdColor(YStdColor::Shape);
    drawer->DrawRectangle(rect.left, rect.top, rect.right, rect.bottom, shape, kAlphablend);
    // Only the low two bits choose the look; higher bits in the state are dropped.
    state &= 3;
    if (state == YCheckBoxState::Grayed) {
        // Scales the alpha to about five sixteenths: 255 becomes 1280 >> 4 = 80. The fill stays
        // light enough for the cross drawn over it to show.
        const YColor light = WithAlpha(shape, uint8((shape.alpha * 5 + 5) >> 4));
        drawer->FillRectangle(rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1, light, kAlphablend);
    }
    // On and grayed both get the cross, so the light fill is what tells them apart.
    if (state == YCheckBoxState::On || state == YCheckBoxState::Grayed) {
        Line(drawer, rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2, shape);
        Line(drawer, rect.right - 2, rect.top + 2, rect.left + 2, rect.bottom - 2, shape);
    }
}

void YSimpleStyle_::DrawListItem(YControl*, YDrawer* drawer, const YRect& rect, int32 rowState, bool focused) {
    // Bit 8 of the row state asks for the highlight. It is filled before the focus frame, which
    // would otherwise be covered.
    if ((rowState & 8) != 0)
        drawer->FillRectangle(rect.left, rect.top, rect.right, rect.bottom, drawer->GetStdColor(YStdColor::Highlight),
                              kAlphablend);
    if (focused)
        drawer->DrawRectangle(rect.left, rect.top, rect.right, rect.bottom, drawer->GetStdColor(YStdColor::Shape),
                              kAlphablend);
}

void YSimpleStyle_::DrawTreeExpander(YControl*, YDrawer* drawer, const YRect& rect, int32 x, int32 y,
                                     bool expanded) {
    const YColor shape = drawer->GetStdColor(YStdColor::Shape);
    // The radius is half the width less 2, so a rectangle from 0 to 15 gives 16 / 2 - 2 = 6 and
    // the circle stays clear of the edges.
    drawer->DrawCircle((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2,
                       (rect.right - rect.left + 1) / 2 - 2, shape, kAlphablend);
    Line(drawer, rect.left + 2, y, rect.right - 3, y, shape);
    // The level stroke alone makes a minus for an open node; the upright one turns it into a plus
    // for a closed node.
    if (!expanded)
        Line(drawer, x, rect.top + 2, x, rect.bottom - 3, shape);
}

void YSimpleStyle_::DrawTreeLine(YControl*, YDrawer* drawer, int32 x1, int32 y1, int32 x2, int32 y2) {
    Line(drawer, x1, y1, x2, y2, drawer->GetStdColor(YStdColor::Shape));
}

void YSimpleStyle_::DrawTabItem(YControl*, YDrawer* drawer, int32 x1, int32 y1, int32 x2, int32 y2, bool selected) {
    drawer->DrawRectangle(x1, y1, x2, y2, palette_[0], kAlphablend);
    // The highlight stays one pixel inside, so the frame remains visible around a selected tab.
    if (selected)
        drawer->FillRectangle(x1 + 1, y1 + 1, x2 - 1, y2 - 1, drawer->GetStdColor(YStdColor::Highlight),
                              kAlphablend);
}

void YSimpleStyle_::DrawMenuBarItem(YControl* control, YDrawer* drawer, int32 x1, int32 y1, int32 x2, int32 y2,
                                    bool selected, bool) {
    // Menu bar items share the look of tabs, so a change to DrawTabItem shows in both. The last
    // flag has no effect.
    DrawTabItem(control, drawer, x1, y1, x2, y2, selected);
}

void YSimpleStyle_::DrawSplitterBar(YControl*, YDrawer* drawer, int32 x1, int32 y1, int32 x2, int32 y2, int32,
                                    bool) {
    drawer->DrawRectangle(x1, y1, x2, y2, palette_[0], kAlphablend);
    // Looks the same in both directions and states, as the two unnamed parameters are not used.
    drawer->FillRectangle(x1 + 1, y1 + 1, x2 - 1, y2 - 1, drawer->GetStdColor(YStdColor::Highlight), kAlphablend);
}

void YSimpleStyle_::GetBorderSize(int32, int32, int32& x, int32& y) {
    // Type and kind are ignored, so the client and layout rectangles coincide. The painted frame
    // is one pixel wide, which leaves one more pixel between it and the client area.
    x = 2;
    y = 2;
}
