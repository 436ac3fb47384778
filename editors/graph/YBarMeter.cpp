/*
 * Draws a level meter made of separate segments: a faint bar over the whole scale, then the
 * coloured ranges on top in list order. On each paint every range first fetches its bounds from
 * values held elsewhere, then splits them into colour zones and passes these to DrawBar, which
 * does the clipping and the pixel work. An optional text button beside or below the bar passes its
 * clicks on through notifyEvent.
 */
#include "editors/graph/YBarMeter.h"

#include <algorithm>
#include <cmath>

#include "core/YEnumNames.h"
#include "gfx/draw/YDrawer.h"
#include "gui/markup/YContentData.h"
#include "gui/widgets/YButton.h"
#include "gui/window/YLayout.h"

namespace {

// Half up.
int32 RoundHalfUp(double v) {
    const double f = std::floor(v);
    return int32(v - f >= 0.5 ? f + 1 : f);
}

}  // namespace

YBarMeter::YBarMeter(YControl* parent, const YString& id, bool withText, bool textAtRight) : YControl(parent, id) {
    SetFlag(Flag::TabStop, false);
    controltype = YControlType::NoBackground;
    if (!withText)
        return;
    YSharedContent* content = nullptr;
    YSharedContent::Create(content);
    try {
        content->data.SetText(YString());
        content->data.textFlags = 8;
        textButton = new YButton(this, YString("text"), content);
    } catch (...) {
        // The count taken by Create is given back on both paths, so a failing button constructor
        // does not keep the content alive.
        YSharedContent::Release(content);
        throw;
    }
    YSharedContent::Release(content);
    textButton->SetPushedLook(false);
    textButton->SetFont(YStdFont::Small);
    textButton->layoutratiox = 0;
    textButton->layoutratioy = 0;
    if (textAtRight) {
        textButton->minclientsizex = 32;
        (new YLayoutRight(this))->AddControl(textButton);
    } else {
        textButton->minclientsizey = 16;
        (new YLayoutBottom(this))->AddControl(textButton);
    }
    textButton->OnClick.AddHandler(this, &YBarMeter::OnCaptionClick);
}

YBarMeter::~YBarMeter() { ranges.Clear(); }

void YBarMeter::OnCaptionClick(YOnClickParams* params) {
    // The click already reached the user-interface thread: deliver at once.
    YOnNotifyParams notify{nullptr, params->sender};
    notifyEvent.Fire(&notify);
}

void YBarMeter::GetMinimalContentSize(int32& width, int32& height) {
    width = 10;
    height = 10;
}

void YBarMeter::Paint(YDrawer* drawer) {
    YColor c = drawer->GetStdColor(YStdColor::Shape);
    // About an eighth of the alpha: 255 becomes 32.
    c.alpha = uint8((c.alpha + 1) >> 3);
    DrawBar(drawer, scaleMinimum, scaleMaximum, c);
    // A separate pass, so that all bounds are fetched before any drawing starts.
    for (Range* range : ranges)
        range->Update();
    for (Range* range : ranges)
        range->Paint(this, drawer);
}

// Moves the strongest channel by 64 towards the middle and the others in proportion, which keeps
// the hue: (200, 100, 0) becomes (136, 68, 0). The new strongest value lies between 64 and 191, so
// it fits a byte. Black has no proportions to keep and becomes a grey of 64.
YColor YBarMeter::SecondColor(const YColor& color) {
    const int32 l = std::max({int32(color.red), int32(color.green), int32(color.blue)});
    const int32 l2 = l >= 128 ? l - 64 : l + 64;
    if (l == 0)
        return YColor{uint8(l2), uint8(l2), uint8(l2), color.alpha};
    return YColor{uint8(color.red * l2 / l), uint8(color.green * l2 / l), uint8(color.blue * l2 / l), color.alpha};
}

