// A loadable library built on the framework, as the library and plug-in
// tests load it: its own module with services, and plug-in interface
// functions.
#include <memory>

#include "app/YDynamicLibrary.h"
#include "app/YModule.h"
#include "app/YPlugin.h"
#include "app/YSynchronization.h"
#include "core/YCoreStatics.h"
#include "core/YException.h"

namespace {

// Services are called by name and take their arguments from the slots of params. The public fields
// hold what YLibraryDLLInitialize and the two overrides recorded, and Record and State hand it
// back as plain integers for a test to compare.
class FixtureModule : public YWindowsModule {
public:
    // The casts are needed because AddService takes one handler type, while Sum and its neighbours
    // are members of this derived class. Such a handler may only be run on an object that really
    // is a FixtureModule.
    FixtureModule() {
        AddService("YWindowsConfiguration", static_cast<YServiceHandler>(&YWindowsModule::OnWindowsConfiguration));
        AddService("YWindowsRegisterStyle", static_cast<YServiceHandler>(&YWindowsModule::OnRegisterStyle));
        AddService("FixtureSum", static_cast<YServiceHandler>(&FixtureModule::Sum));
        AddService("FixtureRecord", static_cast<YServiceHandler>(&FixtureModule::Record));
        AddService("FixtureUseMemory", static_cast<YServiceHandler>(&FixtureModule::UseMemory));
        AddService("FixtureState", static_cast<YServiceHandler>(&FixtureModule::State));
    }

    void RegisterStyle(bool forAllUsers) override {
        // Together with the start value -1 of styleFlag, a test can tell "never called" from
        // "called with false" (0) and "called with true" (1).
        styleCalls++;
        styleFlag = forAllUsers ? 1 : 0;
    }
    void RegisterAllPlugins(const YString& libraryPath) override { pluginsPath = libraryPath; }

    YServiceResult Sum(YServiceParams& params) { return params.Value(0) + params.Value(1); }

    // Slot 0 of what: 0 the memory table, 1 the lock, 2 the path's length.
    YServiceResult Record(YServiceParams& params) {
        // Pointers come back as integers so that the host can check them for identity with the
        // ones it passed in. A selector other than 0 or 1 gives the path's length.
        switch (params.Value(0)) {
        case 0:
            return reinterpret_cast<intptr_t>(memory);
        case 1:
            return reinterpret_cast<intptr_t>(lock);
        default:
            return path.Length();
        }
    }

    // Allocates, grows and frees through the host's table; slot 0 = 1
    // frees null instead (which the host refuses).
    YServiceResult UseMemory(YServiceParams& params) {
        if (params.Value(0) == 1) {
            memory->Free(nullptr);
            return 0;
        }
        char* block = static_cast<char*>(memory->Allocate(16));
        // Marks the last of the 16 bytes. Reading 7 back after growth to 64 bytes shows that the
        // contents moved along with the block.
        block[15] = 7;
        block = static_cast<char*>(memory->Reallocate(block, 64));
        const int value = block[15];
        // Touches the last byte of the grown block, so that the full 64 bytes are really used.
        block[63] = 1;
        // Size 0 frees the block, which is why value was read before this call.
        memory->Reallocate(block, 0);
        return value;
    }

    // 0: style calls, 1: last style flag, 2: the global window manager
    // pointer it was configured with, 3: the plug-in path's length.
    YServiceResult State(YServiceParams& params) {
        switch (params.Value(0)) {
        case 0:
            return styleCalls;
        case 1:
            return styleFlag;
        case 2:
            return reinterpret_cast<intptr_t>(YGlobalWindows);
        default:
            return pluginsPath.Length();
        }
    }

    // Belongs to the host and stays null until YLibraryDLLInitialize has run, so UseMemory may
    // only be called after that.
    const YMemoryFunctions* memory = nullptr;
    YSynchronizer* lock = nullptr;
    YString path;
    YString pluginsPath;
    int styleCalls = 0;
    int styleFlag = -1;
};

// Owns the library's single module, which is created by the first initialisation and lives until
// the library's static objects are destroyed.
std::unique_ptr<FixtureModule> gModule;

// Static storage keeps the names valid for as long as a plug-in's parameter points at them.
const char* const kModeNames[] = {"Soft", "Hard", "Wild"};
// Constructions minus destructions of FixturePlugin, SilentPlugin objects included, as they pass
// through the same base constructor and destructor.
int gLivePlugins = 0;

// Offers six parameters, each of a different type, and records what the host does to it so that
// the private messages 200 to 203 can report it.
class FixturePlugin : public YPlugin {
public:
    FixturePlugin() {
        ++gLivePlugins;
        parameters_[0].type = YPluginParameter::kReal;
        parameters_[0].flags = YPluginParameter::kRandomized;
        parameters_[0].name = YString::FromText("Gain");
        parameters_[0].real = {0.0, 1.0, 0.5, 0.5, 0.0};
        parameters_[1].type = YPluginParameter::kInteger;
        parameters_[1].flags = YPluginParameter::kRandomized | YPluginParameter::kConcernsOthers;
        parameters_[1].name = YString::FromText("Steps");
        parameters_[1].integer = {-5, 10, 2, 2};
        parameters_[2].type = YPluginParameter::kEnumeration;
        parameters_[2].flags = YPluginParameter::kRandomized;
        parameters_[2].name = YString::FromText("Mode");
        // The 3 has to match the number of entries in kModeNames.
        parameters_[2].enumeration = {kModeNames, 3, 0, 0, 0};
        parameters_[3].type = YPluginParameter::kSwitch;
        parameters_[3].flags = YPluginParameter::kRandomized;
        parameters_[3].name = YString::FromText("Bypass");
        parameters_[3].switchValue = {0, 0};
        parameters_[4].type = YPluginParameter::kExternalSwitch;
        // Mute and Label neither take part in Randomize nor concern the others.
        parameters_[4].flags = 0;
        parameters_[4].name = YString::FromText("Mute");
        // The switch's value lives in mute_, outside the parameter itself. The pointer leads into
        // this very object, so a bytewise copy would still refer to the first one's mute_.
        parameters_[4].externalSwitch = {&mute_, 1};
        parameters_[5].type = YPluginParameter::kText;
        parameters_[5].flags = 0;
        parameters_[5].name = YString::FromText("Label");
        // info_ refers to the member array and does not own it. The count below must follow the
        // array's size when a parameter is added.
        info_.parameters = parameters_;
        info_.parameterCount = 6;
    }
    ~FixturePlugin() override { --gLivePlugins; }

