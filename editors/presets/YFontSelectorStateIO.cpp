#include "editors/presets/YFontSelectorStateIO.h"

#include "core/YTranslation.h"

YFontSelectorStateIO::YFontSelectorStateIO(YFontSelector& selector) {
    manager.control = &selector;
    manager.stateElementName = YString("yfontselectorstate");
    manager.fileDescription = YTranslate(YString("Font preset"));
    manager.fileExtensions = YString("yfontpreset");
    manager.loadTitle = YTranslate(YString("Load font preset"));
    manager.saveTitle = YTranslate(YString("Save font preset"));
    manager.relayout = 1;
    manager.CreateCaptionButtons(&selector, true, true);
}

namespace {

YEditorExtension* MakeFontSelectorStateIO(YFontSelector& selector) { return new YFontSelectorStateIO(selector); }

}  // namespace

// Bound while the program loads; the library's link options keep this
// object in every program that links the presets.
void YBindFontSelectorStateIO() { YMakeFontSelectorExtension = &MakeFontSelectorStateIO; }
namespace {
const bool fontSelectorStateIOBound = (YBindFontSelectorStateIO(), true);
}  // namespace
