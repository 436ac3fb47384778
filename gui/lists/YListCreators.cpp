#include "gui/lists/YComboEdit.h"
#include "gui/lists/YListBox.h"
#include "gui/lists/YTreeControl.h"
#include "gui/window/YControlXmlLoader.h"

template <>
YComboEdit* YControl::YXmlLoader::NewControl<YComboEdit>(YControl* parent) {
    return new YComboEdit(parent, YString(), YString());
}

void YRegisterListCreators(YControl::YXmlLoader::Registry& registry) {
    using Loader = YControl::YXmlLoader;
    Loader::Insert(registry, new Loader::Control<YListBox>(YString("listbox")));
    Loader::Insert(registry, new Loader::Control<YComboEdit>(YString("comboedit")));
    Loader::Insert(registry, new Loader::Control<YTreeControl>(YString("treecontrol")));
}
