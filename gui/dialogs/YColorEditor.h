#pragma once

#include <memory>

#include "app/YEventParams.h"
#include "core/YColor.h"
#include "core/YList.h"
#include "core/YString.h"
#include "gui/values/YLink.h"
#include "gui/values/YValueNumber.h"
#include "gui/widgets/YCheckBox.h"
#include "gui/window/YPanel.h"

class YColorButton;
class YColorEditorField;
class YEdit;
class YEditorExtension;
class YTracker;
struct YOnClickParams;
struct YOnNotifyParams;
class YCaptionButton;

// A framed panel that edits one colour four ways in step: a hue, saturation
// and value field, seven trackers (red, green, blue, alpha, hue, saturation,
// value), eight hexadecimal digits and a palette of 16 colours. It copies
// and pastes colours through the clipboard and reports every change the
// user makes through its notify event.
class YColorEditor : public YPanel {
public:
    enum Component { kRed, kGreen, kBlue, kAlpha, kHue, kSaturation, kValue, kComponents };
    static constexpr int32 kPaletteSize = 16;
    // The clipboard type of a colour: an XML document with the root "YColor".
    static const char* const kClipboardType;

    YColorEditor(YControl* parent, const YString& id, const YLink<YColor>& color);
    ~YColorEditor() override;

    void GetMinimalContentSize(int32& width, int32& height) override;
    void Paint(YDrawer* drawer) override;
    // After the base attributes, "color" (hexadecimal) sets the colour.
    void LoadFromXml(YXmlItem& item) override;
    bool SaveState(YXmlItem& item) override;
    // "color" counts only while sub-control state is saved; the field takes
    // the mode of the checked box again.
    void LoadState(YXmlItem& item) override;

    // The colour (or the outside colour the link names) becomes current and
    // every view follows it; the field is rebuilt from it with updateField.
    // Black keeps the hue and saturation shown, a grey keeps the hue.
    void SetColor(const YLink<YColor>& color, bool updateField);
    // Red, green, blue and alpha as the trackers hold them.
    YColor GetColor();
    // The preset hooks: "value" read as hexadecimal, and written.
    bool ApplyPresetValue(YXmlItem& preset);
    bool StorePresetValue(YXmlItem& preset);

    // The 16 palette colours.
    static const YColor* Palette();

    void OnCopy(YOnItemParams<YCaptionButton*>* params);
    void OnPaste(YOnItemParams<YCaptionButton*>* params);
    void OnChannelChanged(YOnNotifyParams* params);
    void OnHSVChanged(YOnNotifyParams* params);
    void OnFieldChanged(YOnNotifyParams* params);
    void OnPaletteClick(YOnClickParams* params);
    void OnHexChanged(YOnNotifyParams* params);
    void OnModeChanged(YOnNotifyParams* params);

    // The tracker values, bound to components.
    int32 components[kComponents];
    std::unique_ptr<YValueNumber<int, int, 1>> values[kComponents];
    YColor ownColor{0, 0, 0, 255};
    YColor* color;
    YColorEditorField* field = nullptr;
    YCheckBoxGroup modeGroup;
    // Red, green, blue, alpha, hue, saturation, value; children, not owned.
    YList<YTracker*> trackers;
    YEdit* hexEdit = nullptr;
    YColorButton* palette[kPaletteSize] = {};
    // The presets, when the layer that has them is linked in.
    std::unique_ptr<YEditorExtension> extension;

private:
    void SetComponent(int32 index, int32 v);
    // The field takes the mode of the checked box.
    void ApplyModeFromGroup();
};
