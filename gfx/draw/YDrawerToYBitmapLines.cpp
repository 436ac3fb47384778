#include "gfx/draw/YDrawerToYBitmap.h"

// Draws nothing until the line kernels are in place.
void YDrawerToYBitmap::LineTo(const YVector2DT<int>& /*p*/, const YColor& /*color*/, uint32 /*op*/) {}

// Draws nothing until the anti-aliased line kernel is in place.
void YDrawerToYBitmap::LineTo(const YVector2DT<double>& /*p*/, const YColor& /*color*/, uint32 /*op*/) {}

// Draws nothing until the line kernels are in place.
void YDrawerToYBitmap::DrawPolyline(const YList<YVector2DT<int>>& /*points*/, const YColor& /*color*/, uint32 /*op*/) {}
