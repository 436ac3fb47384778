#pragma once

#include "core/YString.h"
#include "core/YTypes.h"
#include "gui/window/YControl.h"

class YContainer;
class YDrawer;
class YScrollBar;
class YStaticMultiLine;

// A panel whose contents are larger than its client area: the controls live
// in the container, which the two bars shift inside the client area.
class YScroller : public YControl {
public:
    // Bits of the bars argument.
    enum : int32 { kHorizontalBar = 1, kVerticalBar = 2 };

    YScroller(YControl* parent, const YString& id, int32 bars, int32 controlType);

    // The base's keys, then "hscrollbar" and "vscrollbar" (non-zero shows).
    void LoadFromXml(YXmlItem& item) override;
    // Sizes the container to the content or the viewport, whichever is
    // larger, and shifts it by the bars' positions.
    void UpdateClientArea() override;
    // Along an axis without its bar the content's own minimum, so that the
    // window grows to show it; an axis that scrolls keeps what it was given.
    void GetMinimalContentSize(int32& width, int32& height) override;
    // Measures the container again, then lays the scroller out.
    void Redraw() override;

    YScrollBar* verticalBar = nullptr;
    YScrollBar* horizontalBar = nullptr;
    YContainer* container = nullptr;

private:
    void OnBarMoved(YOnNotifyParams* params);
};

// Range 0 .. 100, position 0, page 100, and disabled.
void YResetScrollBar(YScrollBar* bar, bool notify);

// A scroller that shows one long content, usually markup, in a multi-line
// static "static" with a 10-pixel border; with fit it chooses a size that
// gives the text the proportions of its window.
class YViewer : public YScroller {
public:
    YViewer(YControl* parent, const YString& id, YSharedContent* content, bool fit);

    // Sizes the text for a window of width x height, measuring through the
    // drawer; the result becomes the minimal client size of the static and
    // of the viewer.
    void FitInto(int32 width, int32 height, YDrawer& drawer);

    YStaticMultiLine* text = nullptr;

private:
    // FitInto the viewer's window, or the screen while the window has no
    // size yet; nothing without a style that measures.
    void FitToWindow();
};
