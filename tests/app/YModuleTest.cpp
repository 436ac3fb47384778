/*
 * Exercises the module classes inside the test process, without starting a program.
 * RecordingModule overrides what the window services call and notes each call, so a test can send
 * a name and a YServiceParams through CallService and see what arrived. Other tests cover the
 * splitting of arguments, the processor flags, the export line and the ownership rules of the
 * parameter slots. Some tests change process-wide state, the window manager pointer or the current
 * processor, and put it back before they end.
 */
#include "app/YModule.h"

#include <gtest/gtest.h>

#include <string>

#include "core/YException.h"
#include "io/YMemoryStream.h"
#include "platform/YProcessor.h"

namespace {

// Cuts each character to one byte, so it suits only the ASCII texts used here.
std::string Narrow(const YString& s) {
    std::string out;
    for (int32 i = 0; i < s.Length(); ++i)
        out += char(s[i]);
    return out;
}

// Counts its destructions.
struct Tracked : YObject {
    // The counter belongs to the test and must outlive the object, whose destructor writes to it.
    explicit Tracked(int* deaths) : deaths(deaths) {}
    ~Tracked() override { ++*deaths; }
    int* deaths;
};

// A module class that records what the services reach.
class RecordingModule : public YWindowsModule {
public:
    YStyle* CreateStyle(const YString& name) override {
        createdName = Narrow(name);
        // Only the address matters: the tests compare it and never use it as a style.
        return reinterpret_cast<YStyle*>(&styleObject);
    }
    // Adds one letter per call, so the string keeps the order of the calls as well as their flags.
    void RegisterStyle(bool forAllUsers) override { registered.push_back(forAllUsers ? 'A' : 'U'); }
    void RegisterAllPlugins(const YString& path) override { pluginPath = Narrow(path); }

    // Reads the second slot, so parameters (0, 4) give 40.
    YServiceResult Echo(YServiceParams& params) { return params.Value(1) * 10; }

