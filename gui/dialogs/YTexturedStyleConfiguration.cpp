/*
 * Builds the settings window of a textured style and passes each change straight on to that style.
 * The list and the two trackers lead to OnApply, which writes their state into a copy of the
 * style's settings and loads that copy back. The trackers write into resizeX and resizeY, while
 * rowChosen_ tells whether the list's row counts. When loading throws, the earlier settings are
 * put back and ShowCurrent brings the controls in line with the style.
 */
#include "gui/dialogs/YTexturedStyleConfiguration.h"

#include "core/YTranslation.h"
#include "gui/dialogs/YDialogWindowHelpers.h"
#include "gui/style/YTexturedStyle.h"
#include "gui/values/YValueUnits.h"
#include "gui/widgets/YPanelHelpers.h"
#include "gui/widgets/YStatic.h"
#include "gui/widgets/YTracker.h"
#include "gui/window/YLayout.h"
#include "gui/window/YLayoutGrid.h"
#include "gui/window/YPanel.h"
#include "gui/window/YWindows.h"
#include "io/YFile.h"
#include "io/YPath.h"
#include "io/YXmlItem.h"

namespace {

using YDialogWindowHelpers::OwnedContent;

YString Translated(const char* text) { return YTranslate(YString(text), YString()); }

YPanel* CaptionedPanel(YControl* parent, const char* id, const char* caption) {
    YPanel* panel = new YPanel(parent, YString(id), true);
    panel->SetCaption(Translated(caption), 2);
    return panel;
}

// The tracker is bound to the double behind factor and not to a copy, so that variable has to live
// as long as the tracker; the callers pass members of the window.
YTracker* ResizeTracker(YControl* panel, const char* id, const char* label, double* factor) {
    YTracker* tracker = new YTracker(panel, YString(id), new YValueStepPercents(YLink<double>::Bind(factor), 0.8, 2.0),
                                     true, nullptr, false);
    AttachLabel(panel, Translated(label), tracker);
    return tracker;
}

}  // namespace

YTexturedStyleConfiguration::YTexturedStyleConfiguration(YControl* parent, YTexturedStyle* configured)
    : YBaseStyleConfiguration(parent, configured, true), texturedStyle(configured) {
    YLayoutBottom* bottom = new YLayoutBottom(this);
    YLayoutVertical* client = new YLayoutVertical(this);

    YList<YString> files;
    // When the folder does not exist, files stays empty and the list simply gets no rows.
    const YString folder = texturedStyle->GetStorageFolder();
    if (YFile::IsDirectory(folder))
        YFile::GetFileList(false, true, YString(), folder, false, files);

    OwnedContent warning;
    warning.Data().SetMarkupText(
        Translated("When you select different style, size of most control will change. However some of the "
                   "properties cannot be adjusted correctly, so the style will be fully updated after you restart "
                   "the application."));
    YStaticMultiLine* warningText = new YStaticMultiLine(this, YString("warning"), warning.content);
    // Wrapped to the window's width rather than widening it to one line.
    warningText->SetFlag(Flag::PlasticAdaptSize, true);
    client->AddControl(warningText);

    styles = new YStringListBox(this, YString("styles"));
    styles->SetCaption(Translated("Available styles"), 2);
    // Needed even when no file matches, because ShowCurrent reads items->count in any case.
    styles->EnsureItems();
    // The extension is compared without case and then cut off: "Dark.YRF" becomes the row "Dark",
    // while "Dark.txt" is skipped. The row's text is later stored as the "Style" setting, so it
    // must stay the bare name.
    for (int32 i = 0; i < files.count; ++i) {
        if (YString::CompareNoCase(YPath::GetExtension(files[i]), 0, YString("yrf"), 0, 0x7FFFFFFF) == 0)
            styles->items->Add(new YStringListBoxItem(YPath::RemoveExtension(files[i])));
    }
    styles->OnSelect.AddHandler(this, &YTexturedStyleConfiguration::OnPickDefinition);
    client->AddControl(styles);

    YPanel* size = CaptionedPanel(this, "size", "Size");
    new YLayoutGrid(size, 2, 0);
    resizeXTracker = ResizeTracker(size, "resizex", "X", &resizeX);
    resizeYTracker = ResizeTracker(size, "resizey", "Y", &resizeY);
    resizeXTracker->OnNotify.AddHandler(this, &YTexturedStyleConfiguration::OnApply);
    resizeYTracker->OnNotify.AddHandler(this, &YTexturedStyleConfiguration::OnApply);
    client->AddControl(size);

    YPanel* colors = CaptionedPanel(this, "colors", "Color settings");
    AddPresets(colors);
    AddColorButtons(colors);
    client->AddControl(colors);

    AddOkCancel(bottom);
    // Comes last because it uses the filled list and both trackers.
    ShowCurrent();
}

void YTexturedStyleConfiguration::ShowCurrent() {
    const YString& current = texturedStyle->DefinitionName();
    int32 row = -1;
    // Ends at the first match; row stays -1 when the style's definition is not among the files.
    for (int32 i = 0; i < styles->items->count && row < 0; ++i) {
        if (YString::CompareNoCase((*styles->items)[i]->Text, 0, current, 0, 0x7FFFFFFF) == 0)
            row = i;
    }
    // Without a match the flag is cleared, so moving a tracker later does not load whatever
    // definition the list's current row happens to name.
    rowChosen_ = row >= 0;
    if (rowChosen_)
        styles->Select(row, false);
    // The bound variables are changed behind the trackers' backs, hence the repaint of both below.
    resizeX = texturedStyle->ResizeFactorX();
    resizeY = texturedStyle->ResizeFactorY();
    resizeXTracker->Invalidate();
    resizeYTracker->Invalidate();
}

void YTexturedStyleConfiguration::OnPickDefinition(YOnNotifyParams* params) {
    // Set before OnApply, which reads the flag to decide whether the row's definition is taken in.
    rowChosen_ = true;
    OnApply(params);
}

void YTexturedStyleConfiguration::OnApply(YOnNotifyParams*) {
    // Two separate snapshots: before stays untouched for the way back, settings receives the new
    // values.
    YXmlItem before;
    texturedStyle->SaveSettings(before);
    YXmlItem settings;
    texturedStyle->SaveSettings(settings);
    const int32 row = styles->current;
    // The range check protects the read of the row's text, for instance when the list is empty.
    const bool chosen = rowChosen_ && row >= 0 && row < styles->items->count;
    if (chosen)
        settings.SetAttribute(YString("Style"), (*styles->items)[row]->Text);
    settings.SetAttribute(YString("ResizeX"), YString::FromDouble(resizeX, 12));
    settings.SetAttribute(YString("ResizeY"), YString::FromDouble(resizeY, 12));
    try {
        // A chosen definition goes through the style's own LoadSettings. Otherwise the qualified
        // call runs the YBaseStyle version directly, passing over an override.
        if (chosen)
            texturedStyle->LoadSettings(settings);
        else
            texturedStyle->YBaseStyle::LoadSettings(settings);
        // Inside the try block, so that a failure here is undone as well.
        TakeDefinition();
    } catch (...) {
        // The file taken in, or the definition read from it, may be broken:
        // the style goes back to the settings it had, and so do the controls.
        try {
            PutBack(before);
            texturedStyle->LoadDefinition(YGlobalWindows);
        } catch (...) {
        }
        // Must follow the restoring, since it reads the style. If the earlier definition is not in
        // the list, this also clears the flag that the failed pick had set.
        ShowCurrent();
        ShowError("Error loading specified style definition.");
    }
}
