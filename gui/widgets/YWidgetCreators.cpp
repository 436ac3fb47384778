#include "gui/widgets/YProgressBar.h"
#include "gui/style/YSimpleStyle.h"
#include "gui/window/YControlXmlLoader.h"

// How the loader builds the widgets whose constructors need more than a
// parent and an id.
template <>
YProgressBar* YControl::YXmlLoader::NewControl<YProgressBar>(YControl* parent) {
    return new YProgressBar(parent, YString(), 0.0, 100.0);
}

void YRegisterWidgetCreators(YControl::YXmlLoader::Registry& registry) {
    using Loader = YControl::YXmlLoader;
    Loader::Insert(registry, new Loader::Control<YProgressBar>(YString("progressbar")));
}

// The styles' view of the widgets, kept in this file because the linker
// always takes it in with the library.
bool YStyleReadValueSpan(YControl* control, double& start, double& end) {
    if (YProgressBar* bar = dynamic_cast<YProgressBar*>(control)) {
        start = 0.0;
        end = bar->GetPosition();
        return true;
    }
    return false;
}
