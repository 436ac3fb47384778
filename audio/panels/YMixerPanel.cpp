/*
 * Builds the mixer's panel, with one row of seven controls per input, and carries user actions
 * back to the mixer. Build creates the panel and its grid, adds the rows and then brings captions
 * and editors in line with the mixer. Each control stores its row number and the panel stores a
 * pointer to its mixer, both as attachments. The handlers fetch the two again, check them, change
 * the input where needed and fire one of the mixer's events.
 */
#include "audio/panels/YMixerPanel.h"

#include "app/YModule.h"
#include "app/YSynchronizationObject.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "gui/lists/YMenu.h"
#include "gui/window/YStyle.h"
#include "gui/values/YValueUnits.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YCheckBox.h"
#include "gui/widgets/YTracker.h"
#include "gui/window/YLayout.h"
#include "gui/window/YLayoutGrid.h"
#include "gui/window/YWindowSystemCarbon.h"
#include "gui/window/YWindows.h"
#include "io/YXmlItem.h"

namespace {

const char* const kModeNames[3] = {"Add", "Ring", "Freq"};
const char* const kClipboardType = "ymixersource";

YString ModeName(int32 mode) {
    // Modes outside 0 to 2 are clamped, so -1 reads "Add" and 5 reads "Freq" and the table is
    // never overrun.
    return YString(kModeNames[mode < 0 ? 0 : (mode > 2 ? 2 : mode)]);
}

// A content record of its own for a text or a standard icon; the control
// takes its own count.
struct Content {
    YSharedContent* record = nullptr;
    Content() { YSharedContent::Create(record); }
    ~Content() { YSharedContent::Release(record); }
    static Content Text(const YString& text) {
        Content c;
        YSharedContent::Writable(c.record).SetText(text);
        return c;
    }
    static Content Icon(int32 icon) {
        Content c;
        YSharedContent::Writable(c.record).SetStdIcon(icon);
        return c;
    }
    // Moving hands over the count and empties the source. A copy would make two destructors
    // release the same count, which is why copying is deleted.
    Content(Content&& other) noexcept : record(other.record) { other.record = nullptr; }
    Content(const Content&) = delete;
};

YString Help(const char* pattern, const YString& name) {
    // The name is supplied twice because some patterns use it as {0} and again as {1}.
    return YFormat::Create(YTranslate(YString(pattern))).Arg(name).Arg(name).GetResult();
}

// Gives -1 for a sender that is not a control or has no row attached. Handlers must check the row
// against the input count before using it as an index.
int32 RowOf(YObject* sender) {
    YControl* control = dynamic_cast<YControl*>(sender);
    if (control == nullptr)
        return -1;
    const int slot = control->extensions.Find(YMixerPanel::kRowKey);
    return slot < 0 ? -1 : int32(control->extensions.Slot(slot).value);
}

}  // namespace

YMixerPanel::YMixerPanel(YControl* parent, YMixerAudioFilter& mixer)
    : YPanel(parent, mixer.typeName + YString("mixertrackerpanel"), true) {
    // The mixer is held as a plain pointer in an attachment. Mixer() returns null when the
    // attachment is missing, and the handlers then do nothing.
    extensions.Set(YMixerAudioFilter::kPanelMixerKey, 1, intptr_t(&mixer));
}

YMixerPanel::~YMixerPanel() {
    if (YMixerAudioFilter* mixer = Mixer()) {
        // The mixer may already point to a newer panel, since Build replaces the pointer. Only the
        // current panel may make the mixer forget it.
        if (mixer->panel == this)
            mixer->ForgetPanel();
    }
}

YMixerAudioFilter* YMixerPanel::Mixer() const {
    const int slot = extensions.Find(YMixerAudioFilter::kPanelMixerKey);
    return slot < 0 ? nullptr : reinterpret_cast<YMixerAudioFilter*>(extensions.Slot(slot).value);
}

