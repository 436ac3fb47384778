#include "gui/style/YCaptionButton.h"

#include "gui/markup/YContentData.h"

YCaptionButton::YCaptionButton(const YString& name, YSharedContent* content, const YString& helpText,
                               uint8 flags, int8* cell)
    : flags(flags), name(name), helpText(helpText), content(content), stateCell(cell) {
    if (content != nullptr)
        content->AddRef();
}

YCaptionButton::~YCaptionButton() {
    // The made button control goes first, with the style's tag.
    extensions.Clear();
    YSharedContent::Release(content);
    YSharedContent::Release(switchedContent);
}

void YCaptionButton::SetSwitchedContent(YSharedContent* holder) {
    if (holder != nullptr)
        holder->AddRef();
    YSharedContent::Release(switchedContent);
    switchedContent = holder;
}

void YCaptionButton::StoreState(bool on) {
    if (stateCell != nullptr)
        *stateCell = int8(on);
    else
        flags = on ? uint8(flags | kSwitched) : uint8(flags & ~kSwitched);
}

// What the control layer asks of its caption buttons. They live with the
// constructor so that only programs that make caption buttons carry them;
// without them the control layer treats its list as opaque.

void YDeleteCaptionButton(YCaptionButton* button) { delete button; }

bool YCaptionButtonOffersHelp(YCaptionButton* button) {
    return (button->flags & YCaptionButton::kVisible) != 0 && button->helpText.Length() > 0;
}

YString YCaptionButtonHelpText(YCaptionButton* button) { return button->helpText; }

bool YCaptionButtonToggleState(YCaptionButton* button, YString& name, bool& state) {
    if ((button->flags & YCaptionButton::kSwitchable) == 0)
        return false;
    name = button->name;
    state = button->IsOn();
    return true;
}

void YCaptionButtonRestoreState(YCaptionButton* button, bool state) {
    button->pushed = 1;
    if (button->IsOn() != state)
        button->StoreState(state);
}
