#pragma once

#include <functional>

#include "core/YList.h"
#include "core/YString.h"
#include "setup/app/YSetupPage.h"

class YButton;
class YEdit;
struct YOnClickParams;
class YXmlItem;

// The installation folders of the definition's "directory" elements. On this
// platform the page is never shown: it is passed over in both directions,
// and while it is passed over it resolves every folder from the definition
// and commits it as the element's "path", which the processing page reads.
// The walk ends at the first "directory" of another platform.
class YDirectorySetupPage : public YSetupPage {
public:
    YDirectorySetupPage(YSetupWindow* parent, const YString& id);

    // Resolves the folders (and, forwards, which are used); always true.
    bool IsSkipped(bool backwards) override;
    // Writes every folder's path into its element's "path".
    bool OnNext() override;
    // Enables the edit and the Browse button of each folder that an enabled
    // component installs into, and disables the others.
    virtual void UpdateUsedDirectories();

    void FillDirectories();
    // The folder of one "directory": its default when it exists, else the
    // first existing "defaultmac" child; when none exists, the default when
    // its parent exists, else the first alternative whose parent exists,
    // else the default. Macros are expanded with the window's tables.
    static YString ResolveDirectory(YSetupWindow& window, YXmlItem& element);
    // The same, each folder of the definition named by resolve (its macros
    // expanded, made absolute): what a run's start tells of it.
    static YString ResolveDirectory(const std::function<YString(const YString&)>& resolve, YXmlItem& element);

    // One edit per shown folder, its "directory" element attached; not owned.
    YList<YEdit*> edits;
    // Picks a folder for the Browse button's edit in a directory dialog on
    // "/". A product folder name at the end of the edit survives the choice
    // of another parent folder.
    void OnBrowseDirectory(YOnClickParams* params);

    // One Browse button per shown folder, its edit attached; not owned.
    YList<YButton*> buttons;
};
