/*
 * Builds and tears down the object that ties the window system, the default style and the
 * invalidator thread together. Both constructors go through Start, which sets the owning pointers
 * only after the steps that can throw are done. Until then the pointers are null, which is why
 * Wake and RefreshCursor test the window system first. The two factory functions store their
 * result in YGlobalWindows and hand back an existing one unchanged.
 */
#include "gui/window/YWindows.h"

#include <memory>

#include "app/YModule.h"
#include "app/YSynchronization.h"
#include "core/YException.h"
#include "core/YTranslation.h"
#include "gfx/draw/YDrawGuard.h"
#include "gui/window/YStyle.h"
#include "gui/window/YControl.h"
#include "gui/window/YControlInvalidator.h"
#include "gui/window/YWindowSystem.h"
#include "gui/window/YWindowSystemCarbon.h"

YWindows::YWindows(YModule* owningModule, YStyle* style, YWindowSystem* system)
    : module(owningModule), defaultStyle(nullptr), windowSystem(nullptr), cursorOverride(-1) {
    Start(style, system, nullptr);
}

// The unnamed bool is never read and only selects this overload. The null style together with a
// name sends Start down its by-name branch.
YWindows::YWindows(YModule* owningModule, const YString& name, YWindowSystem* system, bool)
    : module(owningModule), defaultStyle(nullptr), windowSystem(nullptr), cursorOverride(-1) {
    Start(nullptr, system, &name);
}

void YWindows::Start(YStyle* style, YWindowSystem* system, const YString* byName) {
    std::unique_ptr<YWindowSystem> made;
    if (system == nullptr) {
        made.reset(new YWindowSystemCarbon());
        system = made.get();
    }
    // windowSystem is still null here, so a Wake that arrives while the style loads does nothing.
    system->SetOwner(this);
    std::unique_ptr<YStyle> madeStyle;
    try {
        if (style == nullptr) {
            madeStyle.reset(byName != nullptr ? YCreateStyleByName(this, styleLibrary, *byName, styleName)
                                              : YCreateDefaultStyle(this, styleLibrary, styleName));
            style = madeStyle.get();
        } else {
            style->LoadDefinition(this);
        }
        YControlInvalidatorThread& invalidators = YControlInvalidatorThread::Instance();
        invalidators.Start();
        invalidators.Create();
    } catch (...) {
        // A given window system must not keep pointing at this half-made
        // object; one made here goes with it.
        if (made == nullptr)
            system->SetOwner(nullptr);
        // A constructor that throws gets no destructor call, so the cleanup has to be complete
        // here: the two unique_ptrs delete what Start made.
        throw;
    }
    // Nothing from here on throws, so ownership passes to both members together.
    windowSystem = made != nullptr ? made.release() : system;
    defaultStyle = madeStyle != nullptr ? madeStyle.release() : style;
}

YWindows::~YWindows() {
    try {
        YControlInvalidatorThread& invalidators = YControlInvalidatorThread::Instance();
        invalidators.Terminate();
        // The wait has no time limit, so the deletions below never run alongside the thread.
        invalidators.WaitFor(kYWaitForever);
    } catch (const YException&) {
    } catch (...) {
        YLogSystemException("YWindows::ControlInvalidatorThread");
    }
    YStyle::Delete(defaultStyle);
    defaultStyle = nullptr;
    delete windowSystem;
    windowSystem = nullptr;
    windows.Clear();
}

YWindows* YWindows::CreateGlobal(YWindowsModule* owningModule, YStyle* style, YWindowSystem* system) {
    if (YGlobalWindows != nullptr)
        return YGlobalWindows;
    // If the constructor throws, the assignment does not happen: YGlobalWindows stays null and a
    // later call can try again.
    YGlobalWindows = new YWindows(owningModule, style, system);
    if (owningModule != nullptr)
        owningModule->SetOwnsWindows(true);
    return YGlobalWindows;
}

YWindows* YWindows::CreateGlobalByName(YWindowsModule* owningModule, const YString& name, YWindowSystem* system) {
    if (YGlobalWindows != nullptr)
        return YGlobalWindows;
    YGlobalWindows = new YWindows(owningModule, name, system, true);
    if (owningModule != nullptr)
        owningModule->SetOwnsWindows(true);
    return YGlobalWindows;
}

void YWindows::Wake() {
    if (windowSystem != nullptr)
        windowSystem->RequestWake();
}

YControlInvalidatorThread* YWindows::GetInvalidatorThread() { return &YControlInvalidatorThread::Instance(); }

void YWindows::RefreshCursor() {
    if (windowSystem == nullptr)
        return;
    if (YControl* active = windowSystem->GetActiveWindow())
        active->RefreshCursor();
}

void YDeleteWindows(YWindows* windows) { delete windows; }
