#include "gui/dialogs/YFileSelector.h"
#include "gui/window/YControlXmlLoader.h"

// A described selector walks the whole file system with every file listed.
template <>
YFileSelector* YControl::YXmlLoader::NewControl<YFileSelector>(YControl* parent) {
    return new YFileSelector(parent, YString(), YString("/"), nullptr, YFileSelector::kStandardOptions);
}

void YRegisterDialogCreators(YControl::YXmlLoader::Registry& registry) {
    using Loader = YControl::YXmlLoader;
    Loader::Insert(registry, new Loader::Control<YFileSelector>(YString("fileselector")));
}
