#pragma once

#include "core/YColor.h"
#include "core/YTypes.h"

class YAudioBuffer;
class YBitmap;

// Draws the waveform of every channel of the buffer into the bitmap, within
// its clip rectangle: samples first..last (limited to the buffer), values
// bottom..top after the scale function (0 linear, 1 magnitude, 2 square,
// 3 decibels over 90 dB, 4 decibels over 120 dB). With more samples than
// pixels along the time axis each pixel line gets a span from the smallest
// to the largest of its samples; otherwise the samples are joined by
// anti-aliased lines. Time runs along the columns, or upwards along the
// rows when vertical. The bitmap is softened at the end. A bitmap without
// pixels throws "Bitmap is not initialized."; an empty buffer draws nothing.
void YDrawWaveform(const YAudioBuffer& buffer, YBitmap& bitmap, uint8 vertical, int32 first, int32 last,
                   float bottom, float top, const YColor* spanColor, const YColor* lineColor, int32 scale);
