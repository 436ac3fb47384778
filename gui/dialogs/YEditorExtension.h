#pragma once

// What a higher layer adds to an editor built here, such as its presets:
// the editor asks the bound maker for it while it is built and owns what
// it gets.
class YEditorExtension {
public:
    virtual ~YEditorExtension() {}
};

class YColorEditor;
class YFontSelector;

// Null until the layer that gives the extension binds it.
using YColorEditorExtensionMaker = YEditorExtension* (*)(YColorEditor& editor);
extern YColorEditorExtensionMaker YMakeColorEditorExtension;
using YFontSelectorExtensionMaker = YEditorExtension* (*)(YFontSelector& selector);
extern YFontSelectorExtensionMaker YMakeFontSelectorExtension;

class YBaseStyleConfiguration;
class YControl;

// The colour presets of a style configuration window, their buttons on the
// panel's caption.
using YStyleConfigurationExtensionMaker = YEditorExtension* (*)(YBaseStyleConfiguration& window, YControl* panel);
extern YStyleConfigurationExtensionMaker YMakeStyleConfigurationExtension;
