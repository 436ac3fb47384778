#pragma once

#include "core/YList.h"
#include "core/YString.h"
#include "gfx/bitmap/YRect.h"
#include "gui/values/YLink.h"
#include "gui/window/YControl.h"

struct YSharedContent;
class YValue;

// A row of options of which one is selected, like a segmented button; the
// options may come from a value's steps, which then follows the selection.
class YSelector : public YControl {
public:
    // value may be null; ownsValue: the selector deletes it.
    YSelector(YControl* parent, const YString& id, YValue* value, bool ownsValue);
    ~YSelector() override;

    void GetMinimalContentSize(int32& width, int32& height) override;
    void UpdateClientArea() override;
    void Paint(YDrawer* drawer) override;
    void Redraw() override;
    bool OnMessage(YControlMessage* message) override;
    int32 GetCursorAt(int32 x, int32 y, YCursor** cursorOut) override;
    bool SaveState(YXmlItem& item) override;
    void LoadState(YXmlItem& item) override;

    int32 GetValue();
    // The value's steps become the options and its step the selection.
    void SetValue(YValue* value);
    // Appends an option of its own copy of a shared content, centred.
    void AddOption(YSharedContent* holder);
    // Binds, sets or unbinds the selection; the caller holds the window lock.
    void SetSelection(const YLink<int32>& link, bool notify);
    // {0, 0, -1, -1} outside the options.
    YRect GetOptionRect(int32 index);
    // The option at the point (client coordinates), -1 for none.
    int32 HitTest(int32 x, int32 y);

    YList<YSharedContent*> Options;
    int32 OwnValue = 0;
    int32* ValuePointer;
    uint8 Changed = 1;
    int32 Hover = -1;
    YValue* Value = nullptr;

private:
    void ReleaseOptions();
    // The value's current step: halves round up; 0 below two steps.
    static int32 StepOf(YValue* value);
};
