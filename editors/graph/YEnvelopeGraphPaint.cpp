/*
 * Draws an envelope graph in layers and exports the help texts for its mouse and keyboard
 * controls. Painting copies the points under the graph's lock and samples the curve once per
 * visible pixel column, then works from that copy. The fill comes first, then the curve, then for
 * interactive graphs the smoothing bars, dots, curvature handles and drag tip, so later layers
 * cover earlier ones. The clip rectangle changes between layers and is put back at the end.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/YSynchronization.h"
#include "core/YEnumNames.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "editors/graph/YEnvelopeGraph.h"
#include "editors/graph/YGraphEditor.h"
#include "gfx/bitmap/YColorConvert.h"
#include "gfx/draw/YDrawer.h"
#include "gui/values/YUnitTexts.h"
#include "io/YXmlItem.h"

namespace {

constexpr uint32 kBlend = YColorOp::Alphablend;

// Halves go up.
int32 RoundHalfUp(double v) {
    // Using floor makes negative halves rise too: -2.5 has floor -3 and remainder 0.5, giving -2,
    // where std::round would give -3.
    const double f = std::floor(v);
    return int32(v - f >= 0.5 ? f + 1.0 : f);
}

// Rectangles that do not meet give a right edge left of the left one. Paint relies on this, as its
// column count then drops to zero or below.
YRect Overlap(const YRect& a, const YRect& b) {
    return YRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
}

YColor WithAlpha(YColor c, int32 alpha) {
    c.alpha = uint8(alpha);
    return c;
}

// Derives the curve, fill and handle colours from the graph's own colour, so one setting restyles
// them together.
struct Colors {
    YColor curve, fillTop, fillBottom, handleFill, selected, locked, bandFill, bandOutline;

    Colors(const YColor& c, YDrawer* drawer) {
        // Adding 1 before the shift makes 255 count as full: an alpha of 255 becomes 256 * 200 /
        // 256 = 200 here and 100 for the fill.
        curve = WithAlpha(c, ((c.alpha + 1) * 200) >> 8);
        fillTop = WithAlpha(c, ((c.alpha + 1) * 100) >> 8);
        // The bottom darkens by 128 of the largest component.
        const int32 l = std::max<int32>(c.red, std::max<int32>(c.green, c.blue));
        fillBottom = fillTop;
        // Scaling by one ratio keeps the hue: 200, 100, 0 has l = 200 and becomes 72, 36, 0.
        // Darker colours go to black, which also keeps l = 0 out of the division.
        if (l >= 128) {
            fillBottom.red = uint8(c.red * (l - 128) / l);
            fillBottom.green = uint8(c.green * (l - 128) / l);
            fillBottom.blue = uint8(c.blue * (l - 128) / l);
        } else {
            fillBottom.red = fillBottom.green = fillBottom.blue = 0;
        }
        uint8 hue = 0, saturation = 0, value = 0;
        YColor::ToHSV(&curve, &hue, &saturation, &value);
        // Keeps hue and saturation but mirrors the brightness, so a value of 200 becomes 55 and
        // the handle's inside differs from its curve-coloured rim.
        handleFill = curve;
        YHSVToRGB(&handleFill, hue, saturation, uint8(255 - value));
        selected = YColor{0, 255, 0, 255};
        locked = YColor{255, 0, 0, 255};
        bandFill = drawer->GetStdColor(YStdColor::Green);
        bandFill.alpha = uint8(((bandFill.alpha + 1) * 50) >> 8);
        bandOutline = YColor{6, 0, 0, 255};
    }
};

}  // namespace

void YEnvelopeGraph::Paint(YGraphEditor* editor, YDrawer* drawer) {
    // Returns before the clip is touched, so there is nothing to restore.
    if (points == nullptr || points->Count() == 0)
        return;
    const YRect r0 = drawer->GetClipRect();
    drawer->SetClipRect(Overlap(r0, editor->frameRect));
    const Colors colors(GetColor(editor, drawer), drawer);
    const YRect r1 = Overlap(drawer->GetClipRect(), editor->graphArea);
    // First and last visible columns, both inclusive, hence the + 1 in n below.
    const int32 d = r1.left, e = r1.right;
    const double xD = UnmapX(d), xE = UnmapX(e);

    YEnvelopePoints copy;
    {
        // The lock covers the copy and the build, not the drawing, so other users of the points
        // wait briefly. Building from the copy keeps the sampled curve in step with the points
        // drawn later.
        YSynchronizerScope guard(lock);
        YCopyEnvelopePoints(copy, *points);
        computer.Build(copy);
    }
    const int32 n = e - d + 1;
    // Holds at least one value, so sample has an element to read even when no column is visible.
    std::vector<double> v(size_t(std::max(n, 1)), 0.0);
    if (n > 0)
        computer.ComputeRange(v.data(), xD, std::max(0.0, (xE - xD) / n), n);
    // Columns outside the sampled range use the nearest end. With d = 100 and n = 50, column 90
    // reads entry 0 and column 200 reads entry 49.
    auto sample = [&](int32 column) { return v[size_t(std::max(0, std::min(n - 1, column - d)))]; };

    if (HasFlags(Filled) && n > 0) {
        drawer->SetClipRect(r1);
        const int32 b = RoundHalfUp(MapY(fillBase));
        for (int32 c = d; c <= e; ++c) {
            // Held to the y range so the fill does not run past it when the curve overshoots.
            const double w = std::max(copy.minY, std::min(copy.maxY, sample(c)));
            const int32 r = RoundHalfUp(MapY(w));
            // The curve may lie above or below the fill base, so the two rows are sorted for each
            // column.
            drawer->FillRectangleGradient(c, std::min(r, b), c, std::max(r, b), colors.fillTop, colors.fillBottom, 2,
                                          kBlend);
        }
    }

    const bool interactive = HasFlags(Interactive);
    // A segment needs two points, so a single point gets no line.
    for (int32 i = 0; n > 0 && i + 1 < copy.Count(); ++i) {
        const YEnvelopePoint& p = copy.Point(i);
        const YEnvelopePoint& q = copy.Point(i + 1);
        int32 s = RoundHalfUp(MapX(p.x)), t = RoundHalfUp(MapX(q.x));
        if (s >= editor->graphArea.right || t < 0)
            continue;
        // Limits the loop to visible columns. Without it, a segment reaching far outside the view
        // would be stepped pixel by pixel.
        s = std::max(d, std::min(e, s));
        t = std::max(d, std::min(e, t));
        if (interactive) {
            drawer->MoveTo(YVector2DT<double>{double(s), MapY(p.y)});
            for (int32 c = s + 1; c <= t; ++c)
                drawer->LineTo(YVector2DT<double>{double(c), MapY(sample(c))}, colors.curve, kBlend);
            // Ends on the point's exact position, not on a sample, so the line meets its dot. Two
            // points at the same x skip the loop and still get their vertical line from here.
            drawer->LineTo(YVector2DT<double>{MapX(q.x), MapY(q.y)}, colors.curve, kBlend);
        } else {
            drawer->MoveTo(YVector2DT<double>{double(s), MapY(sample(s))});
            for (int32 c = s + 1; c <= t; ++c)
                drawer->LineTo(YVector2DT<double>{double(c), MapY(sample(c))}, colors.curve, kBlend);
        }
    }

    // Drawing mode hides this whole block: smoothing bars, dots, curvature handles, selection band
    // and tip.
    if (interactive && !copy.drawingMode) {
        const double* rect = selectionRect;
        const bool band = HasFlags(Dragging) && dragMode == YEnvelopeDragMode::Select;
        // The rectangle may be dragged in any direction, so its corners are sorted here; rect
        // itself keeps the stored order for the tip.
        const double x1 = std::min(rect[0], rect[2]), x2 = std::max(rect[0], rect[2]);
        const double y1 = std::min(rect[1], rect[3]), y2 = std::max(rect[1], rect[3]);
        // Starts from r0 again, because overlapping with the current clip could only shrink it
        // further.
        drawer->SetClipRect(Overlap(r0, editor->overlayRect));
        for (int32 i = 0; i < copy.Count(); ++i) {
            const YEnvelopePoint& p = copy.Point(i);
            const int32 px = RoundHalfUp(MapX(p.x)), py = RoundHalfUp(MapY(p.y));
            if (copy.Count() > 1) {
                double s1 = 0.0, s2 = 0.0;
                copy.GetSmoothingSpan(i, s1, s2);
                // The bar reaches at least 8 pixels to either side, so its ends stay clear of the
                // dot even with no smoothing. At px = 100, a span starting at 97 is drawn from 92
                // and one starting at 60 from 60.
                const int32 l = std::min(px - 8, RoundHalfUp(MapX(s1)));
                const int32 r = std::max(RoundHalfUp(MapX(s2)), px + 8);
                drawer->FillRectangle(l, py - 1, r, py + 1, colors.curve, kBlend);
                drawer->FillRectangle(l - 1, py - 5, l + 1, py + 5, colors.curve, kBlend);
                drawer->FillRectangle(r - 1, py - 5, r + 1, py + 5, colors.curve, kBlend);
            }
            // Shows points under the band as selected while the drag is still going, before their
            // flag is set.
            const bool inBand = band && x1 <= p.x + 1e-50 && p.x <= x2 + 1e-50 && y1 <= p.y + 1e-50 &&
                                p.y <= y2 + 1e-50;
            // Selection wins over locking, so a locked point that is also selected shows the
            // selected colour.
            const YColor& dot = (p.flags & YEnvelopePoint::Selected) != 0 || inBand ? colors.selected
                                : (p.flags & YEnvelopePoint::Locked) != 0      ? colors.locked
                                                                               : colors.curve;
            drawer->FillCircle(px, py, 2, dot, kBlend);
        }
        drawer->SetClipRect(Overlap(r0, editor->frameRect));
        // The handle belongs to the segment after a point, so the last point has none. Types that
        // use neither curvature value are skipped.
        for (int32 i = 0; i + 1 < copy.Count(); ++i) {
            const int32 properties = YEnvelopePointTypeInfo::Of(copy.Point(i).type).properties;
            if ((properties & (YEnvelopePointTypeInfo::UsesCurvatureX | YEnvelopePointTypeInfo::UsesCurvature)) == 0)
                continue;
            double hx = 0.0, hy = 0.0;
            YEnvelopeSegmentPoint(copy, computer, i, hx, hy);
            const int32 px = int32(MapX(hx)), py = int32(MapY(hy));
            drawer->FillCircle(px, py, 3, colors.handleFill, kBlend);
            drawer->DrawCircle(px, py, 3, colors.curve, kBlend);
        }
        if (HasFlags(Dragging)) {
            // Checked against the copy being painted, since the index is kept apart from the list
            // and must not read past its end.
            const bool hit = hitIndex >= 0 && hitIndex < copy.Count();
            YString tip;
            switch (dragMode) {
                case YEnvelopeDragMode::Select: {
                    const int32 bx1 = int32(MapX(x1)), bx2 = int32(MapX(x2));
                    const int32 by1 = int32(MapY(y1)), by2 = int32(MapY(y2));
                    // Sorted again after mapping, because a larger value can map to a smaller
                    // pixel row.
                    const YRect b{std::min(bx1, bx2), std::min(by1, by2), std::max(bx1, bx2), std::max(by1, by2)};
                    drawer->FillRectangle(b.left, b.top, b.right, b.bottom, colors.bandFill, kBlend);
                    drawer->DrawRectangle(b.left, b.top, b.right, b.bottom, colors.bandOutline, kBlend);
                    tip = YFormat::Create(YString("{0}, {1}\n{2}, {3}"))
                              .Arg(editor->XValueToText(rect[0]))
                              .Arg(editor->YValueToText(rect[1]))
                              .Arg(editor->XValueToText(rect[2]))
                              .Arg(editor->YValueToText(rect[3]))
                              .GetResult();
                    break;
                }
                case YEnvelopeDragMode::MovePoint:
                case YEnvelopeDragMode::MoveSelection:
                    if (hit)
                        tip = PointLabel(editor, copy.Point(hitIndex));
                    break;
                case YEnvelopeDragMode::Curvature:
                    if (hit)
                        tip = copy.Point(hitIndex).GetCurvatureText();
                    break;
                case YEnvelopeDragMode::Segment:
                    // Names both ends of the dragged line, so the following point must exist as
                    // well.
                    if (hitIndex >= 0 && hitIndex + 1 < copy.Count())
                        tip = YFormat::Create(YString("A = {0}\nB = {1}"))
                                  .Arg(PointLabel(editor, copy.Point(hitIndex)))
                                  .Arg(PointLabel(editor, copy.Point(hitIndex + 1)))
                                  .GetResult();
                    break;
                case YEnvelopeDragMode::SmoothLeft:
                    if (hit)
                        tip = YPercentsToText(copy.Point(hitIndex).smoothX1);
                    break;
                case YEnvelopeDragMode::SmoothRight:
                    if (hit)
                        tip = YPercentsToText(copy.Point(hitIndex).smoothX2);
                    break;
            }
            // Stays empty when the index was out of range or the mode has no tip, and then no tip
            // box is drawn.
            if (tip.Length() > 0)
                editor->DrawValueTip(drawer, tip, YColor{0, 0, 0, 0});
        }
    }
    // Gives the caller back the clip it came with; a return added above must do the same.
    drawer->SetClipRect(r0);
}

void YEnvelopeGraph::ExportHelp(YXmlItem& help) {
    // One help item per string, in this order. The tags are part of the text handed to the
    // translation, so a translated string has to carry them too.
    static const char* const kItems[] = {
        "<control>Left mouse button</control> can be used to select points. If there is a <i>point</i>, you can move "
        "it (or the entire selection) by dragging it. If there is a <i>curvature circle</i>, you can setup tension "
        "by dragging it. If there is a <i>line</i>, you can drag both edge points of it. If there is a <i>smoothing "
        "controller</i>, you can drag its size. Hold <control>Shift</control> to drag more accurately. Hold "
        "<control>Ctrl</control> to create a new point and remove any points above or below.",
        "<control>Left mouse button double click</control> can be used to create a new point. If there is a "
        "<i>point</i>, it will be removed instead. If there is a <i>curvature circle</i>, zero tension will be set. "
        "If there is a <i>smoothing controller</i>, zero size will be set.",
        "<control>Right mouse button</control> shows a context menu relevant to object under the cursor or the "
        "entire selection. Hold <control>Ctrl</control> to create or remove any points above or below.",
        "<control>Middle mouse button</control> drag creates a new point and removes any points above or below. It "
        "is equal to holding Ctrl and dragging using left mouse button.",
        "<control>Mouse wheel</control> over a point modifies its smoothing controller. If the point is selected, "
        "the entire selection is modified.",
        "<control>Ctrl+A</control> selects all points. <control>Delete</control> deletes all selected points.",
    };
    for (const char* text : kItems)
        help.AddSubItem(YString("controlitem"))->SetText(YTranslate(YString(text), YString()));
}
