/*
 * Copies out a YEdit's text; with other controls it returns false, text untouched.
 */
#include "gui/widgets/YEdit.h"
#include "gui/window/YWindowAutomation.h"

bool YAutomationReadText(YControl* control, YString& text) {
    auto* edit = dynamic_cast<YEdit*>(control);
    if (edit == nullptr)
        return false;
    text = edit->GetText();
    return true;
}
