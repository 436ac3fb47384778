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
