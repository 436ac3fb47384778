#pragma once

#include "app/YEventProcessor.h"
#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"

class YControl;
class YControlInvalidatorThread;
class YModule;
class YStyle;
class YWindowSystem;

// The one object through which the control layer reaches what is global:
// the window system, the default style and the list of top-level windows.
// It is also the event processor of the user interface: events that
// controls fire with a processor wait in its queue until the window system
// drains it on the user-interface thread. The process keeps one, in
// YGlobalWindows.
class YWindows : public YEventProcessor {
public:
    // Takes the style and the window system, both required and both owned
    // from then on: the window system gets this object as its owner, the
    // style its definition loading with it. Without either it throws and
    // both stay the caller's.
    YWindows(YModule* module, YStyle* style, YWindowSystem* windowSystem);
    // Stops the invalidator thread, then deletes the default style, then
    // the window system.
    ~YWindows() override;

    // Asks the window system to wake the user-interface thread.
    void Wake() override;
    // The thread that turns invalidators' requests into repaint events.
    YControlInvalidatorThread* GetInvalidatorThread();

    // Lays out again every window that uses the style (null: the default
    // style); a window without a style of its own uses the default one.
    void ReapplyStyle(YStyle* chosen);
    // Windows of the old default style lose it; then the windows without a
    // style take the new one.
    void SetDefaultStyle(YStyle* newStyle);
    // A window of the list is on the screen.
    bool AnyWindowVisible();
    // Runs the main loop when a window is visible; false when none is.
    bool RunIfAnyWindowVisible();

    YModule* module;
    YStyle* defaultStyle;
    YWindowSystem* windowSystem;
    // The registered top-level windows, in registration order; not owned.
    YList<YControl*> windows;
    YString styleName;
    // A standard cursor forced on every window; -1 for none.
    int32 cursorOverride;
};
