#pragma once

#include "core/YTypes.h"
#include "gfx/draw/YDrawer.h"
#include "gfx/draw/YDrawerToYBitmap.h"

class YControl;
class YStyle;

// A drawer that also answers what a painting or measuring routine asks of a
// control's look: its style's fonts, colours, icons, bitmaps and values, the
// style's scaling and the control's draw state. Drawing stays Base's:
// forwarding through an origin for YDrawer, pixels into a bitmap for
// YDrawerToYBitmap. Every query goes to the style at once; nothing is cached.
//
// The draw state: 1 enabled, 2 focused, 4 highlighted, 8 clicked.
template <class Base>
class YDrawerUsingStyle : public Base {
public:
    // For the control: the style of its window (else the window manager's
    // default style), its draw state read now, and the style's text shadow
    // when the control asks for it. Exceptions of the control or the style
    // pass on; without any style it throws. A null control gets the default
    // style and state 0. The creator sets what the drawer draws into.
    explicit YDrawerUsingStyle(YControl* control);
    // Bound as given; control may be null (its own font is then font 0).
    YDrawerUsingStyle(YControl* control, YStyle* style, uint8 drawState);
    ~YDrawerUsingStyle() override;

    YBitmap* GetStdIcon(int32 index) override;
    YBitmap* GetStdBitmap(int32 index) override;
    // -1: the control's own standard font.
    YFont* GetStdFont(int32 index) override;
    YColor GetStdColor(int32 index) override;
    int32 GetStdValue(int32 index) override;
    // The low byte of "alphaenabled" or "alphadisabled" by the enabled bit.
    uint8 GetControlAlpha() override;
    int32 ResizeX(int32 v) override;
    int32 ResizeY(int32 v) override;
    uint8 GetDrawState() override;
    // Lets a routine draw a part of itself in another state.
    void SetDrawState(uint8 state) override;

    YControl* Control() const { return control_; }
    YStyle* Style() const { return style_; }

private:
    YControl* control_;
    uint8 drawState_;
    YStyle* style_;
};

extern template class YDrawerUsingStyle<YDrawer>;
extern template class YDrawerUsingStyle<YDrawerToYBitmap>;
