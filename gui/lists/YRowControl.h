#pragma once

#include "app/YEvent.h"
#include "app/YEventParams.h"
#include "app/YModule.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "gui/widgets/YScrollBar.h"
#include "gui/window/YControl.h"
#include "gui/window/YLayout.h"
#include "gui/window/YWindows.h"

// What the list box and the tree control templates share as controls: rows
// of a height and a least number of them, over a vertical scroll bar on the
// right, the events that report a new current row and a scroll, both
// relayout directions and a help context of their own. No slot of its own:
// the templates keep the control base's slots and add theirs.
class YRowControl : public YControl {
public:
    using NotifyEvent = YEvent<YOnNotifyParams, YHandlerNoAdditionals>;

    // (NeedsRelayout) Both directions, whatever the layouts and children say.
    uint8 GetResizableDirections() override { return 3; }
    int32 GetHelpContext() override { return 1; }

    int32 itemHeight = 0;
    int32 minVisibleRows = 2;
    int32 visibleRows = 1;
    YScrollBar* scrollBar = nullptr;
    NotifyEvent OnSelect;
    NotifyEvent OnScroll;

protected:
    YRowControl(YControl* parent, const YString& id) : YControl(parent, id) {}

    // The scroll bar child "VScrollBar" in a right-side layout, with the
    // control's handler on its change event.
    template <class C>
    void AddScrollBar(C* control, void (C::*onChange)(YOnNotifyParams*)) {
        scrollBar = new YScrollBar(this, YString("VScrollBar"), 2, 0, 100, 0, 10, 1);
        scrollBar->OnNotify.AddHandler(control, onChange);
        (new YLayoutRight(this))->AddControl(scrollBar);
    }
    bool WindowShown() const { return ownerWindow != nullptr && ownerWindow->HasFlag(Flag::Shown); }
    // Fires the event with the control as its sender.
    void Post(NotifyEvent& event) {
        YOnNotifyParams params = {YGlobalWindows, this};
        event.Fire(&params);
    }
};
