/*
 * Turns shape positions into display text through YSignalShapePositionText, both for the stored
 * number and for a control position that is being previewed.
 */
#include "gui/values/YValueSignalGeneratorShape.h"

#include "gui/values/YSignalShapes.h"

YString YSignalShapeToText(double x) { return YSignalShapePositionText(x); }

namespace {

// The signal generator's default shape: "Sine" once its tables are built,
// -1 before.
double DefaultShape() { return YSignalShapesBuilt() ? kDefaultSignalShapePosition : -1.0; }

}  // namespace

YValueSignalGeneratorShape::YValueSignalGeneratorShape()
    : YValueNumber(YLink<double>(DefaultShape()), 0.0, 15.0) {}

YString YValueSignalGeneratorShape::FormatText() const { return YSignalShapeToText(*target_); }

YSharedContent* YValueSignalGeneratorShape::GetContentForNormalized(double t) const {
    // With t = 0.5 the position is 7.5, an equal blend of shapes 7 and 8.
    return MakeTextContent(YSignalShapeToText(15.0 * t));
}
