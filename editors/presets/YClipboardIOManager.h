#pragma once

#include <memory>
#include <string>

#include "app/YEvent.h"
#include "app/YEventParams.h"
#include "app/YEventTarget.h"
#include "app/YModule.h"
#include "gui/dialogs/YFileDialog.h"
#include "gui/style/YCaptionButton.h"
#include "gui/window/YControl.h"
#include "gui/window/YWindows.h"
#include "app/YSynchronizationObject.h"
#include "core/YException.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "io/YDirectoryIterator.h"
#include "io/YMemoryStream.h"
#include "io/YXmlItem.h"

// The data side of copying, pasting, saving and loading a control's whole
// state. The state is the XML the control writes with SaveState and reads
// with LoadState; clipboard data and files hold the same thing: a "utf-8"
// document, indented, whose root element is named by the state element name.
namespace YClipboardIO {

// "0": the clipboard type is not set.
extern const YString kUnsetType;

// The state element written as a document: indented, "utf-8".
void WriteStateDocument(const YXmlItem& state, YStream& stream);
// The bytes that go on the clipboard for a state element.
std::string StateBytes(const YXmlItem& state);
// Puts the state on the clipboard under the type (one item of that type).
void CopyState(const YXmlItem& state, const YString& type);
// Reads the clipboard data of the type into document, whose root element
// is the state whatever its name.
void PasteState(YXmlItem& document, const YString& type);

// Throws "The XML does not contain any elements." for a document that
// loaded nothing: a file or clipboard data without markup.
void CheckStateDocument(const YXmlItem& document);

// The one filter of the file dialogs: the description with the extensions
// split at ';' (empty pieces dropped) and sorted.
std::unique_ptr<YFileTypeFilter> BuildFileFilter(const YString& description, const YString& extensions);

// The messages shown when a state file cannot be read or written.
YString LoadErrorText(const YString& path);
YString SaveErrorText(const YString& path);

// Makes the caption buttons "copy" and "paste" (clipboard) and "load" and
// "save" (file) on panel, the last one made set apart; null for those not
// made.
void AttachButtons(YControl* panel, bool clipboard, bool file, YCaptionButton*& copy, YCaptionButton*& paste,
                   YCaptionButton*& load, YCaptionButton*& save);
// Shows an error box without owner.
void ShowError(const YString& message);

}  // namespace YClipboardIO

// Copy, paste, save and load of the whole state of a control of type C,
// which offers SaveState(YXmlItem&) and LoadState(YXmlItem&). The owner
// fills the fields when it constructs the manager.
template <class C>
class YClipboardIOManagerT : public YEventTarget {
public:
    YClipboardIOManagerT() : clipboardType(YClipboardIO::kUnsetType) {}
    ~YClipboardIOManagerT() override { DetachFromEvents(); }

    // The flavour copy and paste use: an unset type ("0") becomes the state
    // element name at the first copy or paste and keeps it.
    const YString& SettleClipboardType();
    // Puts the control's state on the clipboard.
    void Copy();
    // Replaces the control's state by the one on the clipboard. A state the
    // control rejects puts back the state it had.
    void Paste();
    // Replaces the control's state by the one stored at path. Any failure
    // throws "Error loading file \"{0}\"." with the path and puts back the
    // state the control had.
    void LoadFile(const YString& path);

    // The buttons on panel (the control when null), which becomes the
    // manager's panel. Copy and paste come with clipboard, load and save
    // with file.
    void CreateCaptionButtons(C* newPanel, bool clipboard, bool file);
    // Click handlers of the copy and paste buttons, under the panel
    // window's lock; a paste lays the panel out again when asked and
    // announces the new state.
    void OnCopy(YOnItemParams<YCaptionButton*>*);
    void OnPaste(YOnItemParams<YCaptionButton*>*);
    // Click handlers of the load and save buttons: a file dialog for the
    // panel ("{state element name}io", rooted at "/", the one filter), then
    // the chosen file is loaded or saved. Cancel changes nothing.
    void OnLoad(YOnItemParams<YCaptionButton*>*);
    void OnSave(YOnItemParams<YCaptionButton*>*);
    // What the load button does with the path the user chose: the state is
    // read under the panel window's lock, the panel laid out and the state
    // announced; a failure shows "Error loading file \"{0}\"." instead.
    void LoadChosenFile(const YString& path);
    // The state stored at the path under the panel window's lock; a failure
    // shows "Error saving file \"{0}\"." instead.
    void SaveChosenFile(const YString& path);
    // Stores the control's state at path. Any failure throws "Error saving
    // file \"{0}\"." with the path.
    void SaveFile(const YString& path);

