#include "gfx/draw/YDrawerToYBitmap.h"

// Draws nothing until the rounded-rectangle outline kernel is in place.
void YDrawerToYBitmap::DrawRoundRect(int32 /*x1*/, int32 /*y1*/, int32 /*x2*/, int32 /*y2*/, int32 /*radius*/,
                                     const YColor& /*color*/, uint32 /*op*/) {}

// Draws nothing until the filled rounded-rectangle kernel is in place.
void YDrawerToYBitmap::FillRoundRect(int32 /*x1*/, int32 /*y1*/, int32 /*x2*/, int32 /*y2*/, int32 /*radius*/,
                                     const YColor& /*color*/, uint32 /*op*/) {}

// Draws nothing until the circle outline kernel is in place.
void YDrawerToYBitmap::DrawCircle(int32 /*cx*/, int32 /*cy*/, int32 /*radius*/, const YColor& /*color*/,
                                  uint32 /*op*/) {}

// Draws nothing until the disc kernel is in place.
void YDrawerToYBitmap::FillCircle(int32 /*cx*/, int32 /*cy*/, int32 /*radius*/, const YColor& /*color*/,
                                  uint32 /*op*/) {}

// Draws nothing until the polygon fill kernel is in place.
void YDrawerToYBitmap::FillPolygon(const YList<YVector2DT<int>>& /*points*/, const YColor& /*color*/, uint32 /*op*/) {}
