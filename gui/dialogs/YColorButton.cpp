/*
 * Draws a push button with a colour swatch and, in the select variant, opens a modal editor to
 * change it. The colour is reached through one pointer, color, which refers to the button's
 * ownColor or to a colour held elsewhere. Plain values are written through that pointer too, so a
 * bound button edits the outside colour. While the editor is open its changes pass through
 * OnEditorChanged into SetColor, and FireOnNotify then tells the listeners.
 */
#include "gui/dialogs/YColorButton.h"

#include <cstring>

#include "app/YSynchronizationObject.h"
#include "core/YEnumNames.h"
#include "core/YTranslation.h"
#include "gfx/draw/YDrawer.h"
#include "gui/dialogs/YColorEditor.h"
#include "gui/window/YStyle.h"
#include "gui/widgets/YPanelHelpers.h"
#include "io/YXmlItem.h"

namespace {

constexpr uint32 kAlphablend = YColorOp::Alphablend;
const YString kColorKey("color");

}  // namespace

// An empty link leaves color on ownColor with its default, opaque black.
YColorButton::YColorButton(YControl* parent, const YString& buttonId, const YLink<YColor>& link)
    : YButton(parent, buttonId, nullptr), color(&ownColor) {
    if (link.IsBound())
        color = link.target;
    else if (link.hasValue)
        ownColor = link.value;
}

void YColorButton::SetColor(const YLink<YColor>& link) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // Set on every call, even when the colour turns out to be the same.
    colorChanged = 1;
    bool repaint = false;
    if (link.IsBound()) {
        // Compares addresses, not colours: binding again to the same target asks for no repaint.
        repaint = color != link.target;
        color = link.target;
    } else if (link.hasValue) {
        // The bytes are compared before the write below, which would make them equal.
        repaint = std::memcmp(color, &link.value, sizeof(YColor)) != 0;
        *color = link.value;
    } else {
        repaint = color != &ownColor;
        color = &ownColor;
    }
    if (repaint)
        Invalidate();
}

YColor YColorButton::GetColor() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    return *color;
}

void YColorButton::LoadFromXml(YXmlItem& item) {
    YButton::LoadFromXml(item);
    if (item.HasAttribute(kColorKey))
        SetColor(YLink<YColor>(YColor::ParseHex(item.GetAttribute(kColorKey, YString()))));
}

void YColorButton::GetMinimalContentSize(int32& width, int32& height) {
    width = ScaleClientWidth(32);
    height = ScaleClientHeight(16);
}

void YColorButton::Paint(YDrawer* drawer) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    const YRect r = GetStyleContentRect();
    const YColor frame = GetStyleColor(1);
    // The frame is inset by 4 and the fill by 5, leaving a one-pixel border. For a content
    // rectangle 0, 0, 40, 24 the frame is 4, 4, 36, 20 and the fill 5, 5, 35, 19.
    drawer->DrawRectangle(r.left + 4, r.top + 4, r.right - 4, r.bottom - 4, frame, kAlphablend);
    // The swatch shows red, green and blue; the colour's own alpha is not shown.
    const YColor swatch{color->red, color->green, color->blue, frame.alpha};
    drawer->FillRectangle(r.left + 5, r.top + 5, r.right - 5, r.bottom - 5, swatch, kAlphablend);
}

bool YColorButton::SaveState(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YButton::SaveState(item);
    item.SetAttribute(kColorKey, YColor::ToText(*color));
    return true;
}

void YColorButton::LoadState(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YButton::LoadState(item);
    // The current colour is the default, so an item without the attribute changes nothing.
    // SetColor takes the window lock again, so the lock must allow its holder to re-enter.
    SetColor(YLink<YColor>(YColor::ParseHex(item.GetAttribute(kColorKey, YColor::ToText(*color)))));
}

// --- Select button ----------------------------------------------------------------

YColorSelectButton::YColorSelectButton(YControl* parent, const YString& buttonId, const YLink<YColor>& link)
    : YColorButton(parent, buttonId, link) {}

void YColorSelectButton::OnEditorChanged(YOnNotifyParams* params) {
    // A null parameter or a sender other than a colour editor is ignored.
    YColorEditor* editor = params != nullptr ? dynamic_cast<YColorEditor*>(params->sender) : nullptr;
    if (editor == nullptr)
        return;
    {
        YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
        SetColor(YLink<YColor>(editor->GetColor()));
    }
    FireOnNotify();
}

void YColorSelectButton::Click(int32 x, int32 y) {
    YButton::Click(x, y);
    const YColor before = GetColor();
    // The editor works on a colour of its own, starting from an empty link; the button's colour
    // changes only through the handler and the final SetColor.
    YColorEditor editor(nullptr, id + YString("Editor"), YLink<YColor>());
    YOkCancelButtons buttons;
    YAddOkCancelButtons(buttons, &editor, true);
    editor.CreateWindow(this, YTranslate(YString("Select a color")), 1, {0, 0}, {1, 1}, 0);
    editor.SetControlType(2);
    editor.SetCaptionType(2);
    editor.RecalculateLayout();
    editor.SetColor(YLink<YColor>(before), true);
    // Attached after the starting colour is set, so that setting it cannot come back as an edit.
    editor.OnNotify.AddHandler(this, &YColorSelectButton::OnEditorChanged);
    const int32 result = editor.ShowModal(kKeepParentWindow);
    // Live edits have already replaced the button's colour, so any result but 1 has to write the
    // old one back. Listeners are notified in both cases, as they have followed the live edits and
    // must see the return too.
    SetColor(YLink<YColor>(result == 1 ? editor.GetColor() : before));
    FireOnNotify();
}
