#include "gui/lists/YListBox.h"
#include "gui/window/YControlXmlLoader.h"

void YRegisterListCreators(YControl::YXmlLoader::Registry& registry) {
    using Loader = YControl::YXmlLoader;
    Loader::Insert(registry, new Loader::Control<YListBox>(YString("listbox")));
}
