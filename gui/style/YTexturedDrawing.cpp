/*
 * Paints controls from the tables in tables_, choosing the look by control type and by the draw
 * state held in the drawer, so that state must be set before these methods are called.
 * DrawBackground dispatches to a frame, a single element or a value control, while rows, tabs,
 * splitters and tree parts have entry points of their own. Image sets pass through a flag-based
 * choice of state and alpha and end in DrawState, which layers bitmap, fill and outline.
 * Rectangles include their right and bottom edges, so a width is right - left + 1. The clip
 * rectangle is shared through the drawer, and code that narrows it holds a ClipGuard.
 */
#include <algorithm>
#include <cmath>

#include "core/YList.h"
#include "gfx/draw/YDrawer.h"
#include "gui/markup/YContentData.h"
#include "core/YVector2D.h"
#include "gui/style/YTexturedStyle.h"
#include "gui/window/YControl.h"
#include "gui/window/YPanel.h"

// How the textured style puts pixels on the screen: image sets into
// rectangles, frames with their caption bars, and every control by type.

namespace {

// Blend operation for the direct drawer calls below; DrawState uses the operation stored in the
// state instead.
constexpr uint32 kAlphablend = 1;

// Multiplies two alphas without a division. Adding 1 makes 255 neutral: 255 with 128 gives 255 *
// 129 >> 8 = 128, and 255 with 255 stays 255.
uint8 Scaled(uint32 setAlpha, uint8 alpha) { return uint8((setAlpha * (uint32(alpha) + 1)) >> 8); }

// Rectangles that do not overlap give an inverted result, left past right or top past bottom, so
// DrawTrackerBar tests IsEmpty before using one as a clip.
YRect Intersect(const YRect& a, const YRect& b) {
    return YRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
}

// Restores the drawer's clip rectangle on every way out.
class ClipGuard {
public:
    explicit ClipGuard(YDrawer& drawer) : drawer_(drawer), saved_(drawer.GetClipRect()) {}
    ~ClipGuard() { drawer_.SetClipRect(saved_); }
    // The clip as it was on entry. Later clips must be cut from this one, because the drawer's
    // current clip may already be narrowed.
    const YRect& Saved() const { return saved_; }

private:
    // Held by reference, so the drawer must outlive the guard.
    YDrawer& drawer_;
    YRect saved_;
};

// Converting a float outside 0 to 255 to uint8 is undefined in C++, so both ends are caught before
// the cast. Fractions are cut off: 127.9 gives 127.
uint8 ClampAlpha(float value) { return value <= 0.0f ? 0 : value >= 255.0f ? 255 : uint8(value); }

}  // namespace

// Derives the second gradient colour by moving the brightest channel by the gradient and scaling
// the others in proportion, which keeps the hue. Bright colours get darker and dark ones lighter.
// With gradient 40, (200, 100, 50) has v = 200 and b = 160 and becomes (160, 80, 40). Alpha is
// carried over unchanged.
YColor YTexturedStyle::GradientColor(const YColor& from, int32 gradient) {
    YColor to = from;
    const int32 v = std::max(from.red, std::max(from.green, from.blue));
    const uint8 b = uint8(v >= 128 ? v - gradient : v + gradient);
    if (v > 0) {
        to.red = uint8(int32(from.red) * b / v);
        to.green = uint8(int32(from.green) * b / v);
        to.blue = uint8(int32(from.blue) * b / v);
    } else {
        // Black has no proportions to keep and would divide by zero, so it becomes a gray of level
        // b.
        to.red = to.green = to.blue = b;
    }
    return to;
}

