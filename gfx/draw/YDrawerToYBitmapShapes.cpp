#include "gfx/draw/YDrawerToYBitmap.h"

// Draws nothing until the circle outline kernel is in place.
void YDrawerToYBitmap::DrawCircle(int32 /*cx*/, int32 /*cy*/, int32 /*radius*/, const YColor& /*color*/,
                                  uint32 /*op*/) {}

// Draws nothing until the disc kernel is in place.
void YDrawerToYBitmap::FillCircle(int32 /*cx*/, int32 /*cy*/, int32 /*radius*/, const YColor& /*color*/,
                                  uint32 /*op*/) {}

// Draws nothing until the polygon fill kernel is in place.
void YDrawerToYBitmap::FillPolygon(const YList<YVector2DT<int>>& /*points*/, const YColor& /*color*/, uint32 /*op*/) {}
