#pragma once

#include "gui/values/YValueNumber.h"

// The text of a shape position of the signal generator: the integer part is
// the lower of two neighbouring shapes, the fraction the share of the next
// one ("Sine", "70% Sine, 30% Harmonics").
YString YSignalShapeToText(double x);

// The waveform of a signal generator: a shape position in [0, 15], shown as
// a shape name or the blend of two. Its sixteen steps are the shapes.
class YValueSignalGeneratorShape : public YValueNumber<double, double, 0> {
public:
    // The default shape position in [0, 15]; before the shape tables exist
    // the default is -1 and the value starts at 0.
    YValueSignalGeneratorShape();
    YValueSignalGeneratorShape(const YLink<double>& link, double min, double max) : YValueNumber(link, min, max) {}

    YString FormatText() const override;
    // The shape at position 15 * t, whatever the range.
    YSharedContent* GetContentForNormalized(double t) const override;
};
