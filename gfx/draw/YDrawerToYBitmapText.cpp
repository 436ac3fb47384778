#include "gfx/draw/YDrawerToYBitmap.h"

// Draws nothing until the font engine and its glyph kernels are in place.
void YDrawerToYBitmap::AlignedTextOut(YFont* /*font*/, int32 /*x1*/, int32 /*y1*/, int32 /*x2*/, int32 /*y2*/,
                                      const YString& /*text*/, uint8 /*flags*/, const YColor& /*color*/,
                                      uint32 /*op*/) {}
