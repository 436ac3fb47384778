#pragma once

#include <memory>

#include "core/YTypes.h"
#include "gui/window/YControl.h"
#include "io/YMemoryStream.h"
#include "io/YXmlItem.h"

class YBaseStyle;
class YEditorExtension;
class YLayout;
struct YOnClickParams;
struct YOnNotifyParams;

// The modal window that edits the four main colours of a style in place:
// every change is taken into the style's definition and shown in all its
// windows at once; Cancel, or closing the window any other way than with
// OK, puts back the settings the style had when the window opened. It also
// loads and saves whole definition files, and keeps colour presets when
// the presets are linked in.
class YBaseStyleConfiguration : public YControl {
public:
    // textured: the subclass builds the controls.
    YBaseStyleConfiguration(YControl* parent, YBaseStyle* style, bool textured);
    ~YBaseStyleConfiguration() override;

    // Runs the window for the style (the textured window for a textured
    // style when asked); 1 when the style was changed while it was open
    // (also when the changes were then undone), else 0.
    static int32 Execute(YBaseStyle* style, YControl* parent, bool textured);

    // Writes the main colours into the definition and takes it in again.
    void OnColorChanged(YOnNotifyParams* params);
    void OnCancel(YOnClickParams* params);
    void OnLoadDefinition(YOnClickParams* params);
    void OnSaveDefinition(YOnClickParams* params);
    // A colour preset: "value0" to "value3" (each missing one keeps its
    // colour) become the main colours, taken in as a colour change is.
    // Always true; throws when the style has no definition, changing
    // nothing.
    bool LoadPreset(YXmlItem& preset);
    // The main colours into a preset as "value0" to "value3".
    void SavePreset(YXmlItem& preset);

    YBaseStyle* style;
    uint8 changed = 0;
    // The colour presets, from the layer that gives them; may be null.
    std::unique_ptr<YEditorExtension> presets;
    // The settings when the window opened.
    YXmlItem savedSettings;

protected:
    // The four colour buttons with their labels in a new grid of four
    // columns of parent.
    void AddColorButtons(YControl* parent);
    // The preset buttons on the panel's caption.
    void AddPresets(YControl* panel);
    void AddOkCancel(YLayout* row);
    void TakeDefinition();
    // The style's LoadSettings with the settings; when that fails, the pack
    // the style had at opening with the settings' colours and factors.
    void PutBack(YXmlItem& settings);
    // Shows a translated error text over the window.
    void ShowError(const char* text);

private:
    int32 Run(YControl* parent);
    void Restore();
    // The chosen definition file, or false when the user cancelled.
    bool ChooseFile(bool save, YString& path);

    bool restored_ = false;
    YMemoryStream openingPack_;
};