// Draws one state in layers: bitmap at the bottom, then colour fill, then outline. The bitmap
// covers the full rectangle, while fill and outline use it reduced by the state's borders.
// setAlpha is multiplied into the alpha of each layer.
void YTexturedStyle::DrawState(YStyleStateImage& s, YDrawer& drawer, const YRect& rect, uint8 setAlpha) {
    YRect r = rect;
    const int32 w = r.right - r.left + 1;
    const int32 h = r.bottom - r.top + 1;
    for (YStyleImage* image : s.images) {
        // The first image whose minimum size fits is drawn and ends the search, so list order is
        // the order of preference. If none fits, the state shows no bitmap but still gets its fill
        // and outline.
        if (image->minw > w || image->minh > h)
            continue;
        const YBitmap& b = image->bitmap;
        YDrawer::DrawBitmapNineParts(drawer, r, b, YRect{0, 0, b.width - 1, b.height - 1},
                                     YVector2DT<int>{image->hcorner, image->vcorner}, image->fill, image->hfill,
                                     image->vfill, Scaled(setAlpha, s.alpha), s.op);
        break;
    }
    // The inset must come after the bitmap, which needs the full rectangle.
    r.left += s.rectangleborderx;
    r.right -= s.rectangleborderx;
    r.top += s.rectanglebordery;
    r.bottom -= s.rectanglebordery;
    YColor fill = s.color;
    // Set before GradientColor is called, so both ends of a gradient share the scaled alpha.
    fill.alpha = Scaled(setAlpha, s.color.alpha);
    YColor line = s.rectanglecolor;
    line.alpha = Scaled(setAlpha, s.rectanglecolor.alpha);
    // The gradient applies only to square corners; rounded states are filled with the plain
    // colour.
    if (s.cornersize <= 0) {
        if (s.color.alpha != 0) {
            if (s.gradient == 0)
                drawer.FillRectangle(r.left, r.top, r.right, r.bottom, fill, s.op);
            else
                YFillGradientMirrored(drawer, r.left, r.top, r.right, r.bottom, fill, GradientColor(fill, s.gradient),
                                      2, s.op);
        }
        // Drawn after the fill, which covers the same rectangle and would otherwise paint over the
        // line.
        if (s.rectanglecolor.alpha != 0)
            drawer.DrawRectangle(r.left, r.top, r.right, r.bottom, line, s.op);
    } else {
        if (s.color.alpha != 0)
            drawer.FillRoundRect(r.left, r.top, r.right, r.bottom, s.cornersize, fill, s.op);
        if (s.rectanglecolor.alpha != 0)
            drawer.DrawRoundRect(r.left, r.top, r.right, r.bottom, s.cornersize, line, s.op);
    }
}

// The same flags choose both the state and the set's alpha, and DrawState combines that alpha with
// the state's own.
void YTexturedStyle::DrawElement(YStyleImageSet& set, YDrawer& drawer, const YRect& rect, uint32 flags) {
    const uint8 alpha = set.SelectAlpha(flags);
    DrawState(set.Select(flags), drawer, rect, alpha);
}

// Draws the state at its own height from y1 and lets the clip cut it at y2, so the art is cropped,
// not squeezed. With height 30, y1 = 0 and y2 = 21, it is laid out over rows 0 to 29 and rows 0 to
// 21 show. A state shorter than the area leaves the rows below it untouched.
void YTexturedStyle::DrawElementClipped(YStyleStateImage& state, YDrawer& drawer, int32 x1, int32 y1, int32 x2,
                                        int32 y2, uint8 alpha) {
    ClipGuard guard(drawer);
    // Cut from the clip already in force, so drawing cannot spill outside the caller's area.
    drawer.SetClipRect(Intersect(guard.Saved(), YRect{x1, y1, x2, y2}));
    DrawState(state, drawer, YRect{x1, y1, x2, y1 + state.height - 1}, alpha);
}

void YTexturedStyle::DrawStateElementClipped(YStyleImageSet& set, YDrawer& drawer, int32 x1, int32 y1, int32 x2,
                                             int32 y2, uint32 flags) {
    const uint8 alpha = set.SelectAlpha(flags);
    DrawElementClipped(set.Select(flags), drawer, x1, y1, x2, y2, alpha);
}