YMixerPanel* YMixerPanel::Build(YMixerAudioFilter& mixer, YControl* parent) {
    YMixerPanel* panel = new YMixerPanel(parent, mixer);
    mixer.panel = panel;
    panel->SetCaption(mixer.name, 0);
    panel->SetHelpText(YTranslate(YString(
        "<p><name>Mixer panel</name> provides mixer parameters for a set of signal sources. <img icon=eye> button "
        "shows sound source editor below the mixer. Checkbox next to it enables or disables output from the "
        "source. Volume and panorama trackers follows the checkbox. Each row ends with a mode button, which "
        "changes sound combination method for the source.")));
    panel->SetFlag(Flag::Collapsable, true);
    panel->layoutratioy = 0;
    (new YLayoutTop(parent))->AddControl(panel);
    // The grid must exist before the first AddRow, which takes the last layout of the panel. Its 7
    // columns match the controls of a row.
    new YLayoutGrid(panel, 7, 0);
    for (int32 i = 0; i < mixer.inputs.count; ++i)
        panel->AddRow(mixer, i);
    // Rows add their eye buttons in input order, so shownInput also indexes the group. An index
    // outside the group leaves the radio state alone.
    if (mixer.shownInput >= 0 && mixer.shownInput < mixer.visibilityGroup.members.count)
        YCheckBox::UpdateRadioGroup(&mixer.visibilityGroup, mixer.visibilityGroup.members.items[mixer.shownInput]);
    UpdateModeCaptions(mixer);
    ShowInputEditors(mixer);
    return panel;
}

void YMixerPanel::AddRow(YMixerAudioFilter& mixer, int32 row) {
    YAudioGeneratorObject& input = *mixer.inputs.items[row];
    const YString name = input.GetName();
    // The row number at the end of each control name keeps the names of different rows apart.
    const YString suffix = YString::FromInt64(row, 10, 0, u' ');
    YLayoutGrid* grid = static_cast<YLayoutGrid*>(layouts.items[layouts.count - 1]);
    grid->AddLine();

    Content none;
    YCheckBox* eye = new YCheckBox(this, mixer.typeName + YString("visibility") + suffix, none.record, YStateLink(0));
    if (YStyle* style = eye->GetEffectiveStyle())
        for (int32 state = 0; state < 3; ++state)
            eye->images[state] = style->GetStdIcon(YStdIcon::Eye, eye, 1);
    // Membership in the mixer's group is what makes the eyes of all rows act as radio buttons.
    mixer.visibilityGroup.Add(eye);
    eye->SetFlag(Flag::TabStop, false);
    eye->OnNotify.AddHandler(this, &YMixerPanel::OnVisibilityClicked);
    eye->SetHelpText(Help("<name><img icon=eye> button</name> shows <reference>{0}</reference> editor below the mixer.",
                          name));

    Content caption = Content::Text(name);
    // The box starts with a copy of the enabled flag and is not linked to it, so OnInputChanged
    // has to write the new state back.
    YCheckBox* enable = new YCheckBox(this, mixer.typeName + YString("enable") + suffix, caption.record,
                                      YStateLink(int8(input.enabled ? 1 : 0)));
    enable->OnNotify.AddHandler(this, &YMixerPanel::OnInputChanged);
    enable->SetHelpText(
        Help("<name>{0} checkbox</name> enables or disables output from <reference>{1}</reference>.", name));

    // The tracker writes straight into the input's volume through the link, so its handler only
    // announces the change. The input must outlive the control. Pan below works in the same way,
    // from -1 to 1.
    YValueVolume* volumeValue = new YValueVolume(YLink<double>::Bind(&input.volume), 0.0, 2.0);
    volumeValue->SetIncrements(double(0.0004f), double(0.1f));
    volumeValue->SetName(YString("value"));
    volumeValue->SetFormat(YString("{0}"));
    YTracker* volume =
        new YTracker(this, mixer.typeName + YString("volume") + suffix, volumeValue, true, nullptr, false);
    volume->OnNotify.AddHandler(this, &YMixerPanel::OnVolumeOrPanChanged);
    volume->SetHelpText(Help("<name>Volume tracker</name> defines of volume of <reference>{0}</reference>.", name));

    YValuePan* panValue = new YValuePan(YLink<double>::Bind(&input.pan), -1.0, 1.0);
    panValue->SetIncrements(double(0.01f), double(0.1f));
    panValue->SetName(YString("value"));
    panValue->SetFormat(YString("{0}"));
    YTracker* pan = new YTracker(this, mixer.typeName + YString("pan") + suffix, panValue, true, nullptr, false);
    pan->minclientsizex = 80;
    pan->OnNotify.AddHandler(this, &YMixerPanel::OnVolumeOrPanChanged);
    pan->SetHelpText(Help("<name>Panorama tracker</name> defines panorama of <reference>{0}</reference>.", name));

    Content modeText = Content::Text(ModeName(input.MixerMode()));
    YButton* mode = new YButton(this, mixer.typeName + YString("mode") + suffix, modeText.record);
    mode->SetFont(3);
    mode->minclientsizex = 30;
    // The first row's button is disabled, as no source stands before it to be combined with.
    mode->SetEnabled(row > 0);
    // UpdateModeCaptions finds the button through this attachment on the input. It is a raw
    // pointer and must not be used after the button is gone.
    input.SetAttachmentValue(YAudioGeneratorObject::kMixerControlKey, intptr_t(mode));
    mode->OnNotify.AddHandler(this, &YMixerPanel::OnInputChanged);
    mode->OnClick.AddHandler(this, &YMixerPanel::OnModeMenu);
    mode->SetHelpText(Help("<name>Mode button</name> changes combination method of <reference>{0}</reference>.", name));

    Content copyIcon = Content::Icon(YStdIcon::ClipboardCopy);
    YButton* copy = new YButton(this, mixer.typeName + YString("copy") + suffix, copyIcon.record);
    copy->OnClick.AddHandler(this, &YMixerPanel::OnCopyClicked);
    Content pasteIcon = Content::Icon(YStdIcon::ClipboardPaste);
    YButton* paste = new YButton(this, mixer.typeName + YString("paste") + suffix, pasteIcon.record);
    paste->OnClick.AddHandler(this, &YMixerPanel::OnPasteClicked);

    // Only the volume and pan trackers are registered, because they are the controls that
    // RedrawRow is asked for after a paste.
    Register(RowValueKey(row, kVolumeValue), volume);
    Register(RowValueKey(row, kPanValue), pan);

    YControl* controls[7] = {eye, enable, volume, pan, mode, copy, paste};
    for (YControl* control : controls) {
        // The handlers are shared by all rows and learn the row from this attachment, so each
        // control needs it.
        control->extensions.Set(kRowKey, 1, row);
        // Volume alone keeps its horizontal ratio; the other six are set to 0. The order of the
        // array is the order of the columns.
        if (control != volume)
            control->layoutratiox = 0;
        grid->AddControl(control);
    }
}