    // The filter and titles of the dialogs, and their control id.
    std::unique_ptr<YFileTypeFilter> FileFilter() const {
        return YClipboardIO::BuildFileFilter(fileDescription, fileExtensions);
    }
    YString LoadTitle() const;
    YString SaveTitle() const;
    YString DialogId() const { return stateElementName + YString("io"); }

    YString clipboardType;
    C* control = nullptr;
    // Carries the buttons; the control itself when the builder got none.
    C* panel = nullptr;
    YString stateElementName;
    YString fileDescription;
    // Separated by ';'.
    YString fileExtensions;
    // Empty: "Load" and "Save".
    YString loadTitle;
    YString saveTitle;
    uint8 relayout = 0;
    YEvent<YOnNotifyParams, YHandlerNoAdditionals> stateLoaded;
    YCaptionButton* copyButton = nullptr;
    YCaptionButton* pasteButton = nullptr;
    YCaptionButton* loadButton = nullptr;
    YCaptionButton* saveButton = nullptr;

private:
    // Announces a new state to the window manager's handlers.
    void Loaded();
    // The path chosen in the file dialog; empty when it was cancelled.
    YString ChooseFile(bool saveMode, const YString& title);
    C& Control() const {
        if (control == nullptr)
            throw YException(YString(), YString("The state manager has no control."), YException::kNotInitialized);
        return *control;
    }
};

YString YClipboardIOTitle(const YString& title, const char* fallback);

template <class C>
const YString& YClipboardIOManagerT<C>::SettleClipboardType() {
    if (YString::CompareNoCase(clipboardType, 0, YClipboardIO::kUnsetType, 0, 0x7FFFFFFF) == 0)
        clipboardType = YString::Copy(stateElementName);
    return clipboardType;
}

template <class C>
void YClipboardIOManagerT<C>::Copy() {
    C& target = Control();
    const YString& type = SettleClipboardType();
    YXmlItem state;
    state.SetName(stateElementName);
    target.SaveState(state);
    YClipboardIO::CopyState(state, type);
}

// Loads a state into the control; when that fails the control gets back
// the state it had, so that it is never left half loaded.
template <class C>
void YLoadStateOrRestore(C& target, YXmlItem& state, const YString& name) {
    YXmlItem before;
    before.SetName(name);
    target.SaveState(before);
    try {
        target.LoadState(state);
    } catch (...) {
        target.LoadState(before);
        throw;
    }
}

template <class C>
void YClipboardIOManagerT<C>::Paste() {
    C& target = Control();
    const YString& type = SettleClipboardType();
    YXmlItem document;
    YClipboardIO::PasteState(document, type);
    YLoadStateOrRestore(target, document, stateElementName);
}

template <class C>
void YClipboardIOManagerT<C>::LoadFile(const YString& path) {
    C& target = Control();
    try {
        YXmlItem document;
        document.LoadFile(path);
        YClipboardIO::CheckStateDocument(document);
        YLoadStateOrRestore(target, document, stateElementName);
    } catch (const YException&) {
        throw YException(YString(), YClipboardIO::LoadErrorText(path), YException::kGeneral);
    }
}

template <class C>
void YClipboardIOManagerT<C>::SaveFile(const YString& path) {
    C& target = Control();
    try {
        YXmlItem state;
        state.SetName(stateElementName);
        target.SaveState(state);
        state.SaveFile(path, false, YString("utf-8"));
    } catch (const YException&) {
        throw YException(YString(), YClipboardIO::SaveErrorText(path), YException::kGeneral);
    }
}

