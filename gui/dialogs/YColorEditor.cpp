/*
 * Edits one colour through sliders, a colour field, a palette, a hex box and the clipboard, and
 * keeps them in step. The working state is the components array: red, green, blue, alpha, hue,
 * saturation and value, each from 0 to 255, which the sliders change through the values objects
 * bound to it. Handlers that change the colour build it from their own source and pass it to
 * SetColor, which stores it through color, recomputes the components and refreshes the controls.
 * They call FireOnNotify after releasing their own lock.
 */
#include "gui/dialogs/YColorEditor.h"

#include <mutex>
#include <string>

#include "app/YSynchronizationObject.h"
#include "core/YEnumNames.h"
#include "core/YException.h"
#include "core/YTranslation.h"
#include "gfx/bitmap/YColorConvert.h"
#include "gfx/draw/YDrawer.h"
#include "gui/dialogs/YColorButton.h"
#include "gui/dialogs/YColorEditorField.h"
#include "gui/dialogs/YDialogWindowHelpers.h"
#include "gui/dialogs/YEditorExtension.h"
#include "gui/style/YCaptionButton.h"
#include "gui/window/YStyle.h"
#include "gui/widgets/YEdit.h"
#include "gui/widgets/YPanelHelpers.h"
#include "gui/widgets/YStatic.h"
#include "gui/widgets/YTracker.h"
#include "gui/window/YLayout.h"
#include "gui/window/YLayoutGrid.h"
#include "io/YMemoryStream.h"
#include "io/YXmlItem.h"
#include "io/YClipboardData.h"

namespace {

using YDialogWindowHelpers::OwnedContent;

constexpr uint32 kAlphablend = YColorOp::Alphablend;
const char* const kNames[YColorEditor::kComponents] = {"Red", "Green", "Blue", "Alpha", "Hue", "Saturation", "Value"};
const YString kColorKey("color");
const YString kValueKey("value");

YColor gPalette[YColorEditor::kPaletteSize];
std::once_flag gPaletteOnce;

void FillPalette() {
    static const uint8 rgb[YColorEditor::kPaletteSize][3] = {
        {128, 128, 128}, {255, 0, 0}, {255, 255, 0}, {0, 255, 0},   {0, 255, 255}, {0, 0, 255},
        {255, 0, 255},   {255, 255, 255}, {0, 0, 0}, {128, 0, 0}, {128, 128, 0}, {0, 128, 0},
        {0, 128, 128},   {0, 0, 128},   {128, 0, 128}, {64, 64, 64},
    };
    for (int32 i = 0; i < YColorEditor::kPaletteSize; ++i)
        gPalette[i] = YColor{rgb[i][0], rgb[i][1], rgb[i][2], 255};
}

YCaptionButton* AttachIconButton(YControl* panel, const char* name, int32 icon) {
    OwnedContent face;
    face.Data().SetStdIcon(icon);
    YCaptionButton* button = new YCaptionButton(YString(name), face.content);
    panel->AppendCaptionButton(button);
    return button;
}

// Fills the caller's content and returns it, so that it can be used inside a constructor call; the
// caller's object has to live through that call.
YSharedContent* TextContent(const YString& text, OwnedContent& owned) {
    owned.Data().SetText(text);
    return owned.content;
}

}  // namespace

const char* const YColorEditor::kClipboardType = "Sorvanta Color";

const YColor* YColorEditor::Palette() {
    // The table is filled on first use, once even when several threads ask together, and the same
    // array is handed to every caller.
    std::call_once(gPaletteOnce, FillPalette);
    return gPalette;
}

