#pragma once

#include "core/YTypes.h"
#include "gui/window/YControl.h"
#include "io/YXmlItem.h"

class YBaseStyle;
struct YOnClickParams;
struct YOnNotifyParams;

// The modal window that edits the four main colours of a style in place:
// every change is taken into the style's definition and shown in all its
// windows at once; Cancel, or closing the window any other way than with
// OK, puts back the settings the style had when the window opened. It also
// loads and saves whole definition files.
class YBaseStyleConfiguration : public YControl {
public:
    YBaseStyleConfiguration(YControl* parent, YBaseStyle* style, bool textured);

    // Runs the window for the style; 1 when the style was changed while it
    // was open (also when the changes were then undone), else 0.
    static int32 Execute(YBaseStyle* style, YControl* parent, bool textured);

    // Writes the main colours into the definition and takes it in again.
    void OnColorChanged(YOnNotifyParams* params);
    void OnCancel(YOnClickParams* params);
    void OnLoadDefinition(YOnClickParams* params);
    void OnSaveDefinition(YOnClickParams* params);

    YBaseStyle* style;
    uint8 changed = 0;
    // The settings when the window opened.
    YXmlItem savedSettings;

private:
    void Restore();
    void TakeDefinition();
    // The chosen definition file, or false when the user cancelled.
    bool ChooseFile(bool save, YString& path);

    bool restored_ = false;
};
