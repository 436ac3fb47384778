#include "gfx/bitmap/YTextLayout.h"
#include "gui/widgets/YProgressBar.h"
#include "gui/widgets/YStatic.h"
#include "gui/style/YSimpleStyle.h"
#include "gui/window/YControlXmlLoader.h"

// How the loader builds the widgets whose constructors need more than a
// parent and an id.
namespace {

// An empty text, centred vertically: what a loaded static starts from.
template <class T, class... Extra>
T* NewStatic(YControl* parent, Extra... extra) {
    YSharedContent* content = nullptr;
    YSharedContent::Create(content);
    content->data.SetText(YString());
    content->data.textFlags = YTextFlags::VCenter;
    T* control = nullptr;
    try {
        control = new T(parent, YString(), content, extra...);
    } catch (...) {
        YSharedContent::Release(content);
        throw;
    }
    YSharedContent::Release(content);
    return control;
}

}  // namespace

template <>
YStatic* YControl::YXmlLoader::NewControl<YStatic>(YControl* parent) {
    return NewStatic<YStatic>(parent, false);
}

template <>
YStaticMultiLine* YControl::YXmlLoader::NewControl<YStaticMultiLine>(YControl* parent) {
    return NewStatic<YStaticMultiLine>(parent);
}

template <>
YProgressBar* YControl::YXmlLoader::NewControl<YProgressBar>(YControl* parent) {
    return new YProgressBar(parent, YString(), 0.0, 100.0);
}

void YRegisterWidgetCreators(YControl::YXmlLoader::Registry& registry) {
    using Loader = YControl::YXmlLoader;
    Loader::Insert(registry, new Loader::Control<YProgressBar>(YString("progressbar")));
    Loader::Insert(registry, new Loader::Control<YStatic>(YString("static")));
    Loader::Insert(registry, new Loader::Control<YStaticMultiLine>(YString("multilinestatic")));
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
