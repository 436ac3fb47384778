#pragma once

#include <memory>

#include "app/YEventParams.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "gui/window/YPanel.h"

class YButton;
class YEdit;
class YEditorExtension;
class YFont;
class YFontListBox;
class YTracker;

// A framed panel for choosing a font: an installed face from the font list
// or a font file of the user's, bold and italic, height, width and extra
// spacing, with a live preview of a sample text below the settings.
class YFontSelector : public YPanel {
public:
    YFontSelector(YControl* parent, const YString& id);
    ~YFontSelector() override;

    // The sample text of the preview.
    static const char* const kSampleText;

    void GetMinimalContentSize(int32& width, int32& height) override;
    void Paint(YDrawer* drawer) override;
    // "path" when a user font is set, else "face", "bold" and "italic";
    // always "height", "width" and "space".
    bool SaveState(YXmlItem& item) override;
    // A state without "path" and "face" leaves everything as it is; a face
    // that is not listed keeps the selection, the rest is still read.
    void LoadState(YXmlItem& item) override;

    // Configures the font from the settings; throws "No font is available."
    // when neither a user font nor a listed face is chosen.
    void ApplyToFont(YFont& font);

    // Every setting's handler: the list and the style buttons are usable
    // only while no user font is set and the list has faces.
    void OnChanged(YOnNotifyParams* params);
    void OnLoadUserFont(YOnClickParams* params);

    double width = 0;
    double height = 20;
    int32 space = 0;
    int8 bold = 0;
    int8 italic = 0;
    YFontListBox* fontList = nullptr;
    YEdit* pathEdit = nullptr;
    YButton* boldButton = nullptr;
    YButton* italicButton = nullptr;
    YTracker* heightTracker = nullptr;
    YTracker* widthTracker = nullptr;
    YTracker* spaceTracker = nullptr;
    // Copy, paste, load and save of the settings, when the layer that has
    // them is linked in.
    std::unique_ptr<YEditorExtension> extension;

private:
    // The face of the list's current item; empty without one.
    YString CurrentFace();
    void RedrawTrackers();
};
