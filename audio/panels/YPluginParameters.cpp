/*
 * Builds a panel of controls from a plug-in's parameter records and keeps the two in step. SetHost
 * detaches the old host, lets BuildContent create groups and rows, then installs hooks through
 * which the plug-in reaches the panel. The record's index ties everything together: controls carry
 * it in their extensions, and a bucketed map leads back from index to control. User edits run
 * through OnValueChanged or OnGroupSwitchClicked into ReportChange; plug-in changes run through
 * the static hooks and notifications into OnRefresh and OnParameterNotify. Number, list and switch
 * controls are bound to fields of the records, so the records must outlive the controls.
 */
#include "audio/panels/YPluginParameters.h"

#include <cmath>

#include "app/YModule.h"
#include "app/YServiceParams.h"
#include "app/YSynchronizationObject.h"
#include "core/YEnumNames.h"
#include "core/YFormat.h"
#include "gui/lists/YSwitcher.h"
#include "gui/markup/YContentData.h"
#include "gui/values/YValueList.h"
#include "gui/values/YValueNumber.h"
#include "gui/values/YValueScale.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YCheckBox.h"
#include "gui/widgets/YEdit.h"
#include "gui/widgets/YScroller.h"
#include "gui/widgets/YStatic.h"
#include "gui/widgets/YTracker.h"
#include "gui/window/YLayout.h"
#include "gui/window/YLayoutGrid.h"
#include "gui/window/YLayoutOccupyBorder.h"
#include "gui/window/YLayoutSwitch.h"
#include "gui/window/YWindows.h"

namespace {

// A value that knows its parameter record, so that the record's text
// function can serve it.
struct RecordLink {
    // Stays null until BuildContent finds a text callback on the record; RecordText then has
    // nothing to call and returns an empty string.
    YPluginParameter* record = nullptr;
    virtual ~RecordLink() {}
};

// Puts the link beside the value class as a second base, so that a dynamic_cast from a plain
// YValue pointer can cross over to it.
template <class Base>
struct Linked : Base, RecordLink {
    using Base::Base;
};

YString RecordText(YValue* value, const YString& text) {
    RecordLink* link = dynamic_cast<RecordLink*>(value);
    if (link == nullptr || link->record == nullptr || link->record->textCallback == nullptr)
        return YString();
    return link->record->textCallback(*link->record, text);
}

// The caller holds the reference made by Create and has to release it once the content has been
// handed to a control.
YSharedContent* TextContent(const YString& text) {
    YSharedContent* content = nullptr;
    YSharedContent::Create(content);
    YSharedContent::Writable(content).SetText(text);
    return content;
}

// Gives -1 when the table has no index entry; the event handlers treat a negative index as not
// belonging to a parameter.
int32 IndexOf(const YAttachmentTable<16>& table) {
    const int slot = table.Find(YPluginParameters::kIndexKey);
    return slot < 0 ? -1 : int32(table.Slot(slot).value);
}

// The text of a number of the record: its text function, its format, or
// the plain number.
YString NumberText(YPluginParameter& record, double number) {
    YString text;
    if (record.type == YPluginParameter::kReal) {
        // The text callback takes a record and not a number, so the number is lent to the record
        // while the text is made. The kept value must go back afterwards, because the record holds
        // the live setting.
        const double kept = record.real.value;
        record.real.value = number;
        if (record.textCallback != nullptr)
            text = record.textCallback(record, YString());
        else if ((record.format.Length() > 0))
            text = YFormat::Create(record.format).ArgDouble(number).GetResult();
        else
            text = YFormat::Create(YString("{0.6}")).ArgDouble(number).GetResult();
        record.real.value = kept;
    } else {
        const int32 kept = record.integer.value;
        // The cast cuts toward zero, so 2.9 would be shown as 2.
        record.integer.value = int32(number);
        if (record.textCallback != nullptr)
            text = record.textCallback(record, YString());
        else if ((record.format.Length() > 0))
            text = YFormat::Create(record.format).ArgInt64(int32(number)).GetResult();
        else
            text = YString::FromInt64(int32(number), 10, 0, u' ');
        record.integer.value = kept;
    }
    return text;
}

// The line a number parameter's help ends with.
YString RangeNote(YPluginParameter& record, double minimum, double maximum, double defaultValue) {
    return YFormat::Create(YString("<p><range>Range: {0} to {1}, default {2}</range>"))
        .Arg(NumberText(record, minimum))
        .Arg(NumberText(record, maximum))
        .Arg(NumberText(record, defaultValue))
        .GetResult();
}

// Without a host this does nothing. The parameter block lives on the stack, so the receiver may
// use its address during the call but must not keep it.
void Send(YPluginHost* host, int32 message, intptr_t value) {
    if (host == nullptr)
        return;
    YServiceParams params(value);
    YCallPluginCallback(*host, message, &params);
}

}  // namespace

