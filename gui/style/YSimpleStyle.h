#pragma once

#include "gui/style/YBaseStyle.h"
#include "gui/style/YScrollBarGeometry.h"
#include "gui/style/YStyleWidgetQueries.h"

// A style that draws every control with flat rectangles, lines and circles
// in a small grey palette; no bitmaps apart from the base style's icons. It
// gives no caption height: a concrete vector style derives from it and
// answers GetCaptionHeight (the natural answer is the bar height of the
// control's caption record).
class YSimpleStyle_ : public YBaseStyle {
public:
    // Dark grey, black, mid grey, light grey, white, grey.
    static constexpr int32 kPaletteSize = 6;

    // What a caption of one size looks like.
    struct CaptionRecord {
        YColor textColor{0, 0, 0, 100};
        int32 font = 0;
        int32 barHeight = 0;
        int32 secondHeight = 0;
        int32 reserved[5] = {0, 0, 0, 0, 0};
    };

    YSimpleStyle_();

    YStyleDescriptor GetDescription() override;
    // The base definition, then the palette.
    void LoadDefinition(YWindows* owner) override;

    void DrawBackground(YControl* control, YDrawer* drawer) override;
    void AdjustContentRect(YControl* control, YRect& rect) override;
    double TrackerValueFromPosition(YControl* control, int32 position) override;
    YRect GetTrackerValueButtonRect(YControl* control) override;
    YRect GetTrackerThumbRect(YControl* control) override;
    void GetRotatorCentre(YControl* control, int32& x, int32& y) override;
    double RotatorValueFromPoint(YControl* control, int32 x, int32 y) override;
    void GetRotatorDirection(YControl* control, double value, double& dx, double& dy) override;
    void ScrollBarMouse(YControl* control, YControlMessage* message) override;
    int32 ScrollBarHitTest(YControl* control, int32 x, int32 y) override;
    void DrawItemCheckBox(YControl* control, YDrawer* drawer, int32 state, const YRect& rect) override;
    void DrawListItem(YControl* control, YDrawer* drawer, const YRect& rect, int32 rowState, bool focused) override;
    void DrawTreeExpander(YControl* control, YDrawer* drawer, const YRect& rect, int32 x, int32 y,
                          bool expanded) override;
    void DrawTreeLine(YControl* control, YDrawer* drawer, int32 x1, int32 y1, int32 x2, int32 y2) override;
    void DrawTabItem(YControl* control, YDrawer* drawer, int32 x1, int32 y1, int32 x2, int32 y2,
                     bool selected) override;
    void DrawMenuBarItem(YControl* control, YDrawer* drawer, int32 x1, int32 y1, int32 x2, int32 y2, bool selected,
                         bool enabled) override;
    void DrawSplitterBar(YControl* control, YDrawer* drawer, int32 x1, int32 y1, int32 x2, int32 y2,
                         int32 orientation, bool pressed) override;
    // 2, 2 for every type and kind.
    void GetBorderSize(int32 controlType, int32 kind, int32& x, int32& y) override;

    YColor PaletteColor(int32 index) const { return palette_[index]; }
    // The caption record of the control, or null when it has none.
    const CaptionRecord* CaptionOf(const YControl* control) const;

protected:
    // What the style reads of the value widgets (gui/style/YStyleWidgetQueries.h).
    // A widget that can answer fills the values and answers true; without
    // the widgets library nothing answers, and the part of the look that
    // needs the values is left out.
    virtual bool ReadCheckBox(YControl* control, int32& state, YBitmap*& icon, uint8& iconAlpha);
    virtual bool ReadValueSpan(YControl* control, double& start, double& end);
    virtual bool ReadScrollBar(YControl* control, YScrollBarRange& bar);

    YColor palette_[kPaletteSize];
    CaptionRecord captions_[3];
};
