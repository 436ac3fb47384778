#pragma once

#include "core/YString.h"
#include "core/YTypes.h"
#include "gui/style/YScrollBarGeometry.h"
#include "gui/window/YControl.h"

// The horizontal or vertical bar over an integer range, a page and the
// first visible unit. The style draws it and hands it the mouse; it answers
// the wheel and the navigation keys itself and notifies on user moves.
class YScrollBar : public YControl {
public:
    // orientation 1: horizontal; anything else vertical.
    YScrollBar(YControl* parent, const YString& id, int32 orientation, int32 minimum, int32 maximum, int32 position,
               int32 pageSize, int32 increase);

    void LoadFromXml(YXmlItem& item) override;
    bool OnMessage(YControlMessage* message) override;
    int32 GetCursorAt(int32 x, int32 y, YCursor** cursorOut) override;
    bool SaveState(YXmlItem& item) override;
    void LoadState(YXmlItem& item) override;

    void SetOrientation(int32 orientation);
    // The page fits the range, the position the page; enabled only when
    // the range is larger than one page.
    void SetRange(int32 newMinimum, int32 newMaximum, int32 newPosition, int32 newPageSize, bool notify);
    void SetPosition(int32 newPosition, bool notify);
    void ScrollToMin();
    void ScrollToMax();
    void PageUp();
    void PageDown();
    void LineUp();
    void LineDown();

    // What the styles read to draw and hit-test the bar.
    YScrollBarRange GetRange();
    // Places the thumb between arrows of arrowLength pixels, at least
    // minimalLength long; stored in thumbStart and thumbEnd.
    void ComputeThumb(int32 arrowLength, int32 minimalLength);
    // A press, release or move along the bar, for the style, against the
    // thumb of the last ComputeThumb.
    void MouseAction(int32 arrowLength, YControlMessage* message);

    int32 position;
    int32 pageSize;
    int32 minimum;
    int32 maximum;
    int32 increase;
    int32 thumbStart;
    int32 thumbEnd;
    int32 dragOffset;
    bool thumbDragActive;

private:
    bool IsHorizontal() const;
    int32 Length() const;
};
