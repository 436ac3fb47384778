/*
 * Answers the pasteboard and drag calls from state kept in memory. References to the clipboard
 * share the world's one store, while any other name gets a store of its own, so a clear through
 * one clipboard reference shows at the next PasteboardSynchronize of another. PasteboardClear
 * takes the ownership that PasteboardPutItemFlavor checks, so a writer clears first. With a native
 * form running, clipboard clears, puts and synchronizations involve it too, and dragging out is
 * refused. The Headless functions play the outside world: they script results, write the clipboard
 * as another program and drop items on a window's handlers.
 */
#include "platform/YCarbonPasteboard.h"

#include <algorithm>
#include <cstring>

#include "platform/YCarbonWorld.h"

namespace YCarbon {

const char* const kPasteboardClipboard = "com.apple.pasteboard.clipboard";
const char* const kPasteboardUniqueName = "";
const char* const kUTTypeFileURL = "public.file-url";

namespace {

// A scripted failure of the named call, once.
bool Fails(const char* call, OSStatus* status) {
    World& w = TheWorld();
    auto it = w.pasteboardFailures.find(call);
    // The status stays unset here, so callers may read it only after a true result.
    if (it == w.pasteboardFailures.end()) return false;
    *status = it->second;
    // Erased once its status is read, so the next call by this name runs normally.
    w.pasteboardFailures.erase(it);
    return true;
}

// Changes ASCII letters only, whatever the locale, so the bytes of UTF-8 text pass through
// untouched.
std::string Lower(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// The public types the framework meets, each with the type it is a kind of.
const char* ParentType(const std::string& type) {
    // Each type has one parent here, and the names are lower case because UTTypeConformsTo lowers
    // its arguments before asking. A type without a row, such as public.item, ends the walk.
    static const char* const table[][2] = {
        {"public.utf16-plain-text", "public.plain-text"},
        {"public.utf8-plain-text", "public.plain-text"},
        {"public.utf16-external-plain-text", "public.plain-text"},
        {"public.plain-text", "public.text"},
        {"public.xml", "public.text"},
        {"public.text", "public.data"},
        {"public.file-url", "public.url"},
        {"public.url", "public.data"},
        {"public.data", "public.item"},
    };
    for (const auto& row : table)
        if (type == row[0]) return row[1];
    return nullptr;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// The clipboard store is emptied in place, so references that point to it stay valid. The counts
// of live drags and pasteboards are kept, since their objects still exist.
void ResetPasteboards() {
    World& w = TheWorld();
    w.clipboard = PasteboardStore{};
    w.pasteboardFailures.clear();
    w.forceSync = false;
    w.forcedSyncFlags = 0;
    w.trackDragResult = noErr;
    w.trackedDrags.clear();
}

OSStatus PasteboardCreate(const char* name, PasteboardRef* out) {
    if (!out) return paramErr;
    *out = nullptr;
    OSStatus status;
    // The result is already null at this point, so a scripted failure leaves the caller no stale
    // reference.
    if (Fails("create", &status)) return status;
    World& w = TheWorld();
    Pasteboard* p = new Pasteboard;
    if (name && std::strcmp(name, kPasteboardClipboard) == 0) {
        p->store = &w.clipboard;
        p->isClipboard = true;
    } else {
        p->store = new PasteboardStore;
        // Marks the store for deletion with this reference. The clipboard's store belongs to the
        // world and must outlive every reference to it.
        p->ownsStore = true;
    }
    // Starts level with the store, so changes made before this reference existed do not count as
    // modifications for it.
    p->seenChangeCount = p->store->changeCount;
    ++w.livePasteboards;
    *out = p;
    return noErr;
}

// Null is ignored and does not touch the live count. A drag made from this pasteboard keeps the
// bare pointer, so release it only after the drag has been tracked.
void PasteboardRelease(PasteboardRef pasteboard) {
    if (!pasteboard) return;
    if (pasteboard->ownsStore) delete pasteboard->store;
    delete pasteboard;
    --TheWorld().livePasteboards;
}

OSStatus PasteboardClear(PasteboardRef pasteboard) {
    if (!pasteboard) return paramErr;
    OSStatus status;
    if (Fails("clear", &status)) return status;
    PasteboardStore& s = *pasteboard->store;
    s.items.clear();
    s.ownedByUs = true;
    ++s.changeCount;
    // The caller's own clear is not reported back to it as a modification; other references to the
    // same store still hold the older count and will see one.
    pasteboard->seenChangeCount = s.changeCount;
    NativeForm* native = Native();
    if (native && pasteboard->isClipboard) native->ClipboardClaimed();
    return noErr;
}

// Reports what changed since this reference last looked, then marks it as seen. If another
// clipboard reference of this process clears, the next call gives modified and owner together, and
// the one after that gives owner alone.
uint32_t PasteboardSynchronize(PasteboardRef pasteboard) {
    if (!pasteboard) return 0;
    World& w = TheWorld();
    if (pasteboard->isClipboard && w.forceSync) {
        // Used up by one call. The seen count is left alone, so a real change is still reported by
        // the next synchronization.
        w.forceSync = false;
        return w.forcedSyncFlags;
    }
    PasteboardStore& s = *pasteboard->store;
    NativeForm* native = Native();
    // Must come before the flags are worked out, as the fetch may change the store they are read
    // from. While this process owns the clipboard the store is already the truth, and nothing is
    // fetched.
    if (native && pasteboard->isClipboard && !s.ownedByUs) native->ClipboardFetch(s);
    uint32_t flags = 0;
    if (pasteboard->seenChangeCount != s.changeCount) flags |= kPasteboardModified;
    if (s.ownedByUs) flags |= kPasteboardClientIsOwner;
    pasteboard->seenChangeCount = s.changeCount;
    return flags;
}

OSStatus PasteboardPutItemFlavor(PasteboardRef pasteboard, PasteboardItemID item, const std::string& flavor,
                                 const std::vector<uint8_t>& data, uint32_t flags) {
    if (!pasteboard || item == 0 || flavor.empty()) return paramErr;
    OSStatus status;
    if (Fails("put", &status)) return status;
    PasteboardStore& s = *pasteboard->store;
    // After an external write the process is no longer the owner, and puts fail until
    // PasteboardClear takes the clipboard back.
    if (!s.ownedByUs) return notPasteboardOwnerErr;
    NativeForm* native = Native();
    if (native && pasteboard->isClipboard && !native->ClipboardFits(data.size())) return memFullErr;
    auto it = std::find_if(s.items.begin(), s.items.end(), [&](const PasteboardItem& i) { return i.id == item; });
    if (it == s.items.end()) {
        s.items.push_back(PasteboardItem{item, {}});
        // Taken afresh because push_back may move the items and invalidate the old iterator.
        it = s.items.end() - 1;
    }
    // An item holds a flavor once, compared with case. A second put of it fails and the first data
    // stays.
    for (const auto& f : it->flavors)
        if (f.first == flavor) return duplicatePasteboardFlavorErr;
    it->flavors.emplace_back(flavor, data);
    return noErr;
}

OSStatus PasteboardGetItemCount(PasteboardRef pasteboard, uint32_t* count) {
    if (!pasteboard || !count) return paramErr;
    OSStatus status;
    if (Fails("count", &status)) return status;
    *count = uint32_t(pasteboard->store->items.size());
    return noErr;
}

OSStatus PasteboardGetItemIdentifier(PasteboardRef pasteboard, uint32_t index, PasteboardItemID* item) {
    if (!pasteboard || !item) return paramErr;
    OSStatus status;
    if (Fails("identifier", &status)) return status;
    const auto& items = pasteboard->store->items;
    // Positions count from 1, so index 1 is items[0]. Zero has to be refused, as the unsigned
    // subtraction below would wrap.
    if (index < 1 || index > items.size()) return badPasteboardIndexErr;
    *item = items[index - 1].id;
    return noErr;
}

OSStatus PasteboardCopyItemFlavors(PasteboardRef pasteboard, PasteboardItemID item, std::vector<std::string>* flavors) {
    if (!pasteboard || !flavors) return paramErr;
    OSStatus status;
    if (Fails("flavors", &status)) return status;
    for (const PasteboardItem& i : pasteboard->store->items)
        if (i.id == item) {
            // Cleared only once the item is found, so an unknown item leaves the caller's list as
            // it was. The names come out in the order they were put.
            flavors->clear();
            for (const auto& f : i.flavors) flavors->push_back(f.first);
            return noErr;
        }
    return badPasteboardItemErr;
}

OSStatus PasteboardCopyItemFlavorData(PasteboardRef pasteboard, PasteboardItemID item, const std::string& flavor,
                                      std::vector<uint8_t>* data) {
    if (!pasteboard || !data) return paramErr;
    OSStatus status;
    if (Fails("data", &status)) return status;
    for (const PasteboardItem& i : pasteboard->store->items) {
        if (i.id != item) continue;
        for (const auto& f : i.flavors)
            if (f.first == flavor) {
                *data = f.second;
                return noErr;
            }
        // The item exists but lacks the flavor, which is a different error from an unknown item.
        return badPasteboardFlavorErr;
    }
    return badPasteboardItemErr;
}

// Walks up the parents until the target turns up: public.utf8-plain-text reaches public.text by
// way of public.plain-text. A type conforms to itself even when the table does not know it.
bool UTTypeConformsTo(const std::string& type, const std::string& conformsTo) {
    std::string target = Lower(conformsTo);
    std::string t = Lower(type);
    // The longest chain in the table has five names; the bound only keeps the walk finite should a
    // cycle be added.
    for (int depth = 0; depth < 16; ++depth) {
        if (t == target) return true;
        const char* parent = ParentType(t);
        if (!parent) return false;
        t = parent;
    }
    return false;
}

// --- Drag and drop ----------------------------------------------------------------------

OSStatus NewDragWithPasteboard(PasteboardRef pasteboard, DragRef* out) {
    if (!pasteboard || !out) return paramErr;
    Drag* d = new Drag;
    // Only the pointer is kept: the drag does not own the pasteboard, and DisposeDrag does not
    // release it.
    d->pasteboard = pasteboard;
    ++TheWorld().liveDrags;
    *out = d;
    return noErr;
}

OSStatus DisposeDrag(DragRef drag) {
    if (!drag) return badDragRefErr;
    delete drag;
    --TheWorld().liveDrags;
    return noErr;
}

// Follows no mouse and calls no handler. It records the first item's flavors and the place of the
// drag for TrackedDrags, then returns the result set by SetTrackDragResult at once.
OSStatus TrackDrag(DragRef drag, EventRef mouseDown) {
    if (!drag) return badDragRefErr;
    // A form over a real window system does not drag out of the program.
    if (Native()) return unimpErr;
    World& w = TheWorld();
    Headless::TrackedDrag tracked;
    if (drag->pasteboard && !drag->pasteboard->store->items.empty())
        tracked.flavors = drag->pasteboard->store->items.front().flavors;
    // Without an event that carries a location, the last known mouse position stands in.
    tracked.at = mouseDown && mouseDown->hasLocation ? mouseDown->globalLocation : w.mouse;
    w.trackedDrags.push_back(tracked);
    return w.trackDragResult;
}

namespace {

// The same handler may be added more than once, each time with its own refCon.
template <typename Handler>
OSStatus AddHandler(std::vector<std::pair<Handler, void*>>& list, Handler handler, WindowRef window, void* refCon) {
    if (!handler || !IsValidWindowPtr(window)) return paramErr;
    list.emplace_back(handler, refCon);
    return noErr;
}

// Takes out the earliest entry with this function, whatever its refCon; further entries of it stay
// installed.
template <typename Handler>
OSStatus RemoveHandler(std::vector<std::pair<Handler, void*>>& list, Handler handler) {
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& h) { return h.first == handler; });
    if (it == list.end()) return paramErr;
    list.erase(it);
    return noErr;
}

}  // namespace

OSStatus InstallReceiveHandler(DragReceiveHandlerUPP handler, WindowRef window, void* refCon) {
    // Checked here although AddHandler checks again, because naming the window's list already goes
    // through the pointer.
    if (!IsValidWindowPtr(window)) return paramErr;
    return AddHandler(window->receiveHandlers, handler, window, refCon);
}

OSStatus RemoveReceiveHandler(DragReceiveHandlerUPP handler, WindowRef window) {
    if (!IsValidWindowPtr(window)) return paramErr;
    return RemoveHandler(window->receiveHandlers, handler);
}

OSStatus InstallTrackingHandler(DragTrackingHandlerUPP handler, WindowRef window, void* refCon) {
    if (!IsValidWindowPtr(window)) return paramErr;
    return AddHandler(window->trackingHandlers, handler, window, refCon);
}

OSStatus RemoveTrackingHandler(DragTrackingHandlerUPP handler, WindowRef window) {
    if (!IsValidWindowPtr(window)) return paramErr;
    return RemoveHandler(window->trackingHandlers, handler);
}

// This is how a tracking handler answers: TrackDrop returns the action that was set last.
OSStatus SetDragDropAction(DragRef drag, DragActions action) {
    if (!drag) return badDragRefErr;
    drag->dropAction = action;
    return noErr;
}

OSStatus GetDragDropAction(DragRef drag, DragActions* action) {
    if (!drag || !action) return badDragRefErr;
    *action = drag->dropAction;
    return noErr;
}

OSStatus CountDragItems(DragRef drag, uint16_t* count) {
    if (!drag || !count) return badDragRefErr;
    *count = uint16_t(drag->items.size());
    return noErr;
}

// The reference number is simply the position, counted from 1, which FindItem turns back into an
// item.
OSStatus GetDragItemReferenceNumber(DragRef drag, uint16_t index, DragItemRef* item) {
    if (!drag || !item) return badDragRefErr;
    if (index < 1 || index > drag->items.size()) return badDragItemErr;
    *item = index;
    return noErr;
}

// Null for a null drag or a number out of range, so callers need one test for both. The pointer
// holds as long as the drag's items are not changed.
static const Headless::DropItem* FindItem(DragRef drag, DragItemRef item) {
    if (!drag || item < 1 || item > drag->items.size()) return nullptr;
    return &drag->items[item - 1];
}

OSStatus GetFlavorType(DragRef drag, DragItemRef item, uint16_t index, FlavorType* type) {
    const Headless::DropItem* i = FindItem(drag, item);
    if (!i || !type) return badDragItemErr;
    // A dropped item carries exactly one flavor, so 1 is the only valid position.
    if (index != 1) return badDragFlavorErr;
    *type = i->type;
    return noErr;
}

OSStatus GetFlavorDataSize(DragRef drag, DragItemRef item, FlavorType type, int32_t* size) {
    const Headless::DropItem* i = FindItem(drag, item);
    if (!i || !size) return badDragItemErr;
    if (i->type != type) return badDragFlavorErr;
    *size = int32_t(i->data.size());
    return noErr;
}

// On entry size is the room in the buffer, on return the bytes copied. With 10 bytes of data,
// offset 4 and room for 20, it copies 6. The buffer may be null when the room is 0.
OSStatus GetFlavorData(DragRef drag, DragItemRef item, FlavorType type, void* data, int32_t* size, uint32_t offset) {
    const Headless::DropItem* i = FindItem(drag, item);
    if (!i || !size || (*size > 0 && !data)) return badDragItemErr;
    if (i->type != type) return badDragFlavorErr;
    // The offset is checked before it is subtracted, as the unsigned difference would wrap. An
    // offset equal to the data's size is allowed and copies nothing.
    if (*size < 0 || offset > i->data.size()) return paramErr;
    int32_t n = std::min<int32_t>(*size, int32_t(i->data.size() - offset));
    if (n > 0) std::memcpy(data, i->data.data() + offset, size_t(n));
    *size = n;
    return noErr;
}

std::vector<uint8_t> CFURLCreateFromFileSystemRepresentation(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                     c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            url += char(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return std::vector<uint8_t>(url.begin(), url.end());
}

bool CFURLGetFileSystemRepresentation(const std::vector<uint8_t>& url, char* buffer, int32_t maxLength) {
    if (!buffer || maxLength <= 0) return false;
    std::string text(url.begin(), url.end());
    static const char scheme[] = "file://";
    // The scheme is matched with case here; FilePathsOfUriList accepts any case and passes on a
    // rebuilt URL.
    if (text.compare(0, sizeof scheme - 1, scheme) != 0) return false;
    std::string rest = text.substr(sizeof scheme - 1);
    if (rest.compare(0, 9, "localhost") == 0) rest = rest.substr(9);
    if (rest.empty() || rest[0] != '/') return false;
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%') {
            // Both digits must lie inside the text, so a trailing "%4" is refused.
            if (i + 2 >= rest.size()) return false;
            int hi = HexDigit(rest[i + 1]), lo = HexDigit(rest[i + 2]);
            if (hi < 0 || lo < 0) return false;
            char c = char(hi * 16 + lo);
            // A zero byte would end the C string early and name a different file.
            if (c == 0) return false;
            path += c;
            i += 2;
        } else {
            path += rest[i];
        }
    }
    // A folder's URL may end in a slash; it is dropped, except for the root, whose path is nothing
    // else.
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    // The extra one is the terminating zero. A path that does not fit is refused whole rather than
    // cut, and the buffer stays untouched.
    if (int32_t(path.size()) + 1 > maxLength) return false;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return true;
}

std::vector<std::string> FilePathsOfUriList(const std::string& list, const std::string& hostName) {
    std::vector<std::string> paths;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find('\n', start);
        if (end == std::string::npos) end = list.size();
        std::string line = list.substr(start, end - start);
        start = end + 1;
        // Lines may end in CR LF as well as LF alone; a CR left on would become part of the path.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() < 5 || Lower(line.substr(0, 5)) != "file:") continue;
        std::string rest = line.substr(5);
        if (rest.compare(0, 2, "//") == 0) {
            const size_t slash = rest.find('/', 2);
            if (slash == std::string::npos) continue;
            const std::string host = Lower(rest.substr(2, slash - 2));
            // A file on another machine has no path here. An empty host, localhost and this
            // machine's own name all count as local.
            if (!host.empty() && host != "localhost" && host != Lower(hostName)) continue;
            rest = rest.substr(slash);
        } else if (rest.empty() || rest[0] != '/') {
            continue;
        }
        rest.insert(0, "file://");
        // Holds a path of up to 1023 bytes and its zero; a longer one is left out of the result.
        char path[1024];
        if (CFURLGetFileSystemRepresentation(std::vector<uint8_t>(rest.begin(), rest.end()), path, sizeof path))
            paths.push_back(path);
    }
    return paths;
}

