#include "gui/dialogs/YEditTextDialog.h"
#include "gui/widgets/YTracker.h"

// The value controls' "Enter new value" dialog.
bool YRunValueTextEntry(YSharedContent* prompt, YString& text, YControl* owner) {
    return YEditTextDialog::Execute(prompt, text, true, owner, YString(), nullptr, false);
}
