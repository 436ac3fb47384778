/*
 * Gives dialogs a common starting size, a quarter of the screen's work area in width and one pixel
 * in height, and creates their windows with it.
 */
#include "gui/dialogs/YDialogWindowHelpers.h"

#include "gui/window/YControl.h"
#include "gui/window/YWindowSystem.h"

namespace YDialogWindowHelpers {

int32 QuarterScreenWidth() {
    YWindowSystem* system = YControl::GetWindowSystem();
    if (system == nullptr)
        return 1;
    const YRect area = system->GetScreenWorkArea(YWindowSystem::Point{0, 0});
    // Both edges are inclusive: 0 to 1919 is 1920 pixels, which gives 480.
    const int32 width = (area.right - area.left + 1) / 4;
    return width < 1 ? 1 : width;
}

void CreateDialogWindow(YControl* dialog, YControl* parent, const YString& caption) {
    dialog->CreateWindow(parent, caption, 0, {0, 0}, {QuarterScreenWidth(), 1}, 0);
}

}  // namespace YDialogWindowHelpers
