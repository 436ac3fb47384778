/*
 * Null or false fallbacks for the optional window services, plus the owner, GUI thread and input
 * flags that a backend's SetOwner and SetInputEnabled store.
 */
#include "gui/window/YWindowSystem.h"

YWindowSystem::~YWindowSystem() {}

YWindowSystem::NativeWindow YWindowSystem::GetNativeWindow(YControl*) { return nullptr; }
YWindowSystem::NativeView YWindowSystem::GetNativeView(YControl*) { return nullptr; }
bool YWindowSystem::CaptureWindow(YControl*, YBitmap*) { return false; }
bool YWindowSystem::SetMousePosition(YControl*, Point) { return false; }

// Until StoreOwner has run no thread counts as the GUI thread, because guiThread_ holds no id yet.
bool YWindowSystem::IsGuiThread() const { return hasGuiThread_ && pthread_equal(guiThread_, pthread_self()); }

void YWindowSystem::StoreOwner(YWindows* windows) {
    owner_ = windows;
    guiThread_ = pthread_self();
    hasGuiThread_ = true;
    inputFlags_ = kInputPointer | kInputKeys;
}

void YWindowSystem::StoreInputFlags(bool pointer, bool keys) {
    inputFlags_ = (pointer ? kInputPointer : 0u) | (keys ? kInputKeys : 0u);
}
