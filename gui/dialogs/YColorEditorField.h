#pragma once

#include "core/YColor.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "gfx/bitmap/YBitmap.h"
#include "gui/window/YControl.h"

// The hue/saturation/value field of the colour editor: a 256 x 256 plane
// of the two free components beside a 24 x 256 strip of the mode's one.
class YColorEditorField : public YControl {
public:
    enum Mode : int32 { kHue = 0, kSaturation = 1, kValue = 2 };
    static constexpr int32 kPlaneSize = 256;
    static constexpr int32 kStripWidth = 24;
    // The strip's left edge and the right end of its ticks, from the plane's right.
    static constexpr int32 kStripGap = 16;
    static constexpr int32 kTicksEnd = 48;

    YColorEditorField(YControl* parent, const YString& id);

    void GetMinimalContentSize(int32& width, int32& height) override;
    void Paint(YDrawer* drawer) override;
    bool OnMessage(YControlMessage* message) override;

    void RenderPlane();
    void RenderStrip();
    // YHSVToRGB of the field's bytes; alpha 255.
    YColor GetColor();
    // The value always; saturation only for a value above 0, hue only for a
    // saturation above 0, so black and greys keep what was pointed at.
    void SetColor(const YColor& color);
    // Re-renders both bitmaps and repaints.
    void SetMode(int32 newMode);
    // The component the strip shows.
    uint8 ModeComponent() const;

    uint8 hue = 0;
    uint8 saturation = 128;
    uint8 value = 128;
    int32 mode = kHue;
    YBitmap plane;
    YBitmap strip;

private:
    // Hands a rendered bitmap to the style's renderer.
    void Prepare(YBitmap& bitmap);
};
