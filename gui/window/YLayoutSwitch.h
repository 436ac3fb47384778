#pragma once

#include "gui/window/YLayout.h"

// Pages of which one is meant to be visible at a time: places the first
// visible control. ShowControls switches between them; the minimal size
// covers every page, so switching never changes it.
class YLayoutSwitch : public YLayout {
public:
    explicit YLayoutSwitch(YControl* owner);

    YRect Place(YControl* owner, YRect rect) override;
    void Measure(YControl* owner, int32& W, int32& H, int32& w, int32& h, int32& L, int32& T, int32& R, int32& B,
                 const SizeComputer& computer) override;
    uint8 GetStretchFlags() override;
};
