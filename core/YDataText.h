#pragma once

#include "core/YString.h"
#include "core/YTypes.h"

// A dotted quad (a four-part version or an IPv4 address) in a uint32: the
// first number in bits 24 to 31, the last in bits 0 to 7.

// Reads "a.b.c.d". 0 on success with the quad stored; 1 when a number is
// missing, does not begin with a digit or '-', or lies outside 0 to 255,
// with out left untouched.
int32 YParseVersion(uint32& out, const YString& text);
// "192.168.0.1"
YString YVersionToText(uint32 quad);
