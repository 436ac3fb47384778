#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/YCarbon.h"
#include "platform/YCarbonWindows.h"

// The pasteboard and drag and drop of the headless window system: the
// clipboard is a table in memory that other "applications" (tests) may
// change; drags are recorded; drops are scripted.
namespace YCarbon {

struct Pasteboard;
using PasteboardRef = Pasteboard*;
using PasteboardItemID = uintptr_t;

// The names of the system clipboard and of a new unique pasteboard.
extern const char* const kPasteboardClipboard;
extern const char* const kPasteboardUniqueName;

enum : uint32_t { kPasteboardModified = 1u << 0, kPasteboardClientIsOwner = 1u << 1 };
enum : uint32_t { kPasteboardFlavorNoFlags = 0 };

extern const char* const kUTTypeFileURL;

// Each call opens a reference; release it with PasteboardRelease.
OSStatus PasteboardCreate(const char* name, PasteboardRef* out);
void PasteboardRelease(PasteboardRef pasteboard);
// Empties it; the caller becomes its owner.
OSStatus PasteboardClear(PasteboardRef pasteboard);
// kPasteboardModified when it changed since this reference last looked,
// kPasteboardClientIsOwner while the last clear was through this process.
uint32_t PasteboardSynchronize(PasteboardRef pasteboard);
OSStatus PasteboardPutItemFlavor(PasteboardRef pasteboard, PasteboardItemID item, const std::string& flavor,
                                 const std::vector<uint8_t>& data, uint32_t flags);
OSStatus PasteboardGetItemCount(PasteboardRef pasteboard, uint32_t* count);
// Items are numbered from 1.
OSStatus PasteboardGetItemIdentifier(PasteboardRef pasteboard, uint32_t index, PasteboardItemID* item);
OSStatus PasteboardCopyItemFlavors(PasteboardRef pasteboard, PasteboardItemID item, std::vector<std::string>* flavors);
OSStatus PasteboardCopyItemFlavorData(PasteboardRef pasteboard, PasteboardItemID item, const std::string& flavor,
                                      std::vector<uint8_t>* data);
// True when the type is the other or a kind of it (a small fixed hierarchy
// of the public types; names compare without regard to case).
bool UTTypeConformsTo(const std::string& type, const std::string& conformsTo);

// --- Drag and drop ---------------------------------------------------------------

using DragRef = Drag*;
using DragItemRef = uint32_t;
using FlavorType = uint32_t;
constexpr FlavorType kDragFlavorTypeHFS = FourCC("hfs ");
constexpr FlavorType typeFileURL = FourCC("furl");

// The file flavor of a drop: the record names the file by its path.
struct HFSFlavor {
    uint32_t fileType = 0;
    uint32_t fileCreator = 0;
    uint16_t fdFlags = 0;
    char path[1024] = {};
};

OSStatus NewDragWithPasteboard(PasteboardRef pasteboard, DragRef* out);
OSStatus DisposeDrag(DragRef drag);
// Tracks the drag from a mouse-down event; the headless form records it and
// answers the scripted status (noErr by default).
OSStatus TrackDrag(DragRef drag, EventRef mouseDown);

using DragReceiveHandlerUPP = OSStatus (*)(WindowRef window, void* refCon, DragRef drag);
OSStatus InstallReceiveHandler(DragReceiveHandlerUPP handler, WindowRef window, void* refCon);
OSStatus RemoveReceiveHandler(DragReceiveHandlerUPP handler, WindowRef window);

// While a drag moves over a window its tracking handlers say, through the
// drop action, whether a drop there would be taken.
using DragTrackingMessage = int16_t;
constexpr DragTrackingMessage kDragTrackingInWindow = 3;
using DragActions = uint32_t;
constexpr DragActions kDragActionNothing = 0;
constexpr DragActions kDragActionCopy = 1;
using DragTrackingHandlerUPP = OSStatus (*)(DragTrackingMessage message, WindowRef window, void* refCon, DragRef drag);
OSStatus InstallTrackingHandler(DragTrackingHandlerUPP handler, WindowRef window, void* refCon);
OSStatus RemoveTrackingHandler(DragTrackingHandlerUPP handler, WindowRef window);
OSStatus SetDragDropAction(DragRef drag, DragActions action);
OSStatus GetDragDropAction(DragRef drag, DragActions* action);

OSStatus CountDragItems(DragRef drag, uint16_t* count);
// Items are numbered from 1.
OSStatus GetDragItemReferenceNumber(DragRef drag, uint16_t index, DragItemRef* item);
OSStatus GetFlavorType(DragRef drag, DragItemRef item, uint16_t index, FlavorType* type);
OSStatus GetFlavorDataSize(DragRef drag, DragItemRef item, FlavorType type, int32_t* size);
// Copies up to *size bytes; *size becomes the count copied.
OSStatus GetFlavorData(DragRef drag, DragItemRef item, FlavorType type, void* data, int32_t* size, uint32_t offset);

// The bytes of the file URL of an absolute path ("file://" and the path,
// bytes other than letters, digits and "/-_.~" escaped).
std::vector<uint8_t> CFURLCreateFromFileSystemRepresentation(const std::string& path);
// The path of a file URL ("file://" with an optional "localhost", escapes
// decoded); false for another scheme, a bad escape or a path longer than
// maxLength - 1 bytes.
bool CFURLGetFileSystemRepresentation(const std::vector<uint8_t>& url, char* buffer, int32_t maxLength);
// The local paths of a list of URIs (one a line, "#" lines are comments):
// file URIs with no host, "localhost" or the host named; every other URI,
// and one with a bad escape or an escaped zero byte, is left out.
std::vector<std::string> FilePathsOfUriList(const std::string& list, const std::string& hostName);
// The path of the file an HFS flavor names.
OSStatus FSRefMakePathFromHFSFlavor(const HFSFlavor& flavor, char* buffer, int32_t maxLength);

namespace Headless {
// Another application puts data on the clipboard (it becomes its owner).
void ExternalClipboardWrite(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& itemFlavors);
// Another application puts several items on the clipboard, each with its flavors.
void ExternalClipboardWriteItems(
    const std::vector<std::vector<std::pair<std::string, std::vector<uint8_t>>>>& items);
// The next pasteboard call of this name answers this status ("create",
// "clear", "put", "count", "identifier", "flavors", "data").
void FailNextPasteboardCall(const std::string& call, OSStatus status);
// The next PasteboardSynchronize of the clipboard reports these flags.
void ForceNextSynchronize(uint32_t flags);

struct DropItem {
    FlavorType type;
    std::vector<uint8_t> data;
};
// Drops the items on the window at its content point: every installed
// receive handler of the window is called, last installed first.
OSStatus Drop(WindowRef window, double x, double y, const std::vector<DropItem>& items);
// Builds the data of a file-URL item and of an HFS item for a path.
DropItem FileURLItem(const std::string& path);
DropItem HFSItem(const std::string& path);
// A drag held over the window at its content point: the action its
// tracking handlers choose (nothing when none takes it).
DragActions TrackDrop(WindowRef window, double x, double y);

void SetTrackDragResult(OSStatus status);
struct TrackedDrag {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> flavors;
    HIPoint at;
};
// The drags tracked since Reset, oldest first.
std::vector<TrackedDrag> TrackedDrags();
int32_t LiveDragCount();
int32_t LivePasteboardReferences();
}  // namespace Headless

}  // namespace YCarbon