void YTexturedStyle::DrawCaptionStrip(YStyleImageSet& set, YDrawer& drawer, const YRect& rect, uint32 flags) {
    DrawStateElementClipped(set, drawer, rect.left, rect.top, rect.right, rect.bottom, flags);
}

// Places text of width w, preferring the middle of the whole caption, span, over the middle of its
// free part, text. With span 0..199 and text 0..159, w = 100 gives 50..149, which fits. For w =
// 140 the first try, 30..169, runs past 159, so the text is centred in the free part at 10..149.
YRect YTexturedStyle::CenterCaptionText(const YRect& text, const YRect& span, int32 w) {
    YRect t = text;
    const int32 d = span.right - span.left - w + 1;
    // The text is at least as wide as the whole caption, so there is nothing to centre and the
    // free part is returned as it is.
    if (d <= 0)
        return t;
    const YRect candidate{span.left + d / 2, span.top, span.right - d / 2, span.bottom};
    if (candidate.left >= t.left && candidate.right <= t.right && candidate.top >= t.top &&
        candidate.bottom <= t.bottom)
        return candidate;
    const int32 c = (t.right - t.left - w + 1) / 2;
    // Text wider than the free part keeps the full free rectangle, so it starts at the left edge.
    if (c > 0) {
        t.left += c;
        t.right -= c;
    }
    return t;
}

void YTexturedStyle::DrawCaptionText(YControl* control, const YStyleCaption& caption, YDrawer& drawer,
                                     uint32 flags) {
    // A content record of the control's own is drawn as content; otherwise
    // the plain caption text, when there is one.
    YSharedContent* record = control->captionContent != nullptr ? control->GetCaptionContent() : nullptr;
    const YString text = record == nullptr ? control->GetCaptionText() : YString();
    // The record is null here, so this early return has no reference to release.
    if (record == nullptr && text.Length() == 0)
        return;
    // The caption's free part: the caption panel (else the bar less its
    // borders) less the caption buttons, which stand at its right end.
    const int32 w = control->DisplayedWidth();
    // Inclusive rows: a top border of 2 and a height of 20 give rows 2 to 21.
    YRect span{caption.contentleftborder, caption.topborder, w - 1 - caption.contentrightborder,
               caption.captionheight + caption.topborder - 1};
    int32 buttons = 0;
    if (ControlCaptionInstance* instance = CaptionInstanceOf(control)) {
        const YControl* panel = instance->panel;
        span = YRect{panel->posx, panel->posy, panel->posx + panel->sizex - 1, panel->posy + panel->sizey - 1};
        // Finds how much of the panel's right end the buttons take, measured from the leftmost
        // visible child. In a panel 200 wide with children at 160 and 180 this is 40. Hidden
        // children take no room.
        for (const YControl* child : panel->children)
            if (child->HasFlag(YControl::Flag::Visible))
                buttons = std::max(buttons, panel->sizex - child->posx);
    }
    // Both edges move by the same amount, so the offset shifts the text without changing the
    // height. It applies to the panel's rectangle as well as to the bar's.
    span.top += caption.captiontextoffset;
    span.bottom += caption.captiontextoffset;
    // t becomes the free part, while span keeps the full width because CenterCaptionText needs
    // both.
    YRect t = span;
    t.right = std::min(t.right, span.right - buttons);
    const float factor = StateFactor(flags);
    YColor color = caption.captiontextcolor;
    color.alpha = ClampAlpha(float(color.alpha) * factor);
    // Keeps the style's font number within fonts_, which is indexed with it below.
    const int32 font = std::clamp(caption.captionfont, 0, YStdFont::kCount - 1);
    if (record != nullptr) {
        // Font and colour are changed on a private copy so that the control's record keeps its
        // own. The reference to that record is given back as soon as the copy exists.
        YSharedContent* own = new YSharedContent(record->data);
        YSharedContent::Release(record);
        own->data.font = font;
        own->data.textColor = -1;
        own->data.explicitColor = color;
        try {
            if (caption.centertext != 0) {
                int32 width = 0;
                int32 height = 0;
                // Only the width is used; it decides where centred content starts.
                own->data.Measure(own, drawer, width, height);
                t = CenterCaptionText(t, span, width);
            }
            own->data.Draw(own, drawer, t.left, t.top, t.right, t.bottom);
        } catch (...) {
            // Measure and Draw may throw, and the private copy has no other owner here, so it is
            // released before the exception goes on.
            YSharedContent::Release(own);
            throw;
        }
        YSharedContent::Release(own);
        return;
    }
    YFont* f = &fonts_[font];
    if (caption.centertext != 0)
        t = CenterCaptionText(t, span, f->GetTextWidth(text));
    drawer.AlignedTextOut(f, t.left, t.top, t.right, t.bottom, text, 24, color, caption.captiontextop);
}

