#pragma once

#include "core/YColor.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "gui/window/YControl.h"

class YEdit;

// A control that only holds children, with a frame (control type "panel")
// or without ("empty"). Never a tab stop; its cursor comes from its parent.
class YPanel : public YControl {
public:
    YPanel(YControl* parent, const YString& id, bool framed);

    // An empty edit with the caption as its label, one row of the panel's
    // two-column grid (AttachLabel). Defined with the widgets, which the
    // window layer only names.
    YEdit* AddEdit(const YString& caption, const YString& id);
};

// The plain container: an unframed panel whose help comes from its subtree.
class YContainer : public YPanel {
public:
    YContainer(YControl* parent, const YString& id);
};

// A container painted with a vertical gradient instead of the style's
// background; colours are standard colour indices unless an explicit colour
// with a non-zero alpha is given.
class YPanelGradient : public YContainer {
public:
    YPanelGradient(YControl* parent, const YString& id);

    // Border lines, then the gradient inside them.
    void Paint(YDrawer* drawer) override;

    int32 startColorIndex = 3;
    int32 endColorIndex = 4;
    YColor startColor{};
    YColor endColor{};
    // -1: no line on that edge.
    int32 leftBorderIndex = -1;
    int32 rightBorderIndex = -1;
    int32 topBorderIndex = -1;
    int32 bottomBorderIndex = -1;
    float startFactor = 1.0f;
    float endFactor = 1.0f;
    float leftBorderFactor = 1.0f;
    float rightBorderFactor = 1.0f;
    float topBorderFactor = 1.0f;
    float bottomBorderFactor = 1.0f;
};

// An empty control that takes the cell a layout gives it.
class YSpacer : public YControl {
public:
    YSpacer(YControl* parent, const YString& id) : YControl(parent, id) {}
};

// A control that is a top-level window from its construction; its real size
// comes from its first layout.
class YWindow : public YControl {
public:
    YWindow(YControl* parentWindow, const YString& id, const YString& title, uint8 option);
};
