/*
 * Drives plug-in hosts through creation, the message table, saving and loading parameters,
 * randomising, duplication and the registry file, using a fixture library loaded at run time. The
 * test fixture puts its own module into the global YHostModule and compares the library's count of
 * live plug-ins before and after the test, so a test has to delete the hosts it creates. Tests
 * usually register entry points with a YPluginSystem, let CreateHost build a TestHost, then talk
 * to the plug-in through Send or read its parameters in the description block. The last tests, on
 * values, properties and parameter defaults, need no library.
 */
#include "app/YPlugin.h"

#include <gtest/gtest.h>

#include <string>

#include "app/YModule.h"
#include "app/YPluginSystem.h"
#include "core/YException.h"
#include "io/YFile.h"
#include "io/YXmlItem.h"
#include "tests/support/YTestSupport.h"

namespace {

YString Text(const char* text) { return YString::FromText(text); }

// Cuts each character down to one byte, so comparisons through it suit ASCII text.
std::string Narrow(const YString& s) {
    std::string out;
    for (int32 i = 0; i < s.Length(); ++i)
        out += char(s[i]);
    return out;
}

// Stands in for the audio hosts: connects with message 0 and carries two
// values of its own.
class TestHost : public YPluginHost {
public:
    // True means failure, the reverse of what the name suggests: CreateHost turns it into
    // kConnectFailed.
    bool Connect() override {
        // The two values carry the host's address and the static callback. The plug-in needs both
        // to call back, since HostCallback takes that address as its first argument to find the
        // host again.
        YServiceParams params(reinterpret_cast<intptr_t>(this),
                              reinterpret_cast<intptr_t>(&YPluginHost::HostCallback));
        // The answer to message 0 is the plug-in's handle, and zero stands for a refused
        // connection.
        SetUserData(YCallPluginCallback(*this, 0, &params));
        return UserData() == 0;
    }
    void OnPluginCreated() override { created = true; }
    // With customAnswer set, 21 comes back as 42. Otherwise the base class decides, which the
    // message test sees as -1.
    intptr_t OnCustomMessage(intptr_t value) override { return customAnswer ? value * 2 : YPluginHost::OnCustomMessage(value); }

    int32 HostValue(int32 i) const { return values[i]; }
    void SetHostValue(int32 i, int32 v) { values[i] = v; }

    // The plug-in's parameters, read through the description block.
    YPluginParameter& Parameter(int32 i) { return Description()->parameters[i]; }
    // The block lives on the stack for the length of the call. Messages from 200 up are handled by
    // the fixture plug-in, while the lower ones belong to the table under test.
    intptr_t Send(int32 message, intptr_t v0 = 0, intptr_t v1 = 0) {
        YServiceParams params(v0, v1);
        return YCallPluginCallback(*this, message, &params);
    }

    bool created = false;
    bool customAnswer = false;
    int32 values[2] = {0, 0};
};

// A host class whose connection always fails.
class FailingHost : public TestHost {
public:
    bool Connect() override { return true; }
};

// Counts its destructions.
struct Tracked : YObject {
    explicit Tracked(int* deaths) : deaths(deaths) {}
    // Overrides a virtual destructor, so deleting through a YObject pointer is counted too.
    ~Tracked() override { ++*deaths; }
    // Not owned; the counter has to outlive the object.
    int* deaths;
};

class YPluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The module ends with the fixture object, so the earlier pointer is kept for TearDown to
        // put back.
        savedHost_ = YHostModule;
        YHostModule = &module_;
        // Held loaded for the whole test, because live_ and the function pointers taken from it
        // point into the library. Hosts load the same file again and share its counter, which is
        // why live_ sees their plug-ins.
        fixture_.Load(Text(YFIXTURE_FRAMEWORK));
        live_ = reinterpret_cast<int (*)()>(fixture_.GetSymbol(Text("YFixtureLivePlugins")));
        ASSERT_NE(live_, nullptr);
        // A baseline to compare with, so a count left by earlier tests does not matter.
        startLive_ = live_();
    }
    void TearDown() override {
        // Runs after the test body has ended, so a host that was not deleted shows up here as a
        // higher count.
        EXPECT_EQ(live_(), startLive_);
        YHostModule = savedHost_;
    }

    // A system "Effects" with the fixture's plug-ins.
    void Register(YPluginSystem& system) {
        // The arguments are name, library path, function name and description. Gain works; the
        // entries after it make creation stop at different points, from a plug-in without a
        // description down to a library that cannot be loaded.
        system.SetPlugin(Text("Gain"), Text(YFIXTURE_FRAMEWORK), Text("YFixturePluginMain"), Text("A gain"));
        system.SetPlugin(Text("Silent"), Text(YFIXTURE_FRAMEWORK), Text("YFixtureSilentMain"), Text(""));
        system.SetPlugin(Text("Refusing"), Text(YFIXTURE_FRAMEWORK), Text("YFixtureRefusingMain"), Text(""));
        system.SetPlugin(Text("NoName"), Text(YFIXTURE_FRAMEWORK), Text(""), Text(""));
        system.SetPlugin(Text("NoFunction"), Text(YFIXTURE_FRAMEWORK), Text("NoSuchFunction"), Text(""));
        // The temporary string lives until the end of the full expression, so the pointer from
        // c_str() is valid while Text reads it.
        system.SetPlugin(Text("Missing"), Text((ytest::TempDir() + "/none.so").c_str()), Text("X"), Text(""));
    }

    YModule module_;
    YModule* savedHost_ = nullptr;
    YDynamicLibrary fixture_;
    int (*live_)() = nullptr;
    int startLive_ = 0;
};