OSStatus FSRefMakePathFromHFSFlavor(const HFSFlavor& flavor, char* buffer, int32_t maxLength) {
    if (!buffer || maxLength <= 0) return paramErr;
    size_t n = strnlen(flavor.path, sizeof flavor.path);
    // A length equal to the field's size means no terminating zero was found, and the copy of n +
    // 1 bytes would read past the field.
    if (n == 0 || n == sizeof flavor.path || flavor.path[0] != '/') return paramErr;
    if (int32_t(n) + 1 > maxLength) return paramErr;
    std::memcpy(buffer, flavor.path, n + 1);
    return noErr;
}

namespace Headless {

void ExternalClipboardWrite(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& itemFlavors) {
    ExternalClipboardWriteItems({itemFlavors});
}

// Acts as another program taking the clipboard: ownership goes, and no reference's seen count is
// raised, so each one finds a modification at its next synchronization. Items are numbered from 1
// in the order given.
void ExternalClipboardWriteItems(
    const std::vector<std::vector<std::pair<std::string, std::vector<uint8_t>>>>& items) {
    PasteboardStore& s = TheWorld().clipboard;
    s.items.clear();
    PasteboardItemID id = 1;
    for (const auto& flavors : items) s.items.push_back(PasteboardItem{id++, flavors});
    s.ownedByUs = false;
    ++s.changeCount;
}

// The names are those passed to Fails: create, clear, put, count, identifier, flavors and data. A
// failure waits until that call gets past its argument checks or ResetPasteboards runs; setting it
// again replaces the status.
void FailNextPasteboardCall(const std::string& call, OSStatus status) { TheWorld().pasteboardFailures[call] = status; }

void ForceNextSynchronize(uint32_t flags) {
    TheWorld().forceSync = true;
    TheWorld().forcedSyncFlags = flags;
}

OSStatus Drop(WindowRef window, double x, double y, const std::vector<DropItem>& items) {
    if (!IsValidWindowPtr(window)) return paramErr;
    World& w = TheWorld();
    // The point is given relative to the window: x 20 in a window whose left is 100 puts the mouse
    // at 120.
    w.mouse = HIPoint{window->bounds.left + x, window->bounds.top + y};
    // Lives only for this call and is not in the live count, so a handler must neither keep nor
    // dispose of it.
    Drag drag;
    drag.items = items;
    // A copy, because a handler may install or remove handlers while it runs, which would
    // invalidate the iterators of the window's own list.
    auto handlers = window->receiveHandlers;
    OSStatus status = eventNotHandledErr;
    // The newest handler goes first and the first noErr ends the drop. If all refuse, the status
    // is that of the oldest one, which ran last.
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
        status = it->first(window, it->second, &drag);
        if (status == noErr) break;
    }
    return status;
}

