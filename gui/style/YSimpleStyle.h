#pragma once

#include "gui/style/YBaseStyle.h"
#include "gui/style/YScrollBarGeometry.h"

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
    // What the style reads of the value widgets. A widget that can answer
    // fills the values and answers true; the base reads nothing and answers
    // false, and the part of the look that needs the values is left out.
    // The check box's state, and the icon it gives for it (null for none)
    // with its alpha.
    virtual bool ReadCheckBox(YControl* control, int32& state, YBitmap*& icon, uint8& iconAlpha);
    // The filled span of a tracker or progress bar, in 0..1.
    virtual bool ReadValueSpan(YControl* control, double& start, double& end);
    virtual bool ReadScrollBar(YControl* control, YScrollBarRange& bar);

    YColor palette_[kPaletteSize];
    CaptionRecord captions_[3];
};

// What the widgets library tells styles about its controls; answered only
// when that library is linked in (it is not a dependency of the styles).
// False for a control that is not of the widget kind asked.
bool YStyleReadCheckBox(YControl* control, int32& state, YBitmap*& icon, uint8& iconAlpha) __attribute__((weak));
bool YStyleReadValueSpan(YControl* control, double& start, double& end) __attribute__((weak));
bool YStyleReadScrollBar(YControl* control, YScrollBarRange& bar) __attribute__((weak));
// The scroll bar's own handling of a press, release or move, for a style
// with arrows of arrowLength pixels and thumbs of at least minimalThumb.
void YStyleScrollBarMouse(YControl* control, int32 arrowLength, int32 minimalThumb, YControlMessage* message)
    __attribute__((weak));
