#pragma once

#include "app/YDynamicLibrary.h"
#include "app/YEventProcessor.h"
#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"

class YControl;
class YControlInvalidatorThread;
class YModule;
class YStyle;
class YWindowSystem;
class YWindows;
class YWindowsModule;

// The one object through which the control layer reaches what is global:
// the window system, the default style and the list of top-level windows.
// It is also the event processor of the user interface: events that
// controls fire with a processor wait in its queue until the window system
// drains it on the user-interface thread. The process keeps one, in
// YGlobalWindows.
// Defined with the styles: the default style of a window manager made
// without one, its definition loaded with owner. The style repository's
// default look when one is installed (styleName then names it), else the
// simple style over the built-in pack (styleName empty). Throws when the
// style cannot be made or its pack is refused.
YStyle* YCreateDefaultStyle(YWindows* owner, YDynamicLibrary& library, YString& styleName);
// Defined with the styles: the style of the repository's instance of that
// name (its default instance when none is), its definition loaded with
// owner; styleName becomes the name when an instance of that name is
// listed, else empty. Throws when the style cannot be made.
YStyle* YCreateStyleByName(YWindows* owner, YDynamicLibrary& library, const YString& name, YString& styleName);

class YWindows : public YEventProcessor {
public:
    // Takes the style and the window system, both owned from then on: the
    // window system gets this object as its owner, the style its definition
    // loading with it; then the invalidator thread starts. Without a window
    // system the Mac backend is made (its form chosen by YLIB_WS); without a
    // style the default one (YCreateDefaultStyle). On failure the given
    // objects stay the caller's and what was made here is deleted.
    YWindows(YModule* module, YStyle* style, YWindowSystem* windowSystem);
    // Stops the invalidator thread, then deletes the default style, then
    // the window system.
    ~YWindows() override;

    // Makes a window manager the global one and tells the module that it
    // owns it, unless a global one exists: then nothing changes and the
    // style and window system stay the caller's. Answers the global one.
    static YWindows* CreateGlobal(YWindowsModule* module, YStyle* style, YWindowSystem* windowSystem);
    // The same with the default style made by name (YCreateStyleByName).
    static YWindows* CreateGlobalByName(YWindowsModule* module, const YString& name, YWindowSystem* windowSystem);

    // Asks the window system to wake the user-interface thread. Posters call
    // it after queueing; queueing itself wakes nobody.
    void Wake() override;
    // The thread that turns invalidators' requests into repaint events.
    virtual YControlInvalidatorThread* GetInvalidatorThread();
    // The help markup of the control's subtree: its caption buttons' help,
    // then its visible children's, each after an empty justified paragraph.
    // Empty when the control's help is off.
    virtual YString GetHelpText(int32 mode, YControl* control);
    // Shows the control's help in the help window of its window: its own
    // help item (with the help of the controls that borrow their parent's),
    // then the help text of its subtree. With nothing to show, mode 1 says
    // so and other modes show nothing.
    virtual void ShowHelp(int32 mode, YControl* control);
    // Re-evaluates the cursor of the active window at the pointer.
    void RefreshCursor();

    // Lays out again every window that uses the style (null: the default
    // style); a window without a style of its own uses the default one.
    void ReapplyStyle(YStyle* chosen);
    // Windows of the old default style lose it; then the windows without a
    // style take the new one.
    void SetDefaultStyle(YStyle* newStyle);
    // Reads the style repository and makes the style of the instance of that
    // name (its default instance when none is) the default style; the old
    // default style is deleted. styleName becomes the name when an instance
    // of that name is listed, else empty. A failure changes nothing.
    void SelectStyle(const YString& name);
    // A window of the list is on the screen.
    bool AnyWindowVisible();
    // Runs the main loop when a window is visible; false when none is.
    bool RunIfAnyWindowVisible();

    YModule* module;
    YStyle* defaultStyle;
    YWindowSystem* windowSystem;
    // The registered top-level windows, in registration order; not owned.
    YList<YControl*> windows;
    // Holds the module that made the default style, when one did.
    YDynamicLibrary styleLibrary;
    YString styleName;
    // A standard cursor forced on every window; -1 for none.
    int32 cursorOverride;

protected:
    // The default style made by name; otherwise as the public constructor.
    YWindows(YModule* module, const YString& name, YWindowSystem* windowSystem, bool byName);

    // What ShowHelp shows: the markup document, and the control whose window
    // owns the help window in control; false when there is nothing to show.
    bool ComposeHelp(int32 mode, YControl*& control, YString& document);

private:
    // Takes or makes the window system and the style (by name when byName
    // is given), then starts the invalidator thread.
    void Start(YStyle* style, YWindowSystem* system, const YString* byName);
};
