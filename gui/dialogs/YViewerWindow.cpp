/*
 * Puts a scrolling viewer and an Ok button into a window, and offers ShowHelp to run such a window
 * modally. The caption falls back to a translated default when it is empty.
 */
#include "gui/dialogs/YViewerWindow.h"

#include <memory>

#include "core/YEnumNames.h"
#include "core/YTranslation.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/widgets/YScroller.h"

namespace {

YString CaptionOrDefault(const YString& caption) {
    return caption.Length() > 0 ? caption : YTranslate(YString("Information"), YString());
}

constexpr int32 kHelpMinimalWidth = 400;

}  // namespace

YViewerWindow::YViewerWindow(YControl* parent, const YString& id, YSharedContent* content, const YString& caption,
                             uint8 kind)
    : YWindow(parent, id, CaptionOrDefault(caption), kind) {
    viewer = new YViewer(this, YString("viewer"), content, true);
    viewer->SetControlType(YControlType::NoBackground);
    SetClientControl(viewer);
    YAddOkCancelButtons(buttons, this, false);
}

void YViewerWindow::ShowHelp(YSharedContent* content, YControl* parent, const YString& caption) {
    YForcedCursorCleared cursor;
    // The pointer owns the window for the whole modal run and destroys it when ShowModal returns
    // or throws, so callers have nothing to clean up.
    std::unique_ptr<YViewerWindow> window(new YViewerWindow(parent, YString("help"), content, caption, 1));
    window->minclientsizex = kHelpMinimalWidth;
    window->SetFlag(Flag::AutoSaveState, false);
    window->ShowModal(kKeepParentWindow);
}
