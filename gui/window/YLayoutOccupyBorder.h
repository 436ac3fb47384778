#pragma once

#include "gui/window/YLayout.h"

// Places no control: reserves fixed margins around the remaining rectangle.
class YLayoutOccupyBorder : public YLayout {
public:
    YLayoutOccupyBorder(YControl* owner, int32 left, int32 top, int32 right, int32 bottom);

    // "x1" left, "y1" top, "x2" right; the bottom margin follows "y1" too.
    void LoadFromXml(YXmlItem& item) override;
    // Not offered: the layout holds no control.
    void AddControl(YControl* control) override;
    YRect Place(YControl* owner, YRect rect) override;
    void Measure(YControl* owner, int32& W, int32& H, int32& w, int32& h, int32& L, int32& T, int32& R, int32& B,
                 const SizeComputer& computer) override;

    int32 leftMargin;
    int32 topMargin;
    int32 rightMargin;
    int32 bottomMargin;
};
