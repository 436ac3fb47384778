#pragma once

#include "core/YString.h"
#include "core/YTypes.h"
#include "gui/dialogs/YFileSelector.h"
#include "gui/window/YControl.h"

class YBitmap;
class YButton;
class YContainer;
class YEdit;
struct YOnClickParams;
struct YOnNotifyParams;
class YXmlItem;

// Entry index of types as the user sees it: "{description} ({extensions})",
// or the description alone when it has no extensions; empty without a list
// or outside it.
YString YFileTypeText(const YFileTypeFilterList* types, int32 index);

// The modal window for choosing a file to load from (open mode) or to save
// to (save mode) below a root folder: a path field, a file selector, in save
// mode a file-name field, a file-type button when there are file types, an
// empty area for callers ("custom"), and ok and cancel. Its user builds it
// on the stack, may preset it, runs ShowModal and reads GetPath after 1.
// The state is saved only after ok.
class YFileDialog : public YControl {
public:
    // fileTypes is borrowed and must outlive the dialog (null: none). The
    // root is created when missing; a failure throws.
    YFileDialog(const YString& id, bool saveMode, const YString& caption, const YString& rootPath,
                const YFileTypeFilterList* fileTypes, uint16 selectorOptions);
    ~YFileDialog() override;

    // Lets the user choose a PNG, JPG or TGA file anywhere and reads it into
    // bitmap ("tga", any case, with the TGA reader, every other file with
    // the PNG reader). False when cancelled or when the file cannot be read,
    // which an error box tells; without a bitmap only the choice counts.
    static bool LoadImageFile(YControl* parent, YBitmap* bitmap, const YString& caption);

    bool SaveState(YXmlItem& item) override;
    // The saved folder and name count only when the caller preset them with
    // keep false; a saved type index outside the list is ignored.
    void LoadState(YXmlItem& item) override;

    // Open mode: the current file of the list. Save mode: the typed name
    // with the current type's single extension, unless the name is empty or
    // already ends in it.
    YString GetFileName();
    // The current folder joined with GetFileName.
    YString GetPath();

    // A folder relative to the root; one that is not a folder shows an
    // error and changes nothing. keep: a saved state does not override it.
    void SetPath(const YString& relativePath, bool keep);
    // Selects the file in the list and, in save mode, shows it as the name.
    void SetFileName(const YString& name, bool keep);
    void SetPathAndFileName(const YString& relativePath, const YString& name, bool keep);
    // The file-name field's text; nothing in open mode.
    void SetFileNameText(const YString& text);

    // Filters the list by the current type and shows it on the button.
    void ApplyFileType();
    // 1 asks first in save mode when the file exists; "No" keeps the
    // dialog open.
    void CloseWithResult(int32 result);

    void OnPathEnter(YOnNotifyParams* params);
    void UpdatePathEdit(YOnNotifyParams* params);
    void OnFileClicked(YOnNotifyParams* params);
    void OnFileActivated(YOnNotifyParams* params);
    void OnFileTypeButton(YOnClickParams* params);
    void OnOk(YOnClickParams* params);

    YEdit* pathEdit = nullptr;
    YFileSelector* selector = nullptr;
    // Null in open mode.
    YEdit* fileNameEdit = nullptr;
    // Null without file types.
    YButton* filterButton = nullptr;
    YContainer* custom = nullptr;
    YButton* okButton = nullptr;
    YButton* cancelButton = nullptr;
    const YFileTypeFilterList* fileTypes = nullptr;
    int32 typeIndex = 0;
    // A copy of the current type, the one entry of the list the selector
    // filters by.
    YFileType currentType;
    YFileTypeFilterList currentTypes;
    bool saveMode = false;
    bool confirmOverwrite = true;

private:
    int32 TypeCount() const { return fileTypes == nullptr ? 0 : fileTypes->count; }
    // The current type's only extension; empty unless it has exactly one.
    YString SingleExtension() const;
    bool HasSingleExtension(const YString& name) const;
    // The name without the single extension when it ends in it.
    YString DisplayName(const YString& name) const;
    void ShowFileName(const YString& name);
    void UpdateFileName();
};
