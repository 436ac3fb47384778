/*
 * Places text labels along an axis without letting inner ones collide, and draws them with their
 * ticks. The constructors and SetLinearRange fill an ascending list of marks at positions 0 to 1;
 * Render measures and places them for the visible part, and YDrawAxis paints what was placed.
 * Render writes the layout into the marks themselves and returns pointers to them, so a result
 * holds only until the next Render or DeleteMarks on that renderer.
 */
#include "editors/graph/YAxisRenderer.h"

#include <climits>
#include <cmath>

#include "core/YEnumNames.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "gfx/draw/YDrawer.h"
#include "gui/markup/YContentData.h"

namespace {

constexpr double kZero = 1e-50;

YString DecibelText(int64 d) { return YFormat::Create(YString("{0} dB")).ArgInt64(d).GetResult(); }

// A content of its own for one paint, so that the shared label keeps its look.
struct PrivateLabel {
    // Needed because YDrawAxis may change the alignment before drawing, which would otherwise
    // stick to the mark's label.
    explicit PrivateLabel(YSharedContent* label) : content(new YSharedContent(label->data)) {}
    ~PrivateLabel() { YSharedContent::Release(content); }
    YSharedContent* content;
};

}  // namespace

YAxisMark::~YAxisMark() {
    if (label != nullptr)
        YSharedContent::Release(label);
}

YAxisRendererList::~YAxisRendererList() { DeleteMarks(); }

void YAxisRendererList::DeleteMarks() {
    for (YAxisMark* mark : marks)
        delete mark;
    marks.Clear();
}

// Appends without sorting. Callers add in ascending order, as Render looks for the end marks only
// at the first and last index.
YAxisMark* YAxisRendererList::AddMark(const YString& text, double value) {
    YAxisMark* mark = new YAxisMark();
    YSharedContent::Create(mark->label);
    mark->label->data.SetText(text);
    mark->label->data.font = YStdFont::Small;
    mark->value = value;
    marks.Add(mark);
    return mark;
}

