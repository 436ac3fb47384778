#pragma once

#include "gui/window/YLayout.h"

// Frames the remaining rectangle: a column of controls along the left and
// the right edge, a row along the top and the bottom edge, and one control
// in each corner. Returns the inner rectangle. Each control says where it
// goes with its "target"; adding a control without one does nothing.
class YLayoutCorner : public YLayout {
public:
    enum Corner { TopLeft = 0, TopRight, BottomLeft, BottomRight };

    // What the bands and corners need, measured at minimal sizes.
    struct Bands {
        int32 left = 0;
        int32 top = 0;
        int32 right = 0;
        int32 bottom = 0;
        // The inner width the rows and the inner height the columns require.
        int32 innerWidth = 0;
        int32 innerHeight = 0;
    };

    explicit YLayoutCorner(YControl* owner);
    ~YLayoutCorner() override;

    // "target": "corner0" to "corner3" or "left", "top", "right", "bottom".
    void LoadControlParameters(YControl* control, YXmlItem& item) override;
    // A removed corner control leaves its corner empty.
    void RemoveControl(YControl* control) override;
    void AddControl(YControl* control) override;
    YRect Place(YControl* owner, YRect rect) override;
    void Measure(YControl* owner, int32& W, int32& H, int32& w, int32& h, int32& L, int32& T, int32& R, int32& B,
                 const SizeComputer& computer) override;
    uint8 GetStretchFlags() override;

    Bands ComputeCorners(YControl* owner);

    // Owned, destroyed in the reverse order.
    YLayoutVertical leftColumn;
    YLayoutVertical rightColumn;
    YLayoutHorizontal topRow;
    YLayoutHorizontal bottomRow;
    YControl* corners[4] = {};

private:
    // The one there before leaves the layout.
    void SetCornerControl(int32 corner, YControl* control);
};
