/*
 * Picks the look of a control state from draw-state bits and paints it. DrawFitted takes the
 * pictures and colours from Select and the opacity from SelectAlpha, then draws picture, fill and
 * outline in that order, so later layers lie over earlier ones. The two choices are independent:
 * when Select falls back to another state, the alpha is still that of the state asked for.
 */
#include "gui/style/YStyleImage.h"

#include "gfx/draw/YDrawer.h"

YStyleImage::YStyleImage(const YStyleImage& other) : YStyleSlicing(other), bitmap(other.bitmap) {}

// The defined flag also keeps its value, so a state that was defined stays selectable after its
// look is reset.
void YStyleStateImage::Reset() {
    width = 0;
    height = 0;
    minimalsizebycorners = 0;
    cornersize = 0;
    op = 1;
    alpha = 255;
    color = YColor{0, 0, 0, 0};
    rectanglecolor = YColor{0, 0, 0, 0};
    rectangleborderx = 0;
    rectanglebordery = 0;
    gradient = 16;
}

void YStyleStateImage::CopyImages(const YStyleStateImage& source) {
    // Clear would otherwise destroy the pictures that are about to be copied.
    if (&source == this)
        return;
    images.Clear();
    for (const YStyleImage* image : source.images)
        images.Add(new YStyleImage(*image));
}

// Without bit 1 the other bits are ignored. With all four set (15) the order tried is
// ClickedHighlighted, Clicked, FocusedHighlighted, Focused, Highlighted; Normal is the last resort
// and is returned whether defined or not.
YStyleStateImage& YStyleImageSet::Select(uint32 flags) {
    const bool highlighted = (flags & 4) != 0;
    if ((flags & 1) == 0)
        return states[Disabled].defined ? states[Disabled] : states[Normal];
    if ((flags & 8) != 0) {
        if (highlighted && states[ClickedHighlighted].defined)
            return states[ClickedHighlighted];
        if (states[Clicked].defined)
            return states[Clicked];
    }
    if ((flags & 2) != 0) {
        if (highlighted && states[FocusedHighlighted].defined)
            return states[FocusedHighlighted];
        if (states[Focused].defined)
            return states[Focused];
    }
    if (highlighted && states[Highlighted].defined)
        return states[Highlighted];
    return states[Normal];
}

uint8 YStyleImageSet::SelectAlpha(uint32 flags) const {
    const bool highlighted = (flags & 4) != 0;
    if ((flags & 1) == 0)
        return alphas[Disabled];
    if ((flags & 8) != 0)
        return highlighted ? alphas[ClickedHighlighted] : alphas[Clicked];
    if ((flags & 2) != 0)
        return highlighted ? alphas[FocusedHighlighted] : alphas[Focused];
    return highlighted ? alphas[Highlighted] : alphas[Normal];
}

void YStyleImageSet::DrawFitted(YDrawer& drawer, const YRect& rect, uint8 alignment, uint32 flags) {
    const uint32 a = SelectAlpha(flags);
    YStyleStateImage& state = Select(flags);
    const int32 width = rect.right - rect.left + 1;
    const int32 height = rect.bottom - rect.top + 1;
    for (YStyleImage* image : state.images) {
        if (image->minw <= width && image->minh <= height) {
            const YRect whole{0, 0, image->bitmap.width - 1, image->bitmap.height - 1};
            // Adding 1 before the shift keeps full opacity intact: 255 * 256 >> 8 is 255, while
            // 128 with a state alpha of 127 gives 64.
            drawer.DrawBitmapFitted(rect, image->bitmap, whole, alignment, uint8((a * (state.alpha + 1u)) >> 8),
                                    state.op);
            // One picture at most is drawn, so an early one with small minimums hides those after
            // it.
            break;
        }
    }
    YColor fillColor = state.color;
    YColor lineColor = state.rectanglecolor;
    fillColor.alpha = uint8((a * (fillColor.alpha + 1u)) >> 8);
    lineColor.alpha = uint8((a * (lineColor.alpha + 1u)) >> 8);
    // Transparency is judged on the state's own colours.
    const bool fills = state.color.alpha != 0;
    const bool outlines = state.rectanglecolor.alpha != 0;
    if (state.cornersize <= 0) {
        if (fills)
            drawer.FillRectangle(rect.left, rect.top, rect.right, rect.bottom, fillColor, state.op);
        if (outlines)
            drawer.DrawRectangle(rect.left, rect.top, rect.right, rect.bottom, lineColor, state.op);
    } else {
        if (fills)
            drawer.FillRoundRect(rect.left, rect.top, rect.right, rect.bottom, state.cornersize, fillColor, state.op);
        if (outlines)
            drawer.DrawRoundRect(rect.left, rect.top, rect.right, rect.bottom, state.cornersize, lineColor,
                                 state.op);
    }
}