// A failed creation must leave the caller's pointer as it was and no plug-in behind. Names are
// found without regard to case, as the row "noname" shows for the entry NoName.
TEST_F(YPluginTest, HostCreationAnswersItsResultCodes) {
    YPluginSystem system(Text("Effects"));
    Register(system);
    // An address that is no TestHost. It is compared but never dereferenced, and unlike null it
    // reveals a failure path that clears the pointer.
    TestHost* sentinel = reinterpret_cast<TestHost*>(&system);
    struct Case {
        const char* name;
        uint8 result;
    } cases[] = {
        {"Unknown", YPluginSystem::kUnknownPlugin},     {"Missing", YPluginSystem::kLibraryNotLoaded},
        {"noname", YPluginSystem::kNoInterfaceName},    {"NoFunction", YPluginSystem::kNoInterfaceFunction},
        {"Refusing", YPluginSystem::kConnectFailed},    {"Silent", YPluginSystem::kNoDescription},
    };
    for (const Case& c : cases) {
        TestHost* out = sentinel;
        EXPECT_EQ(system.CreateHost(Text(c.name), out), c.result) << c.name;
        EXPECT_EQ(out, sentinel) << c.name;
        // A plug-in made on the way is closed again.
        EXPECT_EQ(live_(), startLive_) << c.name;
    }
    // Gain itself is in order here. The host reports the failure without sending message 0, so the
    // code comes from Connect alone.
    FailingHost* failing = nullptr;
    EXPECT_EQ(system.CreateHost(Text("Gain"), failing), YPluginSystem::kConnectFailed);

    TestHost* host = nullptr;
    ASSERT_EQ(system.CreateHost(Text("gAIN"), host), YPluginSystem::kCreated);
    EXPECT_TRUE(host->created);
    EXPECT_EQ(host->Owner(), &system);
    // The host keeps the name as the caller spelled it, not as it was registered.
    EXPECT_EQ(Narrow(host->Name()), "gAIN");
    EXPECT_TRUE(host->Library().IsLoaded());
    ASSERT_NE(host->Description(), nullptr);
    EXPECT_EQ(host->Description()->flags, 0x22);
    EXPECT_EQ(host->Description()->parameterCount, 6);
    // Message 3 initialised the plug-in.
    EXPECT_EQ(host->Send(203) % 100, 1);
    EXPECT_EQ(live_(), startLive_ + 1);
    // Deleting the host also closes its plug-in, so the count falls back to the start.
    delete host;
    EXPECT_EQ(live_(), startLive_);
}

// Interfaces registered in the process are called directly, so the created host has no library of
// its own. Their names ignore case as well.
TEST_F(YPluginTest, RegistryEntriesComeBeforeTheFile) {
    YPluginSystem system(Text("Effects"));
    // Points into the library that the test fixture holds loaded.
    auto function = reinterpret_cast<YPluginMessageFunction>(fixture_.GetSymbol(Text("YFixturePluginMain")));
    system.RegisterInterface(Text("Built-in"), function);
    system.RegisterInterface(Text("Empty"), nullptr);
    TestHost* host = nullptr;
    // An entry with a null function is found, but cannot be called; the code differs from that of
    // an unknown name.
    EXPECT_EQ(system.CreateHost(Text("empty"), host), YPluginSystem::kNoInterfaceFunction);
    ASSERT_EQ(system.CreateHost(Text("BUILT-IN"), host), YPluginSystem::kCreated);
    EXPECT_FALSE(host->Library().IsLoaded());
    EXPECT_EQ(host->Description()->parameterCount, 6);
    delete host;
}