void YMixerPanel::Register(int32 key, YControl* control) {
    // The list is ordered by key, and the lookup in RedrawRow must compare in the same order.
    // Comparing instead of subtracting avoids overflow for keys that lie far apart.
    keyed_.Add(key, KeyedControl{key, control},
               [](const KeyedControl& a, const KeyedControl& b) { return a.key < b.key ? -1 : (a.key > b.key ? 1 : 0); });
}

void YMixerPanel::RedrawRow(int32 key) {
    // The window lock is held exclusively over both the lookup and the redraw. A key that was
    // never registered is ignored.
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    const KeyedControl* found = keyed_.Find(
        key, key, [](const KeyedControl& a, int32 k) { return a.key < k ? -1 : (a.key > k ? 1 : 0); });
    if (found != nullptr)
        found->control->Redraw();
}

void YMixerPanel::UpdateModeCaptions(YMixerAudioFilter& mixer) {
    for (int32 i = 0; i < mixer.inputs.count; ++i) {
        YAudioGeneratorObject& input = *mixer.inputs.items[i];
        YButton* button = reinterpret_cast<YButton*>(input.AttachmentValue(YAudioGeneratorObject::kMixerControlKey));
        // An input has no button until a panel has built a row for it.
        if (button == nullptr)
            continue;
        Content text = Content::Text(ModeName(input.MixerMode()));
        button->SetContent(text.record);
    }
}

void YMixerPanel::ShowInputEditors(YMixerAudioFilter& mixer) {
    for (int32 i = 0; i < mixer.inputs.count; ++i)
        if (YControl* editor = mixer.inputs.items[i]->editorControl)
            editor->SetVisible(i == mixer.shownInput);
}

void YMixerPanel::Post(YAudioGeneratorObject::Event& event, YMixerAudioFilter& mixer) {
    // The event names the mixer as its sender, not the control that was used. The parameters live
    // on the stack, so a listener must not keep their address.
    YOnNotifyParams params = {YGlobalWindows, &mixer};
    event.Fire(&params);
}

void YMixerPanel::OnVisibilityClicked(YOnNotifyParams* params) {
    YMixerAudioFilter* mixer = Mixer();
    const int32 row = RowOf(params->sender);
    if (mixer == nullptr || row < 0 || row >= mixer->inputs.count)
        return;
    // The box is a radio button: a click never leaves the row without its eye.
    YCheckBox::UpdateRadioGroup(&mixer->visibilityGroup, static_cast<YCheckBox*>(params->sender));
    mixer->shownInput = row;
    ShowInputEditors(*mixer);
    // Choosing an editor changes no mixing setting, so OnEventB is fired here and not OnChange.
    Post(mixer->OnEventB, *mixer);
}