// Marks at exactly 0 and 1 get their place first, flush with the ends. The others are tried from
// high to low, each centred on its pixel and kept only if it fits between the low end's label and
// the last one placed, so the higher of two rivals wins.
void YAxisRendererList::Render(YDrawer* drawer, const YRect& rect, int32 orientation, YAxisMarks& out,
                               const YAxisStyle& style, double from, double to) {
    out.marks.Clear();
    out.minorLines.Clear();
    out.minorFlag = minorLines;
    if (marks.count == 0)
        return;
    const bool horizontal = orientation == 1;
    const bool zoomed = !(std::fabs(from) < kZero && std::fabs(to - 1.0) < kZero);
    // Maps the visible part to 0..1: for a view of 0.25 to 0.75 the offset is -0.25 and the scale
    // 2, so a value of 0.5 gets the fraction 0.5.
    const double offset = zoomed ? -from : 0.0;
    // A view without extent shows everything at its start.
    const double scale = zoomed ? (to - from == 0.0 ? 0.0 : 1.0 / (to - from)) : 1.0;
    // A vertical axis is laid out as a distance upward from the bottom edge, so that one placement
    // loop serves both directions; the results are turned into screen rows after it.
    const double lo = horizontal ? rect.left : 0.0;
    const double hi = horizontal ? rect.right : double(rect.bottom - rect.top);
    auto pixelOf = [&](double v) { return lo + (v + offset) * scale * (hi - lo); };

    for (YAxisMark* mark : marks) {
        int32 w = 0, h = 0;
        mark->label->data.Measure(mark->label, *drawer, w, h);
        mark->labelSize = horizontal ? w : h;
        mark->fraction = (mark->value + offset) * scale;
        mark->pixel = pixelOf(mark->value);
        // Left empty for a mark that finds no place, so that no rectangle of an earlier render
        // survives.
        mark->labelRect = {0, 0, -1, -1};
    }

    YList<YAxisMark*> placed;
    YList<double> minorValues;
    bool dropped = false;
    int32 first = 0, last = marks.count - 1;
    // The pixel range still free for labels; unlimited until an end mark or a placed label narrows
    // it.
    int64 upper = INT64_MAX, lower = INT64_MIN;
    YAxisMark* tail = marks[last];
    // The label ends at the mark rather than being centred, so that it does not stick out past the
    // end. At pixel 200 with size 30 and gap 10 it covers 171 to 200, and the next must end at 160
    // or before.
    if (std::fabs(tail->value - 1.0) < kZero) {
        const int64 right = int64(tail->pixel);
        const int64 left = right - tail->labelSize + 1;
        tail->labelRect.left = int32(left);
        tail->labelRect.right = int32(right);
        upper = left - style.labelGap - 1;
        placed.Add(tail);
        --last;
    }
    YAxisMark* head = nullptr;
    // A lone mark at 0 is not treated as an end and goes through the centred placement below.
    if (marks.count >= 2 && std::fabs(marks[0]->value) < kZero) {
        head = marks[0];
        const int64 left = int64(head->pixel);
        const int64 right = left + head->labelSize - 1;
        head->labelRect.left = int32(left);
        head->labelRect.right = int32(right);
        lower = right + 1 + style.labelGap;
        first = 1;
    }
    for (int32 i = last; i >= first; --i) {
        YAxisMark* mark = marks[i];
        // Pixel 100 with size 21 gives 90 to 110; a gap of 10 then sets upper to 79.
        const int64 left = int64(mark->pixel) - mark->labelSize / 2;
        const int64 right = left + mark->labelSize - 1;
        if (left >= lower && right <= upper) {
            mark->labelRect.left = int32(left);
            mark->labelRect.right = int32(right);
            placed.Add(mark);
            upper = left - style.labelGap - 1;
        } else {
            dropped = true;
            // A mark that loses its label still shows as a minor line, but only within the visible
            // part.
            if (minorLines && (!zoomed || (mark->fraction >= 0.0 && mark->fraction < 1.0)))
                minorValues.Add(mark->value);
        }
    }
    // Goes in last because placed runs from high to low and is reversed into out.marks.
    if (head != nullptr)
        placed.Add(head);
    for (int32 i = placed.count - 1; i >= 0; --i)
        out.marks.Add(placed[i]);

    for (YAxisMark* mark : out.marks) {
        if (horizontal) {
            mark->labelRect.top = rect.top;
            mark->labelRect.bottom = rect.bottom;
        } else {
            // Left and right held distances from the bottom, so they swap on the way to rows: with
            // bottom at 100, 40 to 51 becomes 49 to 60.
            const int32 top = rect.bottom - mark->labelRect.right;
            const int32 bottom = rect.bottom - mark->labelRect.left;
            mark->labelRect = {rect.left, top, rect.right, bottom};
            mark->pixel = rect.bottom - mark->pixel;
        }
    }
    if (!minorLines)
        return;
    auto addMinor = [&](double v) {
        double p = pixelOf(v);
        if (!horizontal)
            p = rect.bottom - p;
        out.minorLines.Add(YAxisMarks::Minor{p, v});
    };
    // Once a label was dropped, the dropped marks replace the marks' own finer positions as minor
    // lines.
    if (dropped) {
        // Dropped in descending order; the lines ascend.
        for (int32 i = minorValues.count - 1; i >= 0; --i)
            addMinor(minorValues[i]);
    } else {
        for (YAxisMark* mark : out.marks)
            for (double v : mark->minorPositions)
                addMinor(v);
    }
}

void YAxisRendererList::SetLinearRange(double min, double max, int32 step, bool decibels) {
    DeleteMarks();
    int64 lo = int64(std::floor(min + 0.5));
    const int64 hi = int64(std::floor(max + 0.5));
    // Without a positive step there is no second mark.
    const int64 by = step > 0 ? step : hi - lo + 1;
    // Moves the start up to a multiple of the step so that 0 gets a mark: from -25 in steps of 10
    // the marks begin at -20.
    if (lo < 0 && hi >= 0)
        lo = -(by * (-lo / by));
    for (int64 v = lo; v <= hi; v += by) {
        const YString text = decibels ? DecibelText(v) : YString::FromInt64(v, 10, 0, ' ');
        // The last value gets exactly 1.0, which Render needs to recognise the end mark. It also
        // keeps a range without extent from dividing by zero.
        AddMark(text, v == hi ? 1.0 : (double(v) - min) / (max - min));
    }
}

YAxisRendererFrequencyLog::YAxisRendererFrequencyLog(double a, double b) {
    static const double kFrequencies[10] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};
    static const char* const kLabels[10] = {"20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k"};
    // Equal parts between a frequency and the next: 20 to 50 in 3 parts gives lines at 30 and 40,
    // 50 to 100 in 5 gives 60, 70, 80 and 90, and 1 gives none.
    static const int32 kSteps[9] = {3, 5, 1, 3, 5, 1, 3, 5, 1};
    minorLines = true;
    for (int32 i = 0; i < 10; ++i) {
        const double l = std::log10(kFrequencies[i]);
        if (l < a - 1e-20 || l > b + 1e-20)
            continue;
        YAxisMark* mark = AddMark(YString(kLabels[i]), (l - a) / (b - a));
        // The last frequency has no successor to divide towards, and kSteps has no entry for it.
        if (i == 9)
            continue;
        const int32 n = kSteps[i];
        for (int32 j = 1; j < n; ++j) {
            const double t = double(j) / n;
            const double f = (1.0 - t) * kFrequencies[i] + t * kFrequencies[i + 1];
            mark->minorPositions.Add((std::log10(f) - a) / (b - a));
        }
    }
}

