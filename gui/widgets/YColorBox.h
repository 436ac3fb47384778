#pragma once

#include "core/YColor.h"
#include "core/YList.h"
#include "core/YString.h"
#include "gui/window/YControl.h"

struct YSharedContent;

// Fills its client area with one colour, optionally with rounded corners.
class YColorBox : public YControl {
public:
    YColorBox(YControl* parent, const YString& id);

    void GetMinimalContentSize(int32& width, int32& height) override;
    void Paint(YDrawer* drawer) override;

    // The standard colour used while indexOpacity is not 0 (then scaling its
    // alpha); the explicit colour otherwise.
    int32 colorIndex = 1;
    uint8 indexOpacity = 255;
    YColor explicitColor{0, 0, 0, 0};
    int32 cornerRadius = 0;
    // Pixels left free on each side of the client area.
    int32 inset = 0;
};

// A row of step labels joined by a line with a dot under each, the current
// step solid and larger: the wizard's page indicator.
class YTimeLine : public YControl {
public:
    // steps: one label per step, owned by the caller.
    YTimeLine(YControl* parent, const YString& id, YList<YSharedContent*>* steps);

    void GetMinimalContentSize(int32& width, int32& height) override;
    void Paint(YDrawer* drawer) override;

    YList<YSharedContent*>* steps;
    int32 currentStep = 0;
};
