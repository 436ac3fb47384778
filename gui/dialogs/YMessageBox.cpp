/*
 * Shows modal message boxes and returns the user's answer. The public functions differ only in the
 * Box they fill: caption, picture, button faces and default button. Run passes the Box to
 * YGuiRequest, which has Show build the dialog and wait for it, and the modal value of the pressed
 * button comes back as the result. CreateTextContent makes the message content that callers pass
 * in and later release.
 */
#include "gui/dialogs/YMessageBox.h"

#include <vector>

#include "app/YModule.h"
#include "core/YEnumNames.h"
#include "core/YException.h"
#include "core/YTranslation.h"
#include "gui/dialogs/YDialogWindowHelpers.h"
#include "gui/dialogs/YGuiRequest.h"
#include "gui/dialogs/YMessageDialogWindow.h"
#include "gui/markup/YContentData.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YCheckBox.h"
#include "gui/widgets/YStatic.h"
#include "gui/window/YLayout.h"
#include "gui/window/YWindows.h"

// Lifts a forced cursor for as long as the object lives, by saving the override and setting it to
// -1; the destructor puts the saved value back.
YForcedCursorCleared::YForcedCursorCleared() {
    if (YGlobalWindows == nullptr)
        return;
    saved_ = YGlobalWindows->cursorOverride;
    YGlobalWindows->cursorOverride = -1;
    YGlobalWindows->RefreshCursor();
}

YForcedCursorCleared::~YForcedCursorCleared() {
    // Tested again because the window manager may be gone by the time the box closes.
    if (YGlobalWindows == nullptr)
        return;
    YGlobalWindows->cursorOverride = saved_;
    YGlobalWindows->RefreshCursor();
}