// The fill container is created in either mode, while the scroller exists for scrollable panels
// alone and is otherwise tested for null. Both go under one layout switch, and SetHost makes
// exactly one of them visible.
YPluginParameters::YPluginParameters(YControl* parent, const YString& id, bool framed, bool scrollable_)
    : YPanel(parent, id, framed), scrollable(scrollable_) {
    if (scrollable)
        scroller = new YScroller(this, YString("container"), 2, 0);
    fillContainer = new YContainer(this, YString("fillcontainer"));
    layoutSwitch = new YLayoutSwitch(this);
    if (scroller != nullptr)
        layoutSwitch->AddControl(scroller);
    layoutSwitch->AddControl(fillContainer);
    parameterNotification.AddHandler(this, &YPluginParameters::OnParameterNotify);
    refreshNotification.AddHandler(this, &YPluginParameters::OnRefresh);
}

YPluginParameters::~YPluginParameters() {
    // Later messages of the plug-in must not reach a panel that is gone.
    DetachEditor();
    DetachFromEvents();
}

// Bit 0x04 of the plug-in's flags selects the fill container even when a scroller exists. Without
// a host or a description the scroller is chosen. The answer therefore depends on the current host
// and can change when the host does.
bool YPluginParameters::UsesScroller() const {
    if (scroller == nullptr)
        return false;
    YPluginInfo* info = host != nullptr ? host->Description() : nullptr;
    return info == nullptr || (info->flags & 0x04) == 0;
}

YControl* YPluginParameters::ContentRoot() const {
    return UsesScroller() ? static_cast<YControl*>(scroller->container) : static_cast<YControl*>(fillContainer);
}

// Picks the bucket from the low three bits and inserts in ascending order, as the binary search in
// ControlOf requires. With 3 and 19 in bucket 3, adding 11 appends it at position 2, and the loop
// has stopped at 1, so it moves between them. An index added twice is kept twice.
void YPluginParameters::MapAdd(int32 index, YControl* control) {
    YList<MapEntry>& bucket = map_[index & 7];
    int32 at = bucket.count;
    while (at > 0 && bucket.items[at - 1].index > index)
        --at;
    bucket.Add(MapEntry{index, control});
    bucket.Move(bucket.count - 1, at);
    ++mapCount_;
}

// Drops the pointers without deleting the controls. The group switches must go too, since
// UpdateClientArea and OnRefresh would otherwise reach through them to deleted panels.
void YPluginParameters::ClearMap() {
    for (YList<MapEntry>& bucket : map_)
        bucket.Clear();
    mapCount_ = 0;
    groupSwitches_.Clear();
}

