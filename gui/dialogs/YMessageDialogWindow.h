#pragma once

#include "core/YString.h"
#include "core/YTypes.h"
#include "gui/window/YControl.h"

class YButton;
class YLayoutBottom;
class YStatic;
struct YSharedContent;

// The small modal window of every message box: a picture at the left, the
// message in the middle and up to eight buttons at the bottom, with a row
// above the buttons for what an operation adds. No caption buttons, not
// resizable: it ends only through its buttons.
// Its window id is "messagebox", which scripts and tests find it by.
class YMessageDialogWindow : public YControl {
public:
    static constexpr int32 kMaxButtons = 8;

    // message and picture: the caller keeps its count; the message is shown
    // from a centred copy, so the caller's content never changes. Button
    // count 1 to 8, each with an empty face and the modal value "ok". The
    // button at defaultIndex becomes the default and takes the focus; an
    // index out of range makes none the default.
    YMessageDialogWindow(YControl* parent, const YString& caption, YSharedContent* message,
                         YSharedContent* picture, int32 buttonCount, int32 defaultIndex);
    ~YMessageDialogWindow() override;

    YStatic* textStatic = nullptr;
    YStatic* pictureStatic = nullptr;
    YButton* buttons[kMaxButtons] = {};
    int32 buttonCount = 0;
    YLayoutBottom* extraRow = nullptr;
};
