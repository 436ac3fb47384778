#pragma once

#include "app/YCategorizerLibrary.h"
#include "core/YString.h"
#include "gui/dialogs/YFileDialog.h"

class YCategorizerItemInfoEditor;
class YCategorizerStateEditor;
class YXmlItem;

// The file-save dialog through which a new item enters a categorised
// library: the library's folder and file types, and below the files the
// item's category state and author's information. The editors work on
// copies, so that a cancelled dialog leaves the caller's records alone;
// Save, called by the owner after "Ok", applies them and stores the item.
class YCategorizerSaveDialog : public YFileDialog {
public:
    // library must outlive the dialog; state and info (either may be null)
    // are the caller's records of the new item.
    YCategorizerSaveDialog(const YString& id, const YString& title, YCategorizerLibrary* library,
                           YCategorizerItemState* state, YCategorizerItemInfo* info);
    ~YCategorizerSaveDialog() override;

    // The chosen file relative to the library's folder.
    YString GetItemPath();
    // Gives the caller's records the edited state and information, then
    // stores the document as the library's item at GetItemPath. False, after
    // an error box, when the item file could not be written.
    bool Save(YXmlItem& document);

    YCategorizerLibrary* library;
    YCategorizerItemState* state;
    YCategorizerItemInfo* info;
    YCategorizerItemState editedState;
    YCategorizerItemInfo editedInfo;
    YCategorizerStateEditor* stateEditor = nullptr;
    YCategorizerItemInfoEditor* infoEditor = nullptr;
};
