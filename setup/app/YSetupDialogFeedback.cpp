/*
 * Carries the engine's progress reports, questions and messages to one dialog object, choosing a
 * parent window for the boxes on the way. Parent resolves the caller's Owner value at the moment a
 * box is asked for, so the running mode has to name its window with SetWindow before a box can sit
 * over it. The progress calls pass straight through.
 */
#include "setup/app/YSetupDialogFeedback.h"

#include "gui/dialogs/YProgressWindow.h"
#include "setup/app/YSetupConsoleFeedback.h"

YControl* YSetupDialogFeedback::Parent(Owner owner) const {
    switch (owner) {
    case kOverProgress:
        return dialogs_.GetProgressWindow();
    case kOverWindow:
        return window_;
    case kNoParent:
        break;
    }
    return nullptr;
}

// The progress window belongs to window_ directly, without an Owner choice, and gets a null parent
// while no mode has named its window.
void YSetupDialogFeedback::OpenProgress(const YString& text, int64 minimum, int64 maximum, bool cancellable) {
    dialogs_.OpenProgress(text, minimum, maximum, cancellable, window_);
}

void YSetupDialogFeedback::SetProgress(const YString& text, int64 minimum, int64 maximum, int64 position) {
    dialogs_.SetProgress(text, minimum, maximum, position);
}

void YSetupDialogFeedback::SetPosition(int64 position) { dialogs_.SetPosition(position); }

void YSetupDialogFeedback::ShowProgress() { dialogs_.ShowProgress(); }

void YSetupDialogFeedback::HideProgress() { dialogs_.HideProgress(); }

void YSetupDialogFeedback::CloseProgress() { dialogs_.CloseProgress(); }

bool YSetupDialogFeedback::IsCancelled() { return dialogs_.IsCancelled(); }

bool YSetupDialogFeedback::AskYesNo(const YString& question, Owner owner, bool markup) {
    return dialogs_.AskYesNo(question, Parent(owner), markup);
}

void YSetupDialogFeedback::ShowInformation(const YString& text, Owner owner, bool markup) {
    dialogs_.ShowInformation(text, Parent(owner), markup);
}

// The text is printed before the box is asked for, so it is reported even if showing the box
// fails.
void YSetupDialogFeedback::ShowError(const YString& text, Owner owner) {
    YSetupPrintError(text);
    dialogs_.ShowError(text, Parent(owner));
}

void YSetupDialogFeedback::SetClipboardText(const YString& text) { dialogs_.SetClipboardText(text); }

void YSetupDialogFeedback::ShowText(const YString& prompt, const YString& text) {
    dialogs_.ShowText(prompt, text, nullptr);
}