// Connects with a made-up handle and answers -1 to everything else.
intptr_t UnknownEverything(intptr_t, int32 message, YServiceParams*) { return message == 0 ? 1 : -1; }

// The answer 1 to message 0 is a nonzero handle, so Connect succeeds. The -1 given next must be
// read as "unknown message" and not as the address of a description.
TEST_F(YPluginTest, UnknownMessageAnswerIsNoDescription) {
    YPluginSystem system(Text("Effects"));
    system.RegisterInterface(Text("Odd"), &UnknownEverything);
    TestHost* host = nullptr;
    EXPECT_EQ(system.CreateHost(Text("Odd"), host), YPluginSystem::kNoDescription);
    EXPECT_EQ(host, nullptr);
}

// Goes by hand through the steps of loading, finding the function and connecting, to show that
// closing the plug-in does not depend on an owning system.
TEST_F(YPluginTest, HostWithoutOwnerStillClosesItsPlugin) {
    TestHost* host = new TestHost;
    host->Library().Load(Text(YFIXTURE_FRAMEWORK));
    // Has to come before Connect, which sends message 0 through this callback.
    host->SetCallback(reinterpret_cast<YPluginMessageFunction>(host->Library().GetSymbol(Text("YFixturePluginMain"))));
    ASSERT_FALSE(host->Connect());
    EXPECT_EQ(live_(), startLive_ + 1);
    EXPECT_EQ(host->Owner(), nullptr);
    delete host;
    EXPECT_EQ(live_(), startLive_);
}

// An answer of -1 means that nobody handled the message; 0 and above are real answers. The
// fixture's message 203 serves as a counter to see what reached the plug-in.
TEST_F(YPluginTest, MessagesOfTheBaseTable) {
    YPluginSystem system(Text("Effects"));
    Register(system);
    TestHost* host = nullptr;
    ASSERT_EQ(system.CreateHost(Text("Gain"), host), 0);
    for (int32 message : {7, 8, 9, 10, 16, 19, 21, 99})
        EXPECT_EQ(host->Send(message), -1) << message;
    EXPECT_EQ(host->Send(14, 5), -1);
    EXPECT_EQ(host->Send(20, 1, 2), -1);
    EXPECT_EQ(host->Send(13), 0);
    // Message 2 answers the address of the same block the host already holds, not a copy.
    EXPECT_EQ(host->Send(2), reinterpret_cast<intptr_t>(host->Description()));

    // Message 4: all parameters change when the index is out of range or
    // the parameter concerns the others (Steps), not for Gain.
    struct Change {
        // With six parameters the valid indexes are 0 to 5, so -1 and 6 lie just outside on either
        // side.
        intptr_t index;
        int added;
    } changes[] = {{-1, 1}, {0, 0}, {1, 1}, {6, 1}};
    for (const Change& c : changes) {
        // The answer packs two counts: the hundreds count the "all parameters changed" calls and
        // the rest counts initialisations. An answer of 301 would mean three such calls and one
        // initialisation, so dividing by 100 drops the latter.
        const intptr_t before = host->Send(203) / 100;
        EXPECT_EQ(host->Send(4, c.index), 0);
        EXPECT_EQ(host->Send(203) / 100 - before, c.added) << c.index;
    }

    // From the plug-in: message 0 goes to OnCustomMessage, 3 to the index
    // hook; without hooks the answers are 0.
    static int32 hookedIndex = -1;
    // Message 202 makes the plug-in call its host back with the given value. The base class does
    // not know it, hence -1.
    EXPECT_EQ(host->Send(202, 21), -1);
    host->customAnswer = true;
    // The lambda captures nothing and writes to a static, so it can convert to a plain function
    // pointer.
    host->SetIndexHook([](YPluginHost&, int32 index) { hookedIndex = index; });
    EXPECT_EQ(host->Send(202, 21), 42);
    EXPECT_EQ(hookedIndex, 4);
    EXPECT_EQ(YPluginHost::HostCallback(reinterpret_cast<intptr_t>(host), 5, nullptr), 0);
    // An unknown message gives -1, while a known one without a hook gives 0, so a plug-in can tell
    // them apart.
    EXPECT_EQ(YPluginHost::HostCallback(reinterpret_cast<intptr_t>(host), 8, nullptr), -1);
    // A hook number outside the accepted range is refused with an exception.
    EXPECT_ANY_THROW(host->SetHook(3, nullptr));
    delete host;

    // A host without a callback answers -1.
    TestHost bare;
    EXPECT_EQ(bare.Send(2), -1);
}

