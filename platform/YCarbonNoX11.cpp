#include "platform/YCarbonNative.h"

namespace YCarbon {

// Built without the X11 libraries.
void RefuseX11InputMethod() {}
void GiveNextX11WindowId(uintptr_t) {}

NativeForm* StartX11Form() { throw FormError("YLIB_WS=x11: this build has no X11 form of the window system"); }

}  // namespace YCarbon
