#include "gui/window/YWindows.h"

#include "app/YModule.h"
#include "core/YException.h"
#include "core/YTranslation.h"
#include "app/YSynchronization.h"
#include "gui/style/YStyle.h"
#include "gui/window/YControlInvalidator.h"
#include "gui/window/YWindowSystem.h"

YWindows::YWindows(YModule* owningModule, YStyle* style, YWindowSystem* system)
    : module(owningModule), defaultStyle(nullptr), windowSystem(nullptr), cursorOverride(-1) {
    // The built-in backend and style are made elsewhere; here both are given.
    if (style == nullptr || system == nullptr)
        throw YException(YString(), YTranslate(YString("The window manager needs a style and a window system.")),
                         YException::kInvalidArgument);
    windowSystem = system;
    windowSystem->SetOwner(this);
    defaultStyle = style;
    defaultStyle->LoadDefinition(this);
    YControlInvalidatorThread& invalidators = YControlInvalidatorThread::Instance();
    invalidators.Start();
    invalidators.Create();
}

YWindows::~YWindows() {
    YControlInvalidatorThread& invalidators = YControlInvalidatorThread::Instance();
    invalidators.Terminate();
    invalidators.WaitFor(kYWaitForever);
    delete defaultStyle;
    defaultStyle = nullptr;
    delete windowSystem;
    windowSystem = nullptr;
    windows.Clear();
}

void YWindows::Wake() {
    if (windowSystem != nullptr)
        windowSystem->RequestWake();
}

YControlInvalidatorThread* YWindows::GetInvalidatorThread() { return &YControlInvalidatorThread::Instance(); }

void YDeleteWindows(YWindows* windows) { delete windows; }
