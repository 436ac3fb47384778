#pragma once

#include "gui/style/YTexturedStyle.h"

// The textured style as a window manager takes it when nobody gives it one:
// over the built-in pack made at build time (tools/ybuiltinstyle).
class YBuiltinStyle : public YTexturedStyle {
public:
    // Reads the built-in pack; the definition is loaded by LoadDefinition.
    YBuiltinStyle();
};
