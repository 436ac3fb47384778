// A style module as the repository loads it: a library built on the
// framework whose module makes the style YSTYLE_MODULE_STYLE ("Plain"
// unless the build names another) on request. For the name "Unanswered" it
// answers -1, as a module without the service does. Built with
// YSTYLE_MODULE_REGISTERS it offers registration too, which lists its
// implementation in the repository of the scope asked for.
#include <cstring>
#include <memory>

#include "app/YDynamicLibrary.h"
#include "app/YModule.h"
#include "gui/style/YBaseStyle.h"
#include "gui/style/YStyleRepository.h"
#include "tests/gui/style/YNeutralStyle.h"

#ifndef YSTYLE_MODULE_STYLE
#define YSTYLE_MODULE_STYLE "Plain"
#endif

namespace {

class PlainStyle : public ystyletest::NeutralDrawing<YBaseStyle> {
public:
    YStyleDescriptor GetDescription() override {
        YStyleDescriptor d;
        d.version = 3;
        d.name = YString(YSTYLE_MODULE_STYLE);
        d.description = YString("Flat test look");
        d.copyright = YString("Nobody");
        return d;
    }
    int32 GetCaptionHeight(int32, int32, bool) override { return 20; }
    void GetBorderSize(int32, int32, int32& x, int32& y) override { x = y = 1; }
};

class StyleModule : public YWindowsModule {
public:
    StyleModule() {
        AddService("YWindowsCreateStyle", static_cast<YServiceHandler>(&StyleModule::Create));
#ifdef YSTYLE_MODULE_REGISTERS
        AddService("YWindowsRegisterStyle", static_cast<YServiceHandler>(&YWindowsModule::OnRegisterStyle));
#endif
    }

    YServiceResult Create(YServiceParams& params) {
        const char* name = params.Text(0);
        if (name != nullptr && std::strcmp(name, "Unanswered") == 0)
            return -1;
        return OnCreateStyle(params);
    }
    YStyle* CreateStyle(const YString& name) override {
        if (YString::CompareNoCase(name, 0, YString(YSTYLE_MODULE_STYLE), 0, 0x7FFFFFFF) == 0)
            return new PlainStyle();
        return nullptr;
    }
    void RegisterStyle(bool currentUserOnly) override {
        YStyleRepository repository;
        repository.Load();
        PlainStyle style;
        repository.AddImplementation(path, style, currentUserOnly ? 1 : 0);
        repository.Save();
    }

    YString path;
};

std::unique_ptr<StyleModule> gModule;

}  // namespace

extern "C" YModule* YLibraryDLLInitialize(YLibraryInitRecord* record) {
    if (!gModule)
        gModule.reset(new StyleModule);
    gModule->path = YString::Copy(record->path);
    return gModule.get();
}