YColorEditor::YColorEditor(YControl* parent, const YString& editorId, const YLink<YColor>& link)
    : YPanel(parent, editorId, true), color(&ownColor) {
    for (int32 i = 0; i < kComponents; ++i) {
        components[i] = 255;
        // Each number object edits its component in place, so a slider move is in components
        // before the slider's handler runs.
        values[i].reset(new YValueNumber<int, int, 1>(YLink<int>::Bind(&components[i]), 0, 255));
        values[i]->SetDefaultValue(128);
    }
    if (link.IsBound())
        color = link.target;
    else if (link.hasValue)
        ownColor = link.value;
    SetFlag(Flag::TabStop, false);
    SetFlag(Flag::SaveSubControlState, false);
    SetCaptionFlags(uint8(captionFlags & ~8));

    AttachIconButton(this, "copy", YStdIcon::ClipboardCopy)->OnClicked.AddHandler(this, &YColorEditor::OnCopy);
    AttachIconButton(this, "paste", YStdIcon::ClipboardPaste)->OnClicked.AddHandler(this, &YColorEditor::OnPaste);
    // The hook may be null. When it runs, field, the trackers and hexEdit have not been created
    // yet, so the extension must not use them while it is being made.
    if (YMakeColorEditorExtension != nullptr)
        extension.reset(YMakeColorEditorExtension(*this));

    // The palette gets a container of its own, so that its grid keeps to a
    // strip along the bottom.
    const YColor* colors = Palette();
    YContainer* swatches = new YContainer(this, YString("palette"));
    YLayoutGrid* paletteGrid = new YLayoutGrid(swatches, 8, 0);
    for (int32 i = 0; i < kPaletteSize; ++i) {
        // Passed as a plain value, so the button keeps a copy and the shared palette cannot be
        // changed through it.
        palette[i] = new YColorButton(swatches, YString(), YLink<YColor>(colors[i]));
        palette[i]->OnClick.AddHandler(this, &YColorEditor::OnPaletteClick);
        paletteGrid->AddControl(palette[i]);
    }
    (new YLayoutBottom(this))->AddControl(swatches);

    field = new YColorEditorField(this, YString("field"));
    (new YLayoutLeft(this))->AddControl(field);
    field->OnNotify.AddHandler(this, &YColorEditor::OnFieldChanged);

    YLayoutGrid* grid = new YLayoutGrid(this, 2, 0);
    for (int32 i = 0; i < kComponents; ++i) {
        const YString name(kNames[i]);
        OwnedContent text;
        YControl* label;
        if (i < kHue) {
            label = new YStatic(this, YString("label") + name, TextContent(name, text), false);
        } else {
            // The box that matches the field's present mode starts checked, so the group and the
            // field agree from the beginning.
            YCheckBox* box = new YCheckBox(this, YString("label") + name, TextContent(name, text),
                                           YStateLink(int8(i - kHue == field->mode ? 1 : 0)));
            modeGroup.Add(box);
            // Stores the field mode under key 0, where ApplyModeFromGroup looks it up: 0 for Hue,
            // 1 for Saturation, 2 for Value.
            box->extensions.Set(0, 1, i - kHue);
            box->layoutratiox = 0;
            box->OnNotify.AddHandler(this, &YColorEditor::OnModeChanged);
            label = box;
        }
        YTracker* tracker = new YTracker(this, name, values[i].get(), false, nullptr, false);
        tracker->minclientsizex = 64;
        tracker->SetFlag(Flag::UseParentHelp, true);
        // The two groups need different handlers. GetColor reads only red, green, blue and alpha,
        // so a moved Hue slider has no effect on the colour until OnHSVChanged converts it.
        if (i < kHue)
            tracker->OnNotify.AddHandler(this, &YColorEditor::OnChannelChanged);
        else
            tracker->OnNotify.AddHandler(this, &YColorEditor::OnHSVChanged);
        grid->AddControl(label);
        grid->AddControl(tracker);
        trackers.Add(tracker);
    }

    hexEdit = new YEdit(this, YString("hex"), YString());
    AttachLabel(this, YTranslate(YString("Hex")), hexEdit);
    hexEdit->OnNotify.AddHandler(this, &YColorEditor::OnHexChanged);
    // Comes last because SetColor uses the trackers, the field and the hex box. Binding to color
    // itself keeps the pointer where it is. With an empty link this is skipped, and GetColor
    // returns 255 in all four channels until a colour is set.
    if (link.IsBound() || link.hasValue)
        SetColor(YLink<YColor>::Bind(color), true);
}

