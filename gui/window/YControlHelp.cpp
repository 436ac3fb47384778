/*
 * Writes a control's help text into an exported item and passes a help request to the owning
 * window, which hands it to the window manager.
 */
#include "gui/window/YControl.h"

#include "app/YModule.h"
#include "gui/window/YWindows.h"
#include "io/YXmlItem.h"

void YControl::ExportHelp(YXmlItem& item) {
    if (helpText.Length() > 0)
        item.SetAttribute(YString("info"), helpText);
}

void YControl::ShowHelp(int32 mode, YControl* target) {
    if (!IsWindow()) {
        if (ownerWindow != nullptr)
            ownerWindow->ShowHelp(mode, target);
        return;
    }
    if (YGlobalWindows != nullptr)
        YGlobalWindows->ShowHelp(mode, target);
}