void YBarMeter::DrawBar(YDrawer* drawer, double from, double to, const YColor& color) {
    const int32 s = segmentSize;
    const double width = scaleMaximum - scaleMinimum;
    // The owner writes these directly; a pitch below 2 or a scale without
    // width has no segments to draw.
    if (s < 2 || !(width > 0.0))
        return;
    // The zone painters rely on this: a zone the range does not reach arrives with from above to
    // and draws nothing.
    if (from > to)
        return;
    double p = (from - scaleMinimum) / width;
    double q = (to - scaleMinimum) / width;
    // Entirely outside the scale. A bar that ends at the scale's minimum draws nothing, while one
    // that starts at the maximum still gets its last segment.
    if (p - 1e-20 > 1.0 || q <= 1e-50)
        return;
    p = std::max(0.0, std::min(1.0, p));
    q = std::max(0.0, std::min(1.0, q));
    const YColor c2 = SecondColor(color);
    const int32 l = clientRect.left, t = clientRect.top, r = clientRect.right, b = clientRect.bottom;
    const uint32 op = YColorOp::Alphablend;
    if (r - l + 1 > b - t + 1) {
        // Ends snap to whole segments and both are drawn. From 0 to 100 with pitch 4 there are 25
        // steps; half the scale is 12.5, rounded to 13, so segments start at 0, 4 and so on to 52.
        // Each fills s - 1 pixels and leaves one free.
        const int32 n = (r - l) / s;
        const int32 x0 = l + s * RoundHalfUp(n * p);
        const int32 x1 = l + s * RoundHalfUp(n * q);
        for (int32 x = x0; x <= x1; x += s) {
            if (s == 2)
                drawer->FillRectangle(x, t, x, b, color, op);
            else
                drawer->FillRectangleGradient(x, t, x + s - 2, b, color, c2, 1, op);
        }
        return;
    }
    const int32 n = (b - t) / s;
    // Rows count upward from the bottom edge, so the higher value gives the smaller y and the loop
    // runs from y1 down to y0.
    const int32 y0 = b - s * RoundHalfUp(n * p);
    const int32 y1 = b - s * RoundHalfUp(n * q);
    for (int32 y = y1; y <= y0; y += s) {
        if (s == 2) {
            drawer->FillRectangle(l, y, r, y, color, op);
        } else if (s == 4) {
            drawer->FillRectangle(l, y - 2, r, y - 2, c2, op);
            drawer->FillRectangle(l, y - 1, r, y - 1, color, op);
            drawer->FillRectangle(l, y, r, y, c2, op);
        } else {
            drawer->FillRectangleGradient(l, y - s + 2, r, y, color, c2, 2, op);
        }
    }
}

// Copies the bounds, so that all zones of one paint work from the same numbers. Both targets must
// point to live values whenever the meter paints.
void YBarMeter::RangeBase::Update() {
    from = *lowerBound.target;
    to = *upperBound.target;
}

// An alpha of 0 means that no own colour is set.
YColor YBarMeter::ZoneColor(YDrawer* drawer, int32 stdIndex, const YColor& own) {
    return own.alpha != 0 ? own : drawer->GetStdColor(stdIndex);
}

void YBarMeter::RangeColor::Paint(YBarMeter* meter, YDrawer* drawer) {
    meter->DrawBar(drawer, from, to, ZoneColor(drawer, stdColor, color));
}

// From 0 to 80 with the split at 60 gives 0 to 60 and 60 to 80. From 70 to 90 the first call gets
// 70 to 60 and draws nothing. Both zones include the segment at the split, where the second is
// blended over the first.
void YBarMeter::Range2Colors::Paint(YBarMeter* meter, YDrawer* drawer) {
    meter->DrawBar(drawer, from, std::min(split, to), ZoneColor(drawer, stdColorA, colorA));
    if (to > split)
        meter->DrawBar(drawer, std::max(from, split), to, ZoneColor(drawer, stdColorB, colorB));
}

// Works like the two-colour form and supposes split1 <= split2. With splits 60 and 85, a range
// from 0 to 95 gives 0 to 60, 60 to 85 and 85 to 95.
void YBarMeter::Range3Colors::Paint(YBarMeter* meter, YDrawer* drawer) {
    meter->DrawBar(drawer, from, std::min(split1, to), ZoneColor(drawer, stdColorA, colorA));
    if (to > split1) {
        meter->DrawBar(drawer, std::max(from, split1), std::min(to, split2), ZoneColor(drawer, stdColorB, colorB));
        if (to > split2)
            meter->DrawBar(drawer, std::max(from, split2), to, ZoneColor(drawer, stdColorC, colorC));
    }
}
