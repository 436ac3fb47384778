#pragma once

#include "core/YString.h"
#include "core/YTypes.h"
#include "gui/window/YControl.h"

class YDrawer;
class YXmlItem;

// A bar filled in proportion to a position between a minimum and a maximum,
// with the rounded percentage written over it. Workers drive it from their
// threads; every operation takes the window lock.
class YProgressBar : public YControl {
public:
    YProgressBar(YControl* parent, const YString& id, double minimum, double maximum);

    // "mmin", "mmax" and "value" when present; neither clamped nor repainted.
    void LoadFromXml(YXmlItem& item) override;
    void Paint(YDrawer* drawer) override;
    void ExportHelp(YXmlItem& item) override;
    int32 GetHelpContext() override { return 1; }
    // Stretches horizontally whatever its layouts say.
    uint8 GetResizableDirections() override { return 1; }

    // The fraction x stands for: 0 at the minimum, 1 at the maximum, not
    // clamped; 1 when the range is empty.
    double Normalize(double x);
    // The position as a fraction.
    double GetPosition();
    // Repaints the strip between the two fill ends while the shown percentage
    // stays, the whole bar when it changes.
    void SetPosition(double x);
    // Moves the position by delta; the new position.
    double Advance(double delta);
    // The range's ends (or its lower end alone), not clamped; redrawn when asked.
    void SetTwoMembers(double newMinimum, double newMaximum, bool redraw);
    void SetMember(double newMinimum, bool redraw);
    void SetProgress(double newMinimum, double newMaximum, double newPosition);

    // Halves round up, also below zero.
    static int64 RoundedPercentage(double fraction);

    double minimum;
    double maximum;
    double position;
};
