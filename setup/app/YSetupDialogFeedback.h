#pragma once

#include "gui/dialogs/YDialogFeedback.h"
#include "setup/engine/YSetupFeedback.h"

class YControl;

// The installer's feedback through the dialogs: the progress window and the
// message boxes, callable from any thread. A box of kNoParent has no parent,
// one of kOverProgress sits over the open progress window, and one of
// kOverWindow over the window that the running mode names (SetWindow).
class YSetupDialogFeedback : public YSetupFeedback {
public:
    // The window of the running mode (a wizard page's window, the update
    // window); null when none.
    void SetWindow(YControl* window) { window_ = window; }
    YDialogFeedback& Dialogs() { return dialogs_; }

    void OpenProgress(const YString& text, int64 minimum, int64 maximum, bool cancellable) override;
    void SetProgress(const YString& text, int64 minimum, int64 maximum, int64 position) override;
    void SetPosition(int64 position) override;
    void ShowProgress() override;
    void HideProgress() override;
    void CloseProgress() override;
    bool IsCancelled() override;

    bool AskYesNo(const YString& question, Owner owner, bool markup) override;
    void ShowInformation(const YString& text, Owner owner, bool markup) override;
    void ShowError(const YString& text, Owner owner) override;

    void SetClipboardText(const YString& text) override;
    void ShowText(const YString& prompt, const YString& text) override;

private:
    YControl* Parent(Owner owner) const;

    YDialogFeedback dialogs_;
    YControl* window_ = nullptr;
};
