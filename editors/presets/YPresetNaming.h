#pragma once

#include "core/YTypes.h"
#include "editors/presets/YPresetPreview.h"

class YControl;
class YXmlItem;

// The name question of new presets as the user sees it: a modal text entry
// over owner with Ok and Cancel, no caption, every character accepted.
YPresetNameQuestion YPresetNameDialog(YControl* owner);

// YNameNewPreset asking through the dialog over owner.
bool YNameNewPreset(YXmlItem& preset, int32 index, YControl* owner, bool skip);

// Names the new preset as above and, when that succeeds, saves the control's
// state, sub-controls included, into the preset's child "state". False when
// the user cancelled.
bool YStoreControlStatePreset(YControl* control, YXmlItem& preset, int32 index, YControl* owner, bool skip);