// Draws the body, then the caption strip if the control has a caption type, and the caption text
// last so that it lies on top.
void YTexturedStyle::DrawFrame(YStyleFrameSet& frame, YControl* control, YDrawer& drawer, const YRect& r,
                               uint32 flags) {
    const int32 type = control->captiontype;
    if (type < YCaptionType::Small || type > YCaptionType::Large) {
        DrawElement(frame.body, drawer, r, flags);
        return;
    }
    YStyleCaption& caption = frame.captions[type - 1];
    // Used as a row number as well as a height: at 24 the strip ends at row 23 and the body may
    // start at row 24. This relies on r.top being 0, as DrawBackground passes it.
    const int32 h = caption.captionimageheight;
    // With zero the body fills the whole rectangle and the strip is laid over it, so a translucent
    // strip shows the body through. Otherwise the two do not overlap, and the body's art starts
    // below the strip.
    if (caption.backgroundundercaption == 0) {
        DrawElement(frame.body, drawer, r, flags);
        DrawCaptionStrip(caption.set, drawer, YRect{r.left, r.top, r.right, h - 1}, flags);
    } else {
        DrawCaptionStrip(caption.set, drawer, YRect{r.left, r.top, r.right, h - 1}, flags);
        DrawElement(frame.body, drawer, YRect{r.left, h, r.right, r.bottom}, flags);
    }
    DrawCaptionText(control, caption, drawer, flags);
}

// Draws the element, then one mark at the left. State and kind come from reader hooks that may be
// null; without them the control is drawn as an unchecked check box.
void YTexturedStyle::DrawCheckBox(YControl* control, YDrawer& drawer, const YRect& r, uint32 flags) {
    int32 state = 0;
    YBitmap* icon = nullptr;
    uint8 iconAlpha = 255;
    bool radio = false;
    // A reader that reports failure may already have written to state, so it is set back to off.
    if (YStyleReadCheckBox != nullptr && !YStyleReadCheckBox(control, state, icon, iconAlpha))
        state = 0;
    if (YStyleReadRadio != nullptr)
        radio = YStyleReadRadio(control);
    YStyleCheckSet& set = radio ? tables_->radio : tables_->check;
    DrawElement(set.image, drawer, r, flags);
    const YRect mark{0, 0, metrics_[YStdMetric::CheckBoxIconSize], r.bottom};
    // An icon supplied by the reader replaces the style's own marks, so the state no longer
    // affects what is drawn.
    if (icon != nullptr) {
        drawer.DrawBitmapFitted(mark, *icon, YRect{0, 0, icon->width - 1, icon->height - 1}, 0, iconAlpha,
                                kAlphablend);
        return;
    }
    YStyleImageSet& marks = state == 1 ? set.on : state == 2 ? set.grayed : set.off;
    marks.DrawFitted(drawer, mark, 0, flags);
}

