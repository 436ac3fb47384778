#pragma once

#include "editors/presets/YClipboardIOManager.h"
#include "gui/style/YCaptionButton.h"
#include "gui/dialogs/YEditorExtension.h"
#include "gui/dialogs/YFontSelector.h"

// What every font selector gets: its settings copied, pasted, saved and
// loaded as "yfontselectorstate" documents, in files of type ".yfontpreset".
class YFontSelectorStateIO : public YEditorExtension {
public:
    explicit YFontSelectorStateIO(YFontSelector& selector);

    YClipboardIOManagerT<YControl> manager;
};
