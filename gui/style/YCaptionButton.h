#pragma once

#include "app/YEvent.h"
#include "app/YEventParams.h"
#include "core/YAttachmentTable.h"
#include "core/YObject.h"
#include "core/YString.h"
#include "core/YTypes.h"

struct YSharedContent;
class YCaptionButton;

using YCaptionButtonClickEvent = YEvent<YOnItemParams<YCaptionButton*>, YHandlerNoAdditionals>;

// An extra button a control asks for in its caption bar. The control owns
// the description (YControl::AppendCaptionButton); the style shows it as a
// real button control it makes once and keeps under the description's
// extension table.
class YCaptionButton : public YObject {
public:
    enum Bits : uint8 {
        kVisible = 0x01,
        kSwitchable = 0x02,
        kSwitched = 0x04,
        // The switched content is shown while switched.
        kHasSwitchedContent = 0x08,
        // An 8-pixel gap separates it from the buttons right of it.
        kGapBefore = 0x10,
        kEnabled = 0x20,
    };

    // content: shown on the button (a new reference is taken; may be null).
    // cell: the owner's byte that holds the toggle state, or null to keep
    // it in the kSwitched bit.
    YCaptionButton(const YString& name, YSharedContent* content, const YString& helpText = YString(),
                   uint8 flags = kVisible | kEnabled, int8* cell = nullptr);
    ~YCaptionButton() override;
    YCaptionButton(const YCaptionButton&) = delete;
    YCaptionButton& operator=(const YCaptionButton&) = delete;

    // Sets or clears the gap bit, leaving the others.
    void SetFlag4(bool value) { flags = value ? uint8(flags | kGapBefore) : uint8(flags & ~kGapBefore); }
    // Calls every click handler now, in order, with {no processor, source,
    // this button}.
    void FireClicked(YObject* source) {
        YOnItemParams<YCaptionButton*> params{nullptr, source, this};
        OnClicked.Fire(&params);
    }
    // Replaces the content shown while switched (a new reference; null
    // removes it).
    void SetSwitchedContent(YSharedContent* holder);

    // The toggle state: the owner's cell when there is one, else the
    // kSwitched bit.
    bool IsOn() const { return stateCell != nullptr ? *stateCell != 0 : (flags & kSwitched) != 0; }
    // Stores the toggle state where IsOn reads it.
    void StoreState(bool on);

    uint8 flags;
    // The attribute name of the saved toggle state.
    YString name;
    YString helpText;
    YSharedContent* content = nullptr;
    YSharedContent* switchedContent = nullptr;
    int8* stateCell;
    // Set to 1 by a click on the button and by a restored state.
    uint8 pushed = 0;
    YAttachmentTable<8> extensions;
    YCaptionButtonClickEvent OnClicked;
};
