/*
 * Builds a window for choosing a folder: a directory tree with edit buttons as the client control,
 * and below it a container that callers can fill. The window is created before its children, and
 * the Ok and Cancel buttons are added only on request.
 */
#include "gui/dialogs/YDirectoryDialog.h"

#include "gui/dialogs/YDialogWindowHelpers.h"
#include "gui/dialogs/YEditButtons.h"
#include "gui/lists/YDirectoryTreeControl.h"
#include "gui/widgets/YButton.h"
#include "gui/window/YLayout.h"
#include "gui/window/YPanel.h"

YDirectoryDialog::YDirectoryDialog(const YString& id, const YString& caption, const YString& rootPath,
                                   bool withButtons)
    : YControl(nullptr, id) {
    YDialogWindowHelpers::CreateDialogWindow(this, nullptr, caption);
    // A restored state would override the caller's preset folder.
    SetFlag(Flag::AutoSaveState, false);
    tree = new YDirectoryTreeControl(this, YString("tree"), rootPath, false, true);
    tree->minclientsizex = 300;
    tree->minclientsizey = 300;
    YDirectoryTreeEditing::AddEditButtons(tree, nullptr, false);
    SetClientControl(tree);
    custom = new YContainer(this, YString("custom"));
    if (withButtons) {
        YAddOkCancelButtons(buttons, this, true);
        // The buttons exist only inside this branch; without them ok is null and must not be
        // touched.
        buttons.ok->minclientsizey = 20;
    }
    (new YLayoutBottom(this))->AddControl(custom);
}

YDirectoryDialog::~YDirectoryDialog() = default;
