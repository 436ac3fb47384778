#include <cstring>
#include <vector>

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YSharedBuffer.h"
#include "core/YTranslation.h"
#include "gui/window/YWindowSystemCarbon.h"
#include "io/YMemoryStream.h"
#include "io/YXmlItem.h"

using namespace YCarbon;

// The system clipboard, files dropped on windows and files dragged out.

namespace {

const char* const kTextFlavor = "public.utf16-plain-text";

[[noreturn]] void Fail(const char* message) { throw YException(YString(), YTranslate(message), 0); }

// Releases the pasteboard on every way out.
struct PasteboardHold {
    PasteboardRef pasteboard = nullptr;
    ~PasteboardHold() {
        if (pasteboard) PasteboardRelease(pasteboard);
    }
};

std::string Utf8(const YString& text) {
    YSharedBuffer bytes = text.EncodeUtf8(false);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), size_t(bytes.Size()));
}

YString FromUtf8(const char* text) {
    YSharedBuffer bytes;
    YByteBuffer& buffer = bytes.Writable();
    int32 n = int32(std::strlen(text));
    buffer.Resize(n);
    if (n > 0) std::memcpy(buffer.Data(), text, size_t(n));
    YString result;
    result.AssignUtf8(bytes);
    return result;
}

// Clears the pasteboard for this process to write: fails when somebody
// else changed it meanwhile or it is not ours.
void ClearForWriting(PasteboardRef pasteboard) {
    if (PasteboardClear(pasteboard) != noErr) Fail("Error opening system clipboard.");
    uint32 flags = PasteboardSynchronize(pasteboard);
    if ((flags & kPasteboardModified) || !(flags & kPasteboardClientIsOwner)) Fail("Error opening system clipboard.");
}

void Trace(const YString& text) { (void)text; }

}  // namespace

void YWindowSystemCarbon::SetClipboardData(const YString& flavorName, const YByteBuffer& data) {
    PasteboardHold hold;
    if (PasteboardCreate(kPasteboardClipboard, &hold.pasteboard) != noErr) Fail("Error accessing clipboard.");
    ClearForWriting(hold.pasteboard);
    std::vector<uint8_t> bytes(data.Data(), data.Data() + data.Size());
    if (PasteboardPutItemFlavor(hold.pasteboard, 1, Utf8(flavorName), bytes, kPasteboardFlavorNoFlags) != noErr)
        Fail("Error copying data to clipboard.");
}

void YWindowSystemCarbon::SetClipboardStream(const YString& flavorName, YMemoryStream& stream) {
    stream.Fit();
    YByteBuffer data;
    int32 length = stream.GetLength();
    data.Resize(length);
    if (length > 0) std::memcpy(data.Data(), stream.GetBuffer().Data(), size_t(length));
    SetClipboardData(flavorName, data);
}

void YWindowSystemCarbon::SetClipboardXml(const YString& flavorName, YXmlItem& item) {
    YMemoryStream stream;
    item.Save(stream, false, "utf-8");
    SetClipboardStream(flavorName, stream);
}

void YWindowSystemCarbon::SetClipboardText(const YString& text) {
    YSharedBuffer units = text.EncodeUtf16(true);
    YByteBuffer data;
    data.Resize(units.Size());
    if (units.Size() > 0) std::memcpy(data.Data(), units.Data(), size_t(units.Size()));
    SetClipboardData(kTextFlavor, data);
}

void YWindowSystemCarbon::GetClipboardData(const YString& flavorName, YByteBuffer& out) {
    PasteboardHold hold;
    if (PasteboardCreate(kPasteboardClipboard, &hold.pasteboard) != noErr) Fail("Error accessing clipboard.");
    PasteboardSynchronize(hold.pasteboard);
    uint32 count = 0;
    if (PasteboardGetItemCount(hold.pasteboard, &count) != noErr) Fail("Error accessing clipboard.");
    if (count == 0) Fail("Clipboard is empty.");
    PasteboardItemID item = 0;
    std::vector<std::string> flavors;
    if (PasteboardGetItemIdentifier(hold.pasteboard, 1, &item) != noErr ||
        PasteboardCopyItemFlavors(hold.pasteboard, item, &flavors) != noErr)
        Fail("Error accessing clipboard.");
    std::string wanted = Utf8(flavorName);
    for (const std::string& flavor : flavors) {
        if (!UTTypeConformsTo(flavor, wanted)) continue;
        std::vector<uint8_t> bytes;
        if (PasteboardCopyItemFlavorData(hold.pasteboard, item, flavor, &bytes) != noErr)
            Fail("Error getting data from clipboard.");
        if (bytes.empty()) break;
        out.Resize(int32(bytes.size()));
        std::memcpy(out.Data(), bytes.data(), bytes.size());
        return;
    }
    Fail("Clipboard is empty.");
}

void YWindowSystemCarbon::GetClipboardStream(const YString& flavorName, YMemoryStream& stream) {
    YByteBuffer data;
    GetClipboardData(flavorName, data);
    YSharedBuffer shared;
    shared.Writable().Assign(data);
    stream.AttachShared(shared);
}

