#pragma once

#include "core/YString.h"
#include "core/YTypes.h"

// The sixteen predefined one-period shapes of the signal generator, one
// table of 8192 floats per shape code, built once per process.
constexpr int32 kSignalShapeCount = 16;
constexpr int32 kSignalShapeLength = 8192;
// The shape position of "Sine".
constexpr double kDefaultSignalShapePosition = 5.0;

extern float YSignalShapeTables[kSignalShapeCount][kSignalShapeLength];
// The shape names in code order; null until the builder fills them.
extern const char* YSignalShapeNames[kSignalShapeCount];

// Builds the tables and names unless they are built already. Safe when
// several threads construct their first generators at once.
void YBuildSignalShapes();
bool YSignalShapesBuilt();

// Splits a shape position into the index of the first of two neighbouring
// shapes (0 to 14) and the blend fraction toward the second.
double YSplitTablePosition(double position, int32* index);

// The text of a shape position: a name, or "70% Sine, 30% Harmonics"; the
// names are empty until the tables are built.
YString YSignalShapePositionText(double position);

// The code of a shape name (without regard to case), or -1.
int32 YFindSignalShape(const YString& name);