namespace YMessageBox {

namespace {

using YDialogWindowHelpers::OwnedContent;

// A button face: a translated text (may be empty) with a standard icon, or
// a content of the caller's.
struct Face {
    // Untranslated; SetFace translates it. Null leaves a button with only its icon.
    const char* text;
    int32 icon;
    // What the box returns when this button closes it.
    int32 modalValue;
    // When set, it is used instead of text and icon.
    YSharedContent* content;
};

Face Standard(const char* text, int32 icon, int32 modalValue) { return Face{text, icon, modalValue, nullptr}; }
Face Caller(YSharedContent* content, int32 modalValue) { return Face{nullptr, -1, modalValue, content}; }

// Everything one box needs. It refers to the caller's caption, contents and flag without owning
// them, so it must not be kept beyond the call it was made for.
struct Box {
    YSharedContent* message;
    YControl* parent;
    const YString& caption;
    const char* defaultCaption;
    int32 picture;
    YBitmap* bitmap;
    // One entry per button, from the first to the last; the size sets the number of buttons.
    std::vector<Face> faces;
    // A position in faces, not a modal value.
    int32 defaultIndex;
    // Set: the box has the "never again" check box and receives its state.
    bool* neverAgain;
};

void SetFace(YButton* button, const Face& face) {
    if (face.content != nullptr) {
        button->SetContent(face.content);
    } else {
        OwnedContent made;
        YContentData& data = made.Data();
        if (face.text != nullptr)
            data.SetText(YTranslate(YString(face.text)));
        data.SetStdIcon(face.icon);
        button->SetContent(made.content);
    }
    button->modalValue = face.modalValue;
}

// The common sequence of every box, on the user-interface thread.
int32 Show(const Box& box) {
    // Declared first and so destroyed last: the forced cursor returns only after the dialog is
    // gone.
    YForcedCursorCleared cursor;
    OwnedContent picture;
    picture.Data().SetStdBitmap(box.picture);
    const YString caption = box.caption.Length() > 0 ? box.caption : YTranslate(YString(box.defaultCaption));
    YMessageDialogWindow dialog(box.parent, caption, box.message, picture.content,
                                static_cast<int32>(box.faces.size()), box.defaultIndex);
    // Relies on buttonCount not exceeding the number of faces passed to the dialog above.
    for (int32 i = 0; i < dialog.buttonCount; ++i)
        SetFace(dialog.buttons[i], box.faces[i]);
    // The caller's bitmap takes the place of the standard picture the dialog was built with.
    if (box.bitmap != nullptr) {
        OwnedContent shown;
        shown.Data().SetBitmap(box.bitmap);
        dialog.pictureStatic->SetContent(shown.content);
    }
    YCheckBox* neverAgainBox = nullptr;
    if (box.neverAgain != nullptr) {
        OwnedContent text;
        text.Data().SetText(YTranslate(YString("Never show this window again.")));
        neverAgainBox = new YCheckBox(&dialog, YString("NeverAgain"), text.content, YStateLink(int8(0)));
        dialog.extraRow->AddControl(neverAgainBox);
    }
    const int32 result = dialog.ShowModal(YControl::kKeepParentWindow);
    // Read while the dialog still exists, and written whichever button was pressed, so a "No" can
    // also be remembered.
    if (neverAgainBox != nullptr)
        *box.neverAgain = neverAgainBox->GetState() != 0;
    return result;
}

// Shows the box where boxes are shown; 2 when the window manager went first.
int32 Run(const Box& box) {
    // The lambda holds box by reference, so the Box must live until Show is done; the temporaries
    // of the callers last until Run returns. When Cancel comes back without a box having been
    // shown, neverAgain keeps its value.
    return YGuiRequest::Run([&box] { return Show(box); }, YModalValue::Cancel);
}

}  // namespace

// The only button reports Ok and the result is dropped. The message is not released here; that
// stays with the caller, as in LoadImageFile.
void Error(YSharedContent* message, YControl* parent, const YString& caption) {
    Run(Box{message, parent, caption, "Error", YStdBitmap::Exclamation, nullptr,
            {Standard("Close", YStdIcon::Close, YModalValue::Ok)}, 0, nullptr});
}

void Information(YSharedContent* message, YControl* parent, const YString& caption) {
    Run(Box{message, parent, caption, "Information", YStdBitmap::Notice, nullptr,
            {Standard(nullptr, YStdIcon::Ok, YModalValue::Ok)}, 0, nullptr});
}

void InformationWithBitmap(YSharedContent* message, const YString& caption, YBitmap* bitmap, YControl* parent) {
    Run(Box{message, parent, caption, "Information", YStdBitmap::Notice, bitmap,
            {Standard(nullptr, YStdIcon::Ok, YModalValue::Ok)}, 0, nullptr});
}

void InfoWithButton(YSharedContent* message, YSharedContent* buttonContent, YControl* parent,
                    const YString& caption) {
    Run(Box{message, parent, caption, "Info", YStdBitmap::Question, nullptr, {Caller(buttonContent, YModalValue::Ok)},
            0, nullptr});
}

namespace {
// Yes must stay at position 0 and No at 1, because the callers choose the default button by these
// positions.
std::vector<Face> YesNo() {
    return {Standard("Yes", YStdIcon::Ok, YModalValue::Yes), Standard("No", YStdIcon::Close, YModalValue::No)};
}
}  // namespace

// Any result other than Yes counts as no, including the Cancel that Run gives when the window
// manager is gone.
bool AskYesNo(YSharedContent* message, YControl* parent, bool yesIsDefault, const YString& caption) {
    return Run(Box{message, parent, caption, "Question", YStdBitmap::Question, nullptr, YesNo(),
                   yesIsDefault ? 0 : 1, nullptr}) == YModalValue::Yes;
}

bool AskYesNoNeverAgain(YSharedContent* message, bool& neverAgain, YControl* parent, bool yesIsDefault,
                        const YString& caption) {
    return Run(Box{message, parent, caption, "Question", YStdBitmap::Question, nullptr, YesNo(),
                   yesIsDefault ? 0 : 1, &neverAgain}) == YModalValue::Yes;
}

int32 AskYesNoCancel(YSharedContent* message, YControl* parent, int32 defaultAnswer, const YString& caption) {
    // Turns an answer into a button position: 1 (yes) becomes 0, 0 (no) becomes 1, and 2 (cancel)
    // already matches the third button.
    int32 index = defaultAnswer;
    if (defaultAnswer == 1)
        index = 0;
    else if (defaultAnswer == 0)
        index = 1;
    std::vector<Face> faces = YesNo();
    faces.push_back(Standard("Cancel", YStdIcon::Cancel, YModalValue::Cancel));
    return Run(Box{message, parent, caption, "Question", YStdBitmap::Question, nullptr, faces, index, nullptr});
}

int32 AskOkCancel(YSharedContent* message, YControl* parent, bool okIsDefault, const YString& caption) {
    return Run(Box{message, parent, caption, "Question", YStdBitmap::Question, nullptr,
                   {Standard("Ok", YStdIcon::Ok, YModalValue::Ok),
                    Standard("Cancel", YStdIcon::Cancel, YModalValue::Cancel)},
                   okIsDefault ? 0 : 1, nullptr});
}

// Returns 1 for the first button and 2 for the second, while defaultIndex counts from 0. Run's
// fallback is 2 as well, so it reads as the second choice.
int32 AskTwoButtons(YSharedContent* message, YSharedContent* first, YSharedContent* second, YControl* parent,
                    int32 defaultIndex, const YString& caption) {
    return Run(Box{message, parent, caption, "Question", YStdBitmap::Question, nullptr,
                   {Caller(first, 1), Caller(second, 2)}, defaultIndex, nullptr});
}

int32 AskChoice(YSharedContent* message, const YList<YSharedContent*>& contents, YControl* parent,
                int32 defaultIndex, const YString& caption) {
    std::vector<Face> faces;
    // Answers count from 1, so the third content returns 3. Contents beyond kMaxButtons get no
    // button.
    for (int32 i = 0; i < contents.count && i < YMessageDialogWindow::kMaxButtons; ++i)
        faces.push_back(Caller(contents.items[i], i + 1));
    // Checked before Run, so an empty list fails in the caller's thread and no dialog is built.
    if (faces.empty())
        throw YException(YString(), YTranslate(YString("A choice needs at least one button.")),
                         YException::kInvalidArgument);
    return Run(Box{message, parent, caption, "Question", YStdBitmap::Question, nullptr, faces, defaultIndex,
                   nullptr});
}

// The caller owns the returned content and gives it back with YSharedContent::Release. Pass markup
// as false for text such as file paths, which should appear as it stands.
YSharedContent* CreateTextContent(const YString& text, bool markup) {
    YSharedContent* content = nullptr;
    YSharedContent::Create(content);
    try {
        if (markup)
            content->data.SetMarkupText(text);
        else
            content->data.SetText(text);
    } catch (...) {
        // Setting the text may throw; the new content is released first, since the caller never
        // receives it.
        YSharedContent::Release(content);
        throw;
    }
    return content;
}

}  // namespace YMessageBox
