#pragma once

#include "editors/presets/YPresetManager.h"
#include "gui/dialogs/YBaseStyleConfiguration.h"
#include "gui/dialogs/YEditorExtension.h"

// The managed-type operations of the style configuration's presets: the
// four main colours as "value0" to "value3".
bool YLoadPresetInto(YBaseStyleConfiguration& window, YXmlItem& preset, YObject* control);
bool YMakePresetPreview(YBaseStyleConfiguration& window, YXmlItem& preset, YSharedContent*& holder, YDrawer& style);
bool YSavePresetFrom(YBaseStyleConfiguration& window, YXmlItem& preset, int32 index, YControl* parent, bool replace);

// The preset manager of every style configuration window: kind
// "ybasestyleconfiguration", its buttons with the "Presets" label on the
// panel's caption, each load announced through the window's notify event.
class YStyleConfigurationPresets : public YEditorExtension, public YEventTarget {
public:
    YStyleConfigurationPresets(YBaseStyleConfiguration& window, YControl* panel);
    ~YStyleConfigurationPresets() override;

    void OnPresetLoaded(YOnNotifyParams* params);

    YBaseStyleConfiguration& window;
    YPresetManagerT<YBaseStyleConfiguration> manager;
};
