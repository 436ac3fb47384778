#pragma once

#include "core/YTypes.h"

class YStream;

// Writes count bytes of a sequence seeded from the current local time (not
// for secrets), at most 8 bytes per Write.
void YWriteRandomBytes(YStream& stream, int32 count);
// The same sequence from a given seed time t: k = t x 0xABCDEF12, state =
// k + k x t; per piece state = state x 214013 + 2531011 and its first bytes
// in little-endian order are written.
void YWriteRandomBytesFrom(YStream& stream, int32 count, int64 t);
