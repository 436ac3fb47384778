/*
 * Moves data between the program and the system pasteboard, one flavor at a time. Each clipboard
 * operation opens its own reference in a YPasteboardHold, so that an exception releases it too.
 * Writing and clearing first take ownership through YClaimPasteboard, while reading only
 * synchronizes and searches the first item. A platform call that returns an error ends in an
 * exception from Fail.
 */
#include "io/YClipboardData.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/YByteBuffer.h"
#include "core/YException.h"
#include "core/YSharedBuffer.h"
#include "core/YTranslation.h"
#include "io/YMemoryStream.h"

using namespace YCarbon;

namespace {

[[noreturn]] void Fail(const char* message) { throw YException(YString(), YTranslate(message), 0); }

std::string FlavorName(const YString& type) {
    YSharedBuffer bytes = type.EncodeUtf8(false);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), size_t(bytes.Size()));
}

void OpenClipboard(YPasteboardHold& hold) {
    if (PasteboardCreate(kPasteboardClipboard, &hold.pasteboard) != noErr) Fail("Error accessing clipboard.");
}

}  // namespace

void YClaimPasteboard(PasteboardRef pasteboard) {
    // Clearing makes this process the owner, which it must be to put items, so it comes first. The
    // flags then tell whether another process has stepped in since.
    if (PasteboardClear(pasteboard) != noErr) Fail("Error opening system clipboard.");
    uint32 flags = PasteboardSynchronize(pasteboard);
    if ((flags & kPasteboardModified) || !(flags & kPasteboardClientIsOwner)) Fail("Error opening system clipboard.");
}

void YWriteClipboardData(const YString& type, const void* data, int32 count) {
    // Checked before the clipboard is claimed, so that a bad call leaves its content alone.
    if (count < 0 || (count > 0 && !data))
        throw YException(YString(), YString("Invalid clipboard data."), YException::kInvalidArgument);
    YPasteboardHold hold;
    OpenClipboard(hold);
    // From here on the old content is gone, even if putting the new item fails.
    YClaimPasteboard(hold.pasteboard);
    const uint8* bytes = static_cast<const uint8*>(data);
    std::vector<uint8_t> copy(bytes, bytes + count);
    if (PasteboardPutItemFlavor(hold.pasteboard, 1, FlavorName(type), copy, kPasteboardFlavorNoFlags) != noErr)
        Fail("Error copying data to clipboard.");
}

void YReadClipboardData(const YString& type, YByteBuffer& out) {
    YPasteboardHold hold;
    OpenClipboard(hold);
    PasteboardSynchronize(hold.pasteboard);
    uint32 count = 0;
    if (PasteboardGetItemCount(hold.pasteboard, &count) != noErr) Fail("Error accessing clipboard.");
    if (count == 0) Fail("Clipboard is empty.");
    PasteboardItemID item = 0;
    std::vector<std::string> flavors;
    // Pasteboard items are numbered from 1.
    if (PasteboardGetItemIdentifier(hold.pasteboard, 1, &item) != noErr ||
        PasteboardCopyItemFlavors(hold.pasteboard, item, &flavors) != noErr)
        Fail("Error accessing clipboard.");
    std::string wanted = FlavorName(type);
    for (const std::string& flavor : flavors) {
        // The offered flavor has to conform to the wanted one, not the reverse:
        // public.utf8-plain-text satisfies a request for public.plain-text.
        if (!UTTypeConformsTo(flavor, wanted)) continue;
        std::vector<uint8_t> bytes;
        if (PasteboardCopyItemFlavorData(hold.pasteboard, item, flavor, &bytes) != noErr)
            Fail("Error getting data from clipboard.");
        if (bytes.empty()) break;
        // The caller's buffer is changed only once data has arrived; every failure above leaves it
        // as it was.
        out.Resize(int32(bytes.size()));
        std::memcpy(out.Data(), bytes.data(), bytes.size());
        return;
    }
    Fail("Clipboard is empty.");
}

void YReadClipboardData(const YString& type, YMemoryStream& stream) {
    YSharedBuffer shared;
    // Throws before the stream is touched, so a failed read leaves its content in place.
    YReadClipboardData(type, shared.Writable());
    stream.AttachShared(shared);
}

void YClearClipboard() {
    YPasteboardHold hold;
    OpenClipboard(hold);
    YClaimPasteboard(hold.pasteboard);
}