    // Messages 200 to 203 are for the tests and the rest go to YPlugin. 200 stores two values, 201
    // reads one back by index, and 202 calls out to the host; these three read params, so it must
    // not be null for them, while 203 ignores it.
    intptr_t Dispatch(int32 message, YServiceParams* params) override {
        if (message == 200) {
            hostValues_[0] = params->Value(0);
            hostValues_[1] = params->Value(1);
            return 0;
        }
        if (message == 201)
            return hostValues_[params->Value(0)];
        if (message == 202) {
            // Asks the host for its custom answer and sets off hook 3.
            YServiceParams custom(params->Value(0));
            // The answer is kept before hook 3 goes off, so message 202 returns the result of the
            // first call whatever the second one does.
            const intptr_t answer = YCallHostCallback(*this, 0, &custom);
            YServiceParams index(4);
            YCallHostCallback(*this, 3, &index);
            return answer;
        }
        // How often all parameters changed (x 100), plus 1 once initialised.
        if (message == 203)
            return changedAll_ * 100 + initialized_;
        return YPlugin::Dispatch(message, params);
    }
    void Initialize() override { initialized_ = 1; }
    void OnParametersChanged() override { ++changedAll_; }

private:
    YPluginParameter parameters_[6];
    uint8 mute_ = 1;
    // Message 201 uses its slot 0 as the index here, so only 0 and 1 are valid.
    intptr_t hostValues_[2] = {0, 0};
    int changedAll_ = 0;
    int initialized_ = 0;
};

// Behaves like FixturePlugin except that message 2 gets the answer 0 and never reaches the base
// class.
class SilentPlugin : public FixturePlugin {
public:
    intptr_t Dispatch(int32 message, YServiceParams* params) override {
        return message == 2 ? 0 : FixturePlugin::Dispatch(message, params);
    }
};

// A user value of 0 means that no object exists yet: only message 0 is accepted then, and it
// creates a P that handles the message itself. Any other message without an object gets -1. A user
// value other than 0 is cast straight back, so it must be the address of a P made here.
template <class P>
intptr_t Entry(intptr_t user, int32 message, YServiceParams* params) {
    if (user == 0) {
        if (message != 0)
            return -1;
        return (new P)->Dispatch(0, params);
    }
    return reinterpret_cast<P*>(user)->Dispatch(message, params);
}

}  // namespace

extern "C" {

// A repeated call keeps the existing module and its counters but takes memory, lock and path from
// the new record. The returned pointer stays owned by gModule, so the caller must not delete it.
YModule* YLibraryDLLInitialize(YLibraryInitRecord* record) {
    if (!gModule)
        gModule.reset(new FixtureModule);
    gModule->memory = record->memory;
    gModule->lock = record->lock;
    gModule->path = YString::Copy(record->path);
    return gModule.get();
}

intptr_t YFixturePluginMain(intptr_t user, int32 message, YServiceParams* params) {
    return Entry<FixturePlugin>(user, message, params);
}

intptr_t YFixtureSilentMain(intptr_t user, int32 message, YServiceParams* params) {
    return Entry<SilentPlugin>(user, message, params);
}

// Answers 0 even to message 0 and creates nothing, so a host sees a plug-in that declines to open.
intptr_t YFixtureRefusingMain(intptr_t /*user*/, int32 /*message*/, YServiceParams* /*params*/) { return 0; }

// Lets a test see from outside whether each plug-in it opened was also destroyed.
int YFixtureLivePlugins() { return gLivePlugins; }

}  // extern "C"

// The library's own pseudo-random sequence, which its plug-ins draw from.
extern "C" uint32* YFixtureRandomSeed() { return &YRandomSeed; }
