#pragma once

#include "gui/window/YControlValue.h"

class YRepeaterButton;

// A value with a few positions: its text, two arrow buttons that step it
// down and up (repeating while held), the wheel and the Up and Down keys,
// and on a click a menu of every position.
class YSwitcher : public YControlValue {
public:
    YSwitcher(YControl* parent, const YString& id, YValue* value, bool ownsValue);

    uint8 GetResizableDirections() override { return 1; }
    void ExportHelp(YXmlItem& item) override;
    int32 GetHelpContext() override { return 1; }
    bool OnMessage(YControlMessage* message) override;
    int32 GetCursorAt(int32 x, int32 y, YCursor** cursorOut) override;

    // A single value with steps.
    bool HasMenu();
    // Lists the steps in a popup menu and takes the one chosen; the step
    // index, or -1 when nothing was chosen or there is no menu.
    int32 ShowValueMenu();
    // The arrows' icons for buttons stacked one above the other (down, up)
    // or side by side (right, left).
    void SetArrowOrientation(bool vertical);

    YRepeaterButton* upButton = nullptr;
    YRepeaterButton* downButton = nullptr;

private:
    void OnUp(YOnClickParams* params);
    void OnDown(YOnClickParams* params);
    YRepeaterButton* AddButton(const char* id, int32 icon, void (YSwitcher::*handler)(YOnClickParams*));
    // One increment of the value, up or down; redraws and notifies on change.
    void Step(int32 direction);
};