// Binary search within one bucket. Looking for 17 among 1, 9 and 17 tries 9 first, moves lo to 2
// and finds it there. Negative and unregistered indexes give null.
YControl* YPluginParameters::ControlOf(int32 index) const {
    if (index < 0)
        return nullptr;
    const YList<MapEntry>& bucket = map_[index & 7];
    int32 lo = 0, hi = bucket.count - 1;
    while (lo <= hi) {
        const int32 mid = (lo + hi) / 2;
        if (bucket.items[mid].index == index)
            return bucket.items[mid].control;
        if (bucket.items[mid].index < index)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return nullptr;
}

// Setting the current host again changes nothing. A null host leaves the panel empty. Focus and
// layout are handled after the guarded block, which is why the lost focus is remembered in a
// variable outside it.
void YPluginParameters::SetHost(YPluginHost* newHost) {
    if (newHost == host)
        return;
    bool lostFocus;
    {
        YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
        // Must come before the new host is stored, because it sends its message to, and removes
        // the hooks from, whatever host holds at that moment.
        lostFocus = DetachEditor();
        host = newHost;
        if (host != nullptr) {
            YPluginInfo* info = host->Description();
            BuildContent(info != nullptr ? info->parameters : nullptr, info != nullptr ? info->parameterCount : 0);
            // The hooks follow the content, so that a call from the plug-in meets a finished map.
            // A hook that runs while the property is still unset or 0 returns without touching a
            // panel.
            host->SetHook(2, &YPluginParameters::HostRefreshHook);
            host->SetIndexHook(&YPluginParameters::HostParameterHook);
            host->SetProperty(kEditorKey, intptr_t(this));
            // Sent after BuildContent, which has filled the pair whose address goes to the
            // plug-in.
            Send(host, 5, intptr_t(&userPanels));
        }
        if (ownerWindow != nullptr)
            ownerWindow->RebuildTabRing();
        // Asked again here because the new host's flags may have changed the choice of container.
        const bool fill = !UsesScroller();
        fillContainer->SetVisible(fill);
        if (scroller != nullptr)
            scroller->SetVisible(!fill);
        if (fill)
            fillContainer->ComputeMinimalSizeRecursive();
        else
            scroller->Redraw();
    }
    if (lostFocus && ownerWindow != nullptr)
        ownerWindow->FocusHereOrNext();
    RecalculateLayout();
}

// Returns what DeleteChildren reports, which SetHost uses to decide whether focus needs a new
// place. The lock is taken a second time when SetHost is the caller, so it has to allow nested
// exclusive entry by the same thread.
bool YPluginParameters::DetachEditor() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    ClearMap();
    if (host == nullptr)
        return false;
    // The plug-in is told while the panels in the pair still exist; the next step deletes them.
    Send(host, 6, intptr_t(&userPanels));
    // Has to run before host becomes null: ContentRoot asks the host's flags, and without them a
    // plug-in with bit 0x04 would have the scroller emptied instead of the fill container.
    const bool lost = ContentRoot()->DeleteChildren(0);
    host->SetHook(2, nullptr);
    host->SetIndexHook(nullptr);
    host->SetProperty(kEditorKey, 0);
    host = nullptr;
    parametersPanel = nullptr;
    // The pair named deleted panels.
    userPanels = UserPanels();
    return lost;
}

