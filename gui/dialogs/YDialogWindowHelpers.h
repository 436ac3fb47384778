#pragma once

#include "core/YString.h"
#include "core/YTypes.h"

class YControl;

// What the dialogs of this folder share when they become windows.
namespace YDialogWindowHelpers {

// A quarter of the main screen's available width; 1 without a window system.
int32 QuarterScreenWidth();
// Makes dialog a top-level window over parent's window, titled caption, at
// (0, 0), a quarter of the screen wide and 1 pixel high.
void CreateDialogWindow(YControl* dialog, YControl* parent, const YString& caption);

}  // namespace YDialogWindowHelpers
