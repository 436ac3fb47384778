/*
 * Shows help content in a modal window and supplies the default targets of two function pointers
 * through which help and documentation are requested. Code that assigns another function to a
 * pointer changes what its callers get.
 */
#include <memory>

#include "app/YModule.h"
#include "gui/markup/YContentData.h"
#include "gui/window/YControlContent.h"
#include "gui/window/YPanel.h"
#include "gui/window/YWindowHooks.h"
#include "gui/window/YWindows.h"

namespace {

// The viewer's client size before the style's frame.
constexpr int32 kViewerWidth = 480;
constexpr int32 kViewerHeight = 360;

// Puts the window manager's cursor override back on every way out.
class CursorOverrideCleared {
public:
    // The manager pointer is kept, so the destructor restores the same object that was changed
    // here. Without a manager both do nothing.
    CursorOverrideCleared() : windows_(YGlobalWindows), saved_(windows_ != nullptr ? windows_->cursorOverride : -1) {
        if (windows_ == nullptr)
            return;
        windows_->cursorOverride = -1;
        windows_->RefreshCursor();
    }
    ~CursorOverrideCleared() {
        if (windows_ == nullptr)
            return;
        windows_->cursorOverride = saved_;
        windows_->RefreshCursor();
    }
    CursorOverrideCleared(const CursorOverrideCleared&) = delete;
    CursorOverrideCleared& operator=(const CursorOverrideCleared&) = delete;

private:
    YWindows* windows_;
    int32 saved_;
};

}  // namespace

void YShowPlainHelpWindow(YSharedContent* content, YControl* ownerWindow, const YString& title) {
    // Declared before the window so that it is destroyed after it: the override returns only once
    // the window is gone.
    CursorOverrideCleared cursor;
    std::unique_ptr<YWindow> window(new YWindow(ownerWindow, YString("help"), title, 0));
    window->SetFlag(YControl::Flag::AutoDetectMinimalSize, false);
    window->SetFlag(YControl::Flag::KeepWindowSize, true);
    window->sizex = kViewerWidth;
    window->sizey = kViewerHeight;
    YControlContent* text = new YControlContent(window.get(), YString("text"), content);
    window->SetClientControl(text);
    // The window is deleted when this function returns, so it must not be needed after the modal
    // call.
    window->ShowModal(YControl::kKeepParentWindow);
}

YHelpWindowFunction YShowHelpWindow = &YShowPlainHelpWindow;

// The control is dereferenced at once and must not be null.
void YShowHelpInsteadOfDocumentation(YControl* control) { control->ShowHelp(0, control); }

YDocumentationRequestFunction YRequestDocumentation = &YShowHelpInsteadOfDocumentation;
