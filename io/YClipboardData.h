#pragma once

#include "core/YString.h"
#include "core/YTypes.h"

class YMemoryStream;

// The clipboard as the rest of the framework reads it: data kept by type
// name. This store lives in the process; the window system's clipboard
// takes its place once it exists.

// Gives the data of the named type to the stream as its content, read from
// the start. Throws "Clipboard is empty." (code 0) when there is none.
void YReadClipboardData(const YString& type, YMemoryStream& stream);
// Replaces the clipboard's content by count bytes of the named type.
void YWriteClipboardData(const YString& type, const void* data, int32 count);
// Empties the clipboard.
void YClearClipboard();