// The parameters by index are 0 Gain (real), 1 Steps (integer), 2 Mode (enumeration), 3 Bypass
// (switch), 4 Mute (switch kept outside the record) and 5 Label (text).
TEST_F(YPluginTest, ParametersAreSavedAndLoadedClamped) {
    YPluginSystem system(Text("Effects"));
    Register(system);
    TestHost* host = nullptr;
    ASSERT_EQ(system.CreateHost(Text("Gain"), host), 0);
    // Written straight into the record without a change message; saving reads the records as they
    // are.
    host->Parameter(5).text = Text("Lead");
    host->Parameter(2).enumeration.value = 2;

    YXmlItem saved;
    saved.SetName(Text("root"));
    EXPECT_EQ(host->Send(11, reinterpret_cast<intptr_t>(&saved)), 0);
    // Reals are written with twelve decimals. The enumeration is saved by its name under the
    // suffix Enum, so index 2 becomes "Wild".
    struct Attribute {
        const char* name;
        const char* value;
    } expected[] = {{"parameterGain", "0.500000000000"}, {"parameterSteps", "2"},   {"parameterModeEnum", "Wild"},
                    {"parameterBypass", "0"},           {"parameterMute", "1"},    {"parameterLabel", "Lead"}};
    // Rules out extra attributes, such as a plain parameterMode beside parameterModeEnum.
    EXPECT_EQ(saved.AttributeCount(), 6);
    for (const Attribute& a : expected)
        EXPECT_EQ(Narrow(saved.GetAttribute(Text(a.name), Text("(none)"))), a.value) << a.name;

    // Loading: each row sets attributes, then checks Gain, Steps and Mode.
    struct Load {
        // The braces initialise each list in place, so its backing array lives as long as loads. A
        // copy of a row kept longer would point at a dead array.
        std::initializer_list<std::pair<const char*, const char*>> attributes;
        double gain;
        // Steps is held to -5 to 10, so 99 gives 10 and -9 gives -5. Text that is no number, or
        // has too many digits to fit, gives 0 rather than a limit.
        int32 steps;
        // A mode name matches in any case, so "hARD" gives 1. A number is clamped to the indexes,
        // so 99 gives 2 and -4 gives 0.
        int32 mode;
        // 1 when the row sets parameterModeEnum, 0 when it gives the mode as a number or not at
        // all.
        uint8 byName;
    } loads[] = {
        {{{"parameterGain", "7"}, {"parameterSteps", "99"}, {"parameterModeEnum", "hARD"}}, 1.0, 10, 1, 1},
        {{{"parameterGain", "-3"}, {"parameterSteps", "-9"}, {"parameterModeEnum", "None"}}, 0.0, -5, 0, 1},
        {{{"parameterGain", "0.25"}, {"parameterSteps", "x"}, {"parameterMode", "99"}}, 0.25, 0, 2, 0},
        {{{"parameterMode", "-4"}}, 0.5, 2, 0, 0},
        {{{"parameterSteps", "99999999999999999999999"}}, 0.5, 0, 0, 0},
    };
    // One host serves all rows, and a load does not build on the one before: the third row leaves
    // Gain at 0.25, yet the fourth, which does not name it, ends at the default 0.5.
    for (const Load& l : loads) {
        YXmlItem item;
        for (const auto& a : l.attributes)
            item.SetAttribute(Text(a.first), Text(a.second));
        const intptr_t before = host->Send(203) / 100;
        EXPECT_EQ(host->Send(12, reinterpret_cast<intptr_t>(&item)), 0);
        EXPECT_DOUBLE_EQ(host->Parameter(0).real.value, l.gain);
        // Loading has to bring the applied value along with the stored one.
        EXPECT_DOUBLE_EQ(host->Parameter(0).real.applied, l.gain);
        EXPECT_EQ(host->Parameter(1).integer.value, l.steps);
        EXPECT_EQ(host->Parameter(2).enumeration.value, l.mode);
        EXPECT_EQ(host->Parameter(2).enumeration.byName, l.byName);
        // Missing attributes load the defaults.
        EXPECT_EQ(host->Parameter(3).switchValue.value, 0);
        EXPECT_EQ(Narrow(host->Parameter(5).text), "");
        // A whole load announces one change of all parameters, however many attributes it read.
        EXPECT_EQ(host->Send(203) / 100 - before, 1);
    }
    YXmlItem switches;
    switches.SetAttribute(Text("parameterBypass"), Text("1"));
    switches.SetAttribute(Text("parameterMute"), Text("0"));
    host->Send(12, reinterpret_cast<intptr_t>(&switches));
    EXPECT_EQ(host->Parameter(3).switchValue.value, 1);
    // The value of Mute lives behind a pointer, so loading has to write through it.
    EXPECT_EQ(*host->Parameter(4).externalSwitch.value, 0);
    // No item or amount: nothing to work on.
    EXPECT_EQ(host->Send(11, 0), -1);
    EXPECT_EQ(host->Send(12, 0), -1);
    EXPECT_EQ(host->Send(15, 0), -1);

    // An enumeration index without a name is not saved.
    host->Parameter(2).enumeration.value = 7;
    YXmlItem unnamed;
    host->Send(11, reinterpret_cast<intptr_t>(&unnamed));
    EXPECT_FALSE(unnamed.HasAttribute(Text("parameterModeEnum")));
    // There is no fallback to the number either.
    EXPECT_FALSE(unnamed.HasAttribute(Text("parameterMode")));
    delete host;
}

