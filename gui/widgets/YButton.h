#pragma once

#include "app/YEvent.h"
#include "app/YEventParams.h"
#include "core/YString.h"
#include "gui/values/YLink.h"
#include "gui/window/YControlContent.h"

// Binds the on/off byte of a button or check box to a variable of the
// caller's, or carries a plain state.
using YStateLink = YLink<int8>;

// The standard dialog buttons: "Ok", "Cancel", "Close", "Yes", "No",
// "Process"; any other kind is an empty button.
enum YStandardButtonKind : int32 {
    kYButtonOk, kYButtonCancel, kYButtonClose, kYButtonYes, kYButtonNo, kYButtonProcess,
};

// The clickable control: push, toggle and radio buttons, standard dialog
// buttons. A click posts the click event and may end its window's modal
// loop with the button's modal value.
class YButton : public YControlContent {
public:
    // handler: added to the click event unless null.
    YButton(YControl* parent, const YString& id, YSharedContent* content,
            const YHandlerNoAdditionals* handler = nullptr);
    YButton(YControl* parent, const YString& id, int32 kind);
    ~YButton() override;

    void LoadFromXml(YXmlItem& item) override;
    uint32 GetDrawState() override;
    void PaintBackground(YDrawer* drawer) override;
    bool OnUnhandledMessage(YControlMessage* message) override;
    bool OnMessage(YControlMessage* message) override;
    int32 GetCursorAt(int32 x, int32 y, YCursor** cursorOut) override;
    void OnContentChanged(YSharedContent** member) override;
    YSharedContent* GetContent() override;
    bool SaveState(YXmlItem& item) override;
    void LoadState(YXmlItem& item) override;

    // x, y: the point relative to the button for a mouse click.
    virtual void Click(int32 x, int32 y);
    virtual void OnPressed(int32 x, int32 y);
    virtual void OnReleased(int32 x, int32 y);
    virtual void OnKeyPressed();
    virtual void OnKeyReleased();

    bool IsChecked();
    bool LooksPressed();
    // Outside a group stores on; inside one acts as a press of the button.
    void SetChecked(bool on);
    void SetStateLink(const YStateLink& link);
    void SetSwitchedValue(int32 value);
    void SetUnswitchedValue(int32 value);
    // Joins the radio group written through variable (null: none).
    void SetGroupValue(int32* variable);
    // The button frame when on, no frame when off.
    void SetPushedLook(bool on);
    // Shown instead of the main content while on.
    void SetSwitchedContent(YSharedContent* holder);
    // The same for a caller that holds the window lock: no repaint.
    void SetSwitchedContentUnlocked(YSharedContent* holder);
    // The main content shows again whatever the state; the switched one is kept.
    void ClearSwitchedContent();
    // The radio binding and the first three options at once: the values
    // written into variable when switched on and off, then switchable,
    // unswitchable and whether the switched content shows.
    void BindSwitch(int32 onValue, int32* variable, int32 offValue, bool isSwitchable, bool isUnswitchable,
                    bool showSwitchedContent);

    YSharedContent* switchedContent = nullptr;
    int32 modalValue;
    // The own state byte, the byte in use and whether it was ever touched.
    int8 ownState;
    int8* state;
    uint8 changed;
    int32* groupVariable;
    int32 switchedValue;
    int32 unswitchedValue;
    YButton* nextInGroup;
    int32 backgroundColor;
    YEvent<YOnClickParams, YHandlerNoAdditionals> OnClick;
    bool switchable;
    bool unswitchable;
    bool useSwitchedContent;
    bool isDefault;
    bool pressedByMouse;
    bool pressedByKey;
    bool faintIdleBackground;

protected:
    void InitDefaults();
    // Return down or up as a shortcut; false for any other message.
    bool HandleReturnKey(YControlMessage* message);
};

// A button whose face is a markup row: a standard icon (-1: none), a bold
// title and a description, left-aligned.
class YButtonWithInfo : public YButton {
public:
    YButtonWithInfo(YControl* parent, const YString& id, const YString& title, const YString& description,
                    int32 icon);
};

// Adds to control a bottom layout, first of its layouts, with the icon-only
// buttons "buttonok" and "buttoncancel"; unless keepDefault, both become
// default buttons of the window.
void YAddOkIconButtons(YControl* control, bool keepDefault);

// A button that repeats its click while it is held: first after 200 ms,
// then each wait 0.9 of the one before, down to 40 ms.
class YRepeaterButton : public YButton {
public:
    YRepeaterButton(YControl* parent, const YString& id, YSharedContent* content);

    void OnTimer() override;
    void OnPressed(int32 x, int32 y) override;
    void OnReleased(int32 x, int32 y) override;
    void OnKeyPressed() override;
    void OnKeyReleased() override;

    int32 currentInterval = 0;
    int32 minimumInterval = 40;
    int32 initialInterval = 200;

private:
    void StartRepeating();
    void StopRepeating();
};

// A repeater of a standard icon that steps its parent: first repeat after
// 200 ms, then faster down to every 40 ms.
YRepeaterButton* YNewArrowButton(YControl* parent, const char* id, int32 icon);

