#pragma once

#include "core/YString.h"
#include "gui/widgets/YPanelHelpers.h"
#include "gui/window/YControl.h"

class YContainer;
class YDirectoryTreeControl;

// A modal window for choosing a folder inside a root folder: the folder
// tree, an empty area for callers ("custom") and, with buttons, "Ok" (1)
// and "Cancel" (2). Its user builds it on the stack, presets the tree's
// selection, runs ShowModal and reads the tree's current folder.
class YDirectoryDialog : public YControl {
public:
    YDirectoryDialog(const YString& id, const YString& caption, const YString& rootPath, bool withButtons);
    ~YDirectoryDialog() override;

    YDirectoryTreeControl* tree = nullptr;
    YContainer* custom = nullptr;
    // All null without buttons.
    YOkCancelButtons buttons;
};
