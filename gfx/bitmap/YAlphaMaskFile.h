#pragma once

class YAlphaMask;
class YStream;

// The mask file, little-endian: int32 width, int32 height, int16 tiles per
// row, int16 tile rows, two int32 zeros; then per 16 x 16 tile, rows from the
// top, a state word (0: a word whose low byte is the tile's value follows;
// 1: its 256 coverage bytes follow); then "MASK".

// Compacts the mask, then writes it.
void YWriteAlphaMask(YAlphaMask& mask, YStream& stream);
// Replaces the mask with the file's, without a span list. Malformed input
// throws and leaves the mask as it was.
void YReadAlphaMask(YAlphaMask& mask, YStream& stream);
