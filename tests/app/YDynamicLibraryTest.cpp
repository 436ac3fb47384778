#include "app/YDynamicLibrary.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <functional>
#include <string>

#include "app/YModule.h"
#include "app/YSynchronization.h"
#include "core/YException.h"
#include "platform/YElevation.h"
#include "tests/support/YTestSupport.h"

namespace {

std::string Narrow(const YString& s) {
    std::string out;
    for (int32 i = 0; i < s.Length(); ++i)
        out += char(s[i]);
    return out;
}

YString Text(const char* text) { return YString::FromText(text); }

std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const YException& e) {
        EXPECT_EQ(e.Code(), 0);
        EXPECT_EQ(e.Context().Length(), 0);
        return Narrow(e.Message());
    }
    return "(no exception)";
}

intptr_t Call(YDynamicLibrary& library, const char* name, intptr_t v0 = 0, intptr_t v1 = 0) {
    YServiceParams params(v0, v1);
    return library.CallService(name, params);
}

bool Mapped(const char* path) {
    void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    dlclose(handle);
    return true;
}

// Makes a module the host module for one test.
class YDynamicLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedHost_ = YHostModule;
        YHostModule = &host_;
    }
    void TearDown() override {
        YHostModule = savedHost_;
        YGlobalWindows = nullptr;
    }
    YWindowsModule host_;
    YModule* savedHost_ = nullptr;
};

TEST_F(YDynamicLibraryTest, FrameworkLibraryGetsTheHostsRecordAndAnswersServices) {
    YDynamicLibrary library;
    library.Load(Text(YFIXTURE_FRAMEWORK));
    ASSERT_TRUE(library.IsLoaded());
    ASSERT_NE(library.Module(), nullptr);
    EXPECT_EQ(Narrow(library.Path()), YFIXTURE_FRAMEWORK);

    EXPECT_EQ(Call(library, "FixtureSum", 2, 40), 42);
    EXPECT_EQ(Call(library, "fixturesum", -7, 3), -4);
    EXPECT_EQ(Call(library, "NoSuchService"), -1);

    // The record: the host's memory table and lock and a copy of the path.
    EXPECT_EQ(Call(library, "FixtureRecord", 0), reinterpret_cast<intptr_t>(&YHostMemoryFunctions()));
    EXPECT_EQ(Call(library, "FixtureRecord", 1), reinterpret_cast<intptr_t>(YGlobalLockPointer));
    EXPECT_EQ(Call(library, "FixtureRecord", 2), intptr_t(std::string(YFIXTURE_FRAMEWORK).size()));

    // The library allocates through the host; the host's refusal reaches
    // the caller through the library.
    EXPECT_EQ(Call(library, "FixtureUseMemory", 0), 7);
    EXPECT_EQ(MessageOf([&] { Call(library, "FixtureUseMemory", 1); }), "NULL cannot be released.");

    EXPECT_NE(library.GetSymbol(Text("YFixturePluginMain")), nullptr);
    EXPECT_EQ(library.GetSymbol(Text("NoSuchSymbol")), nullptr);
}

TEST_F(YDynamicLibraryTest, StyleAndPluginRegistrationReachTheLibrarysModule) {
    YDynamicLibrary library;
    library.Load(Text(YFIXTURE_FRAMEWORK));
    const intptr_t calls = Call(library, "FixtureState", 0);
    library.RegisterStyle(true);
    EXPECT_EQ(Call(library, "FixtureState", 1), 1);
    library.RegisterStyle(false);
    EXPECT_EQ(Call(library, "FixtureState", 1), 0);
    EXPECT_EQ(Call(library, "FixtureState", 0), calls + 2);

    library.RegisterAllPlugins();
    EXPECT_EQ(Call(library, "FixtureState", 3), intptr_t(std::string(YFIXTURE_FRAMEWORK).size()));
}

