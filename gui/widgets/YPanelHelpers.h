#pragma once

#include "core/YString.h"

class YButton;
class YControl;
class YLayout;
class YStatic;
struct YSharedContent;

// A text label in front of a control, as one row of a two-column grid: the
// parent's last layout (which must be a grid) or a new grid of two columns.
// The label's id is the control's followed by "Label"; it follows the
// control's visible and enabled state.
YStatic* AttachLabel(YControl* parent, const YString& text, YControl* control);

// Shows the content in the control's label (its companion) when that is a
// content control; nothing otherwise. The unlocked form is for a caller that
// holds the window lock and repaints itself.
void ForwardContent(YControl* control, YSharedContent* content);
void ForwardContentUnlocked(YControl* control, YSharedContent* content);

// The standard confirmation buttons at the bottom of a window.
struct YOkCancelButtons {
    YLayout* layout = nullptr;
    YButton* ok = nullptr;
    YButton* cancel = nullptr;
};

// A bottom layout with "okbutton" (modal result 1, the window's default
// button) and, when asked, "cancelbutton" (modal result 2).
void YAddOkCancelButtons(YOkCancelButtons& record, YControl* window, bool withCancel);