// Works in two stages: first the containers are arranged from the plug-in's flags, then the
// records are walked in order and each visible one becomes a group or a row. Records that follow a
// group header land in that group until the next header. A null array is fine as long as count is
// 0.
void YPluginParameters::BuildContent(YPluginParameter* records, int32 count) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YControl* root = ContentRoot();
    YPluginInfo* info = host != nullptr ? host->Description() : nullptr;
    const uint8 setFlags = info != nullptr ? info->flags : 0;
    YContainer* standard = nullptr;
    // This option wins over the plug-in's flags. The user pair is not filled in this case, so the
    // plug-in receives whatever it held before, which is the empty pair after a detach.
    if ((panelOptions & kStandardOnly) != 0) {
        standard = new YContainer(root, YString("standard"));
        (new YLayoutLeft(root))->AddControl(standard);
    } else if ((setFlags & 0x08) != 0) {
        YContainer* user;
        YContainer* right;
        // With bit 0x20 the standard and user containers share a left column beside the right one;
        // without it all three are direct children of the root. Bit 0x10 then varies how the right
        // container is sized or placed.
        if ((setFlags & 0x20) != 0) {
            YContainer* left = new YContainer(root, YString("left"));
            right = new YContainer(root, YString("right"));
            YLayout* across = new YLayoutHorizontal(root);
            across->AddControl(left);
            across->AddControl(right);
            standard = new YContainer(left, YString("standard"));
            user = new YContainer(left, YString("user"));
            YLayout* down = new YLayoutVertical(left);
            down->AddControl(standard);
            down->AddControl(user);
            if ((setFlags & 0x10) != 0) {
                right->layoutratiox = 0;
            } else {
                left->SetFlag(Flag::NoPositionOffset, true);
                right->SetFlag(Flag::NoPositionOffset, true);
            }
        } else {
            standard = new YContainer(root, YString("standard"));
            user = new YContainer(root, YString("user"));
            right = new YContainer(root, YString("right"));
            if ((setFlags & 0x10) == 0) {
                YLayout* left = new YLayoutLeft(root);
                left->AddControl(standard);
                left->AddControl(user);
                root->SetClientControl(right);
            } else {
                (new YLayoutRight(root))->AddControl(right);
                YLayout* down = new YLayoutVertical(root);
                down->AddControl(standard);
                down->AddControl(user);
            }
        }
        userPanels.user = user;
        userPanels.right = right;
    } else {
        // With no separate areas the root serves both as parent of the parameter rows and as the
        // plug-in's user panel.
        userPanels.user = root;
        userPanels.right = nullptr;
    }
    if (standard != nullptr)
        standard->layoutratioy = 0;
    parametersPanel = standard != nullptr ? static_cast<YControl*>(standard) : root;

    YControl* current = parametersPanel;
    // Looks at the first visible group header alone. If it continues a group, the rows before it
    // need a container of their own to be stacked with it; otherwise they go straight into the
    // parameters panel.
    for (int32 i = 0; i < count; ++i) {
        const YPluginParameter& r = records[i];
        if ((r.flags & YPluginParameter::kHidden) != 0 || r.type != YPluginParameter::kExternalSwitch)
            continue;
        if ((r.flags & YPluginParameter::kGroupContinues) != 0) {
            current = new YContainer(parametersPanel, YString("MainContainer"));
            (new YLayoutTop(parametersPanel))->AddControl(current);
        }
        break;
    }
    YLayoutGrid* grid = new YLayoutGrid(current, 2, 0);
    YLayout* stack = nullptr;
    ClearMap();

    for (int32 i = 0; i < count; ++i) {
        YPluginParameter& record = records[i];
        if ((record.flags & YPluginParameter::kHidden) != 0 || record.type == YPluginParameter::kNone)
            continue;
        const YString index = YString::FromInt64(i, 10, 0, u' ');
        if (record.type == YPluginParameter::kExternalSwitch) {
            const bool continues = (record.flags & YPluginParameter::kGroupContinues) != 0;
            // Chooses the stack the new group joins. For headers A, B and C where only B
            // continues, A opens a first stack, B joins it below A, and C opens a second one. The
            // stack is created late, so a set without groups gets none.
            if (current == parametersPanel) {
                if (stack == nullptr)
                    stack = new YLayoutTop(parametersPanel);
            } else {
                current->ComputeMinimalSizeRecursive();
                if (!continues) {
                    current->SetFlag(Flag::Collapsable, false);
                    stack = new YLayoutTop(parametersPanel);
                }
            }
            if (stack == nullptr)
                stack = new YLayoutTop(parametersPanel);
            YPanel* group = new YPanel(parametersPanel, YString("Group") + index,
                                       (record.options & YPluginParameter::kFramed) != 0);
            if (continues)
                current->SetFlag(Flag::Collapsable, false);
            group->minclientsizex = 195;
            record.control = group;
            group->SetCaption(record.displayName, 0);
            group->SetFlag(Flag::Collapsable, (panelOptions & kAllCollapsable) != 0 ||
                                                  (record.options & YPluginParameter::kCollapsable) != 0);
            stack->AddControl(group);
            if ((record.options & YPluginParameter::kFramed) == 0 && continues)
                new YLayoutOccupyBorder(group, 8, 8, 8, 8);
            if (record.externalSwitch.icon != nullptr) {
                YSharedContent* picture = nullptr;
                YSharedContent::Create(picture);
                YSharedContent::Writable(picture).SetBitmap(record.externalSwitch.icon);
                YStatic* icon = new YStatic(group, YString("icon"), picture, false);
                YSharedContent::Release(picture);
                (new YLayoutRight(group))->AddControl(icon);
            }
            // Each parameter takes two columns, one for the label and one for the control, so 3
            // per row makes 6 columns. Values below 1 count as 1.
            const int32 perRow = record.externalSwitch.perRow < 1 ? 1 : record.externalSwitch.perRow;
            grid = new YLayoutGrid(group, 2 * perRow, 0);
            // A group without a switch byte gets no enable button. With one, the button is bound
            // to that byte, and index and group are stored on it for OnGroupSwitchClicked to read
            // back.
            if (record.externalSwitch.value != nullptr) {
                YSharedContent* icon = nullptr;
                YSharedContent::Create(icon);
                YSharedContent::Writable(icon).SetStdIcon(YStdIcon::Enable);
                YCaptionButton* button = new YCaptionButton(YString("enable"), icon, YString(), 0x27,
                                                            reinterpret_cast<int8*>(record.externalSwitch.value));
                YSharedContent::Release(icon);
                button->extensions.Set(kIndexKey, 1, i);
                button->extensions.Set(kGroupKey, 1, intptr_t(group));
                button->OnClicked.AddHandler(this, &YPluginParameters::OnGroupSwitchClicked);
                group->SetFlag(Flag::EnablesChildren, *record.externalSwitch.value != 0);
                group->AppendCaptionButton(button);
                groupSwitches_.Add(GroupSwitch{group, record.externalSwitch.value});
            }
            if ((record.help.Length() > 0))
                group->SetHelpText(record.help);
            else
                group->SetCaptionFlags(7);
            group->extensions.Set(kIndexKey, 1, i);
            group->SetEnabled((record.options & YPluginParameter::kEnabled) != 0);
            MapAdd(i, group);
            // Rows from here on are created in this group and its grid. The continue skips the
            // common tail, because a header is no value row and has set its own index and enabled
            // state.
            current = group;
            continue;
        }
        YControl* control;
        YValue* value = nullptr;
        if (record.type == YPluginParameter::kButton) {
            YSharedContent* text = TextContent(record.displayName);
            YButton* button = new YButton(current, YString("Button") + index, text);
            YSharedContent::Release(text);
            button->OnClick.AddHandler(this, &YPluginParameters::CallIndexedCallback);
            if ((record.help.Length() > 0))
                button->SetHelpText(record.help);
            // A button shows its own caption, so it spans the label column as well.
            grid->AddControl(button);
            grid->SetColumnSpan(button, 2, true);
            control = button;
        } else {
            control = AddParameterRow(record, current, value, grid);
            MapAdd(i, control);
        }
        // The value is null for check boxes and text fields, which have no number or list value to
        // format.
        if (value != nullptr && record.textCallback != nullptr) {
            if (RecordLink* link = dynamic_cast<RecordLink*>(value)) {
                // Keeps the address of the array element, so the record array must not move while
                // the controls exist.
                link->record = &record;
                value->SetTextCallback(&RecordText);
            }
        }
        control->extensions.Set(kIndexKey, 1, i);
        control->OnNotify.AddHandler(this, &YPluginParameters::OnValueChanged);
        control->SetEnabled((record.options & YPluginParameter::kEnabled) != 0);
    }
}

