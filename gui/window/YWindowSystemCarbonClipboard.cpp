/*
 * Moves data between the application and the Mac: bytes, streams, XML and text pass through the
 * system clipboard, dropped files come in as paths, and one file at a time can be dragged out.
 * While a drag is held over a window, the tracker asks DropTarget whether a control there takes
 * files. On the drop, the receiver asks DropTarget again, collects the paths with DroppedFiles and
 * offers them to that control. The two drag callbacks find the window through the descriptor they
 * were installed with, and they keep ordinary exceptions from reaching the platform.
 */
#include <cstring>
#include <vector>

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YSharedBuffer.h"
#include "core/YTranslation.h"
#include "gui/window/YWindowSystemCarbon.h"
#include "io/YClipboardData.h"
#include "io/YMemoryStream.h"
#include "io/YXmlItem.h"

using namespace YCarbon;

// The system clipboard, files dropped on windows and files dragged out.

namespace {

const char* const kTextFlavor = "public.utf16-plain-text";

[[noreturn]] void Fail(const char* message) { throw YException(YString(), YTranslate(message), 0); }

// The length comes from the buffer's own size, so the copy does not rely on a terminating zero.
std::string Utf8(const YString& text) {
    YSharedBuffer bytes = text.EncodeUtf8(false);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), size_t(bytes.Size()));
}

// The text must end in a zero byte, which is measured but not copied. An empty text gives a buffer
// of size 0 and skips the copy.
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

// Discards its text, so the calls below leave no output.
void Trace(const YString& text) { (void)text; }

}  // namespace

// The clipboard itself is the system clipboard of io/YClipboardData.h.

void YWindowSystemCarbon::SetClipboardData(const YString& flavorName, const YByteBuffer& data) {
    YWriteClipboardData(flavorName, data.Data(), data.Size());
}

void YWindowSystemCarbon::SetClipboardStream(const YString& flavorName, YMemoryStream& stream) {
    stream.Fit();
    // The stream's length, not the buffer's size, decides how many bytes go out.
    YWriteClipboardData(flavorName, stream.GetBuffer().Data(), stream.GetLength());
}

void YWindowSystemCarbon::SetClipboardXml(const YString& flavorName, YXmlItem& item) {
    // The item is first written as UTF-8 into a temporary stream, which then goes out as any other
    // stream does.
    YMemoryStream stream;
    item.Save(stream, false, "utf-8");
    SetClipboardStream(flavorName, stream);
}

void YWindowSystemCarbon::SetClipboardText(const YString& text) {
    YSharedBuffer units = text.EncodeUtf16(true);
    YWriteClipboardData(kTextFlavor, units.Data(), units.Size());
}

void YWindowSystemCarbon::GetClipboardData(const YString& flavorName, YByteBuffer& out) {
    YReadClipboardData(flavorName, out);
}

void YWindowSystemCarbon::GetClipboardStream(const YString& flavorName, YMemoryStream& stream) {
    YReadClipboardData(flavorName, stream);
}

YString YWindowSystemCarbon::GetClipboardText() {
    YByteBuffer data;
    YReadClipboardData(kTextFlavor, data);
    // Whole units only, then the terminating one.
    int32 units = data.Size() / 2;
    // FromWide gets no length, so the extra zero unit is what ends the text. With 7 bytes of data
    // there are 3 units and a vector of 4, and the odd byte is dropped; with no data the single
    // zero gives an empty text.
    std::vector<char16> text(size_t(units) + 1, 0);
    if (units > 0) std::memcpy(text.data(), data.Data(), size_t(units) * 2);
    return YString::FromWide(text.data());
}

// --- Drag and drop --------------------------------------------------------------------