void YTexturedStyle::DrawBackground(YControl* control, YDrawer* drawer) {
    const int32 w = control->DisplayedWidth();
    const int32 h = control->DisplayedHeight();
    const YRect r{0, 0, w - 1, h - 1};
    // Taken once from the drawer, so all parts of one control are drawn in the same state.
    const uint32 flags = drawer->GetDrawState();
    YTexturedTables& t = *tables_;
    switch (control->controltype) {
        case YControlType::Window:
            DrawFrame(t.window, control, *drawer, r, flags);
            // Resizable windows get a small triangle in the bottom right corner, drawn over the
            // frame. At 200 by 100 its points are (193, 97), (197, 97) and (197, 93).
            if (control->IsResizable(false)) {
                YList<YVector2DT<int>> points;
                points.Add(YVector2DT<int>{w - 7, h - 3});
                points.Add(YVector2DT<int>{w - 3, h - 3});
                points.Add(YVector2DT<int>{w - 3, h - 7});
                YColor shape = colors_[YStdColor::Shape];
                // The same rounding as Scaled with a factor of 180, so a full alpha of 255 becomes
                // 180.
                shape.alpha = uint8((shape.alpha * 180 + 180) >> 8);
                drawer->FillPolygon(points, shape, kAlphablend);
            }
            break;
        case YControlType::Panel: DrawFrame(t.panel, control, *drawer, r, flags); break;
        case YControlType::Control:
        case YControlType::ListBox:
        case YControlType::TreeControl: DrawFrame(t.control, control, *drawer, r, flags); break;
        case YControlType::Edit:
        case YControlType::Switcher: DrawFrame(t.edit, control, *drawer, r, flags); break;
        case YControlType::Menu: DrawFrame(t.menu, control, *drawer, r, flags); break;
        case YControlType::Button: DrawElement(t.button.image, *drawer, r, flags); break;
        case YControlType::CaptionButton: DrawElement(t.captionbutton.image, *drawer, r, flags); break;
        case YControlType::CheckBox: DrawCheckBox(control, *drawer, r, flags); break;
        case YControlType::Tracker:
        case YControlType::ProgressBar: {
            double p = 0.0, q = 0.0;
            // The calls in these conditions do the work by filling p and q, which is why the
            // branches are empty. The second reader is asked only if the first is absent or
            // declines, and with neither, both stay 0.
            if (YStyleReadTrackValues != nullptr && YStyleReadTrackValues(control, p, q)) {
            } else if (YStyleReadValueSpan != nullptr && YStyleReadValueSpan(control, p, q)) {
            }
            YStyleTrackSet& set = control->controltype == YControlType::Tracker ? t.tracker : t.progress;
            DrawTrackerBar(set, *drawer, control, p, q, r.left, r.top, r.right, r.bottom, flags);
            break;
        }
        case YControlType::Rotator: DrawRotator(control, *drawer, w, h, flags); break;
        case YControlType::HScrollBar:
        case YControlType::VScrollBar: DrawScrollBar(control, *drawer, w, h, flags); break;
        case YControlType::TabSet: DrawElement(t.tabset.image, *drawer, r, flags); break;
        case YControlType::MenuBar: DrawElement(t.menubar.image, *drawer, r, flags); break;
        default: break;
    }
}

// --- Value controls and rows ----------------------------------------------------

