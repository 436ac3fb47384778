#pragma once

#include "core/YString.h"
#include "core/YTypes.h"
#include "gui/widgets/YPanelHelpers.h"
#include "gui/window/YPanel.h"

class YViewer;
struct YSharedContent;

// A window that shows one content, usually markup, in a scrolling viewer
// with an "Ok" button below it: the help display of every window.
class YViewerWindow : public YWindow {
public:
    // The viewer takes its own count of content. An empty caption gives
    // "Information"; kind goes to the window's creation unchanged.
    YViewerWindow(YControl* parent, const YString& id, YSharedContent* content, const YString& caption,
                  uint8 kind);

    // Shows the content modally, at least 400 pixels wide, and returns when
    // the user closes the window.
    static void ShowHelp(YSharedContent* content, YControl* parent, const YString& caption);

    YOkCancelButtons buttons;
    YViewer* viewer = nullptr;
};