YColorEditor::~YColorEditor() {
    // The extension was made from this editor, so it goes while the editor is still whole.
    extension.reset();
    // A SetColor after this point finds no trackers to redraw.
    trackers.Clear();
}

void YColorEditor::GetMinimalContentSize(int32& width, int32& height) {
    width = ScaleClientWidth(32);
    height = ScaleClientHeight(32);
}

void YColorEditor::Paint(YDrawer* drawer) {
    // The style, when there is one, narrows the client area to the content before it is filled
    // with the current colour, alpha included.
    YRect rect = clientRect;
    if (YStyle* s = GetEffectiveStyle())
        s->AdjustContentRect(this, rect);
    drawer->FillRectangle(rect.left, rect.top, rect.right, rect.bottom, GetColor(), kAlphablend);
}

void YColorEditor::LoadFromXml(YXmlItem& item) {
    YPanel::LoadFromXml(item);
    if (item.HasAttribute(kColorKey))
        SetColor(YLink<YColor>(YColor::ParseHex(item.GetAttribute(kColorKey, YString()))), true);
}

bool YColorEditor::SaveState(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YPanel::SaveState(item);
    item.SetAttribute(kColorKey, YColor::ToText(GetColor()));
    return true;
}

void YColorEditor::LoadState(YXmlItem& item) {
    {
        YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
        YPanel::LoadState(item);
        // The colour is saved regardless of this flag but read back only when it is set. The
        // constructor clears it, so whoever wants the colour restored has to turn it on.
        if (HasFlag(Flag::SaveSubControlState)) {
            const YString text = item.GetAttribute(kColorKey, YColor::ToText(GetColor()));
            SetColor(YLink<YColor>(YColor::ParseHex(text)), true);
        }
    }
    // Loading may have changed which mode box is selected, so the field's mode is taken from the
    // group again.
    ApplyModeFromGroup();
}

void YColorEditor::SetComponent(int32 index, int32 v) { components[index] = v; }

void YColorEditor::SetColor(const YLink<YColor>& link, bool updateField) {
    {
        YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
        // A bound link moves the pointer, a plain value is written to wherever it points, and an
        // empty link returns to the editor's own colour. In the last case the controls show what
        // ownColor holds.
        if (link.IsBound())
            color = link.target;
        else if (link.hasValue)
            *color = link.value;
        else
            color = &ownColor;
        const YColor c = *color;
        SetComponent(kRed, c.red);
        SetComponent(kGreen, c.green);
        SetComponent(kBlue, c.blue);
        SetComponent(kAlpha, c.alpha);
        uint8 h = 0, s = 0, v = 0;
        YColor::ToHSV(&c, &h, &s, &v);
        SetComponent(kValue, v);
        // Black has no saturation or hue, and grey has no hue, so the earlier values stay. With
        // hue 170 and saturation 255, dragging Value to 0 writes only kValue; raising it again
        // finds 170 and 255 still there and returns to the same tint.
        if (v != 0) {
            SetComponent(kSaturation, s);
            if (s != 0)
                SetComponent(kHue, h);
        }
        for (int32 i = 0; i < trackers.count; ++i)
            trackers[i]->Redraw();
        if (updateField) {
            // The field gets hue and saturation from components, not from the fresh conversion, so
            // it also keeps its place for black and grey.
            field->hue = uint8(components[kHue]);
            field->saturation = uint8(components[kSaturation]);
            field->value = uint8(components[kValue]);
            field->SetColor(c);
        }
        hexEdit->SetText(YColor::ToText(c));
    }
    Invalidate();
}

YColor YColorEditor::GetColor() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    // Reads the components, not the colour behind the pointer, so a bound colour that is changed
    // elsewhere is not seen here until SetColor runs. The casts lose nothing while components stay
    // within 0 to 255.
    return YColor{uint8(components[kRed]), uint8(components[kGreen]), uint8(components[kBlue]),
                  uint8(components[kAlpha])};
}

bool YColorEditor::ApplyPresetValue(YXmlItem& preset) {
    SetColor(YLink<YColor>(YColor::ParseHex(preset.GetAttribute(kValueKey, YString()))), true);
    return true;
}

