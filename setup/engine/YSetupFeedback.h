#pragma once

#include "core/YString.h"
#include "core/YTypes.h"

// What the installer's modes and workers need of the person at the screen:
// one progress window with a single bar, and the questions and notes around
// it. The window layer answers with its progress window and message boxes;
// the modes and workers themselves never touch a window. A worker thread
// calls the boxes from its own thread: the call returns once the box has
// been closed.
class YSetupFeedback {
public:
    // The window a box is shown over.
    // kOverWindow: the window of the running mode (a wizard page, the
    // update window).
    enum Owner : int32 { kNoParent = 0, kOverProgress = 1, kOverWindow = 2 };

    virtual ~YSetupFeedback() = default;

    // Builds the progress window with the text and the bar's range (position
    // at the minimum) and shows it without a modal loop; with a Cancel button
    // when cancellable.
    virtual void OpenProgress(const YString& text, int64 minimum, int64 maximum, bool cancellable) = 0;
    // The bar's text, range and position (clamped to the range).
    virtual void SetProgress(const YString& text, int64 minimum, int64 maximum, int64 position) = 0;
    virtual void SetPosition(int64 position) = 0;
    virtual void ShowProgress() = 0;
    virtual void HideProgress() = 0;
    // Destroys the progress window; nothing when there is none.
    virtual void CloseProgress() = 0;
    // The user pressed Cancel and confirmed it; stays set.
    virtual bool IsCancelled() = 0;

    // A question with the buttons Yes (the default) and No; true for Yes.
    // With markup the text is shown as formatted text.
    virtual bool AskYesNo(const YString& question, Owner owner, bool markup) = 0;
    // With markup the text is shown as formatted text.
    virtual void ShowInformation(const YString& text, Owner owner, bool markup) = 0;
    virtual void ShowError(const YString& text, Owner owner) = 0;

    // Plain text on the clipboard.
    virtual void SetClipboardText(const YString& text) = 0;
    // Shows the text in an editable field under the prompt so that it can be
    // read and copied; the answer is not used.
    virtual void ShowText(const YString& prompt, const YString& text) = 0;
};

// Closes the progress window when the scope ends, whichever way it ends,
// unless released.
class YSetupProgressGuard {
public:
    explicit YSetupProgressGuard(YSetupFeedback& feedback) : feedback_(feedback) {}
    ~YSetupProgressGuard() {
        if (released_) return;
        try {
            feedback_.CloseProgress();
        } catch (...) {
            // Closing a window is no reason to lose the result of the work.
        }
    }
    YSetupProgressGuard(const YSetupProgressGuard&) = delete;
    YSetupProgressGuard& operator=(const YSetupProgressGuard&) = delete;

    // Leaves the window open.
    void Release() { released_ = true; }

private:
    YSetupFeedback& feedback_;
    bool released_ = false;
};