template <class C>
YString YClipboardIOManagerT<C>::LoadTitle() const {
    return YClipboardIOTitle(loadTitle, "Load");
}

template <class C>
YString YClipboardIOManagerT<C>::SaveTitle() const {
    return YClipboardIOTitle(saveTitle, "Save");
}

template <class C>
void YClipboardIOManagerT<C>::CreateCaptionButtons(C* newPanel, bool clipboard, bool file) {
    panel = newPanel != nullptr ? newPanel : control;
    YClipboardIO::AttachButtons(panel, clipboard, file, copyButton, pasteButton, loadButton, saveButton);
    if (copyButton != nullptr)
        copyButton->OnClicked.AddHandler(this, &YClipboardIOManagerT::OnCopy);
    if (pasteButton != nullptr)
        pasteButton->OnClicked.AddHandler(this, &YClipboardIOManagerT::OnPaste);
    if (loadButton != nullptr)
        loadButton->OnClicked.AddHandler(this, &YClipboardIOManagerT::OnLoad);
    if (saveButton != nullptr)
        saveButton->OnClicked.AddHandler(this, &YClipboardIOManagerT::OnSave);
}

template <class C>
YString YClipboardIOManagerT<C>::ChooseFile(bool saveMode, const YString& title) {
    std::unique_ptr<YFileTypeFilter> filter = FileFilter();
    YFileTypeFilterList types;
    types.Add(filter.get());
    YFileDialog dialog(DialogId(), saveMode, title, YString("/"), &types, 118);
    if (dialog.ShowModal(panel) != 1)
        return YString();
    return dialog.GetPath();
}

template <class C>
void YClipboardIOManagerT<C>::OnLoad(YOnItemParams<YCaptionButton*>*) {
    const YString path = ChooseFile(false, LoadTitle());
    if (path.Length() > 0)
        LoadChosenFile(path);
}

template <class C>
void YClipboardIOManagerT<C>::OnSave(YOnItemParams<YCaptionButton*>*) {
    const YString path = ChooseFile(true, SaveTitle());
    if (path.Length() > 0)
        SaveChosenFile(path);
}

template <class C>
void YClipboardIOManagerT<C>::SaveChosenFile(const YString& path) {
    try {
        YSynchronizationGuard guard(panel != nullptr ? panel->GetWindowLock() : nullptr, kYSyncShared);
        SaveFile(path);
    } catch (const YException& e) {
        YClipboardIO::ShowError(e.Message());
    }
}

template <class C>
void YClipboardIOManagerT<C>::Loaded() {
    if (relayout != 0 && panel != nullptr)
        panel->RecalculateLayout();
}

template <class C>
void YClipboardIOManagerT<C>::OnCopy(YOnItemParams<YCaptionButton*>*) {
    YSynchronizationGuard guard(panel != nullptr ? panel->GetWindowLock() : nullptr, kYSyncShared);
    Copy();
}

template <class C>
void YClipboardIOManagerT<C>::OnPaste(YOnItemParams<YCaptionButton*>*) {
    {
        YSynchronizationGuard guard(panel != nullptr ? panel->GetWindowLock() : nullptr, kYSyncExclusive);
        Paste();
        Loaded();
    }
    YOnNotifyParams notify{YGlobalWindows, control};
    stateLoaded.Fire(&notify);
}

template <class C>
void YClipboardIOManagerT<C>::LoadChosenFile(const YString& path) {
    try {
        YSynchronizationGuard guard(panel != nullptr ? panel->GetWindowLock() : nullptr, kYSyncExclusive);
        LoadFile(path);
        Loaded();
    } catch (const YException& e) {
        YClipboardIO::ShowError(e.Message());
        return;
    }
    YOnNotifyParams notify{YGlobalWindows, control};
    stateLoaded.Fire(&notify);
}