// Adds one line to the grid. The label is created after the control but enters the grid first, so
// that it precedes the control. A control that carries its own caption gets no label and spans
// both columns.
YControl* YPluginParameters::AddParameterRow(YPluginParameter& record, YControl* parent, YValue*& value,
                                             YLayoutGrid* grid) {
    bool needsLabel = false;
    YControl* control = CreateValueControl(record, parent, value, needsLabel);
    if (needsLabel) {
        YSharedContent* text = TextContent(record.displayName);
        YStatic* label = new YStatic(parent, record.displayName + YString("Label"), text, false);
        YSharedContent::Release(text);
        if ((record.flags & YPluginParameter::kLabelFont1) != 0)
            label->SetFont(1);
        control->companionControl = label;
        grid->AddControl(label);
        grid->AddControl(control);
    } else {
        grid->AddControl(control);
        grid->SetColumnSpan(control, 2, true);
    }
    return control;
}

// Passes back through value the object that can carry a text callback, or null if there is none.
// Headers and buttons are handled in BuildContent and must not arrive here, since a type without a
// case throws.
YControl* YPluginParameters::CreateValueControl(YPluginParameter& record, YControl* parent, YValue*& value,
                                                bool& needsLabel) {
    value = nullptr;
    needsLabel = true;
    YString help = record.help;
    YControl* control = nullptr;
    switch (record.type) {
        case YPluginParameter::kReal: {
            YPluginParameter::Real& r = record.real;
            auto* number = new Linked<YValueNumber<double, double, 0>>(YLink<double>::Bind(&r.value), r.minimum,
                                                                        r.maximum);
            // Steps are fractions of the range: 0 to 10 gives 0.005 and 0.05. The comparison below
            // keeps the large step from falling under the small one.
            const double step = (r.maximum - r.minimum) * 0.0005;
            const double large = (r.maximum - r.minimum) * 0.005;
            number->SetIncrements(step, large > step ? large : step);
            number->SetDefaultValue(r.defaultValue);
            number->SetFormat((record.format.Length() == 0) ? YString("{0}") : record.format);
            number->SetName(YString("value"));
            value = number;
            // The tracker gets the scaled wrapper, while value keeps pointing at the inner number,
            // since that is the object with the record link.
            YValue* shown = number;
            if (r.scale == YPluginParameter::kSquare)
                shown = new YValueScaleSqr(number, true);
            else if (r.scale == YPluginParameter::kFourthPower)
                shown = new YValueScalePower<4>(number, true);
            control = new YTracker(parent, record.displayName, shown, true, nullptr, false);
            // The range is added to existing help only; a parameter without help stays without it.
            if (help.Length() > 0) help = help + RangeNote(record, r.minimum, r.maximum, r.defaultValue);
            break;
        }
        case YPluginParameter::kInteger: {
            YPluginParameter::Integer& n = record.integer;
            auto* number = new Linked<YValueNumber<int, int, 1>>(YLink<int>::Bind(&n.value), n.minimum, n.maximum);
            // The difference is taken in double because two int32 limits can lie further apart
            // than an int32 can hold. A range of 5500 gives a step of 5 and a large step of 50; a
            // range of 100 gives 0, which is raised to 1 so that the value can still move.
            int32 step = int32((double(n.maximum) - double(n.minimum)) * 0.001);
            if (step < 1)
                step = 1;
            number->SetIncrements(step, 10 * step);
            number->SetDefaultValue(n.defaultValue);
            number->SetFormat((record.format.Length() == 0) ? YString("{0}") : record.format);
            number->SetName(YString("value"));
            value = number;
            control = new YTracker(parent, record.displayName, number, true, nullptr, false);
            if (help.Length() > 0) help = help + RangeNote(record, n.minimum, n.maximum, n.defaultValue);
            break;
        }
        case YPluginParameter::kEnumeration: {
            YPluginParameter::Enumeration& e = record.enumeration;
            // The list value keeps the stored index within the texts.
            auto* list = new Linked<YValueList<char const*, char const* const*, int>>(
                YLink<int32>::Bind(&e.value), e.names, e.count);
            list->SetName(YString("value"));
            value = list;
            control = new YSwitcher(parent, record.displayName, list, true);
            break;
        }
        case YPluginParameter::kSwitch: {
            YSharedContent* text = TextContent(record.displayName);
            control = new YCheckBox(parent, record.displayName, text,
                                    YStateLink::Bind(reinterpret_cast<int8*>(&record.switchValue.value)));
            YSharedContent::Release(text);
            // The check box shows the display name itself.
            needsLabel = false;
            break;
        }
        case YPluginParameter::kText:
            // The edit field is given the text and no link to the record; OnValueChanged writes
            // later edits back.
            control = new YEdit(parent, record.displayName, record.text);
            break;
        default:
            throw YException(YString(), YString("The parameter has no value control."), YException::kInvalidArgument);
    }
    if ((help.Length() > 0))
        control->SetHelpText(help);
    return control;
}

