#pragma once

#include "app/YEvent.h"
#include "app/YEventParams.h"
#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "gui/window/YPanel.h"
#include "io/YDirectoryIterator.h"

class YDirectoryTreeControl;
class YFileListBox;
class YSplitter;

// One entry of a file-type choice: a description and its extensions
// without dots, sorted without regard to case.
using YFileType = YFileTypeFilter;

// A folder tree below a root on the left and the files of its current
// folder on the right, split by a splitter. The list shows only the files
// whose extension belongs to the file types. What happens in tree and list
// comes out as three events of the selector's own.
class YFileSelector : public YPanel {
public:
    enum Option : uint16 {
        kCaptions = 0x01,
        kTreeEditButtons = 0x02,
        kListEditButtons = 0x04,
        kTreeIcons = 0x10,
        kListIcons = 0x20,
        // With kListIcons: none when the file types name one extension in all.
        kNoIconsForOneExtension = 0x40,
        // The tree exists but is hidden; the list fills the selector.
        kNoTree = 0x80,
    };
    // What every framework user passes.
    static constexpr uint16 kStandardOptions = 0x76;

    // fileTypes is borrowed (null: no filtering). The root folder and the
    // folders above it are created when missing; a failure throws.
    YFileSelector(YControl* parent, const YString& id, const YString& rootPath, const YFileTypeFilterList* fileTypes,
                  uint16 options);
    ~YFileSelector() override;

    uint8 GetResizableDirections() override { return 3; }
    void ExportHelp(YXmlItem& item) override;
    int32 GetHelpContext() override { return 1; }
    // The tree first, then the list over the restored folder's files, so
    // that the list's selection lands on them.
    void LoadState(YXmlItem& item) override;

    // Refills the list from the tree's current folder and selects name when
    // it is listed; a folder that is gone leaves the list disabled and empty.
    void RefreshFileList(const YString& name);
    // Replaces the borrowed file types and refills the list, keeping the
    // current file selected when it is still listed.
    void SetFileTypes(const YFileTypeFilterList* types);
    // Selects the folder relative to the root (the closest existing one)
    // without the tree's event, then RefreshFileList(name).
    void SetPath(const YString& relativeFolder, const YString& name);
    // A path relative to the root naming a file: its folder and its name.
    void SetPath(const YString& relativeFile);
    // An absolute path: a folder is opened with no file selected, anything
    // else opens its folder and selects its name.
    void SetRelativePath(const YString& path);
    // Makes the first item named so (case ignored) current, without event.
    void SelectFile(const YString& name);
    // The least number of rows that the tree and the list show.
    void SetPartsValue(int32 rows);
    // Reads every folder below the root, all levels deep.
    void LoadWholeTree();
    // The current folder relative to the root joined with each selected
    // file's name, appended in list order.
    void GetSelectedPaths(YList<YString>& paths);

    // The current folder, absolute and relative to the root.
    YString GetCurrentFolder();
    YString GetCurrentRelativeFolder();

    const YFileTypeFilterList* fileTypes = nullptr;
    YDirectoryTreeControl* tree = nullptr;
    YFileListBox* list = nullptr;
    // Null with kNoTree.
    YSplitter* splitter = nullptr;
    // After the tree's current folder changed by the user.
    YEvent<YOnNotifyParams, YHandlerNoAdditionals> OnDirectoryChanged;
    // After a click in the list.
    YEvent<YOnNotifyParams, YHandlerNoAdditionals> OnFileClicked;
    // A file of the list double-clicked; the sender is the selector.
    YEvent<YOnNotifyParams, YHandlerNoAdditionals> OnFileActivated;

private:
    void OnDirectorySelected(YOnNotifyParams* params);
    void ForwardDirectoryChanged(YOnNotifyParams* params);
    void ForwardNotify(YOnNotifyParams* params);
    void ForwardFileClicked(YOnClickParams* params);
    void OnListDoubleClick(YOnClickParams* params);
    void Fire(YEvent<YOnNotifyParams, YHandlerNoAdditionals>& event);
};
