// The services that lower layers reach through weak references or hooks;
// the library is linked so that this file is always part of a program.

#include "gui/dialogs/YDialogWindowHelpers.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/widgets/YEdit.h"

void YShowErrorMessage(YControl* parent, const YString& message) {
    YDialogWindowHelpers::OwnedContent shown;
    shown.Data().SetText(message);
    YMessageBox::Error(shown.content, parent, YString());
}