// Message 15 takes the address of a double as its amount. Checking the seed afterwards pins how
// many numbers were drawn, which the parameter values alone would not show.
TEST_F(YPluginTest, RandomizeDrawsFromTheProcessSequence) {
    YPluginSystem system(Text("Effects"));
    Register(system);
    TestHost* host = nullptr;
    ASSERT_EQ(system.CreateHost(Text("Gain"), host), 0);
    // The plug-in's library has its own copy of the sequence.
    uint32& seed = *reinterpret_cast<uint32* (*)()>(fixture_.GetSymbol(Text("YFixtureRandomSeed")))();

    // Amount 0: values stay, one draw each for Gain, Steps and Mode, none
    // for the switch.
    seed = 1;
    double amount = 0.0;
    EXPECT_EQ(host->Send(15, reinterpret_cast<intptr_t>(&amount)), 0);
    // One draw more or fewer would leave a different seed, although the values stay put at amount
    // 0.
    EXPECT_EQ(seed, 415139642u);
    EXPECT_DOUBLE_EQ(host->Parameter(0).real.value, 0.5);
    EXPECT_EQ(host->Parameter(1).integer.value, 2);
    EXPECT_EQ(host->Parameter(2).enumeration.value, 0);

    // Amount 0.5 from seed 99 (worked out by hand from the sequence):
    // switches take part.
    seed = 99;
    amount = 0.5;
    EXPECT_EQ(host->Send(15, reinterpret_cast<intptr_t>(&amount)), 0);
    EXPECT_DOUBLE_EQ(host->Parameter(0).real.value, 0.011017181920835006);
    // Like loading, randomising updates the applied value as well.
    EXPECT_DOUBLE_EQ(host->Parameter(0).real.applied, 0.011017181920835006);
    EXPECT_EQ(host->Parameter(1).integer.value, 5);
    EXPECT_EQ(host->Parameter(2).enumeration.value, 0);
    EXPECT_EQ(host->Parameter(3).switchValue.value, 1);
    EXPECT_EQ(seed, 3812700183u);
    // Mute does not take part.
    EXPECT_EQ(*host->Parameter(4).externalSwitch.value, 1);
    delete host;
}

