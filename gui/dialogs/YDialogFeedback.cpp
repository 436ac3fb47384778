/*
 * Shows a progress window and message boxes on behalf of other code. The progress operations wrap
 * their work in a lambda and hand it to YGuiRequest, so that the window is created, changed and
 * deleted on the user-interface thread. OpenProgress has to come first, because the other progress
 * operations do nothing while progress_ is null. The boxes build a content from the text, pass it
 * to the dialog function and release it when the scope ends.
 */
#include "gui/dialogs/YDialogFeedback.h"

#include "core/YEnumNames.h"
#include "gui/dialogs/YDialogWindowHelpers.h"
#include "gui/dialogs/YEditTextDialog.h"
#include "gui/dialogs/YGuiRequest.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/dialogs/YProgressWindow.h"
#include "gui/markup/YContentData.h"
#include "gui/window/YWindowSystemCarbon.h"

namespace {

using YDialogWindowHelpers::OwnedContent;

// Runs a piece of work without a result on the user-interface thread.
template <class Work>
void OnGuiThread(Work work) {
    // The lambda returns 0 only because Run expects a result. Capturing work by reference requires
    // that Run has finished it on return, and the callers' own reference captures rest on the same
    // rule.
    YGuiRequest::Run(
        [&work] {
            work();
            return 0;
        },
        0);
}

// The text (or markup) as a content that the scope releases.
struct TextOf : OwnedContent {
    TextOf(const YString& text, bool markup) { content = YMessageBox::CreateTextContent(text, markup); }
};

}  // namespace

YDialogFeedback::~YDialogFeedback() {
    // Destructors are noexcept by default, so an exception that escaped here would end the
    // program.
    try {
        CloseProgress();
    } catch (...) {
        // Nothing to tell anybody from a destructor.
    }
}

void YDialogFeedback::OpenProgress(const YString& text, int64 minimum, int64 maximum, bool cancellable,
                                   YControl* parent) {
    OnGuiThread([&] {
        // The pointer is cleared before the new window is built, so a constructor that throws
        // leaves null and not a dangling pointer.
        delete progress_;
        progress_ = nullptr;
        TextOf shown(text, false);
        // The range is passed as double, which holds whole numbers exactly up to 2 to the power of
        // 53; larger ones are rounded.
        progress_ = new YProgressWindow(shown.content, parent, double(minimum), double(maximum), double(minimum),
                                        cancellable, 1);
        progress_->ShowWindow();
    });
}

void YDialogFeedback::SetProgress(const YString& text, int64 minimum, int64 maximum, int64 position) {
    OnGuiThread([&] {
        if (progress_ == nullptr || progress_->IsCancelled())
            return;
        TextOf shown(text, false);
        progress_->SetRow(shown.content, double(minimum), double(maximum), double(position), 0);
    });
}

void YDialogFeedback::SetPosition(int64 position) {
    OnGuiThread([&] {
        if (progress_ != nullptr && !progress_->IsCancelled())
            progress_->SetRowPosition(double(position), 0);
    });
}

void YDialogFeedback::ShowProgress() {
    OnGuiThread([&] {
        if (progress_ != nullptr)
            progress_->ShowWindow();
    });
}

void YDialogFeedback::HideProgress() {
    OnGuiThread([&] {
        // Hiding keeps the window object and its cancelled state, so ShowProgress can bring it
        // back; CloseProgress deletes both.
        if (progress_ != nullptr)
            progress_->Hide();
    });
}

void YDialogFeedback::CloseProgress() {
    OnGuiThread([&] {
        delete progress_;
        progress_ = nullptr;
    });
}

bool YDialogFeedback::IsCancelled() {
    // The answer travels as an int32 through Run. Without a window it is false, so a cancel must
    // be asked for before CloseProgress.
    return YGuiRequest::Run([&] { return int32(progress_ != nullptr && progress_->IsCancelled()); }, 0) != 0;
}

bool YDialogFeedback::AskYesNo(const YString& question, YControl* parent, bool markup) {
    TextOf shown(question, markup);
    return YMessageBox::AskYesNo(shown.content, parent, true, YString());
}

void YDialogFeedback::ShowInformation(const YString& text, YControl* parent, bool markup) {
    TextOf shown(text, markup);
    YMessageBox::Information(shown.content, parent, YString());
}

void YDialogFeedback::ShowError(const YString& text, YControl* parent) {
    TextOf shown(text, false);
    YMessageBox::Error(shown.content, parent, YString());
}

void YDialogFeedback::SetClipboardText(const YString& text) {
    OnGuiThread([&] { YWindowSystemCarbon::SetClipboardText(text); });
}

void YDialogFeedback::ShowText(const YString& prompt, const YString& text, YControl* parent) {
    TextOf shown(prompt, false);
    // Execute edits the string it is given, so it gets a copy and the caller's text stays
    // unchanged.
    YString edited = text;
    YEditTextDialog::Execute(shown.content, edited, false, parent, YString(), nullptr, false);
}
