#pragma once

#include "gui/style/YSimpleStyle.h"

// The simple style as a window manager takes it when nobody gives it one:
// over the built-in pack made at build time (tools/ybuiltinstyle), with the
// caption bars of its caption records.
class YBuiltinStyle : public YSimpleStyle_ {
public:
    // Reads the built-in pack; the definition is loaded by LoadDefinition.
    YBuiltinStyle();
    int32 GetCaptionHeight(int32 controlType, int32 captionType, bool windowBorder) override;
};
