#pragma once

#include "app/YEventParams.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "editors/presets/YPresetTree.h"
#include "gui/lists/YTreeControlT.h"
#include "gui/window/YPanel.h"
#include "io/YXmlItem.h"

class YButton;
class YDrawer;
class YListBox;
class YLayoutBottom;
class YPresetManagerBase;
struct YSharedContent;

// The folder nodes name the tree's levels "depth".
template <>
struct YTreeItemTraits<YPresetTreeNode> : YPresetTreeItemTraits<YPresetTreeNode> {
    static int32& Level(YPresetTreeNode* item) { return item->depth; }
};

extern template class YTreeControlT<YPresetTreeNode>;
typedef YTreeControlT<YPresetTreeNode> YPresetTreeControl;

// The modal window in which the user manages the presets of one manager:
// the folders of the preset file as a tree, the presets of the current
// folder as a list of previews, and the commands on both. It keeps its own
// copy of the file and writes the whole file after every change.
//
// What differs per kind of preset comes through the three operations a
// manager's window overrides; a derived constructor calls Build.
class YPresetWindow : public YWindow {
public:
    // The window of manager over owner, not built yet; currentIndex is the
    // manager's, which the window preselects and its commands set.
    YPresetWindow(YPresetManagerBase& manager, int32& currentIndex, YControl* owner);
    ~YPresetWindow() override;

    // Reads the preset file (keeping a damaged one aside), exchanges when
    // due and makes the controls.
    void Build();

    // The base's pass, then the refill.
    void UpdateClientArea() override;
    // Fills the preset list from the current folder and enables the buttons.
    void Redraw() override;
    // The saved state in two passes (all but the list, then the list), then
    // the preset the manager handled last.
    void LoadState(YXmlItem& state) override;

    // --- Commands --------------------------------------------------------------
    void OnLoadPreset();
    void OnAddPreset();
    void OnReplacePreset();
    void OnDeletePreset();
    void OnAddFolder();
    void OnRenameFolder();
    void OnDeleteFolder();
    // Writes the current folder to a "ypresets" file the user names.
    void OnExportDirectory();
    // Replaces the current folder's content with that of a "ypresets" file,
    // after asking, and stores the file.
    void OnImportDirectory();

    // The selected preset's element; null when no valid row is current.
    YXmlItem* SelectedPreset();
    // The element a row of the list shows.
    YXmlItem* RowElement(int32 row);
    // Selects the folder of preset and the preset's row.
    void ShowPreset(YXmlItem& preset);

    // --- Members -----------------------------------------------------------------
    YXmlItem document;
    YString path;
    YPresetTreeNode* rootNode = nullptr;
    YPresetTreeControl* tree = nullptr;
    YButton* renameFolderButton = nullptr;
    YButton* deleteFolderButton = nullptr;
    YButton* exportButton = nullptr;
    YButton* importButton = nullptr;
    YButton* loadButton = nullptr;
    YButton* replaceButton = nullptr;
    YButton* deletePresetButton = nullptr;
    YPresetManagerBase& manager;
    int32& currentIndex;
    // The manager's current preset until the saved state has been applied.
    YXmlItem* pending = nullptr;
    YListBox* list = nullptr;
    YLayoutBottom* bottomLayout = nullptr;
    YButton* closeButton = nullptr;
    // The control the window is opened for; owns the exchange's progress.
    YControl* ownerControl = nullptr;

protected:
    // The preview of a plain preset into holder; style scales it.
    virtual bool MakePreview(YXmlItem& preset, YSharedContent*& holder, YDrawer& style) = 0;
    // Writes the managed object into a preset element; false when the user
    // cancelled (the element is then taken back).
    virtual bool SavePreset(YXmlItem& preset, int32 index, bool replace) = 0;
    // Loads a stored preset into the managed object.
    virtual void LoadPreset(YXmlItem& preset) = 0;

private:
    void ReadFile();
    void BuildTree();
    void MakeControls();
    // Compresses and writes the whole document. When that fails, the tree
    // and list are rebuilt from the document before the error goes on.
    void Store();
    void RebuildFromDocument();
    // The manager's index becomes the position of preset among all presets.
    void SetIndexTo(YXmlItem* preset);
    void ShowError(const YString& message);
    bool Ask(const char* question);
    // The path chosen in the directory-file dialog; empty when cancelled.
    YString ChooseDirectoryFile(bool saveMode);

    void OnFolderSelected(YOnNotifyParams*) { Redraw(); }
    void OnLoadClicked(YOnClickParams*) { OnLoadPreset(); }
    void OnLoadActivated(YOnNotifyParams*) { OnLoadPreset(); }
    void OnAddPresetClicked(YOnClickParams*) { OnAddPreset(); }
    void OnReplaceClicked(YOnClickParams*) { OnReplacePreset(); }
    void OnDeletePresetClicked(YOnClickParams*) { OnDeletePreset(); }
    void OnAddFolderClicked(YOnClickParams*) { OnAddFolder(); }
    void OnRenameFolderClicked(YOnClickParams*) { OnRenameFolder(); }
    void OnDeleteFolderClicked(YOnClickParams*) { OnDeleteFolder(); }
    void OnExportClicked(YOnClickParams*) { OnExportDirectory(); }
    void OnImportClicked(YOnClickParams*) { OnImportDirectory(); }
};

// The text of the box shown when a preset file cannot be read and is kept
// aside under another name.
YString YDamagedPresetFileText(const YString& path, const YString& keptAs);
