#pragma once

#include "app/YEvent.h"
#include "app/YEventParams.h"
#include "core/YColor.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "gui/values/YLink.h"
#include "gui/window/YControl.h"

class YDrawer;
class YRepeaterButton;
class YScrollBar;
class YXmlItem;

// A keyboard of octaves of piano keys. A click toggles a key in the owner's
// mark array, or without one selects a single key; the owner may highlight
// keys, the key under the mouse is lit and each octave is labelled. Key i
// is 12 × octave + key within the octave, key 0 being C.
class YPiano : public YControl {
public:
    // One key of an octave: the right edges of its upper-row and lower-row
    // spans, in pixels from the octave's left edge.
    struct Key {
        int32 upperRight;
        int32 lowerRight;
        bool black;
    };
    static constexpr int32 kOctaveWidth = 110;
    static const Key kKeyTable[12];
    // The tag under which a border button keeps its scroll step.
    static constexpr int32 kScrollStepTag = 0x53424950;

    // borderButtons: "Left" and "Right" repeaters instead of a scroll bar.
    YPiano(YControl* parent, const YString& id, bool borderButtons);
    ~YPiano() override;

    void SetScrollable(bool on);
    bool IsScrollable() const { return scrollable; }

    void GetMinimalContentSize(int32& width, int32& height) override;
    void UpdateClientArea() override;
    void Paint(YDrawer* drawer) override;
    void Redraw() override { Invalidate(); }
    void ExportHelp(YXmlItem& item) override;
    int32 GetHelpContext() override { return 1; }
    bool OnMessage(YControlMessage* message) override;

    // Own coordinates; -1 off the keys. Both rows take a key up to, not
    // including, its right edge.
    int32 KeyAt(int32 x, int32 y);
    // A press at a point in own coordinates: toggles or selects the key,
    // then posts the change event whether or not a key was hit.
    void OnMousePress(int32 x, int32 y);
    // Without a scroll bar the offset is held to the keyboard.
    void ScrollTo(int32 offset);
    int32 GetScrollPosition();
    // Centres the key when it lies outside the shown part.
    void EnsureKeyVisible(int32 key);
    void SetSelectedKeyBinding(const YLink<int32>& binding);
    int32 GetSelectedKey() const { return *selectedKeyTarget; }
    void UpdateScrollBar();

    // The key colours of a paint.
    static YColor Brighten(const YColor& c, int32 n);
    static YColor Darken40(const YColor& c);

    int32 hoverKey = -1;
    YScrollBar* scrollBar = nullptr;
    YRepeaterButton* leftButton = nullptr;
    YRepeaterButton* rightButton = nullptr;
    int32 scrollOffset = 0;
    int32 selectedKey = 0;
    int32* selectedKeyTarget = &selectedKey;
    int32 firstOctave = -2;
    int32 octaveCount = 10;
    // Octave count × 12 bytes each, octave count texts; the owner's.
    uint8* marks = nullptr;
    uint8* highlights = nullptr;
    const char* const* octaveNames = nullptr;
    YEvent<YOnNotifyParams, YHandlerNoAdditionals> changeEvent;

private:
    void OnScrollButton(YOnClickParams* params);
    void OnScrollBar(YOnNotifyParams* params);
    uint8 GetStyleAlpha(YDrawer* drawer);
    int32 ClientWidth() const { return clientRect.right - clientRect.left + 1; }
    int32 KeyCount() const { return octaveCount > 0 ? octaveCount * 12 : 0; }

    bool scrollable = true;
};