// A duplicate gets a plug-in of its own and takes over both the plug-in's parameters and the
// values held by the host class.
TEST_F(YPluginTest, DuplicateTakesOverParametersAndHostValues) {
    YPluginSystem system(Text("Effects"));
    Register(system);
    TestHost* source = nullptr;
    ASSERT_EQ(system.CreateHost(Text("Gain"), source), 0);
    source->Parameter(0).real.value = 0.25;
    source->Parameter(1).integer.value = 7;
    source->SetHostValue(0, 3);
    source->SetHostValue(1, -9);

    TestHost* copy = YDuplicatePluginHost(*source);
    ASSERT_NE(copy, nullptr);
    // Different handles show that the two hosts do not share one plug-in, so either can be deleted
    // first.
    EXPECT_NE(copy->UserData(), source->UserData());
    EXPECT_DOUBLE_EQ(copy->Parameter(0).real.value, 0.25);
    EXPECT_EQ(copy->Parameter(1).integer.value, 7);
    EXPECT_EQ(copy->HostValue(0), 3);
    EXPECT_EQ(copy->HostValue(1), -9);
    // Message 201 makes the plug-in answer the host value of an index, so the copied values have
    // reached the new plug-in too, not just the host object.
    EXPECT_EQ(copy->Send(201, 0), 3);
    EXPECT_EQ(copy->Send(201, 1), -9);
    EXPECT_DOUBLE_EQ(source->Parameter(0).real.value, 0.25);
    delete copy;

    // Without its plug-in in the system, or without an owner, there is no
    // duplicate.
    system.RemovePlugin(Text("gain"));
    // The duplicate is created through the owner's entry for the name. Once that is gone there is
    // nothing to create from, even though the source is still alive.
    EXPECT_THROW(YDuplicatePluginHost(*source), YException);
    source->SetOwner(nullptr);
    EXPECT_THROW(YDuplicatePluginHost(*source), YException);
    delete source;
}

TEST_F(YPluginTest, DescriptionFileIsWrittenAndReadBack) {
    {
        // The block ends this system before the file is read, so the checks below rest on what was
        // written to disk.
        YPluginSystem system(Text("Effects"));
        EXPECT_EQ(Narrow(system.Document().Name()), "pluginsystem");
        EXPECT_EQ(Narrow(system.FilePath()), Narrow(YFile::GetSystemFolder(0)) + "/Effects.yps");
        system.SetPlugin(Text("Echo"), Text("/lib/echo.so"), Text("EchoMain"), Text("An echo"));
        // Differs from the first name in case alone, so it replaces that entry in place instead of
        // adding one.
        system.SetPlugin(Text("ECHO"), Text("/lib/echo2.so"), Text("EchoMain"), Text("Second"));
        system.SetPlugin(Text("Delay"), Text("/lib/delay.so"), Text("DelayMain"), Text(""));
        // The name list is the one read at construction.
        EXPECT_EQ(system.PluginNames().count, 0);
    }
    YXmlItem file;
    const YString path = YFile::JoinPath(YFile::GetSystemFolder(0), Text("Effects.yps"));
    file.LoadFile(path);
    EXPECT_EQ(Narrow(file.Name()), "pluginsystem");
    // Three calls leave two elements, with the replaced one still first.
    ASSERT_EQ(file.ChildCount(), 2);
    EXPECT_EQ(Narrow(file.Child(0)->Name()), "plugin");
    EXPECT_EQ(Narrow(file.Child(0)->GetAttribute(Text("name"), YString())), "ECHO");
    EXPECT_EQ(Narrow(file.Child(0)->GetAttribute(Text("library"), YString())), "/lib/echo2.so");
    EXPECT_EQ(Narrow(file.Child(0)->GetAttribute(Text("description"), YString())), "Second");

    // Two elements of one name and one without a name.
    file.AddSubItem(Text("Plugin"))->SetAttribute(Text("name"), Text("echo"));
    // Without a name attribute, this element is listed and found as "Invalid plugin".
    file.AddSubItem(Text("Plugin"));
    file.SaveFile(path, false, Text("utf-8"));
    YPluginSystem system(Text("Effects"));
    ASSERT_EQ(system.PluginNames().count, 4);
    // The list does not follow the document, where ECHO comes before Delay.
    EXPECT_EQ(Narrow(system.PluginNames()[0]), "Delay");
    EXPECT_EQ(Narrow(system.PluginNames()[3]), "Invalid plugin");
    // Of two elements with equal names, the first in the document wins.
    EXPECT_EQ(system.FindPlugin(Text("eCHo")), system.Document().Child(0));
    EXPECT_EQ(system.FindPlugin(Text("invalid PLUGIN")), system.Document().Child(3));

    // Takes out the first match alone, so the later "echo" survives. The unknown name below is
    // passed over without an error.
    system.RemovePlugin(Text("echo"));
    system.RemovePlugin(Text("Nothing"));
    YXmlItem after;
    // The system is still alive here, so the removal itself must have written the file.
    after.LoadFile(system.FilePath());
    ASSERT_EQ(after.ChildCount(), 3);
    EXPECT_EQ(Narrow(after.Child(0)->GetAttribute(Text("name"), YString())), "Delay");
    EXPECT_EQ(Narrow(after.Child(1)->GetAttribute(Text("name"), YString())), "echo");
}

