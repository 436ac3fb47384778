/*
 * Implements check boxes and the radio groups that tie them together. A box reads and writes its
 * state through a pointer, which leads to its own byte or to a variable of the caller's, so both
 * cases run through the same code. Clicks, Return and the "check" attribute go through
 * SetStateLink, which lets ApplyLink change the state, repaints and then brings the group in line.
 * A group and its boxes point at each other without owning, and either destructor undoes the
 * links.
 */
#include "gui/widgets/YCheckBox.h"

#include "app/YSynchronizationObject.h"
#include "core/YEnumNames.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "gui/window/YStyle.h"
#include "gui/window/YControlMessage.h"
#include "gui/widgets/YWidgetHelpers.h"
#include "io/YXmlItem.h"

using namespace YWidgetHelpers;

// --- Groups ----------------------------------------------------------------------------

YCheckBoxGroup::YCheckBoxGroup() : selected(nullptr) {}

// Boxes may still be alive here; without the reset their destructors would search the member list
// of a destroyed group.
YCheckBoxGroup::~YCheckBoxGroup() {
    for (int32 i = 0; i < members.count; ++i)
        members.items[i]->group = nullptr;
}

void YCheckBoxGroup::Add(YCheckBox* box) {
    members.Add(box);
    box->group = this;
    if (selected != nullptr) {
        *box->state = 0;
        box->changed = 1;
    } else if (*box->state != 0) {
        selected = box;
    }
}

// The box itself is also set to 1, whatever it held, so a grayed or just cleared one ends up on.
// Members whose byte is already right are neither marked nor repainted.
void YCheckBox::UpdateRadioGroup(YCheckBoxGroup* g, YCheckBox* box) {
    for (int32 i = 0; i < g->members.count; ++i) {
        YCheckBox* member = g->members.items[i];
        const int8 wanted = member == box ? 1 : 0;
        if (*member->state != wanted) {
            *member->state = wanted;
            member->changed = 1;
            member->Invalidate();
        }
    }
    g->selected = box;
}

// --- Boxes -----------------------------------------------------------------------------

YCheckBox::~YCheckBox() {
    if (group == nullptr)
        return;
    YList<YCheckBox*>& members = group->members;
    // Running from the end keeps the index valid after a deletion, and removes the box even if it
    // was added twice.
    for (int32 i = members.count - 1; i >= 0; --i)
        if (members.items[i] == this)
            members.Delete(i);
    if (group->selected == this)
        group->selected = nullptr;
}

YCheckBox::YCheckBox(YControl* parent, const YString& id, YSharedContent* content_, const YStateLink& initial)
    : YControlContent(parent, id, content_), ownState(0), state(&ownState), group(nullptr) {
    // ApplyLink compares with and writes through state, so the pointer must lead to ownState
    // before this call; the initializer list sees to that.
    ApplyLink(initial);
    if (*state < 0)
        *state = 0;
    else if (*state > 2)
        *state = 2;
    changed = 1;
    defaultState = *state;
    threeState = false;
    RecalculateLayout();
    SetFlag(Flag::HighlightOnHover, true);
    for (int32 i = 0; i < 3; ++i) {
        images[i] = nullptr;
        alphas[i] = 255;
    }
    controltype = YControlType::CheckBox;
    layoutratioy = 0;
    UpdateStyleSize();
}

// A bound link redirects the pointer, a value is written through the current pointer, so also into
// a bound variable, and an empty link returns to ownState. No value is carried over: with ownState
// 0 and a bound variable at 1, unbinding shows 0 again.
bool YCheckBox::ApplyLink(const YStateLink& link) {
    if (link.IsBound()) {
        changed = 1;
        if (state == link.target)
            return false;
        state = link.target;
        return true;
    }
    if (link.hasValue) {
        changed = 1;
        if (*state == link.value)
            return false;
        *state = link.value;
        return true;
    }
    if (state == &ownState)
        return false;
    state = &ownState;
    return true;
}

void YCheckBox::SetStateLink(const YStateLink& link) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (!ApplyLink(link))
        return;
    Invalidate();
    // In a group any change selects this box, even a write of 0. Clicking the selected box first
    // writes 0 and UpdateRadioGroup then puts back 1, so a click cannot empty the selection.
    if (group != nullptr)
        UpdateRadioGroup(group, this);
}

