/*
 * Lets scripts operate the program's windows: controls are found by qualified id in the registered
 * windows, input is synthesized as mouse and key events, and texts and pictures are read back. For
 * a click, Require yields the control, Click turns its middle into a screen point and ClickAt
 * sends the press and release there. Steps that cannot run throw Failure, while Find,
 * IsWindowShown and ActiveWindow answer null or false when there is no window manager.
 */
#include "gui/window/YWindowAutomation.h"

#include <cstring>

#include "app/YModule.h"
#include "core/YException.h"
#include "core/YSharedBuffer.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YImageFile.h"
#include "gui/window/YControl.h"
#include "gui/window/YControlContent.h"
#include "gui/window/YWindowSystem.h"
#include "gui/window/YWindows.h"
#include "platform/YCarbonAutomation.h"

namespace YWindowAutomation {

namespace {

// Throws when there is no window system, so callers that want a quiet answer test GetWindowSystem
// themselves first.
YWindowSystem& System() {
    YWindowSystem* system = YControl::GetWindowSystem();
    if (system == nullptr)
        throw Failure("no window manager is running");
    return *system;
}

// Searches depth first, a control before its children, so among equal ids the first in child order
// wins.
YControl* FindIn(YControl* control, const YString& qualifiedId) {
    if (YString::CompareNoCase(control->GetQualifiedName(), 0, qualifiedId, 0, 0x7FFFFFFF) == 0)
        return control;
    for (int32 i = 0; i < control->children.count; ++i)
        if (YControl* found = FindIn(control->children.items[i], qualifiedId))
            return found;
    return nullptr;
}

}  // namespace

YControl* Find(const YString& qualifiedId) {
    if (YGlobalWindows == nullptr)
        return nullptr;
    YList<YControl*>& windows = YGlobalWindows->windows;
    for (int32 i = 0; i < windows.count; ++i)
        if (YControl* found = FindIn(windows.items[i], qualifiedId))
            return found;
    return nullptr;
}

YControl& Require(const YString& qualifiedId) {
    YControl* control = Find(qualifiedId);
    if (control == nullptr)
        throw Failure("no control \"" + ToUtf8(qualifiedId) + "\"");
    return *control;
}

bool IsWindowShown(YControl* window) {
    // The order matters: the window system is tested before System(), which would throw without
    // one.
    return window != nullptr && window->ownerWindow != nullptr && YControl::GetWindowSystem() != nullptr &&
           System().IsWindowVisible(window->ownerWindow);
}

void Click(YControl& control) {
    YControl* window = control.ownerWindow;
    if (window == nullptr || !IsWindowShown(window) || !control.IsDisplayed())
        throw Failure("control \"" + ToUtf8(control.GetQualifiedName()) + "\" is not on the screen");
    const YRect bounds = System().GetWindowBounds(window);
    // Window position on the screen, plus the control's offset in the window, plus half its size:
    // 200 + 30 + 81 / 2 gives 270, the half being rounded down.
    const int32 x = bounds.left + control.windowOffset.x + control.sizex / 2;
    const int32 y = bounds.top + control.windowOffset.y + control.sizey / 2;
    ClickAt(x, y);
}

void ClickAt(int32 x, int32 y) {
    YCarbon::SynthesizeMouse(YCarbon::kEventMouseDown, x, y);
    YCarbon::SynthesizeMouse(YCarbon::kEventMouseUp, x, y);
}

void PressKey(const std::string& name) {
    YCarbon::NamedKey key;
    // The name is resolved before anything is sent, so an unknown key leaves no half-finished
    // press behind.
    if (!YCarbon::LookupKeyName(name, key))
        throw Failure("unknown key \"" + name + "\"");
    YCarbon::SynthesizeKey(YCarbon::kEventRawKeyDown, key.keyCode, key.charCode, key.modifiers);
    YCarbon::SynthesizeKey(YCarbon::kEventRawKeyUp, key.keyCode, key.charCode, key.modifiers);
}

void TypeText(const YString& text) {
    std::u16string units;
    for (int32 i = 0; i < text.Length(); ++i)
        units.push_back(char16_t(text.CharAt(i)));
    YCarbon::SynthesizeText(units);
}

YString Text(YControl& control) {
    YString text;
    // The function is a weak symbol: its address is null when nothing defines it, so it has to be
    // tested before the call.
    if (YAutomationReadText != nullptr && YAutomationReadText(&control, text))
        return text;
    if (auto* content = dynamic_cast<YControlContent*>(&control)) {
        YSharedContent* shown = content->GetContent();
        if (shown == nullptr)
            return YString();
        // The text is taken out before the release, as the content may not outlive it.
        YString text = shown->data.GetText(shown);
        YSharedContent::Release(shown);
        return text;
    }
    return control.captionText;
}

namespace {

void WritePng(const YBitmap& picture, const YString& path) {
    // Turned into Failure so that callers have one exception type to handle for a step that cannot
    // run.
    try {
        YWritePNGFile(picture, path);
    } catch (const YException& e) {
        throw Failure("cannot write \"" + ToUtf8(path) + "\": " + ToUtf8(e.Message()));
    }
}

}  // namespace

void SavePng(YControl* window, const YString& path) {
    YBitmap picture;
    if (window != nullptr) {
        // A capture that reports success but yields no pixels counts as a failure too.
        if (window->ownerWindow == nullptr || !System().CaptureWindow(window->ownerWindow, &picture) ||
            picture.width <= 0 || picture.height <= 0)
            throw Failure("window \"" + ToUtf8(window->GetQualifiedName()) + "\" has no picture");
        WritePng(picture, path);
        return;
    }
    const YCarbon::ScreenPicture screen = YCarbon::CaptureScreen();
    picture.Resize(screen.width, screen.height);
    for (int32 y = 0; y < screen.height; ++y)
        for (int32 x = 0; x < screen.width; ++x) {
            // Rows follow each other without padding, four bytes a pixel: at width 4, the pixel x
            // 1, y 2 starts at byte (2 * 4 + 1) * 4 = 36. The size_t casts keep the product from
            // overflowing int32.
            const uint8* from = &screen.pixels[(size_t(y) * size_t(screen.width) + size_t(x)) * 4];
            uint8* to = picture.PixelAt(x, y);
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            // The source's fourth byte is dropped and the picture made opaque.
            to[3] = 255;
        }
    WritePng(picture, path);
}

YString FromUtf8(const std::string& text) {
    YSharedBuffer bytes;
    bytes.Resize(int32(text.size()));
    // An empty text skips the copy, because memcpy must not be given a null pointer even for zero
    // bytes.
    if (!text.empty())
        std::memcpy(bytes.Writable().Data(), text.data(), text.size());
    YString result;
    result.AssignUtf8(bytes);
    return result;
}

std::string ToUtf8(const YString& text) {
    const YSharedBuffer bytes = text.EncodeUtf8(false);
    // The length is passed along, so zero bytes inside the text do not cut it short.
    return std::string(reinterpret_cast<const char*>(bytes.Data()), size_t(bytes.Size()));
}

YControl* ActiveWindow() { return YControl::GetWindowSystem() != nullptr ? System().GetActiveWindow() : nullptr; }

}  // namespace YWindowAutomation
