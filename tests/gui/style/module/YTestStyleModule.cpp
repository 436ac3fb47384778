// A style module as the repository loads it: a library built on the
// framework whose module makes the style "Plain" on request. For the name
// "Unanswered" it answers -1, as a module without the service does.
#include <cstring>
#include <memory>

#include "app/YDynamicLibrary.h"
#include "app/YModule.h"
#include "gui/style/YBaseStyle.h"
#include "tests/gui/style/YNeutralStyle.h"

namespace {

class PlainStyle : public ystyletest::NeutralDrawing<YBaseStyle> {
public:
    YStyleDescriptor GetDescription() override {
        YStyleDescriptor d;
        d.version = 3;
        d.name = YString("Plain");
        d.description = YString("Flat test look");
        d.copyright = YString("Nobody");
        return d;
    }
    int32 GetCaptionHeight(int32, int32, bool) override { return 20; }
    void GetBorderSize(int32, int32, int32& x, int32& y) override { x = y = 1; }
};

class StyleModule : public YWindowsModule {
public:
    StyleModule() { AddService("YWindowsCreateStyle", static_cast<YServiceHandler>(&StyleModule::Create)); }

    YServiceResult Create(YServiceParams& params) {
        const char* name = params.Text(0);
        if (name != nullptr && std::strcmp(name, "Unanswered") == 0)
            return -1;
        return OnCreateStyle(params);
    }
    YStyle* CreateStyle(const YString& name) override {
        if (YString::CompareNoCase(name, 0, YString("Plain"), 0, 0x7FFFFFFF) == 0)
            return new PlainStyle();
        return nullptr;
    }
};

std::unique_ptr<StyleModule> gModule;

}  // namespace

extern "C" YModule* YLibraryDLLInitialize(YLibraryInitRecord*) {
    if (!gModule)
        gModule.reset(new StyleModule);
    return gModule.get();
}
