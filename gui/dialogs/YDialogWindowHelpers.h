#pragma once

#include "core/YString.h"
#include "core/YTypes.h"
#include "gui/markup/YContentData.h"

class YControl;

// What the dialogs of this folder share when they become windows.
namespace YDialogWindowHelpers {

// A quarter of the main screen's available width; 1 without a window system.
int32 QuarterScreenWidth();
// Makes dialog a top-level window over parent's window, titled caption, at
// (0, 0), a quarter of the screen wide and 1 pixel high.
void CreateDialogWindow(YControl* dialog, YControl* parent, const YString& caption);

// A content made here, whose count goes on every way out of the scope.
struct OwnedContent {
    YSharedContent* content = nullptr;
    OwnedContent() = default;
    OwnedContent(const OwnedContent&) = delete;
    OwnedContent& operator=(const OwnedContent&) = delete;
    ~OwnedContent() { YSharedContent::Release(content); }
    // The content to fill, made on first use.
    YContentData& Data() { return YSharedContent::Writable(content); }
};

}  // namespace YDialogWindowHelpers
