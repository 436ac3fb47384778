#pragma once

#include "core/YPathText.h"
#include "core/YString.h"

// Path arithmetic on the text alone: nothing here touches the disk or makes a
// path absolute. A '\' anywhere in a path takes precedence over '/' as the
// separator, as YExtractFileName does.
namespace YPath {
// The text before the last separator, or "/" when there is none or it is the
// first character.
YString GetParent(const YString& path);
// The path's parent joined with name.
YString GetSibling(const YString& path, const YString& name);
// The file name's text after its last '.', or the empty text.
YString GetExtension(const YString& path);
// The file name (last component only) without its extension.
YString RemoveExtension(const YString& path);
// The whole path without its file name's extension and the '.' before it;
// a copy of the path when the extension is empty.
YString StripExtension(const YString& path);
}  // namespace YPath

// The path with its extension replaced, or ".extension" appended when the
// last '.' lies in a folder name or there is none.
YString YSetFileExtension(const YString& path, const YString& extension);