bool YColorEditor::StorePresetValue(YXmlItem& preset) {
    preset.SetAttribute(kValueKey, YColor::ToText(GetColor()));
    return true;
}

void YColorEditor::OnCopy(YOnItemParams<YCaptionButton*>*) {
    try {
        // The colour travels as the text of a small XML item under the editor's own clipboard
        // type, the same one OnPaste asks for.
        YXmlItem item;
        item.SetName(YString("YColor"));
        item.SetText(YColor::ToText(GetColor()));
        YMemoryStream stream;
        item.Save(stream, false, YString("utf-8"));
        YWriteClipboardData(YString(kClipboardType), stream.GetBuffer().Data(), int32(stream.GetLength()));
    } catch (const YException&) {
        // Nothing on the clipboard changes; the user sees no error.
    }
}

void YColorEditor::OnPaste(YOnItemParams<YCaptionButton*>*) {
    YString text;
    try {
        YXmlItem item;
        item.LoadFromClipboard(YString(kClipboardType));
        text = item.Text();
    } catch (const YException&) {
        // Without a readable item the colour stays as it is and listeners hear nothing.
        return;
    }
    {
        YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
        SetColor(YLink<YColor>(YColor::ParseHex(text)), true);
    }
    FireOnNotify();
}

void YColorEditor::OnChannelChanged(YOnNotifyParams*) {
    {
        YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
        // Looks like a no-op but is not: the slider has changed only its component. With Red moved
        // to 200, GetColor picks up the 200, and SetColor carries it to the stored colour, the HSV
        // components, the field and the hex text.
        SetColor(YLink<YColor>(GetColor()), true);
    }
    FireOnNotify();
}

void YColorEditor::OnHSVChanged(YOnNotifyParams*) {
    {
        YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
        // Starts from the current colour so that its alpha goes along; the conversion is given
        // only hue, saturation and value.
        YColor c = GetColor();
        YHSVToRGB(&c, uint8(components[kHue]), uint8(components[kSaturation]), uint8(components[kValue]));
        SetColor(YLink<YColor>(c), true);
    }
    FireOnNotify();
}

void YColorEditor::OnFieldChanged(YOnNotifyParams*) {
    {
        YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
        YColor c = field->GetColor();
        // The field's alpha is replaced by the editor's, so picking in the field does not alter
        // transparency.
        c.alpha = GetColor().alpha;
        // Stored before SetColor, which leaves hue and saturation alone for black or grey and so
        // keeps the ones picked in the field.
        SetComponent(kHue, field->hue);
        SetComponent(kSaturation, field->saturation);
        SetComponent(kValue, field->value);
        // The field is the source of this change, so it is not written back to.
        SetColor(YLink<YColor>(c), false);
    }
    FireOnNotify();
}

void YColorEditor::OnPaletteClick(YOnClickParams* params) {
    YColorButton* button = params != nullptr ? dynamic_cast<YColorButton*>(params->sender) : nullptr;
    if (button == nullptr)
        return;
    {
        YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
        // The whole swatch colour is taken, alpha too, so a palette click makes the colour opaque.
        SetColor(YLink<YColor>(button->GetColor()), true);
    }
    FireOnNotify();
}

void YColorEditor::OnHexChanged(YOnNotifyParams*) {
    {
        YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
        // SetColor also writes the parsed colour back into the hex box, in the form YColor::ToText
        // gives it.
        SetColor(YLink<YColor>(YColor::ParseHex(hexEdit->GetText())), true);
    }
    FireOnNotify();
}

void YColorEditor::ApplyModeFromGroup() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YCheckBox* box = modeGroup.selected;
    // With no box selected, or one that carries no mode, the field keeps the mode it has.
    if (box == nullptr)
        return;
    const int slot = box->extensions.Find(0);
    if (slot >= 0)
        field->SetMode(int32(box->extensions.Slot(slot).value));
}

void YColorEditor::OnModeChanged(YOnNotifyParams*) { ApplyModeFromGroup(); }
