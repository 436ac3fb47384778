#include "io/YClipboardData.h"

#include <mutex>
#include <vector>

#include "core/YException.h"
#include "core/YSharedBuffer.h"
#include "core/YTranslation.h"
#include "io/YMemoryStream.h"

namespace {

// One item with one flavour, as a system clipboard holds after a copy.
struct ClipboardStore {
    std::mutex lock;
    YString type;
    std::vector<uint8> data;
    bool full = false;
};

ClipboardStore& Store() {
    static ClipboardStore* store = new ClipboardStore;  // lives as long as the process
    return *store;
}

}  // namespace

void YReadClipboardData(const YString& type, YMemoryStream& stream) {
    ClipboardStore& store = Store();
    std::lock_guard<std::mutex> guard(store.lock);
    if (!store.full || YString::CompareNoCase(store.type, 0, type, 0, 0x7FFFFFFF) != 0 || store.data.empty())
        throw YException(YString(), YTranslate("Clipboard is empty."), YException::kGeneral);
    YSharedBuffer buffer;
    buffer.Resize(int32(store.data.size()));
    std::copy(store.data.begin(), store.data.end(), buffer.Writable().Data());
    stream.AttachShared(buffer);
}

void YWriteClipboardData(const YString& type, const void* data, int32 count) {
    if (count < 0 || (count > 0 && !data))
        throw YException(YString(), YString("Invalid clipboard data."), YException::kInvalidArgument);
    ClipboardStore& store = Store();
    std::lock_guard<std::mutex> guard(store.lock);
    store.type = YString::Copy(type);
    store.data.assign(static_cast<const uint8*>(data), static_cast<const uint8*>(data) + count);
    store.full = true;
}

void YClearClipboard() {
    ClipboardStore& store = Store();
    std::lock_guard<std::mutex> guard(store.lock);
    store.type = YString();
    store.data.clear();
    store.full = false;
}
