#include "gui/window/YCarbonWindowDescriptor.h"

YCarbonWindowDescriptor::YCarbonWindowDescriptor() {
    windowFlag = 1;
}

// Normally DestroyWindow has released everything; a record deleted with its
// control's extension table must still not leave a timer or handler behind
// that would call into it.
YCarbonWindowDescriptor::~YCarbonWindowDescriptor() {
    using namespace YCarbon;
    if (repaintTimer) RemoveEventLoopTimer(repaintTimer);
    if (hostHandler) RemoveEventHandler(hostHandler);
    if (hostWindow && dragHandler) RemoveReceiveHandler(dragHandler, hostWindow);
    if (hostWindow && trackingHandler) RemoveTrackingHandler(trackingHandler, hostWindow);
    if (window) {
        DisposeWindow(window);
    } else if (view) {
        DisposeControl(view);
    }
}

YCarbonWindowDescriptor* YCarbonWindowDescriptor::FromWindow(YCarbon::WindowRef window) {
    if (!window) return nullptr;
    YCarbonWindowDescriptor* record = nullptr;
    if (YCarbon::GetWindowProperty(window, kPropertyCreator, kPropertyTag, sizeof record, nullptr, &record) !=
        YCarbon::noErr)
        return nullptr;
    return record;
}
