#pragma once

#include "core/YList.h"
#include "core/YTypes.h"
#include "gfx/bitmap/YRect.h"
#include "gui/window/YControl.h"

class YDrawer;
struct YSharedContent;

// One labelled mark of an axis. Positions are normalised: 0 at one end of
// the full range, 1 at the other.
struct YAxisMark {
    YAxisMark() {}
    ~YAxisMark();
    YAxisMark(const YAxisMark&) = delete;
    YAxisMark& operator=(const YAxisMark&) = delete;

    // One count of the holder is the mark's.
    YSharedContent* label = nullptr;
    double pixel = 0.0;
    double value = 0.0;
    // The value mapped through the visible part.
    double fraction = 0.0;
    // Width on a horizontal axis, height on a vertical one.
    int32 labelSize = 0;
    YRect labelRect{0, 0, -1, -1};
    YList<double> minorPositions;
};

// The result of a render: the placed marks (the renderer's, ascending) and
// the minor lines as pairs of pixel position and value.
struct YAxisMarks {
    struct Minor {
        double pixel;
        double value;
    };
    YList<YAxisMark*> marks;
    YList<Minor> minorLines;
    bool minorFlag = false;
};

struct YAxisStyle {
    // The least free space between two labels.
    int32 labelGap = 10;
    bool ticks = true;
    // Ticks on the other side.
    bool inverted = false;
    int32 tickLength = 2;
};

// Places the labels of an axis for the visible part of its range. Owned by
// value or by exact type: no virtual destructor.
class YAxisRenderer {
public:
    // orientation 1 horizontal, anything else vertical; from and to: the
    // visible part of the normalised range. Draws nothing.
    virtual void Render(YDrawer* drawer, const YRect& rect, int32 orientation, YAxisMarks& marks,
                        const YAxisStyle& style, double from, double to) = 0;

protected:
    ~YAxisRenderer() {}
};

// A renderer over a fixed list of marks.
class YAxisRendererList : public YAxisRenderer {
public:
    YAxisRendererList() {}
    ~YAxisRendererList();
    YAxisRendererList(const YAxisRendererList&) = delete;
    YAxisRendererList& operator=(const YAxisRendererList&) = delete;

    void Render(YDrawer* drawer, const YRect& rect, int32 orientation, YAxisMarks& marks, const YAxisStyle& style,
                double from, double to) override;
    // A linear scale from min to max in steps, through 0 when the range
    // holds it; labels "{0} dB" with decibels.
    void SetLinearRange(double min, double max, int32 step, bool decibels);

    // Owned, ascending by value.
    YList<YAxisMark*> marks;
    bool minorLines = false;

    // A new mark with a plain text label in the small font, appended.
    YAxisMark* AddMark(const YString& text, double value);
    void DeleteMarks();
};

// Frequencies 20 Hz .. 20 kHz over log10 a .. log10 b, with minor lines at
// the frequencies between the labelled ones.
class YAxisRendererFrequencyLog : public YAxisRendererList {
public:
    YAxisRendererFrequencyLog(double a, double b);
};

class YAxisRendererPercents : public YAxisRendererList {
public:
    YAxisRendererPercents(int32 a, int32 b, int32 step);
};

// "silence", then -120 dB .. top in steps of 6, at the square root of the
// amplitude relative to top.
class YAxisRendererVolumedB : public YAxisRendererList {
public:
    explicit YAxisRendererVolumedB(int32 top);
};

// As YAxisRendererVolumedB at the amplitude itself.
class YAxisRendererVolumedBLinear : public YAxisRendererList {
public:
    explicit YAxisRendererVolumedBLinear(int32 top);
};

// Renders the axis with the visible part 0..1 and draws its ticks and
// labels; orientation by the rectangle's shape in the first form.
void YDrawAxis(YAxisRenderer* renderer, YDrawer* drawer, const YRect& rect, const YAxisStyle& style);
void YDrawAxis(YAxisRenderer* renderer, YDrawer* drawer, const YRect& rect, int32 orientation,
               const YAxisStyle& style);

// A ruler control that draws one renderer.
class YStaticAxis : public YControl {
public:
    YStaticAxis(YControl* parent, const YString& id, YAxisRenderer* renderer);
    void Paint(YDrawer* drawer) override;

    // Not owned.
    YAxisRenderer* renderer;
    YAxisStyle axisStyle;
};
