/*
 * Runs a modal window that edits a style's main colours in place and can undo the edits. The
 * colour buttons are bound to the style's own colours, so an edit lands in the style first;
 * OnColorChanged then copies the colours into the resource pack, and TakeDefinition makes the
 * style read that pack again and its windows reapply it. Presets, loaded files and the undo end in
 * the same TakeDefinition step. The constructor takes its two snapshots, settings and resource
 * pack, before any control is built, because Restore rebuilds the style from them.
 */
#include "gui/dialogs/YBaseStyleConfiguration.h"

#include "app/YModule.h"
#include "core/YEnumNames.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "gui/dialogs/YColorButton.h"
#include "gui/dialogs/YDialogWindowHelpers.h"
#include "gui/dialogs/YEditorExtension.h"
#include "gui/dialogs/YFileDialog.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/dialogs/YTexturedStyleConfiguration.h"
#include "gui/style/YBaseStyle.h"
#include "gui/style/YTexturedStyle.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YPanelHelpers.h"
#include "gui/window/YLayout.h"
#include "gui/window/YLayoutGrid.h"
#include "gui/window/YWindows.h"
#include "io/YFileStream.h"
#include "io/YMemoryStream.h"
#include "io/YResourceLibrary.h"
#include "io/YXmlFileAccess.h"

namespace {

using YDialogWindowHelpers::OwnedContent;

YString Translated(const char* text) { return YTranslate(YString(text), YString()); }

// Joins a name and a decimal index with nothing between them: "maincolor" and 2 give "maincolor2".
// Control ids, pack attributes and preset keys are all made here, so another format would no
// longer match the keys in stored definitions and presets.
YString Numbered(const char* name, int32 index) {
    return YString::Concat(YString(name), YString::FromInt64(index, 10, 0, u' '));
}

const char* const kColorLabels[4] = {"General control background", "Control title background",
                                     "Background of editors", "Highlight of selectors"};

// The face shows the text when there is one, else the standard icon. Callers with a text pass 0
// for the icon, which is then not read.
YButton* Button(YControl* parent, const char* id, const char* text, int32 icon, const char* help) {
    OwnedContent face;
    if (text != nullptr)
        face.Data().SetText(Translated(text));
    else
        face.Data().SetStdIcon(icon);
    YButton* button = new YButton(parent, YString(id), face.content);
    button->SetHelpText(Translated(help));
    return button;
}

}  // namespace

YBaseStyleConfiguration::YBaseStyleConfiguration(YControl* parent, YBaseStyle* configured, bool textured)
    : YControl(nullptr, YString("YBaseStyleConfiguration")), style(configured) {
    CreateWindow(parent, Translated("Style configuration"), 1, YVector2DT<int32>{0, 0}, YVector2DT<int32>{1, 1}, 0);
    SetFlag(Flag::AutoSaveState, true);
    SetFlag(Flag::SaveSubControlState, false);
    // PutBack tries the settings first and falls back on the pack when they cannot bring the
    // definition back, so both are kept. They are taken ahead of the early return because a
    // textured window needs them too.
    style->SaveSettings(savedSettings);
    style->SaveResources(openingPack_);
    if (textured)
        return;
    AddPresets(this);
    AddColorButtons(this);
    YLayoutHorizontal* row = new YLayoutHorizontal(this);
    YButton* load = Button(this, "loaddef", "Load definition", 0,
                           "<name>Load definition button</name> loads style resource from a file.");
    load->OnClick.AddHandler(this, &YBaseStyleConfiguration::OnLoadDefinition);
    row->AddControl(load);
    YButton* save = Button(this, "savedef", "Save definition", 0,
                           "<name>Save definition button</name> saves current style resource into a file.");
    save->OnClick.AddHandler(this, &YBaseStyleConfiguration::OnSaveDefinition);
    row->AddControl(save);
    AddOkCancel(row);
}

// The presets go first: their buttons hold handlers on the manager.
YBaseStyleConfiguration::~YBaseStyleConfiguration() { presets.reset(); }

void YBaseStyleConfiguration::AddPresets(YControl* panel) {
    // The maker is a hook that may be null; presets then stays empty and the window simply has no
    // preset buttons.
    if (YMakeStyleConfigurationExtension != nullptr)
        presets.reset(YMakeStyleConfigurationExtension(*this, panel));
}

