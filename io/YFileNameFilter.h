#pragma once

#include "core/YList.h"
#include "core/YString.h"

// Keeps the entries of a list of file names whose extension is one of the
// ';'-separated extensions (compared without regard to case; empty pieces are
// dropped), in their order; strip then cuts the last '.' and the extension
// off each kept entry. An empty extension text keeps the list as it is; a
// text of separators only empties it.
void FilterByExtensions(YList<YString>& list, const YString& extensions, bool strip);