DropItem FileURLItem(const std::string& path) { return DropItem{typeFileURL, CFURLCreateFromFileSystemRepresentation(path)}; }

// The data is the struct's raw bytes, the same HFSFlavor that FSRefMakePathFromHFSFlavor reads a
// path from.
DropItem HFSItem(const std::string& path) {
    HFSFlavor flavor;
    std::strncpy(flavor.path, path.c_str(), sizeof flavor.path - 1);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&flavor);
    return DropItem{kDragFlavorTypeHFS, std::vector<uint8_t>(bytes, bytes + sizeof flavor)};
}

DragActions TrackDrop(WindowRef window, double x, double y) {
    if (!IsValidWindowPtr(window)) return kDragActionNothing;
    TheWorld().mouse = HIPoint{window->bounds.left + x, window->bounds.top + y};
    Drag drag;
    auto handlers = window->trackingHandlers;
    // Unlike in Drop, every handler runs and its result is ignored, so the oldest one has the last
    // say on the action.
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it)
        it->first(kDragTrackingInWindow, window, it->second, &drag);
    return drag.dropAction;
}

// Stays in force for later drags until it is set again or ResetPasteboards runs.
void SetTrackDragResult(OSStatus status) { TheWorld().trackDragResult = status; }
std::vector<TrackedDrag> TrackedDrags() { return TheWorld().trackedDrags; }
int32_t LiveDragCount() { return TheWorld().liveDrags; }
int32_t LivePasteboardReferences() { return TheWorld().livePasteboards; }

}  // namespace Headless

}  // namespace YCarbon