TEST_F(YDynamicLibraryTest, WindowedHostHandsOnlyAnExistingWindowManager) {
    YDynamicLibrary keep;
    keep.Load(Text(YFIXTURE_FRAMEWORK));
    YDynamicLibrary::LibraryHold hold = keep.Hold();

    int windows = 0;
    YGlobalWindows = reinterpret_cast<YWindows*>(&windows);
    YDynamicLibrary library;
    library.Load(Text(YFIXTURE_FRAMEWORK));
    EXPECT_EQ(Call(library, "FixtureState", 2), reinterpret_cast<intptr_t>(&windows));

    // Without a window manager nothing is sent: the library keeps its own.
    YGlobalWindows = nullptr;
    library.Load(Text(YFIXTURE_FRAMEWORK));
    EXPECT_EQ(Call(library, "FixtureState", 2), reinterpret_cast<intptr_t>(&windows));

    // A plain host module sends no configuration at all.
    YModule plain;
    YHostModule = &plain;
    YGlobalWindows = reinterpret_cast<YWindows*>(&hold);
    library.Load(Text(YFIXTURE_FRAMEWORK));
    EXPECT_EQ(Call(library, "FixtureState", 2), reinterpret_cast<intptr_t>(&windows));
}

TEST_F(YDynamicLibraryTest, LibraryWithoutEntryPointLoadsWithoutModule) {
    YDynamicLibrary library;
    library.Load(Text(YFIXTURE_BARE));
    EXPECT_TRUE(library.IsLoaded());
    EXPECT_EQ(library.Module(), nullptr);
    auto answer = reinterpret_cast<int (*)()>(library.GetSymbol(Text("YFixtureBareAnswer")));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(MessageOf([&] { Call(library, "FixtureSum"); }), "The library does not support Sorvanta service access.");
    EXPECT_EQ(MessageOf([&] { library.RegisterStyle(true); }),
              "The library does not support Sorvanta service access.");
}

TEST_F(YDynamicLibraryTest, MissingLibraryIsReportedAndTheObjectStaysUsable) {
    const std::string missing = ytest::TempDir() + "/missing/library.so";
    YDynamicLibrary library;
    EXPECT_EQ(MessageOf([&] { library.Load(Text(missing.c_str())); }),
              "Error loading dynamic link library \"" + missing + "\".");
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_EQ(Narrow(library.Path()), missing);

    library.Load(Text(YFIXTURE_BARE));
    EXPECT_TRUE(library.IsLoaded());
    // A failed load closes what was open before.
    EXPECT_ANY_THROW(library.Load(Text(missing.c_str())));
    EXPECT_FALSE(library.IsLoaded());
}

// With administrator rights a library is loaded only where nobody else may
// change it or a folder on its way; the refusal names it and maps nothing.
// Without them the same copy loads.
TEST_F(YDynamicLibraryTest, AProcessWithAdministratorRightsLoadsNoLibraryAnotherPersonMayChange) {
    if (geteuid() != 0)
        GTEST_SKIP() << "a second user needs root";
    constexpr uid_t kPerson = 65534;
    const std::string roots = ytest::TempDir() + "/roots", open = ytest::TempDir() + "/open";
    const std::string persons = ytest::TempDir() + "/persons";
    for (const std::string& folder : {roots, open, persons}) {
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(YFIXTURE_BARE, folder + "/bare.so");
    }
    ASSERT_EQ(0, chmod(ytest::TempDir().c_str(), 0755));
    ASSERT_EQ(0, chmod(open.c_str(), 0777));
    ASSERT_EQ(0, chown(persons.c_str(), kPerson, kPerson));
    ASSERT_EQ(0, chown((persons + "/bare.so").c_str(), kPerson, kPerson));
    const std::string refusal = "\" is not loaded: someone other than the administrator may change it, and this "
                                "process has administrator rights.";
    for (const std::string& refused : {open + "/bare.so", persons + "/bare.so"}) {
        SCOPED_TRACE(refused);
        YDynamicLibrary library;
        EXPECT_FALSE(YDynamicLibrary::MayLoad(Text(refused.c_str())));
        EXPECT_EQ(MessageOf([&] { library.Load(Text(refused.c_str())); }), "The library \"" + refused + refusal);
        EXPECT_FALSE(library.IsLoaded());
        EXPECT_FALSE(Mapped(refused.c_str()));
    }
    YDynamicLibrary library;
    EXPECT_TRUE(YDynamicLibrary::MayLoad(Text((roots + "/bare.so").c_str())));
    library.Load(Text((roots + "/bare.so").c_str()));
    EXPECT_TRUE(library.IsLoaded());
    library.Close();
    // A process without administrator rights runs nothing with them.
    YPlatform::SetRunsAsRootForTesting(0);
    EXPECT_TRUE(YDynamicLibrary::MayLoad(Text((persons + "/bare.so").c_str())));
    library.Load(Text((persons + "/bare.so").c_str()));
    YPlatform::SetRunsAsRootForTesting(-1);
    EXPECT_TRUE(library.IsLoaded());
}