void YBaseStyleConfiguration::AddColorButtons(YControl* parent) {
    new YLayoutGrid(parent, 4, 0);
    for (int32 i = 0; i < 4; ++i) {
        // The button gets the address of the style's colour, not a copy, so YColorButton::SetColor
        // writes straight into the style. The style has to outlive the button.
        auto* button = new YColorSelectButton(parent, Numbered("maincoloreditor", i),
                                              YLink<YColor>::Bind(&style->MainColorRef(i)));
        AttachLabel(parent, Translated(kColorLabels[i]), button);
        button->SetCaption(YFormat::Create(Translated("Main color {0}")).Arg(YString::FromInt64(i, 10, 0, u' ')).GetResult(), 2);
        button->SetHelpText(
            Translated("<name>Color button</name> shows a color editor to configure particular color."));
        // YColorButton::LoadState writes the colour it reads through this same address, so a
        // remembered window state could overwrite the style's colour with an old one.
        button->SetFlag(Flag::EnableSaveState, false);
        button->minclientsizey = 32;
        button->OnNotify.AddHandler(this, &YBaseStyleConfiguration::OnColorChanged);
    }
}

void YBaseStyleConfiguration::AddOkCancel(YLayout* row) {
    YButton* ok = Button(this, "ok", nullptr, YStdIcon::Ok,
                         "<name><img icon=ok> button</name> accepts the settings and closes the window.");
    ok->layoutratioy = 0;
    // OK needs no handler: the edits are already in the style, and Run leaves them there when it
    // sees this value.
    ok->modalValue = YModalValue::Ok;
    row->AddControl(ok);
    YButton* cancel = Button(this, "cancel", nullptr, YStdIcon::Cancel,
                             "<name><img icon=cancel> button</name> cancels any changes.");
    cancel->layoutratioy = 0;
    // Cancel closes through a handler rather than a modalValue, because the style has to be
    // restored before the modal run ends.
    cancel->OnClick.AddHandler(this, &YBaseStyleConfiguration::OnCancel);
    row->AddControl(cancel);
}

void YBaseStyleConfiguration::ShowError(const char* text) {
    OwnedContent shown;
    shown.Data().SetText(Translated(text));
    YMessageBox::Error(shown.content, this, YString());
}

int32 YBaseStyleConfiguration::Execute(YBaseStyle* style, YControl* parent, bool textured) {
    // A style that is asked for as textured but is not a YTexturedStyle makes the cast null and
    // gets the plain window below.
    if (auto* texturedStyle = textured ? dynamic_cast<YTexturedStyle*>(style) : nullptr) {
        YTexturedStyleConfiguration window(parent, texturedStyle);
        return window.Run(parent);
    }
    YBaseStyleConfiguration window(parent, style, false);
    return window.Run(parent);
}

int32 YBaseStyleConfiguration::Run(YControl* parent) {
    // Closed through its caption, by Escape or by losing the modal run, the
    // window undoes its changes as Cancel does.
    if (ShowModal(parent) != YModalValue::Ok && !restored_)
        Restore();
    // The answer is whether the style was touched, not which button closed the window. Restore
    // goes through TakeDefinition, so an undone run also returns 1.
    return changed;
}

void YBaseStyleConfiguration::TakeDefinition() {
    // The definition is read before changed is set and the windows are told, so when reading
    // throws, neither has happened yet.
    style->LoadDefinition(YGlobalWindows);
    changed = 1;
    if (YGlobalWindows != nullptr)
        YGlobalWindows->ReapplyStyle(style);
    Invalidate();
}

// Turns a missing pack into an exception, so that callers can write to the result without a null
// check.
static YResourceLibrary& DefinitionOf(YBaseStyle* style) {
    YResourceLibrary* pack = style->ResourcePack();
    if (pack == nullptr)
        throw YException(YString(), Translated("Style resources have not been loaded."), 0);
    return *pack;
}

void YBaseStyleConfiguration::OnColorChanged(YOnNotifyParams*) {
    // The style's colours are already new here, but LoadDefinition reads from the pack. Without
    // this copy the reload would bring the old colours back. All four are written whichever button
    // fired, so the parameter is not used and LoadPreset can pass null.
    YResourceLibrary* pack = &DefinitionOf(style);
    for (int32 i = 0; i < 4; ++i)
        pack->SetAttribute(Numbered("maincolor", i), YColor::ToText(style->MainColor(i)));
    TakeDefinition();
}

