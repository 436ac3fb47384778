// The services that lower layers reach through weak references or hooks;
// the library is linked so that this file is always part of a program.

#include "gui/dialogs/YBaseStyleConfiguration.h"
#include "gui/dialogs/YDialogWindowHelpers.h"
#include "gui/dialogs/YHelpExport.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/dialogs/YViewerWindow.h"
#include "gui/style/YStyleConfigureHook.h"
#include "gui/widgets/YEdit.h"
#include "gui/window/YWindowHooks.h"

void YShowErrorMessage(YControl* parent, const YString& message) {
    YDialogWindowHelpers::OwnedContent shown;
    shown.Data().SetText(message);
    YMessageBox::Error(shown.content, parent, YString());
}

namespace {

// "Yes" is the default answer.
bool AskCloseQuestion(YSharedContent* question, YControl* window) {
    return YMessageBox::AskYesNo(question, window, true, YString());
}

// The hook starts out constant-initialised, so binding it while the program
// loads depends on no other initialiser.
const bool closeQuestionBound = (YWindowCloseQuestion = &AskCloseQuestion, true);
const bool helpWindowBound = (YShowHelpWindow = &YViewerWindow::ShowHelp, true);
const bool styleConfigurationBound = (YConfigureStyle = &YBaseStyleConfiguration::Execute, true);
const bool documentationBound = (YRequestDocumentation = &YRequestDocumentationFile, true);

}  // namespace