TEST_F(YDynamicLibraryTest, ClosedLibraryRefusesEveryUse) {
    YDynamicLibrary library;
    const char* closed = "Dynamic link library has not been loaded.";
    EXPECT_EQ(MessageOf([&] { library.CheckLoaded(); }), closed);
    EXPECT_EQ(MessageOf([&] { library.GetSymbol(Text("YFixtureBareAnswer")); }), closed);
    EXPECT_EQ(MessageOf([&] { Call(library, "FixtureSum"); }), closed);
    EXPECT_EQ(MessageOf([&] { library.RegisterAllPlugins(); }), closed);
    EXPECT_EQ(MessageOf([&] { library.Hold(); }), closed);

    library.Load(Text(YFIXTURE_FRAMEWORK));
    library.Close();
    EXPECT_EQ(library.Module(), nullptr);
    library.Close();
    EXPECT_EQ(MessageOf([&] { Call(library, "FixtureSum"); }), closed);
}

TEST_F(YDynamicLibraryTest, HoldKeepsTheLibraryMappedAfterClose) {
    ASSERT_FALSE(Mapped(YFIXTURE_BARE));
    YDynamicLibrary library;
    library.Load(Text(YFIXTURE_BARE));
    auto answer = reinterpret_cast<int (*)()>(library.GetSymbol(Text("YFixtureBareAnswer")));
    {
        YDynamicLibrary::LibraryHold hold = library.Hold();
        library.Close();
        ASSERT_TRUE(Mapped(YFIXTURE_BARE));
        EXPECT_EQ(answer(), 42);
        YDynamicLibrary::LibraryHold moved(std::move(hold));
        EXPECT_FALSE(hold.Holds());
        EXPECT_TRUE(moved.Holds());
    }
    EXPECT_FALSE(Mapped(YFIXTURE_BARE));

    // Without a hold, closing unloads it.
    library.Load(Text(YFIXTURE_BARE));
    library.Close();
    EXPECT_FALSE(Mapped(YFIXTURE_BARE));
}

TEST(YHostMemoryFunctions, AllocateReallocateAndFree) {
    const YMemoryFunctions& memory = YHostMemoryFunctions();
    char* block = static_cast<char*>(memory.Reallocate(nullptr, 16));
    ASSERT_NE(block, nullptr);
    block[15] = 'x';
    block = static_cast<char*>(memory.Reallocate(block, 4096));
    EXPECT_EQ(block[15], 'x');
    EXPECT_EQ(memory.Reallocate(block, 0), nullptr);
    EXPECT_EQ(memory.Reallocate(nullptr, 0), nullptr);
    memory.Free(memory.Allocate(1));
    EXPECT_EQ(MessageOf([&] { memory.Free(nullptr); }), "NULL cannot be released.");
    memory.Hook4();
    memory.Hook5();
}

}  // namespace