YString YWindowSystemCarbon::GetClipboardText() {
    YByteBuffer data;
    GetClipboardData(kTextFlavor, data);
    // Whole units only, then the terminating one.
    int32 units = data.Size() / 2;
    std::vector<char16> text(size_t(units) + 1, 0);
    if (units > 0) std::memcpy(text.data(), data.Data(), size_t(units) * 2);
    return YString::FromWide(text.data());
}

// --- Drag and drop --------------------------------------------------------------------

YList<YString> YWindowSystemCarbon::DroppedFiles(DragRef drag) {
    YList<YString> paths;
    Trace("Retrieving list of files");
    uint16_t count = 0;
    if (CountDragItems(drag, &count) != noErr) return paths;
    Trace(YString("Count: ") + YString::FromInt64(count, 10, 0, '0'));
    // Items are numbered from 1; number 0 only yields an error.
    for (uint32 index = 0; index <= count; ++index) {
        DragItemRef item = 0;
        OSStatus status = GetDragItemReferenceNumber(drag, uint16_t(index), &item);
        Trace(YString("err ") + YString::FromInt64(status, 10, 0, '0'));
        if (status != noErr) continue;
        FlavorType type = 0;
        status = GetFlavorType(drag, item, 1, &type);
        Trace(YString("flavor err ") + YString::FromInt64(status, 10, 0, '0'));
        if (status != noErr) continue;
        char path[1024];
        if (type == typeFileURL) {
            Trace("URL");
            int32_t size = 0;
            if (GetFlavorDataSize(drag, item, type, &size) != noErr || size <= 0) continue;
            Trace(YString("Size: ") + YString::FromInt64(size, 10, 0, '0'));
            std::vector<uint8_t> url(static_cast<size_t>(size));
            if (GetFlavorData(drag, item, type, url.data(), &size, 0) != noErr) continue;
            url.resize(static_cast<size_t>(size));
            Trace("Converting to url data");
            Trace("Converting to path");
            if (!CFURLGetFileSystemRepresentation(url, path, sizeof path)) continue;
            Trace("Converting to string");
            paths.Add(FromUtf8(path));
        } else if (type == kDragFlavorTypeHFS) {
            Trace("HFS");
            HFSFlavor flavor;
            int32_t size = int32_t(sizeof flavor);
            if (GetFlavorData(drag, item, type, &flavor, &size, 0) != noErr || size != int32_t(sizeof flavor))
                continue;
            if (FSRefMakePathFromHFSFlavor(flavor, path, sizeof path) != noErr) continue;
            paths.Add(FromUtf8(path));
        }
    }
    return paths;
}

OSStatus YWindowSystemCarbon::YWindowSystemCarbonDragReceiver(WindowRef, void* descriptor, DragRef drag) {
    Trace("YWindowSystemCarbonDragReceiver");
    auto* d = static_cast<YCarbonWindowDescriptor*>(descriptor);
    if (!d || !d->control || !d->system) return noErr;
    YWindowSystemCarbon* system = d->system;
    try {
        YControl* window = d->control;
        if (system->BlockingModalWindow(window)) return noErr;
        Point pointer{0, 0};
        system->GetMousePosition(window, &pointer);
        YControl* target = system->DeepestChildAt(window, pointer.x, pointer.y);
        if (!target) target = window;
        while (target && !system->HasControlFlag(target, ControlFlag::AcceptsDroppedFiles))
            target = system->ParentOf(target);
        if (!target) return noErr;
        YList<YString> paths = DroppedFiles(drag);
        system->OfferDroppedFiles(target, paths);
    } catch (const YException&) {
    } catch (...) {
    }
    return noErr;
}

void YWindowSystemCarbon::DragFile(const YString& path) {
    std::string utf8 = Utf8(path);
    PasteboardHold hold;
    if (PasteboardCreate(kPasteboardUniqueName, &hold.pasteboard) != noErr) Fail("Cannot create pasteboard.");
    ClearForWriting(hold.pasteboard);
    // The file-URL flavor carries a URL, as receivers read it.
    std::vector<uint8_t> bytes = CFURLCreateFromFileSystemRepresentation(utf8);
    if (PasteboardPutItemFlavor(hold.pasteboard, 1, kUTTypeFileURL, bytes, kPasteboardFlavorNoFlags) != noErr)
        Fail("Error copying data to clipboard.");
    DragRef drag = nullptr;
    if (NewDragWithPasteboard(hold.pasteboard, &drag) != noErr) Fail("Cannot create drag & drop.");
    HIPoint at;
    GetGlobalMouse(&at);
    EventRef down = CreateEvent(kEventClassMouse, kEventMouseDown, GetCurrentEventTime(), kEventAttributeNone);
    down->hasLocation = true;
    down->globalLocation = at;
    OSStatus status = TrackDrag(drag, down);
    ReleaseEvent(down);
    DisposeDrag(drag);
    if (status == noErr) return;
    throw YException(YString(), YString::FromInt64(status, 10, 0, '0') + YTranslate("Cannot perform drag & drop."), 0);
}