YList<YString> YWindowSystemCarbon::DroppedFiles(DragRef drag) {
    YList<YString> paths;
    Trace("Retrieving list of files");
    // The count is 16 bits wide but the loop index is 32: at 65535 items a 16-bit index would wrap
    // to 0 and the loop would not end.
    uint16_t count = 0;
    if (CountDragItems(drag, &count) != noErr) return paths;
    Trace(YString("Count: ") + YString::FromInt64(count, 10, 0, '0'));
    // Items are numbered from 1; number 0 only yields an error.
    for (uint32 index = 0; index <= count; ++index) {
        DragItemRef item = 0;
        OSStatus status = GetDragItemReferenceNumber(drag, uint16_t(index), &item);
        Trace(YString("err ") + YString::FromInt64(status, 10, 0, '0'));
        // An item that fails at one step is left out and the others are still read, so the list
        // can be shorter than the count.
        if (status != noErr) continue;
        FlavorType type = 0;
        status = GetFlavorType(drag, item, 1, &type);
        Trace(YString("flavor err ") + YString::FromInt64(status, 10, 0, '0'));
        if (status != noErr) continue;
        // Shared by both flavors. A path that cannot be converted into this buffer drops its item.
        char path[1024];
        if (type == typeFileURL) {
            Trace("URL");
            int32_t size = 0;
            if (GetFlavorDataSize(drag, item, type, &size) != noErr || size <= 0) continue;
            Trace(YString("Size: ") + YString::FromInt64(size, 10, 0, '0'));
            std::vector<uint8_t> url(static_cast<size_t>(size));
            if (GetFlavorData(drag, item, type, url.data(), &size, 0) != noErr) continue;
            // GetFlavorData writes back the size it delivered, and the URL must not carry unused
            // bytes at its end.
            url.resize(static_cast<size_t>(size));
            Trace("Converting to url data");
            Trace("Converting to path");
            if (!CFURLGetFileSystemRepresentation(url, path, sizeof path)) continue;
            Trace("Converting to string");
            paths.Add(FromUtf8(path));
        } else if (type == kDragFlavorTypeHFS) {
            Trace("HFS");
            // The record has a fixed layout, so data of another size is refused rather than read
            // half filled.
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

// Starts at the deepest control under the pointer and climbs to the first one that accepts files,
// so a panel can take a drop made on a label inside it. The result is null when a modal window
// blocks this one or when nobody up to the root accepts.
YControl* YWindowSystemCarbon::DropTarget(YCarbonWindowDescriptor* d) {
    if (!d || !d->control || !d->system) return nullptr;
    YWindowSystemCarbon* system = d->system;
    YControl* window = d->control;
    if (system->BlockingModalWindow(window)) return nullptr;
    Point pointer{0, 0};
    system->GetMousePosition(window, &pointer);
    YControl* target = system->DeepestChildAt(window, pointer.x, pointer.y);
    if (!target) target = window;
    while (target && !system->HasControlFlag(target, ControlFlag::AcceptsDroppedFiles))
        target = system->ParentOf(target);
    return target;
}

OSStatus YWindowSystemCarbon::YWindowSystemCarbonDragReceiver(WindowRef, void* descriptor, DragRef drag) {
    Trace("YWindowSystemCarbonDragReceiver");
    auto* d = static_cast<YCarbonWindowDescriptor*>(descriptor);
    try {
        YControl* target = DropTarget(d);
        if (!target) return noErr;
        YList<YString> paths = DroppedFiles(drag);
        // DropTarget returns null for a null descriptor or system, so both are valid here.
        d->system->OfferDroppedFiles(target, paths);
    } catch (const YException&) {
    } catch (const YCarbon::LoopGuardFailure&) {
        throw;  // a loop that never ends fails; it is not swallowed
    } catch (...) {
    }
    return noErr;
}

OSStatus YWindowSystemCarbon::YWindowSystemCarbonDragTracker(DragTrackingMessage message, WindowRef, void* descriptor,
                                                             DragRef drag) {
    if (message != kDragTrackingInWindow) return noErr;
    // Stays in force when the lookup throws, so a failed query shows the drag as refused.
    DragActions action = kDragActionNothing;
    try {
        if (DropTarget(static_cast<YCarbonWindowDescriptor*>(descriptor))) action = kDragActionCopy;
    } catch (const YException&) {
    } catch (const YCarbon::LoopGuardFailure&) {
        throw;
    } catch (...) {
    }
    SetDragDropAction(drag, action);
    return noErr;
}

void YWindowSystemCarbon::DragFile(const YString& path) {
    std::string utf8 = Utf8(path);
    YPasteboardHold hold;
    // A uniquely named pasteboard keeps the drag from overwriting what the user has copied.
    if (PasteboardCreate(kPasteboardUniqueName, &hold.pasteboard) != noErr) Fail("Cannot create pasteboard.");
    // Carbon takes flavors from the pasteboard's owner, so the claim has to come before the put.
    YClaimPasteboard(hold.pasteboard);
    // The file-URL flavor carries a URL, as receivers read it.
    std::vector<uint8_t> bytes = CFURLCreateFromFileSystemRepresentation(utf8);
    if (PasteboardPutItemFlavor(hold.pasteboard, 1, kUTTypeFileURL, bytes, kPasteboardFlavorNoFlags) != noErr)
        Fail("Error copying data to clipboard.");
    DragRef drag = nullptr;
    if (NewDragWithPasteboard(hold.pasteboard, &drag) != noErr) Fail("Cannot create drag & drop.");
    HIPoint at;
    GetGlobalMouse(&at);
    // TrackDrag wants the mouse-down that began the drag. The caller passes none, so one is made
    // up at the current pointer position.
    EventRef down = CreateEvent(kEventClassMouse, kEventMouseDown, GetCurrentEventTime(), kEventAttributeNone);
    down->hasLocation = true;
    down->globalLocation = at;
    OSStatus status = TrackDrag(drag, down);
    // The event and the drag are released before the status is looked at, so the failing path
    // frees them too.
    ReleaseEvent(down);
    DisposeDrag(drag);
    if (status == noErr) return;
    throw YException(YString(), YString::FromInt64(status, 10, 0, '0') + YTranslate("Cannot perform drag & drop."), 0);
}