YAxisRendererPercents::YAxisRendererPercents(int32 a, int32 b, int32 step) {
    // Without a positive step the increment exceeds the range, leaving only the mark at a. 64 bits
    // keep the sum from overflowing near the int32 limits.
    const int64 by = step > 0 ? step : int64(b) - a + 1;
    for (int64 p = a; p <= b; p += by)
        AddMark(YString::Concat(YString::FromInt64(p, 10, 0, ' '), YString("%")),
                b == a ? 0.0 : double(p - a) / double(b - a));
}

namespace {

// Passes each level's amplitude relative to top through position, so top itself lands at 1. The
// steps count from -120, so top gets a mark of its own only when it is a multiple of 6.
template <class Position>
void FillVolumeMarks(YAxisRendererList& list, int32 top, Position position) {
    list.AddMark(YTranslate(YString("silence"), YString()), 0.0);
    const double reference = std::pow(10.0, top / 20.0);
    for (int32 d = -120; d <= top; d += 6)
        list.AddMark(DecibelText(d), position(std::pow(10.0, d / 20.0) / reference));
}

}  // namespace

YAxisRendererVolumedB::YAxisRendererVolumedB(int32 top) {
    minorLines = true;
    // The root gives quiet levels more room: for top 0, -6 dB has the ratio 0.501 and sits at
    // 0.708, and -12 dB sits at 0.501 instead of 0.251.
    FillVolumeMarks(*this, top, [](double r) { return std::sqrt(r); });
}

YAxisRendererVolumedBLinear::YAxisRendererVolumedBLinear(int32 top) {
    FillVolumeMarks(*this, top, [](double r) { return r; });
}

void YDrawAxis(YAxisRenderer* renderer, YDrawer* drawer, const YRect& rect, const YAxisStyle& style) {
    // Rectangle edges are inclusive, hence the + 1. A square counts as vertical.
    const int32 height = rect.bottom - rect.top + 1, width = rect.right - rect.left + 1;
    YDrawAxis(renderer, drawer, rect, height < width ? 1 : 2, style);
}

void YDrawAxis(YAxisRenderer* renderer, YDrawer* drawer, const YRect& rect, int32 orientation,
               const YAxisStyle& style) {
    YAxisMarks result;
    renderer->Render(drawer, rect, orientation, result, style, 0.0, 1.0);
    YColor tick = drawer->GetStdColor(YStdColor::Shape);
    // Half the alpha, rounded up: 255 becomes 128.
    tick.alpha = uint8((tick.alpha + 1) >> 1);
    for (YAxisMark* mark : result.marks) {
        const int32 p = int32(mark->pixel);
        PrivateLabel label(mark->label);
        if (orientation == 1) {
            if (style.ticks) {
                if (style.inverted)
                    drawer->FillRectangle(p, rect.top, p, rect.top + style.tickLength - 1, tick, YColorOp::Alphablend);
                else
                    drawer->FillRectangle(p, rect.bottom - style.tickLength + 1, p, rect.bottom, tick,
                                          YColorOp::Alphablend);
            }
        } else if (!style.inverted) {
            if (style.ticks)
                drawer->FillRectangle(rect.right - style.tickLength + 1, p, rect.right, p, tick, YColorOp::Alphablend);
            // Moves the text against the tick side on the right, with or without ticks; an
            // inverted axis keeps the label's own alignment.
            label.content->data.alignment = YAlignment::RightCenter;
        } else if (style.ticks) {
            drawer->FillRectangle(rect.left, p, rect.left + style.tickLength - 1, p, tick, YColorOp::Alphablend);
        }
        const YRect& r = mark->labelRect;
        label.content->data.Draw(label.content, *drawer, r.left, r.top, r.right, r.bottom);
    }
}

YStaticAxis::YStaticAxis(YControl* parent, const YString& id, YAxisRenderer* renderer_)
    : YControl(parent, id), renderer(renderer_) {
    controltype = YControlType::Static;
    SetFlag(Flag::TabStop, false);
    minclientsizex = 12;
    minclientsizey = 12;
    SetFont(YStdFont::Small);
    UpdateStyleSize();
}

void YStaticAxis::Paint(YDrawer* drawer) {
    // A null renderer is allowed and leaves the control blank.
    if (renderer != nullptr)
        YDrawAxis(renderer, drawer, clientRect, axisStyle);
}