    static int styleObject;
    std::string createdName, pluginPath, registered;
};
int RecordingModule::styleObject = 0;

TEST(YModule, StartsEmptyWithEnglish) {
    YModule module;
    EXPECT_EQ(module.Path().Length(), 0);
    EXPECT_EQ(module.Name().Length(), 0);
    EXPECT_EQ(module.Language(), 31);
    EXPECT_EQ(module.ServiceCount(), 0);
    EXPECT_EQ(module.Arguments().count, 0);
    EXPECT_EQ(module.Run(), 0);
}

TEST(YModule, ServicesAreFoundWithoutRegardToCase) {
    RecordingModule module;
    YServiceParams none;
    // Before Initialize only the built-in service answers.
    EXPECT_EQ(module.CallService("YWindowsRegisterStyle", none), -1);
    // Text travels through a slot as a pointer cast to an integer, so it must stay valid during
    // the call; a literal does.
    YServiceParams plugins(reinterpret_cast<intptr_t>("/opt/plug-ins"));
    EXPECT_EQ(module.CallService("yregisterallplugins", plugins), 0);
    EXPECT_EQ(module.pluginPath, "/opt/plug-ins");

    module.Initialize();
    EXPECT_EQ(module.ServiceCount(), 3);
    struct Case {
        const char* name;
        intptr_t flag;
        const char* registered;
    } cases[] = {
        {"YWindowsRegisterStyle", 1, "A"},
        {"YWINDOWSREGISTERSTYLE", 0, "AU"},
        {"ywindowsregisterstyle", 7, "AUA"},
    };
    // One module serves all rows, so the letters add up: "A", then "AU", then "AUA". The flag 7
    // shows that any nonzero value, not just 1, counts as true.
    for (const Case& c : cases) {
        YServiceParams params(c.flag);
        EXPECT_EQ(module.CallService(c.name, params), 0) << c.name;
        EXPECT_EQ(module.registered, c.registered) << c.name;
    }

    // A style's address comes back whole, not cut to 32 bits.
    YServiceParams style(reinterpret_cast<intptr_t>("Textured"));
    EXPECT_EQ(module.CallService("yWindowsCreateStyle", style),
              reinterpret_cast<YServiceResult>(&RecordingModule::styleObject));
    EXPECT_EQ(module.createdName, "Textured");

    // The built-in name comes before any table entry of that name.
    module.AddService("YRegisterAllPlugins", static_cast<YServiceHandler>(&RecordingModule::Echo));
    module.AddService("Echo", static_cast<YServiceHandler>(&RecordingModule::Echo));
    YServiceParams echo(0, 4);
    EXPECT_EQ(module.CallService("ECHO", echo), 40);
    EXPECT_EQ(module.CallService("YRegisterAllPlugins", plugins), 0);
    EXPECT_EQ(module.CallService("Unknown", echo), -1);
    // The whole name has to match; the beginning of "Echo" is not enough.
    EXPECT_EQ(module.CallService("Ech", echo), -1);
}

TEST(YModule, DefaultStyleServicesAndBorrowedWindowManager) {
    YWindowsModule module;
    module.Initialize();
    YServiceParams style(reinterpret_cast<intptr_t>("any"));
    // The style service exists in the plain class too, but there it yields no style, which comes
    // back as 0.
    EXPECT_EQ(module.CallService("YWindowsCreateStyle", style), 0);

    // A window manager handed over by configuration is not the module's.
    int managerStandIn = 0;
    YWindows* const manager = reinterpret_cast<YWindows*>(&managerStandIn);
    YServiceParams configuration(reinterpret_cast<intptr_t>(manager));
    EXPECT_EQ(module.CallService("YWindowsConfiguration", configuration), 0);
    EXPECT_EQ(YGlobalWindows, manager);
    EXPECT_FALSE(module.OwnsWindows());
    // Shutting down must leave a borrowed manager alone, so the global pointer still holds it
    // afterwards.
    module.ShutdownWindows();
    EXPECT_EQ(YGlobalWindows, manager);
    // Cleared by hand because the pointer refers to a local variable that ends with this test.
    YGlobalWindows = nullptr;
}

TEST(YModule, ServiceTableHoldsSixtyFourEntries) {
    RecordingModule module;
    // The same name may be added again and again, and each addition takes an entry of its own.
    for (int i = 0; i < YModule::kMaxServices; ++i)
        module.AddService("Echo", static_cast<YServiceHandler>(&RecordingModule::Echo));
    EXPECT_THROW(module.AddService("Echo", static_cast<YServiceHandler>(&RecordingModule::Echo)), YException);
    // The refused addition leaves the count at the limit.
    EXPECT_EQ(module.ServiceCount(), YModule::kMaxServices);
}

TEST(YModule, SplitArgumentsSortsSwitchesAndKeepsOthersInOrder) {
    YModule module;
    // Covers blanks around an argument, empty and all-blank ones, and switches out of order: " -b"
    // becomes the switch "b", "second " becomes "second", and "" and "  " vanish.
    for (const char* a : {" -b", "file", "", "-A", "  ", "second ", "-c"})
        module.Arguments().Add(YString::FromText(a));
    YList<YString> switches, others;
    // An entry that is there beforehand shows that the call appends to the list and does not clear
    // it.
    others.Add(YString("kept"));
    module.SplitArguments(switches, others);
    ASSERT_EQ(switches.count, 3);
    // The switches come out sorted, without their dash: given as b, A, c, they are returned as A,
    // b, c.
    EXPECT_EQ(Narrow(switches[0]), "A");
    EXPECT_EQ(Narrow(switches[1]), "b");
    EXPECT_EQ(Narrow(switches[2]), "c");
    ASSERT_EQ(others.count, 3);
    EXPECT_EQ(Narrow(others[0]), "kept");
    EXPECT_EQ(Narrow(others[1]), "file");
    EXPECT_EQ(Narrow(others[2]), "second");
    // The module's own list is unchanged.
    EXPECT_EQ(Narrow(module.Arguments()[0]), " -b");
}

TEST(YModule, ProcessorFeatureFlagsFromCpuidLeafOne) {
    struct Case {
        uint32 ecx, edx;
        uint8 flags[6];  // SSE4.2, SSE4.1, SSSE3, SSE3, SSE2, SSE
    } cases[] = {
        {0, 0, {0, 0, 0, 0, 0, 0}},
        {1u << 20, 0, {1, 0, 0, 0, 0, 0}},
        {1u << 19, 0, {0, 1, 0, 0, 0, 0}},
        {1u << 9, 0, {0, 0, 1, 0, 0, 0}},
        {1u << 0, 0, {0, 0, 0, 1, 0, 0}},
        {0, 1u << 26, {0, 0, 0, 0, 1, 0}},
        {0, 1u << 25, {0, 0, 0, 0, 0, 1}},
        {~0u, ~0u, {1, 1, 1, 1, 1, 1}},
        // Neighbouring bits do not count.
        {(1u << 21) | (1u << 18) | (1u << 8) | (1u << 1), (1u << 27) | (1u << 24), {0, 0, 0, 0, 0, 0}},
    };
    YPlatform::FakeProcessor cpu;
    cpu.SetVendor("GenuineIntel", 1);
    // Replaces the processor for the whole process, so that detection reads the registers set in
    // each row. With bit 20 of ecx alone, only flag 0 may be set; with bit 26 of edx alone, only
    // flag 4.
    YPlatform::SetCurrentProcessor(&cpu);
    for (const Case& c : cases) {
        YPlatform::CpuRegisters regs;
        regs.ecx = c.ecx;
        regs.edx = c.edx;
        cpu.SetLeaf(1, regs);
        YDetectCpuFeatures();
        EXPECT_EQ(asm_CPUID_ecx(), c.ecx);
        EXPECT_EQ(asm_CPUID_edx(), c.edx);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(YCpuFeatureFlags[i], c.flags[i]) << c.ecx << "/" << c.edx << " flag " << i;
    }
    // cpu is a local object, so the pointer to it must go before the test ends. Detecting once
    // more then replaces the flags left by the last row.
    YPlatform::SetCurrentProcessor(nullptr);
    YDetectCpuFeatures();
}

TEST(YModule, ExportLine) {
    YMemoryStream out;
    YWriteExportLine(out, YString("SETUP_HOME"), YString("/opt/my setup"));
    // The text is built with the stream's length, since nothing here promises a zero byte after
    // the data.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.GetBuffer().Data()), size_t(out.GetLength())),
              "export SETUP_HOME=/opt/my setup\n");
}

