#pragma once

#include "core/YString.h"
#include "gui/window/YPanel.h"

// A popup window of controls that acts like a menu: no caption, opened
// where its caller places it, closed (a modal run ending with 2) when it
// loses the activation, and activated by any pointer event over it.
class YWindowMenu : public YWindow {
public:
    explicit YWindowMenu(const YString& id);
};
