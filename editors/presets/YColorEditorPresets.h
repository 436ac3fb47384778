#pragma once

#include "editors/presets/YPresetManager.h"
#include "gui/dialogs/YColorEditor.h"
#include "gui/dialogs/YEditorExtension.h"

// The managed-type operations of the colour editor's presets: "value", the
// colour as eight hexadecimal digits.
bool YLoadPresetInto(YColorEditor& editor, YXmlItem& preset, YObject* control);
bool YMakePresetPreview(YColorEditor& editor, YXmlItem& preset, YSharedContent*& holder, YDrawer& style);
bool YSavePresetFrom(YColorEditor& editor, YXmlItem& preset, int32 index, YControl* parent, bool replace);

// The preset manager every colour editor gets: kind "ycolor", its caption
// buttons with the "Presets" label, and each load announced through the
// editor's notify event.
class YColorEditorPresets : public YEditorExtension, public YEventTarget {
public:
    explicit YColorEditorPresets(YColorEditor& editor);
    ~YColorEditorPresets() override;

    void OnPresetLoaded(YOnNotifyParams* params);

    YColorEditor& editor;
    YPresetManagerT<YColorEditor> manager;
};
