/*
 * Registers the list controls with the XML loader, each under its element name. Controls whose
 * constructors need more than a parent and an id get their own NewControl, which supplies the
 * extra arguments. These specialisations must stay above YRegisterListCreators, because C++
 * requires them to be declared before the first use that would instantiate the general template.
 */
#include "gui/lists/YComboEdit.h"
#include "gui/lists/YDirectoryTreeControl.h"
#include "gui/lists/YFileListBox.h"
#include "gui/lists/YListBox.h"
#include "gui/lists/YMenuBar.h"
#include "gui/lists/YSwitcher.h"
#include "gui/lists/YTabSet.h"
#include "gui/lists/YTreeControl.h"
#include "gui/window/YControlXmlLoader.h"

template <>
YComboEdit* YControl::YXmlLoader::NewControl<YComboEdit>(YControl* parent) {
    return new YComboEdit(parent, YString(), YString());
}

template <>
YDirectoryTreeControl* YControl::YXmlLoader::NewControl<YDirectoryTreeControl>(YControl* parent) {
    // The tree gets "/" as its path argument, since the loader passes only a parent.
    return new YDirectoryTreeControl(parent, YString(), YString("/"), false, true);
}

template <>
YFileListBox* YControl::YXmlLoader::NewControl<YFileListBox>(YControl* parent) {
    return new YFileListBox(parent, YString(), false, true);
}

template <>
YSwitcher* YControl::YXmlLoader::NewControl<YSwitcher>(YControl* parent) {
    return new YSwitcher(parent, YString(), nullptr, false);
}

template <>
YTabSet* YControl::YXmlLoader::NewControl<YTabSet>(YControl* parent) {
    return new YTabSet(parent, YString(), false);
}

// The strings are the keys the controls are registered under, so renaming one breaks descriptions
// that use the old name.
void YRegisterListCreators(YControl::YXmlLoader::Registry& registry) {
    using Loader = YControl::YXmlLoader;
    Loader::Insert(registry, new Loader::Control<YListBox>(YString("listbox")));
    Loader::Insert(registry, new Loader::Control<YComboEdit>(YString("comboedit")));
    Loader::Insert(registry, new Loader::Control<YSwitcher>(YString("switcher")));
    Loader::Insert(registry, new Loader::Control<YTabSet>(YString("tabset")));
    Loader::Insert(registry, new Loader::Control<YMenuBar>(YString("menubar")));
    Loader::Insert(registry, new Loader::Control<YTreeControl>(YString("treecontrol")));
    Loader::Insert(registry, new Loader::Control<YFileListBox>(YString("filelistbox")));
    Loader::Insert(registry, new Loader::Control<YDirectoryTreeControl>(YString("directorytree")));
}
