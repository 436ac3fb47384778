#pragma once

#include <string>

#include "setup/engine/YSetupFeedback.h"

// The feedback of a run without dialog windows: boxes become lines on the
// standard output ("Information: ", "Error: ", "Question: " and the text), a
// question reads its answer as a line from the standard input ("y" or "yes"
// for Yes, "n" or "no" for No, letter case ignored; an empty line or the end
// of the input takes the default button, Yes), and the progress window is
// one line with its text. While a progress that may be cancelled is open,
// an interrupt (Ctrl+C, SIGINT) is its Cancel button: the run notices it
// where it would notice the button. The clipboard is the window system's.
// The line of an error box, also for a box that a window shows: whoever
// started the run from a terminal (./run, a test) reads what went wrong
// there whatever form the windows take.
void YSetupPrintError(const YString& text);
// A note that names what a run left, as lines on the standard output
// beside its box.
void YSetupPrintNote(const YString& text);

class YSetupConsoleFeedback : public YSetupFeedback {
public:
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

    ~YSetupConsoleFeedback() override;

private:
    void CatchInterrupt(bool on);

    std::string progressText_;
    bool catching_ = false;
};