void YCheckBox::Toggle() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // With three states 0, 1 and 2 become 1, 2 and 0; with two, 0 becomes 1 and anything else
    // becomes 0.
    const int8 next = threeState ? int8((*state + 1) % 3) : int8(*state == 0);
    SetStateLink(YStateLink(next));
    FireOnNotify();
}

int32 YCheckBox::GetState() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    return *state;
}

void YCheckBox::GetStateImage(int32 forState, YBitmap*& image, uint8& alpha) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    int32 slot;
    // The image slots begin with on, so states 0 and 1 swap places: state 1 reads slot 0, state 0
    // reads slot 1.
    switch (forState) {
        case 1: slot = 0; break;
        case 0: slot = 1; break;
        case 2: slot = 2; break;
        default:
            throw YException(YString(), YTranslate(YString("Invalid checkbox state to get image to.")),
                             YException::kInvalidArgument);
    }
    image = images[slot];
    alpha = alphas[slot];
}

void YCheckBox::LoadFromXml(YXmlItem& item) {
    YControlContent::LoadFromXml(item);
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    int32 value = 0;
    if (ReadInt(item, "threestate", value)) {
        threeState = value != 0;
        RecalculateLayout();
    }
    if (ReadInt(item, "default", value))
        defaultState = value != 0 ? 1 : 0;
    // Markup can ask for off or on but not for grayed: a "check" of 2 gives 1.
    if (ReadInt(item, "check", value))
        SetStateLink(YStateLink(int8(value != 0 ? 1 : 0)));
}

int32 YCheckBox::CheckBoxSize() {
    YStyle* s = GetEffectiveStyle();
    return s != nullptr ? s->GetMetric(YStdMetric::CheckBoxIconSize) : 0;
}

void YCheckBox::GetMinimalContentSize(int32& width, int32& height) {
    YControlContent::GetMinimalContentSize(width, height);
    width += CheckBoxSize();
}

void YCheckBox::AdjustClientRects(YRect& client, YRect& layout) {
    YControlContent::AdjustClientRects(client, layout);
    // Must be the same width that GetMinimalContentSize adds, or the caption would not fit at the
    // minimal size. Without a style both are 0.
    const int32 size = CheckBoxSize();
    client.left += size;
    layout.left += size;
}

bool YCheckBox::OnMessage(YControlMessage* message) {
    // Message positions are relative to the window, hence the subtraction. A press outside the
    // client area toggles nothing but still counts as handled.
    if (message->kind == YControlMessage::LeftDown) {
        YStyle* s = GetEffectiveStyle();
        if (s != nullptr && s->IsInClientArea(this, message->x - windowOffset.x, message->y - windowOffset.y))
            Toggle();
        return true;
    }
    if (IsReturn(message, YControlMessage::KeyDown)) {
        Toggle();
        return true;
    }
    if (IsReturn(message, YControlMessage::KeyUp))
        return true;
    return YControlContent::OnMessage(message);
}

int32 YCheckBox::GetCursorAt(int32, int32, YCursor**) { return YStdCursor::Link; }

// --- With info -------------------------------------------------------------------------

namespace {

YSharedContent* InfoContent(const YString& title, const YString& description) {
    YSharedContent* content = nullptr;
    YSharedContent::Create(content);
    // Nobody else holds the new content yet, so it has to be released here when setting the markup
    // throws.
    try {
        content->data.SetMarkupText(YFormat::Create(YString("<b>{0}</b><p>{1}")).Arg(title).Arg(description).GetResult());
    } catch (...) {
        YSharedContent::Release(content);
        throw;
    }
    return content;
}

}  // namespace

// The ContentCount temporary lives until the base constructor has returned, so the content stays
// held while the box takes it over.
YCheckBoxWithInfo::YCheckBoxWithInfo(YControl* parent, const YString& id, const YString& title,
                                     const YString& description, const YStateLink& initial)
    : YCheckBox(parent, id, ContentCount{InfoContent(title, description)}.content, initial) {}

bool YCheckBox::SaveState(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YControlContent::SaveState(item);
    // The byte is saved as it is, so a grayed box is stored as 2.
    WriteInt(item, "check", *state);
    return true;
}

void YCheckBox::LoadState(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YControlContent::LoadState(item);
    int32 value = defaultState;
    ReadInt(item, "check", value);
    *state = static_cast<int8>(value);
    changed = 1;
}