void YTexturedStyle::DrawTrackerBar(YStyleTrackSet& set, YDrawer& drawer, YControl* control, double p, double q,
                                    int32 x1, int32 y1, int32 x2, int32 y2, uint32 flags) {
    // Draws a bar whose part from p to q, given as fractions of its usable length, shows the
    // selector. The clip changes between draws while the art is laid out over the whole bar, so
    // the pieces line up.
    ClipGuard guard(drawer);
    const YRect k = guard.Saved();
    int32 l = x1, t = y1, r = x2, b = y2;
    if (set.enablevaluebutton != 0 && YStyleReadShowsValue != nullptr && YStyleReadShowsValue(control)) {
        int32 vw = 0, vh = 0;
        GetElementSize(set.valuebutton.states[0], vw, vh);
        // The value button appears only when the bar is at least 1.3 times its width: a button 40
        // wide needs 52 pixels. When shown, it shortens the bar from the right.
        if (double(r - l + 1) >= 1.3 * double(vw)) {
            DrawElement(set.valuebutton, drawer, YRect{r - vw, t, r, b}, flags);
            r = r - vw - 1;
        }
    }
    const int32 n = r - l + 1;
    // The border is kept free at both ends, and the extra 1 makes a fraction of 1 land on the last
    // usable pixel. For n = 201 and a border of 5 the span is 190, so p = 0.25 gives start 52 and
    // q = 0.75 gives end 147. These positions count from 0, so the bar must begin at x = 0.
    const double span = double(n - 2 * set.bordersize - 1);
    const int32 start = set.bordersize + int32(p * span);
    const int32 end = set.bordersize + int32(q * span);
    const YRect whole{l, t, r, b};
    // With an overlay the image runs under the selector. Without it the image is drawn only left
    // and right of the selected part, so a translucent selector does not blend with it.
    if (set.selectoroverlay != 0) {
        DrawElement(set.image, drawer, whole, flags);
    } else {
        if (k.left < start) {
            const YRect clip = Intersect(Intersect(k, whole), YRect{k.left, t, start - 1, b});
            if (!clip.IsEmpty()) {
                drawer.SetClipRect(clip);
                DrawElement(set.image, drawer, whole, flags);
            }
        }
        if (end < k.right) {
            const YRect clip = Intersect(Intersect(k, whole), YRect{end + 1, t, k.right, b});
            if (!clip.IsEmpty()) {
                drawer.SetClipRect(clip);
                DrawElement(set.image, drawer, whole, flags);
            }
        }
    }
    // Built from the saved clip k, since the drawer may still hold the piece right of the
    // selector. Both ends are inclusive, so equal p and q still give one column.
    const YRect clip = Intersect(k, YRect{start, t, end, b});
    if (!clip.IsEmpty()) {
        drawer.SetClipRect(clip);
        DrawElement(set.selector, drawer, whole, flags);
    }
}

// Fits the face into the control, then places the knob on a circle around the centre according to
// the value. The size comes from the first bitmap of the first state, whatever the flags are.
void YTexturedStyle::DrawRotator(YControl* control, YDrawer& drawer, int32 w, int32 h, uint32 flags) {
    YStyleRotatorSet& set = tables_->rotator;
    double v = 0.0, unused = 0.0;
    if (YStyleReadTrackValues != nullptr)
        YStyleReadTrackValues(control, v, unused);
    const YStyleStateImage& face = set.image.states[0];
    int32 iw = face.images.count > 0 ? face.images.items[0]->bitmap.width : 0;
    int32 ih = face.images.count > 0 ? face.images.items[0]->bitmap.height : 0;
    // The face is only ever shrunk, first to the width and then to the height, keeping its
    // proportions. A 100 by 80 bitmap in a 50 by 30 control becomes 50 by 40, then 37 by 30.
    if (w < iw && iw > 0) {
        // The height must be computed before iw is overwritten, since it needs the old width.
        ih = w * ih / iw;
        iw = w;
    }
    int32 top = 0;
    int32 drawnHeight = ih;
    if (ih > h) {
        iw = ih > 0 ? h * iw / ih : iw;
        drawnHeight = h;
    } else {
        top = (h - ih) / 2;
    }
    const int32 left = (w - iw) / 2;
    DrawElement(set.image, drawer, YRect{left, top, left + iw - 1, top + drawnHeight - 1}, flags);
    double dx = 0.0, dy = 0.0;
    GetRotatorDirection(control, v, dx, dy);
    int32 cx = 0, cy = 0;
    GetRotatorCentre(control, cx, cy);
    // The knob's distance from the centre follows the drawn face, not the bitmap, so it shrinks
    // along with it. For 37 by 30 and a ratio of 0.5 it is 18 * 0.5 = 9.
    const int32 rr = int32(double(std::max(iw, drawnHeight) / 2) * set.selectorratio);
    const YStyleStateImage& knob = set.selector.states[0];
    const int32 sw = knob.images.count > 0 ? knob.images.items[0]->bitmap.width : 0;
    const int32 sh = knob.images.count > 0 ? knob.images.items[0]->bitmap.height : 0;
    const int32 sx = cx + int32(rr * dx);
    const int32 sy = cy + int32(rr * dy);
    // The knob keeps its bitmap size. Adding sw - 1 to the left edge preserves the full width for
    // odd and even sizes: 9 runs from sx - 4 to sx + 4, and 8 from sx - 4 to sx + 3.
    DrawElement(set.selector, drawer, YRect{sx - sw / 2, sy - sh / 2, sx - sw / 2 + sw - 1, sy - sh / 2 + sh - 1},
                flags);
}

