#pragma once
#include "core/YEnumNames.h"
#include "core/YList.h"
#include "core/YTypes.h"

// Weights by which a block is multiplied around a transform or when a filter
// kernel is shaped. Owners hold one by value and rebuild it when their block
// size changes; the weight storage is reused by builds of equal or smaller size.
struct YSignalWindow {
    YList<float> values;
    int32 type = YSignalWindowType::Hann;
    int32 size = 0;
    float sum = 0.0f;
    float energy = 0.0f;
    double kaiserAttenuation = 170.0;  // dB, Kaiser windows only
};

// Rebuilds `window` with `size` weights of shape `type`. With `complementary`
// set, weight i of the first half becomes one minus weight i of the second
// half. Throws "Unknown signal window type." for a type outside the table
// (the record then holds the new type and size and a sum of 0), and refuses a
// negative size before touching the record. A window of one weight is 1.0
// except for the Kaiser shape, whose periodic form is defined there.
void YMakeSignalWindow(YSignalWindow& window, int size, YSignalWindowType::Enum type, bool complementary);

// The order-zero modified Bessel function by its power series, as the Kaiser
// shape uses it.
double YBesselI0(double z);