void YMixerPanel::OnInputChanged(YOnNotifyParams* params) {
    YMixerAudioFilter* mixer = Mixer();
    if (mixer == nullptr)
        return;
    const int32 row = RowOf(params->sender);
    // The enable box and the mode button share this handler. The cast tells them apart: for the
    // button nothing is stored, and only the captions and the event follow.
    if (YCheckBox* box = dynamic_cast<YCheckBox*>(params->sender))
        if (row >= 0 && row < mixer->inputs.count)
            mixer->inputs.items[row]->enabled = box->GetState() != 0;
    UpdateModeCaptions(*mixer);
    Post(mixer->OnChange, *mixer);
}

void YMixerPanel::OnVolumeOrPanChanged(YOnNotifyParams*) {
    if (YMixerAudioFilter* mixer = Mixer())
        Post(mixer->OnChange, *mixer);
}

void YMixerPanel::OnModeMenu(YOnClickParams* params) {
    YButton* button = dynamic_cast<YButton*>(params->sender);
    if (Mixer() == nullptr || button == nullptr)
        return;
    int32 chosen;
    {
        YMenu menu(nullptr, YString("MixerModeMenu"));
        // Each item carries its mode number, so the result can be used as a mode directly. A
        // negative result means that nothing was chosen and leaves the input as it was.
        for (int32 i = 0; i < 3; ++i)
            menu.AddItem(new YMenuItem(YString(kModeNames[i]), -1, i));
        chosen = YMenu::PopupModal(&menu, button);
    }
    // The menu's loop may have seen the mixer or the panel go.
    YMixerAudioFilter* mixer = Mixer();
    const int32 row = RowOf(button);
    if (chosen < 0 || mixer == nullptr || row < 0 || row >= mixer->inputs.count)
        return;
    mixer->inputs.items[row]->SetMixerMode(chosen > 2 ? 2 : chosen);
    // Only this row's mode has changed, so its caption is set directly instead of refreshing all
    // rows.
    Content text = Content::Text(ModeName(chosen));
    button->SetContent(text.record);
    Post(mixer->OnChange, *mixer);
}

void YMixerPanel::OnCopyClicked(YOnClickParams* params) {
    YMixerAudioFilter* mixer = Mixer();
    const int32 row = RowOf(params->sender);
    if (mixer == nullptr || row < 0 || row >= mixer->inputs.count)
        return;
    // The row's input alone: inputs of one type share their element in the
    // mixer's own XML, where the last of them wins.
    YAudioGeneratorObject& input = *mixer->inputs.items[row];
    YXmlItem element;
    // The element is named after the input's type, which is what OnPasteClicked compares before it
    // accepts the data.
    element.SetName(input.typeName);
    input.SaveToXml(element);
    // The input's own settings and those saved by the mixer go into one element; paste loads them
    // in the same order.
    YMixerAudioFilter::SaveInputSettings(input, element);
    YWindowSystemCarbon::SetClipboardXml(YString(kClipboardType), element);
}

void YMixerPanel::OnPasteClicked(YOnClickParams* params) {
    YMixerAudioFilter* mixer = Mixer();
    const int32 row = RowOf(params->sender);
    if (mixer == nullptr || row < 0 || row >= mixer->inputs.count)
        return;
    YXmlItem element;
    // A clipboard that holds no such element is an ordinary case, so the exception ends the paste
    // without a message and the row keeps its settings.
    try {
        element.LoadFromClipboard(YString(kClipboardType));
    } catch (const YException&) {
        return;
    }
    YAudioGeneratorObject& input = *mixer->inputs.items[row];
    // Copies carry their input's type: another type's settings would read
    // as defaults here and wipe the row's own.
    if (YXmlItem::CompareNames(element.Name(), input.typeName) != 0)
        return;
    // Both loads come after the type check, so a refused paste has changed nothing.
    input.LoadFromXml(element);
    mixer->LoadInputSettings(input, element);
    if (mixer->panel != nullptr && mixer->panel->parent != nullptr)
        mixer->panel->parent->RecalculateLayout();
    // Loading writes to the input and not through the trackers, so they are redrawn to show the
    // pasted volume and pan. The mode captions are refreshed for the same reason.
    RedrawRow(RowValueKey(row, kVolumeValue));
    RedrawRow(RowValueKey(row, kPanValue));
    UpdateModeCaptions(*mixer);
    // Fired once, after everything is loaded, so listeners never see a half-pasted input.
    Post(mixer->OnChange, *mixer);
}