TEST(YPluginSystemValue, OwnedValueDiesWithTheSystem) {
    int deaths = 0;
    {
        YPluginSystem system(Text("Values"));
        EXPECT_EQ(system.ValueKind(), YServiceParams::kEmpty);
        system.SetValue(reinterpret_cast<intptr_t>(new Tracked(&deaths)), YServiceParams::kOwned);
        // Replacing an owned value deletes it; a plain value is left alone.
        system.SetValue(reinterpret_cast<intptr_t>(new Tracked(&deaths)), YServiceParams::kOwned);
        EXPECT_EQ(deaths, 1);
        // An unknown kind is refused before the old value is touched; it stays owned and dies with
        // the system, bringing the count to 2.
        EXPECT_THROW(system.SetValue(0, 7), YException);
        EXPECT_EQ(system.ValueKind(), YServiceParams::kOwned);
    }
    EXPECT_EQ(deaths, 2);
    // Lives on the stack, so it must not be deleted by the system. It is declared after the
    // counter, which its destructor still writes to.
    Tracked kept(&deaths);
    {
        YPluginSystem system(Text("Values"));
        system.SetValue(reinterpret_cast<intptr_t>(&kept));
        EXPECT_EQ(system.Value(), reinterpret_cast<intptr_t>(&kept));
    }
    EXPECT_EQ(deaths, 2);
}

// The table has eight slots, and keys that differ by a multiple of 8 share a home slot.
TEST(YPluginHostProperties, SlotsProbeFromTheHomeSlot) {
    TestHost* host = new TestHost;
    const int32 panelKey = 0x74506445;
    host->SetProperty(panelKey, 11);
    intptr_t value = 0;
    ASSERT_TRUE(host->GetProperty(panelKey, &value));
    EXPECT_EQ(value, 11);
    // Shares the home slot with the stored key, so the lookup has to compare the whole key and not
    // just find the slot taken.
    EXPECT_FALSE(host->GetProperty(panelKey + 8, &value));
    int deaths = 0;
    // Eight keys of one home slot fill the table; the value of a key is
    // replaced in place.
    for (int32 i = 1; i < 8; ++i)
        host->SetProperty(panelKey + 8 * i, reinterpret_cast<intptr_t>(new Tracked(&deaths)), YServiceParams::kOwned);
    host->SetProperty(panelKey, 12);
    // The last key to go in has to be looked for past the other seven.
    ASSERT_TRUE(host->GetProperty(panelKey + 56, &value));
    EXPECT_TRUE(host->GetProperty(panelKey, &value));
    EXPECT_EQ(value, 12);
    // A ninth key finds no slot and is refused, rather than pushing out another.
    EXPECT_THROW(host->SetProperty(panelKey + 64, 1), YException);
    // Replacing an owned value deletes it, even when the new one is a plain number.
    host->SetProperty(panelKey + 8, 5);
    EXPECT_EQ(deaths, 1);
    delete host;
    // One object died by replacement and the other six go with the host.
    EXPECT_EQ(deaths, 7);
}

TEST(YPluginParameterTest, ANewRecordIsAnEnabledRandomisedParameterOfNoKind) {
    const YPluginParameter p;
    EXPECT_EQ(p.flags, 0x61);
    EXPECT_EQ(p.options, 0x05);
    EXPECT_EQ(p.type, YPluginParameter::kNone);
    // Lengths are summed, so 0 means that all five strings are empty.
    EXPECT_EQ(p.name.Length() + p.displayName.Length() + p.help.Length() + p.format.Length() + p.text.Length(), 0);
    EXPECT_EQ(p.textCallback, nullptr);
    EXPECT_EQ(p.action, nullptr);
    EXPECT_EQ(p.control, nullptr);
    EXPECT_EQ(p.real.scale, YPluginParameter::kLinear);
    EXPECT_EQ(p.externalSwitch.value, nullptr);
    EXPECT_EQ(p.externalSwitch.icon, nullptr);
}

}  // namespace
