/*
 * Constructors that build on each other: a container is an unframed panel, and a gradient panel is
 * a container that then replaces the control type.
 */
#include "gui/window/YPanel.h"

YPanel::YPanel(YControl* parent, const YString& id, bool framed) : YControl(parent, id) {
    SetFlag(Flag::TabStop, false);
    SetFlag(Flag::CursorFromParent, true);
    controltype = framed ? 3 : 0;
    UpdateStyleSize();
}

YContainer::YContainer(YControl* parent, const YString& id) : YPanel(parent, id, false) {
    SetFlag(Flag::HelpFromSubtree, true);
}

YPanelGradient::YPanelGradient(YControl* parent, const YString& id) : YContainer(parent, id) {
    // The gradient paints the background, the style does not.
    controltype = 1;
}

YWindow::YWindow(YControl* parentWindow, const YString& id, const YString& title, uint8 option)
    : YControl(nullptr, id) {
    // The parent window is passed only here; the base constructor gets a null parent.
    CreateWindow(parentWindow, title, option, {0, 0}, {1, 1}, 0);
}