// Does nothing here. It is called with the index after a user's change and after the plug-in
// reports one.
void YPluginParameters::OnParameterChanged(int32) {}

// Reads the switch bytes afresh, since they belong to the plug-in's records and can change without
// a click on the enable button.
void YPluginParameters::UpdateClientArea() {
    YPanel::UpdateClientArea();
    for (int32 i = 0; i < groupSwitches_.count; ++i)
        groupSwitches_.items[i].group->SetFlag(Flag::EnablesChildren, *groupSwitches_.items[i].value != 0);
}

// The order matters to listeners: the plug-in receives the change first, then OnParameterChanged
// runs, and the event fires last.
void YPluginParameters::ReportChange(YControl* control, int32 index) {
    Send(host, 4, index);
    OnParameterChanged(index);
    YOnPluginParameterChangeParams params = {YGlobalWindows, this, control, index};
    OnPluginParameterChange.Fire(&params);
}

void YPluginParameters::OnValueChanged(YOnNotifyParams* params) {
    YControl* control = dynamic_cast<YControl*>(params->sender);
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (control == nullptr || host == nullptr)
        return;
    const int32 index = IndexOf(control->extensions);
    YPluginInfo* info = host->Description();
    // The index comes from the control and the count from the host's present description, so it is
    // checked before it is used on the array.
    if (index < 0 || info == nullptr || index >= info->parameterCount)
        return;
    // Text is the one type copied by hand; the other value controls are bound to their record. The
    // copy comes before ReportChange, so that the plug-in finds the new text.
    if (info->parameters[index].type == YPluginParameter::kText)
        if (YEdit* edit = dynamic_cast<YEdit*>(control))
            info->parameters[index].text = edit->GetText();
    ReportChange(control, index);
}

