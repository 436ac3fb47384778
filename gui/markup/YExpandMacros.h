#pragma once

#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"

// Replaces, in passes, every occurrence of keys[i] in text (ASCII case
// ignored) by values[i], in key order, until a pass replaces nothing; so
// macros inside values are expanded too, and of two equal keys only the
// first ever matches. Returns the number of replacements of all passes.
//
// A value may lead to a key whose value leads back to it; such tables would
// expand without end. Values that merely name other keys need at most one
// replacing pass per key, so a pass beyond that throws YException
// "The macros in \"{0}\" expand without end." (with the original text) and
// leaves text as it was. Lists of different lengths throw as well.
int32 YExpandMacros(YString& text, const YList<YString>& keys, const YList<YString>& values);