void YTexturedStyle::DrawScrollBar(YControl* control, YDrawer& drawer, int32 w, int32 h, uint32 flags) {
    YStyleScrollSet& set = ScrollSetOf(control);
    DrawElement(set.image, drawer, YRect{0, 0, w - 1, h - 1}, flags);
    YScrollBarRange bar;
    // Without a range there is no thumb position to compute, so only the track is shown.
    if (YStyleReadScrollBar == nullptr || !YStyleReadScrollBar(control, bar))
        return;
    int32 first = 0, last = 0;
    // first and last are positions along the bar's long axis; the branches below use them as x or
    // y and let the thumb fill the full thickness.
    YScrollBarGeometry::ComputeThumb(bar, set.arrowsize, set.minimallocator, first, last);
    if (control->controltype == YControlType::HScrollBar)
        DrawElement(set.locator, drawer, YRect{first, 0, last, h - 1}, flags);
    else
        DrawElement(set.locator, drawer, YRect{0, first, w - 1, last}, flags);
}

void YTexturedStyle::DrawItemCheckBox(YControl*, YDrawer* drawer, int32 state, const YRect& rect) {
    const YStyleItemCheckIcons& icons = tables_->checkIcons;
    // Only the two low bits count, and bit 0 wins: 1 and 3 are on, 2 is grayed, 0 is off. A state
    // of 6 is therefore grayed.
    const int32 s = state & 3;
    const YBitmap& icon = s == 1 || s == 3 ? icons.on : s == 2 ? icons.grayed : icons.off;
    const uint8 alpha = ClampAlpha(float(tables_->checkIconAlpha) * StateFactor(drawer->GetDrawState()));
    drawer->BitBltStretched(rect.left, rect.top, rect.right, rect.bottom, icon, 0, 0, icon.width - 1,
                            icon.height - 1, alpha, kAlphablend);
}

// Draws only the highlights of a row, so one that is neither selected nor focused leaves the
// background as it was.
void YTexturedStyle::DrawListItem(YControl* control, YDrawer* drawer, const YRect& rect, int32 rowState,
                                  bool focused) {
    YStyleListSet& set = control->controltype == YControlType::Menu ? tables_->menuRows : tables_->listRows;
    uint32 flags = drawer->GetDrawState();
    // Bit 4 of rowState marks an enabled row. Without it the enabled flag, bit 0, is removed from
    // the draw state, as DrawMenuBarItem does for a disabled item.
    if ((rowState & 4) == 0)
        flags &= ~1u;
    if ((rowState & 8) != 0)
        DrawElement(set.selecteditem, *drawer, rect, flags);
    // Comes after the selection so that the focus mark stays visible on a selected row.
    if (focused)
        DrawElement(set.selector, *drawer, rect, flags);
}

