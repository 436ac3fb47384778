#pragma once

#include "gui/window/YControlValue.h"

struct YSharedContent;

// A slider over a value; with a second value it edits an interval whose
// bottom limit is the value and whose top limit the second value. The
// left button jumps or drags, Command (or the middle button) drags
// vertically in steps, the right button gives the default or moves the
// top limit, and a click on the thumb (or with Shift) asks for the text.
class YTracker : public YControlValue {
public:
    YTracker(YControl* parent, const YString& id, YValue* value, bool ownsValue, YValue* secondValue,
             bool ownsSecondValue);

    // Grows only sideways.
    uint8 GetResizableDirections() override { return 1; }
    void ExportHelp(YXmlItem& item) override;
    int32 GetHelpContext() override { return 1; }
    bool OnMessage(YControlMessage* message) override;
    int32 GetCursorAt(int32 x, int32 y, YCursor** cursorOut) override;

    // A Shift + left click (or a click on the value button) asks for the
    // value as text; without it Shift drags like a plain click.
    bool textEntry = true;
    // The style's value button at the right end, when the style has one.
    bool valueButton = true;
    bool relativeDrag = false;
    bool jumpDrag = false;
    int32 referenceX = 0;
    int32 referenceY = 0;

private:
    uint8 lastFlags_ = 0;
    bool InThumb(int32 x, int32 y);
    double PositionAt(int32 x);
};

// A knob over a value: a vertical drag turns it four steps per pixel, one
// with Command; the right button gives the default.
class YRotator : public YControlValue {
public:
    YRotator(YControl* parent, const YString& id, YValue* value, bool ownsValue);

    void ExportHelp(YXmlItem& item) override;
    int32 GetHelpContext() override { return 1; }
    bool OnMessage(YControlMessage* message) override;
    int32 GetCursorAt(int32 x, int32 y, YCursor** cursorOut) override;

    bool dragging = false;
    bool textEntry = true;
    int32 referenceX = 0;
    int32 referenceY = 0;

private:
    uint8 lastFlags_ = 0;
};

// Asks the user for a value's new text: prompt, the text in and out, the
// control the dialog belongs to; true when confirmed. The dialogs provide
// it; without them no text entry opens.
bool YRunValueTextEntry(YSharedContent* prompt, YString& text, YControl* owner) __attribute__((weak));

// The text entry of a value control: the answer goes into the value (or
// the second value), which redraws and notifies only when it changed.
void YValueControlTextEntry(YControlValue* control, bool second);
