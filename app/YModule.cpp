/*
 * Starts and stops the parts a program module depends on, sorts its arguments and lets other
 * modules call it by service name. Services sit in a fixed table of member functions that is
 * filled during initialisation and searched in order at each call. The windows variant adds its
 * services to that table and shares one global window manager, with a flag telling whether this
 * module must delete it.
 */
#include "app/YModule.h"

#include <strings.h>

#include "core/YCodecRegistry.h"
#include "core/YException.h"
#include "core/YListSort.h"
#include "core/YTranslation.h"

// The font engine belongs to the graphics library; a program without it has
// no engine to start or stop.
void YStartFontEngine() __attribute__((weak));
void YShutdownFontEngine() __attribute__((weak));
// Weak like the two above: in a program that does not define it the address is null, so it has to
// be tested before the call.
void YDeleteWindows(YWindows* windows) __attribute__((weak));

YWindows* YGlobalWindows = nullptr;

YModule::YModule() : language_(kDefaultLanguage), serviceCount_(0) {
    // Stands outside the try, so unlike a font engine failure an exception from here would end the
    // construction.
    YDetectCpuFeatures();
    try {
        if (YStartFontEngine)
            YStartFontEngine();
    } catch (...) {
        // A module without fonts still runs.
    }
}

YModule::~YModule() {
    try {
        if (YShutdownFontEngine)
            YShutdownFontEngine();
        YResetCodecRegistry();
        YTranslationTable::Shutdown();
    } catch (...) {
        // Destruction goes on whatever the subsystems answer.
    }
}

int32 YModule::Run() { return 0; }

void YModule::RegisterAllPlugins(const YString& /*libraryPath*/) {}

void YModule::AddService(const char* name, YServiceHandler handler) {
    if (name == nullptr || handler == nullptr)
        throw YException(YString(), YString("A service needs a name and a handler."), YException::kInvalidArgument);
    // With 64 slots the last valid index is 63, and a 65th service is refused. Names are not
    // checked for duplicates: the one added first answers.
    if (serviceCount_ >= kMaxServices)
        throw YException(YString(), YString("The module's service table is full."), YException::kInvalidArgument);
    services_[serviceCount_++] = {name, handler};
}

YServiceResult YModule::CallService(const char* name, YServiceParams& params) {
    if (name == nullptr)
        return -1;
    // Tested before the table, so a service added under this name is never reached.
    if (strcasecmp(name, "YRegisterAllPlugins") == 0) {
        const char* text = params.Text(0);
        RegisterAllPlugins(YString::FromText(text ? text : ""));
        return 0;
    }
    for (int32 i = 0; i < serviceCount_; ++i) {
        // The handler runs on this object, so a handler of a derived class may be added only to a
        // module of that class.
        if (strcasecmp(name, services_[i].name) == 0)
            return (this->*services_[i].handler)(params);
    }
    return -1;
}

void YModule::SplitArguments(YList<YString>& switches, YList<YString>& others) const {
    for (int32 i = 0; i < arguments_.count; ++i) {
        YString argument = YString::Copy(arguments_[i]);
        argument.Trim();
        if (argument.Length() == 0)
            continue;
        if (argument[0] == u'-') {
            // Removes one dash only: "--x" becomes the switch "-x", and a lone "-" an empty
            // switch.
            argument.Delete(0, 1);
            switches.Add(argument);
        } else {
            others.Add(argument);
        }
    }
    // Sorts the whole list, including switches the caller had put there before.
    if (switches.count > 1)
        switches.Sort(0, switches.count - 1, YSortRule<YString>());
}

YWindowsModule::YWindowsModule() : ownsWindows_(false) {}

// Runs before the base destructor, so an owned window manager is gone before the font engine
// stops.
YWindowsModule::~YWindowsModule() { ShutdownWindows(); }

void YWindowsModule::Initialize() {
    YModule::Initialize();
    AddService("YWindowsConfiguration", static_cast<YServiceHandler>(&YWindowsModule::OnWindowsConfiguration));
    AddService("YWindowsCreateStyle", static_cast<YServiceHandler>(&YWindowsModule::OnCreateStyle));
    AddService("YWindowsRegisterStyle", static_cast<YServiceHandler>(&YWindowsModule::OnRegisterStyle));
}

YStyle* YWindowsModule::CreateStyle(const YString& /*name*/) { return nullptr; }

void YWindowsModule::RegisterStyle(bool /*forAllUsers*/) {}

void YWindowsModule::ShutdownWindows() {
    if (!ownsWindows_ || YGlobalWindows == nullptr)
        return;
    // Flag and global pointer are cleared before the deletion, so code that runs during it finds
    // no window manager and a nested call returns at once.
    ownsWindows_ = false;
    YWindows* windows = YGlobalWindows;
    YGlobalWindows = nullptr;
    if (YDeleteWindows)
        YDeleteWindows(windows);
}

void YWindowsModule::AdoptWindows(YWindows* windows) {
    YGlobalWindows = windows;
    ownsWindows_ = true;
}

YServiceResult YWindowsModule::OnWindowsConfiguration(YServiceParams& params) {
    // Borrowed: the module that made it keeps it.
    YGlobalWindows = reinterpret_cast<YWindows*>(params.Value(0));
    return 0;
}

YServiceResult YWindowsModule::OnCreateStyle(YServiceParams& params) {
    const char* text = params.Text(0);
    // The style's address travels as the integer answer: 0 means no style, while CallService gives
    // -1 for an unknown service.
    return reinterpret_cast<YServiceResult>(CreateStyle(YString::FromText(text ? text : "")));
}

YServiceResult YWindowsModule::OnRegisterStyle(YServiceParams& params) {
    RegisterStyle(params.Value(0) != 0);
    return 0;
}
