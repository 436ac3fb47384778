#pragma once

#include "core/YString.h"
#include "core/YTypes.h"
#include "platform/YCarbonPasteboard.h"

class YByteBuffer;
class YMemoryStream;

// The system clipboard (the platform's pasteboard), by flavor name. The
// window system's clipboard operations and XML documents read and write it
// here. Every failure throws YException with code 0 and the translated
// message: "Error accessing clipboard.", "Error opening system clipboard.",
// "Error copying data to clipboard.", "Error getting data from clipboard."
// or "Clipboard is empty.".

// Replaces the clipboard's content by one item holding count bytes under
// the named flavor.
void YWriteClipboardData(const YString& type, const void* data, int32 count);
// The data of the first flavor of the clipboard's first item that conforms
// to the named type; an item without one, or empty data, is "Clipboard is
// empty." even when a later item would conform.
void YReadClipboardData(const YString& type, YByteBuffer& out);
// The same, given to the stream as its content, read from the start.
void YReadClipboardData(const YString& type, YMemoryStream& stream);
// Empties the clipboard.
void YClearClipboard();

// Empties a pasteboard for this process to write; fails with "Error opening
// system clipboard." when that fails or somebody else changed or owns it.
void YClaimPasteboard(YCarbon::PasteboardRef pasteboard);

// Releases a pasteboard reference on every way out of a scope.
struct YPasteboardHold {
    YCarbon::PasteboardRef pasteboard = nullptr;
    YPasteboardHold() = default;
    YPasteboardHold(const YPasteboardHold&) = delete;
    YPasteboardHold& operator=(const YPasteboardHold&) = delete;
    ~YPasteboardHold() {
        if (pasteboard) YCarbon::PasteboardRelease(pasteboard);
    }
};