// The button is bound to the switch byte, so the new state is read from the record and not from
// the event. The group's children are then enabled or disabled to match before the change is
// reported.
void YPluginParameters::OnGroupSwitchClicked(YOnItemParams<YCaptionButton*>* params) {
    YCaptionButton* button = params->item;
    if (button == nullptr || host == nullptr)
        return;
    const int indexSlot = button->extensions.Find(kIndexKey);
    const int groupSlot = button->extensions.Find(kGroupKey);
    YPluginInfo* info = host->Description();
    if (indexSlot < 0 || groupSlot < 0 || info == nullptr)
        return;
    const int32 index = int32(button->extensions.Slot(indexSlot).value);
    YControl* group = reinterpret_cast<YControl*>(button->extensions.Slot(groupSlot).value);
    if (index < 0 || index >= info->parameterCount)
        return;
    uint8* on = info->parameters[index].externalSwitch.value;
    {
        // This guard ends with the block, so ReportChange calls the plug-in and the listeners
        // after it has been released.
        YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
        group->SetFlag(Flag::EnablesChildren, on != nullptr && *on != 0);
        group->RecalculateLayout();
        group->Invalidate();
    }
    ReportChange(group, index);
}

// Runs the record's action with the parameter's index. A record without an action ignores the
// click, and no change is reported from here.
void YPluginParameters::CallIndexedCallback(YOnClickParams* params) {
    YControl* control = dynamic_cast<YControl*>(params->sender);
    if (control == nullptr || host == nullptr)
        return;
    const int32 index = IndexOf(control->extensions);
    YPluginInfo* info = host->Description();
    if (index < 0 || info == nullptr || index >= info->parameterCount)
        return;
    if (YPluginParameter::Action action = info->parameters[index].action)
        action(index);
}

// The hook is a plain function without an instance, so the panel is found through the property
// SetHost stored on the host. DetachEditor sets it to 0, which makes a later call return at once.
void YPluginParameters::HostRefreshHook(YPluginHost& host) {
    intptr_t value = 0;
    if (!host.GetProperty(kEditorKey, &value) || value == 0)
        return;
    YPluginParameters* panel = reinterpret_cast<YPluginParameters*>(value);
    YOnNotifyParams params = {YGlobalWindows, panel};
    panel->refreshNotification.Fire(&params);
}

// Passes the index on unchecked; OnParameterNotify gives negative ones a meaning of their own and
// ignores those without a control.
void YPluginParameters::HostParameterHook(YPluginHost& host, int32 index) {
    intptr_t value = 0;
    if (!host.GetProperty(kEditorKey, &value) || value == 0)
        return;
    YPluginParameters* panel = reinterpret_cast<YPluginParameters*>(value);
    YOnItemParams<int32> params = {YGlobalWindows, panel, index};
    panel->parameterNotification.Fire(&params);
}

// Brings switch states and enabled states back in line with the records after the plug-in changed
// them. The host is tested under the lock, because a detach may have come first.
void YPluginParameters::OnRefresh(YOnNotifyParams*) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (host == nullptr)
        return;
    if (UsesScroller())
        scroller->Redraw();
    for (int32 i = 0; i < groupSwitches_.count; ++i)
        groupSwitches_.items[i].group->SetFlag(Flag::EnablesChildren, *groupSwitches_.items[i].value != 0);
    YPluginInfo* info = host->Description();
    if (info == nullptr)
        return;
    // Indexes without a registered control, such as those of hidden records, give null and are
    // passed over.
    for (int32 i = 0; i < info->parameterCount; ++i)
        if (YControl* control = ControlOf(i))
            control->SetEnabled((info->parameters[i].options & YPluginParameter::kEnabled) != 0);
}

// A negative index names no single parameter and lays out the whole parameters panel again.
// Otherwise the control is repainted and OnParameterChanged runs, but ReportChange is left out, so
// the plug-in does not get its own change sent back.
void YPluginParameters::OnParameterNotify(YOnItemParams<int32>* params) {
    const int32 index = params->item;
    if (index < 0) {
        YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
        if (parametersPanel != nullptr)
            parametersPanel->RecalculateLayout();
        return;
    }
    if (YControl* control = ControlOf(index)) {
        control->Invalidate();
        OnParameterChanged(index);
    }
}
