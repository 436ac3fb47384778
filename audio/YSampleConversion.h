#pragma once

#include "core/YTypes.h"

class YAudioBuffer;

// Packed sample layouts of audio files, always little-endian and interleaved:
// 8-bit unsigned (silence at 127), 16-bit, 24-bit (3 bytes), 32-bit integer
// and 32-bit IEEE float.

// Packs every channel of the buffer; returns L x channels x (bits / 8) bytes.
// With allocate the block is malloc'ed into *block and is the caller's to
// free; otherwise *block holds at least that many bytes (24 bits: 3 more).
// Other widths throw "Unsupported audio format to convert to.".
int32 YConvertSamples(const YAudioBuffer& buffer, void** block, bool clip, bool allocate, int32 bits,
                      bool floatSamples);

// Unpacks byteCount / (channels x bits / 8) whole frames into the buffer,
// which takes that many samples per channel. Widths other than 8, 16, 24
// and 32 throw "Invalid source bitrate."; channel counts outside 1..8 throw.
void YConvertToFloat(YAudioBuffer& buffer, const void* data, int32 byteCount, int32 bits, int32 channels,
                     bool isFloat);

// Unpacks byteCount / (bits / 8) samples of one channel into out.
void YConvertChannelToFloat(float* out, const void* data, int32 byteCount, int32 bits, bool isFloat);
