#pragma once

#include "core/YString.h"
#include "core/YTypes.h"

class YControl;
class YProgressWindow;

// The dialogs as the installer's modes and workers use them: one progress
// window with a single bar, and the boxes around it, all from plain texts.
// Every operation may be called from any thread; it runs on the
// user-interface thread (see YGuiRequest). A setup feedback forwards to it,
// choosing the parent of each box (GetProgressWindow for a box over the
// progress window).
class YDialogFeedback {
public:
    YDialogFeedback() = default;
    // Closes the progress window.
    ~YDialogFeedback();
    YDialogFeedback(const YDialogFeedback&) = delete;
    YDialogFeedback& operator=(const YDialogFeedback&) = delete;

    // Replaces an open progress window by a new one over parent's window,
    // showing the text and the range at its minimum, shown at once.
    void OpenProgress(const YString& text, int64 minimum, int64 maximum, bool cancellable, YControl* parent);
    // Text, range and position (clamped). Nothing without a window, and
    // nothing once the user cancelled: the caller asks IsCancelled.
    void SetProgress(const YString& text, int64 minimum, int64 maximum, int64 position);
    void SetPosition(int64 position);
    void ShowProgress();
    void HideProgress();
    void CloseProgress();
    // The user confirmed a cancel of the open window.
    bool IsCancelled();
    // Null when none is open.
    YProgressWindow* GetProgressWindow() const { return progress_; }

    // "Yes" is the default; true for "Yes". With markup the text is parsed
    // as formatted text.
    bool AskYesNo(const YString& question, YControl* parent, bool markup);
    void ShowInformation(const YString& text, YControl* parent, bool markup);
    void ShowError(const YString& text, YControl* parent);
    // Plain text on the clipboard.
    void SetClipboardText(const YString& text);
    // The text in an edit under the prompt, to be read and copied; "Ok"
    // ends it and the edited text is not used.
    void ShowText(const YString& prompt, const YString& text, YControl* parent);

private:
    YProgressWindow* progress_ = nullptr;
};