TEST(YServiceParams, SlotsAndOwnedObjects) {
    YServiceParams empty;
    for (int i = 0; i < YServiceParams::kSlots; ++i) {
        EXPECT_EQ(empty.Kind(i), YServiceParams::kEmpty);
        EXPECT_EQ(empty.Value(i), 0);
    }
    // Giving two values marks all four slots as values, and the remaining two hold 0. Only the
    // default constructor leaves slots empty.
    YServiceParams two(5, -6);
    const intptr_t expected[] = {5, -6, 0, 0};
    for (int i = 0; i < YServiceParams::kSlots; ++i) {
        EXPECT_EQ(two.Kind(i), YServiceParams::kValue);
        EXPECT_EQ(two.Value(i), expected[i]);
    }
    // Valid slots are 0 to 3; an index on either side throws.
    EXPECT_THROW(two.Value(4), YException);
    EXPECT_THROW(two.SetValue(-1, 0), YException);

    // Declared outside the block because the objects still count into it when params is destroyed.
    int deaths = 0;
    {
        YServiceParams params;
        params.SetOwned(2, new Tracked(&deaths));
        Tracked* kept = new Tracked(&deaths);
        params.SetOwned(2, kept);  // the first one goes
        EXPECT_EQ(deaths, 1);
        // Deleting the old object without comparing first would leave the slot with a dangling
        // pointer.
        params.SetOwned(2, kept);  // the same object again stays
        EXPECT_EQ(deaths, 1);
        params.SetOwned(3, new Tracked(&deaths));
        // A plain value put over an owned object destroys that object, which makes the second
        // death.
        params.SetValue(3, 9);
        EXPECT_EQ(deaths, 2);
        EXPECT_EQ(params.Kind(3), YServiceParams::kValue);
    }
    // The third death is kept, still owned by slot 2 when params goes out of scope.
    EXPECT_EQ(deaths, 3);
}

}  // namespace
