#pragma once

#include "gfx/draw/YDrawer.h"

class YControl;
class YStyle;

// A drawer bound to one control, its draw state and its style: drawing goes
// to the target drawer, and the style queries are answered by the style for
// that control in that state.
class YDrawerUsingStyle : public YDrawer {
public:
    YDrawerUsingStyle(YDrawer* drawTarget, YControl* control, YStyle* style, uint8 drawState);
    ~YDrawerUsingStyle() override;

    YBitmap* GetStdIcon(int32 index) override;
    YBitmap* GetStdBitmap(int32 index) override;
    // -1: the control's own font.
    YFont* GetStdFont(int32 index) override;
    YColor GetStdColor(int32 index) override;
    int32 GetStdValue(int32 index) override;
    // The metric "alphaenabled" or "alphadisabled" by the enabled bit.
    uint8 GetControlAlpha() override;
    int32 ResizeX(int32 v) override;
    int32 ResizeY(int32 v) override;
    uint8 GetDrawState() override;
    void SetDrawState(uint8 state) override;

    YControl* Control() const { return control_; }
    YStyle* Style() const { return style_; }

private:
    YControl* control_;
    YStyle* style_;
    uint8 drawState_;
};
