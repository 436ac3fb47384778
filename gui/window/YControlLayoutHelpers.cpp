/*
 * Holds several operations of a control that work on its children and its surroundings: building
 * and removing layouts, finding the screen's work area, and dropping a help button that has
 * nothing to show. Each takes the window lock first, exclusive where the control or its layouts
 * change and shared where they are only read. StackChildrenTop and ArrangeChildrenClient pass over
 * children already held by a layout, so they can run after other children have been placed.
 */
#include <algorithm>

#include "app/YSynchronizationObject.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YString.h"
#include "core/YTranslation.h"
#include "gui/window/YControl.h"
#include "gui/window/YLayout.h"
#include "gui/window/YLayoutGrid.h"
#include "gui/window/YWindowSystem.h"

// Defined with the caption button class: whether a button is visible and has
// a help text. Until that class is linked no control has caption buttons.
bool YCaptionButtonOffersHelp(YCaptionButton* button) __attribute__((weak));

namespace {

using Flag = YControl::Flag;

constexpr uint8 kHelpCaptionButton = 1u << 3;

}  // namespace

void YControl::ClearLayouts() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    while (layouts.count > 0) {
        // The entry leaves the list before the delete, so code run by the destructor does not find
        // a half-destroyed layout there.
        YLayout* layout = layouts.items[layouts.count - 1];
        layouts.SetCount(layouts.count - 1);
        delete layout;
    }
}

// Gives each free child a layout of its own, in child order. A negative first counts as 0, and one
// past the last child does nothing.
void YControl::StackChildrenTop(int32 first) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    for (int32 i = std::max(0, first); i < children.count; ++i) {
        YControl* child = children.items[i];
        // The client control counts as held too: it is placed after the layouts.
        if (!child->HasFlag(Flag::InLayout))
            (new YLayoutTop(this))->AddControl(child);
    }
}

void YControl::ArrangeChildrenClient(int32 first, int32 direction) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // One layout is shared by all the free children, and it is created even when there turn out to
    // be none.
    YLayoutClient* layout = new YLayoutClient(this, direction);
    for (int32 i = std::max(0, first); i < children.count; ++i) {
        YControl* child = children.items[i];
        if (!child->HasFlag(Flag::InLayout))
            layout->AddControl(child);
    }
}

// Returns the grid that was filled, which is how a caller passing null gets hold of the new one. A
// columns value of 0 must be refused because it is the divisor of the remainder below.
YLayoutGrid* YControl::ArrangeChildrenInGrid(int32 first, int32 columns, YLayoutGrid* grid) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // Checked before anything changes: the columns cycle through the grid's.
    if (columns < 1 || columns > YLayoutGrid::kMaxColumns || (grid != nullptr && columns > grid->columns))
        throw YException(YString(),
                         YFormat::Create(YTranslate(YString("Invalid number of grid columns ({0}).")))
                             .ArgInt64(columns)
                             .GetResult(),
                         0);
    if (grid == nullptr)
        grid = new YLayoutGrid(this, columns, 0);
    // Guarantees that count - 1 is a valid line index. A grid that already has lines is continued
    // in its last one.
    if (grid->lines.count == 0)
        grid->AddLine();
    int32 line = grid->lines.count - 1;
    int32 column = 0;
    for (int32 i = std::max(0, first); i < children.count; ++i) {
        grid->SetCell(column, line, children.items[i]);
        column = (column + 1) % columns;
    }
    return grid;
}

YRect YControl::GetScreenWorkArea() const {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YWindowSystem* system = GetWindowSystem();
    if (system == nullptr)
        throw YException(YString(), YTranslate(YString("There is no window system to ask for the screen area.")), 0);
    // Stays at the origin for a control without an owner window.
    YWindowSystem::Point centre = {0, 0};
    if (const YControl* window = ownerWindow) {
        int32 x = window->GetWindowX();
        int32 y = window->GetWindowY();
        // Middle of the inclusive pixel range: x = 100 and a width of 200 cover 100 to 299, and
        // (200 + 200 - 1) / 2 gives 199.
        centre = {(2 * x + window->DisplayedWidth() - 1) / 2, (2 * y + window->DisplayedHeight() - 1) / 2};
    }
    return system->GetScreenWorkArea(centre);
}

void YControl::DropUnusedHelpButton() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (captiontype == 0 || (captionFlags & kHelpCaptionButton) == 0 || HasFlag(Flag::UseParentHelp))
        return;
    if (helpText.Length() > 0 || ProvidesOwnHelp())
        return;
    if (!HasFlag(Flag::HelpFromSubtree)) {
        for (int32 i = 0; i < captionButtons.count; ++i) {
            // A weak function that is not linked has a null address, so it must be tested before
            // the call.
            if (YCaptionButtonOffersHelp != nullptr && YCaptionButtonOffersHelp(captionButtons.items[i]))
                return;
        }
        for (int32 i = 0; i < children.count; ++i) {
            const YControl* child = children.items[i];
            // Only direct children are looked at, and a hidden child's help text does not keep the
            // button.
            if (child->HasFlag(Flag::Visible) &&
                (child->HasFlag(Flag::HelpFromSubtree) || child->helpText.Length() > 0))
                return;
        }
    }
    // Clears this one bit and leaves the other caption buttons: 13 becomes 5.
    captionFlags = static_cast<uint8>(captionFlags & ~kHelpCaptionButton);
}