// Draws a disc with a minus when expanded and a plus when collapsed. The disc is centred in rect,
// but the strokes follow the caller's x and y.
void YTexturedStyle::DrawTreeExpander(YControl*, YDrawer* drawer, const YRect& rect, int32 x, int32 y,
                                      bool expanded) {
    const YTexturedTables& t = *tables_;
    const float f = StateFactor(drawer->GetDrawState());
    YColor fill = t.treeFillColor;
    fill.alpha = ClampAlpha(float(fill.alpha) * f);
    YColor line = t.treeLineColor;
    line.alpha = ClampAlpha(float(line.alpha) * f);
    const int32 cx = (rect.left + rect.right) / 2;
    const int32 cy = (rect.top + rect.bottom) / 2;
    // Leaves a margin inside the rectangle: a width of 16 gives a radius of 6.
    const int32 radius = (rect.right - rect.left + 1) / 2 - 2;
    drawer->FillCircle(cx, cy, radius, fill, kAlphablend);
    drawer->DrawCircle(cx, cy, radius, line, kAlphablend);
    const int32 p = t.treeCrossInset;
    drawer->MoveTo(YVector2DT<int>{rect.left + p, y});
    drawer->LineTo(YVector2DT<int>{rect.right - p - 1, y}, line, kAlphablend);
    if (!expanded) {
        drawer->MoveTo(YVector2DT<int>{x, rect.top + p});
        drawer->LineTo(YVector2DT<int>{x, rect.bottom - p - 1}, line, kAlphablend);
    }
}

// Steps along the longer axis and interpolates the other, so the line has no gaps. The dot pattern
// depends on absolute coordinates, so segments that meet continue it instead of starting anew.
void YTexturedStyle::DrawTreeLine(YControl*, YDrawer* drawer, int32 x1, int32 y1, int32 x2, int32 y2) {
    YColor line = tables_->treeLineColor;
    line.alpha = ClampAlpha(float(line.alpha) * StateFactor(drawer->GetDrawState()));
    YColor half = line;
    half.alpha = uint8((line.alpha + 1) >> 1);
    // Dotted: full strength where x + y is even, half where it is odd.
    const int32 steps = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    const YRect clip = drawer->GetClipRect();
    for (int32 i = 0; i <= steps; ++i) {
        // A line of a single point has no steps, and the test avoids dividing by zero.
        const int32 x = steps == 0 ? x1 : x1 + (x2 - x1) * i / steps;
        const int32 y = steps == 0 ? y1 : y1 + (y2 - y1) * i / steps;
        if (x < clip.left || x > clip.right || y < clip.top || y > clip.bottom)
            continue;
        drawer->FillRectangle(x, y, x, y, ((x + y) & 1) == 0 ? line : half, kAlphablend);
    }
}

void YTexturedStyle::DrawTabItem(YControl*, YDrawer* drawer, int32 x1, int32 y1, int32 x2, int32 y2, bool selected) {
    YStyleItemSet& set = tables_->tabset;
    DrawElement(selected ? set.selecteditem : set.item, *drawer, YRect{x1, y1, x2, y2}, drawer->GetDrawState());
}

void YTexturedStyle::DrawMenuBarItem(YControl*, YDrawer* drawer, int32 x1, int32 y1, int32 x2, int32 y2,
                                     bool selected, bool enabled) {
    YStyleItemSet& set = tables_->menubar;
    uint32 flags = drawer->GetDrawState();
    if (!enabled)
        flags &= ~1u;
    DrawElement(selected ? set.selecteditem : set.item, *drawer, YRect{x1, y1, x2, y2}, flags);
}

void YTexturedStyle::DrawSplitterBar(YControl*, YDrawer* drawer, int32 x1, int32 y1, int32 x2, int32 y2,
                                     int32 orientation, bool pressed) {
    YStyleImageSet& set = orientation == 2 ? tables_->splitter.vimage : tables_->splitter.himage;
    uint32 flags = drawer->GetDrawState();
    // The pressed argument overrides whatever the drawer's state says, so bit 8 is cleared as well
    // as set.
    flags = pressed ? (flags | 8u) : (flags & ~8u);
    DrawElement(set, *drawer, YRect{x1, y1, x2, y2}, flags);
}
