/*
 * Lets XML descriptions create the file selector, the colour editor and the colour select button.
 * Each NewControl specialisation supplies the constructor arguments besides the parent, starting
 * with an empty id, and YRegisterDialogCreators enters the types in the registry under their
 * names.
 */
#include "gui/dialogs/YColorButton.h"
#include "gui/dialogs/YColorEditor.h"
#include "gui/dialogs/YFileSelector.h"
#include "gui/window/YControlXmlLoader.h"

// A described selector walks the whole file system with every file listed.
template <>
YFileSelector* YControl::YXmlLoader::NewControl<YFileSelector>(YControl* parent) {
    return new YFileSelector(parent, YString(), YString("/"), nullptr, YFileSelector::kStandardOptions);
}

template <>
YColorEditor* YControl::YXmlLoader::NewControl<YColorEditor>(YControl* parent) {
    return new YColorEditor(parent, YString(), YLink<YColor>());
}

template <>
YColorSelectButton* YControl::YXmlLoader::NewControl<YColorSelectButton>(YControl* parent) {
    return new YColorSelectButton(parent, YString(), YLink<YColor>());
}

// Keep the NewControl specialisations above this function: C++ requires an explicit specialisation
// to be declared before a use that would instantiate the template.
void YRegisterDialogCreators(YControl::YXmlLoader::Registry& registry) {
    using Loader = YControl::YXmlLoader;
    Loader::Insert(registry, new Loader::Control<YFileSelector>(YString("fileselector")));
    Loader::Insert(registry, new Loader::Control<YColorEditor>(YString("coloreditor")));
    Loader::Insert(registry, new Loader::Control<YColorSelectButton>(YString("colorselectbutton")));
}