bool YBaseStyleConfiguration::LoadPreset(YXmlItem& preset) {
    // Called only for its exception: without a pack it stops here, before the first colour is
    // overwritten.
    DefinitionOf(style);
    for (int32 i = 0; i < 4; ++i)
        style->MainColorRef(i) = YColor::ParseHex(
            preset.GetAttribute(Numbered("value", i), YColor::ToText(style->MainColor(i))));
    OnColorChanged(nullptr);
    return true;
}

void YBaseStyleConfiguration::SavePreset(YXmlItem& preset) {
    for (int32 i = 0; i < 4; ++i)
        preset.SetAttribute(Numbered("value", i), YColor::ToText(style->MainColor(i)));
}

void YBaseStyleConfiguration::PutBack(YXmlItem& settings) {
    // A textured style names the file its definition came from. A definition
    // without one (the built-in one, say), or whose file cannot be read
    // again, comes back from the pack held at opening.
    const bool named = !settings.HasAttribute(YString("Style")) || settings.GetCachedAttribute().Length() > 0;
    // A failure in here is swallowed on purpose and control falls through to the pack below.
    if (named) {
        try {
            style->LoadSettings(settings);
            return;
        } catch (...) {
        }
    }
    // Saving left the stream at its end, so it has to go back to the start before it can be read.
    YStream::Rewind(openingPack_);
    style->LoadResources(openingPack_);
    // The qualified call bypasses an override in a derived style and applies just the base part of
    // the settings, since the definition has already come from the pack.
    style->YBaseStyle::LoadSettings(settings);
}

void YBaseStyleConfiguration::Restore() {
    // Set before the work starts, so that Run does not restore a second time after Cancel, not
    // even when PutBack throws.
    restored_ = true;
    PutBack(savedSettings);
    TakeDefinition();
}

void YBaseStyleConfiguration::OnCancel(YOnClickParams*) {
    Restore();
    EndModal(YModalValue::Cancel);
}

bool YBaseStyleConfiguration::ChooseFile(bool save, YString& path) {
    // The filter list is given the address of this object, so it is declared first and lives until
    // the dialog and the list are gone.
    YFileType definitions(Translated("Style definition files"), YString("yrf"));
    YFileTypeFilterList types;
    types.Add(&definitions);
    YFileDialog dialog(YString("BaseStyleLoadDialog"), save,
                       Translated(save ? "Save style definition" : "Load style definition"), YString("/"), &types,
                       YFileSelector::kStandardOptions);
    if (dialog.ShowModal(this) != YModalValue::Ok)
        return false;
    path = dialog.GetPath();
    return true;
}

void YBaseStyleConfiguration::OnLoadDefinition(YOnClickParams*) {
    YString path;
    if (!ChooseFile(false, path))
        return;
    // The pack in use, to go back to when the file cannot be taken in.
    YMemoryStream previous;
    // Without a pack there is nothing to save and nothing to go back to; the catch block then only
    // shows the error.
    const bool hadPack = style->ResourcePack() != nullptr;
    try {
        if (hadPack)
            style->SaveResources(previous);
        YFileStream file(path, YFileStream::kRead);
        style->LoadResources(file);
        // Kept inside the try so that a file that reads well but whose definition is refused is
        // rolled back as well.
        TakeDefinition();
    } catch (...) {
        if (hadPack) {
            YStream::Rewind(previous);
            style->LoadResources(previous);
            // Reads the old definition directly instead of through TakeDefinition, so that the
            // rollback does not itself mark the style as changed.
            style->LoadDefinition(YGlobalWindows);
        }
        ShowError("Error loading specified style definition.");
    }
}

// Writes the style's resources as they stand, with the colour edits that OnColorChanged has put
// into the pack. Saving leaves changed alone, as the style stays the same.
void YBaseStyleConfiguration::OnSaveDefinition(YOnClickParams*) {
    YString path;
    if (!ChooseFile(true, path))
        return;
    try {
        // A definition file that is replaced only once the new one is whole:
        // a failed save must not take the old definition with it.
        YLibraryInternals::ReplaceFileWith(path, [this](YStream& file) { style->SaveResources(file); });
    } catch (...) {
        ShowError("Error saving specified style definition.");
    }
}
