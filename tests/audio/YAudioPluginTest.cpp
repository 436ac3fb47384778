/*
 * Drives effect and stream plug-ins through numbered messages, first directly and then through the
 * hosts that YPluginSystem creates. Send packs arguments into YServiceParams and calls Dispatch,
 * while Entry plays the library's exported function and creates a plug-in on message 0. Plug-ins
 * record what reaches them in the global seen, which SetUp resets. Message 1 destroys a plug-in,
 * so it has to be the last one sent; deleting a host closes its plug-in as well, and TearDown
 * checks that none is left alive.
 */
#include "audio/YAudioPlugin.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/YPluginSystem.h"
#include "audio/YAudioPluginHost.h"
#include "core/YException.h"
#include "tests/support/YTestSupport.h"

namespace {

// What the test plug-ins saw; reset by every test.
struct Seen {
    // Most fields record calls, but prepareResult and leaveOwnedObject work the other way: a test
    // sets them to steer the plug-in or the entry function.
    int32 message101[4] = {};
    intptr_t message104 = 0;
    int32 calls106 = 0;
    int32 calls107 = 0;
    int32 calls206 = 0;
    int32 parametersChanged = 0;
    int32 prepareResult = 0;
    // -1 means that Prepare has not been called, which keeps a call with zero channels
    // distinguishable.
    int32 preparedChannels = -1;
    int32 preparedRate = -1;
    int32 alive = 0;
    int32 ownedDeaths = 0;
    bool leaveOwnedObject = false;
};
// Global because the entry functions have a fixed signature and construct plug-ins without
// arguments, leaving no way to hand them a test's own record.
Seen seen;

struct Owned : YObject {
    ~Owned() override { ++seen.ownedDeaths; }
};

// One real parameter, so that the copy of the values in force shows.
class WithParameter {
protected:
    WithParameter() {
        parameter.type = YPluginParameter::kReal;
        // Only one of these numbers is 0.25, so when Applied() reports 0.25 after Prepare, the
        // copy took the current value and not the 0.5 or a limit.
        parameter.real = {0.0, 1.0, 0.5, 0.25, 0.0};
    }
    YPluginParameter parameter;
};

// WithParameter comes first among the bases, so the parameter is built before the plug-in base and
// destroyed after it, while Info() points to it.
class TestEffect : public WithParameter, public YAudioEffectPlugin {
public:
    TestEffect() {
        ++seen.alive;
        Info().parameters = &parameter;
        Info().parameterCount = 1;
    }
    ~TestEffect() override { --seen.alive; }
    int32 Prepare(int32 channels, int32 rate) override {
        seen.preparedChannels = channels;
        seen.preparedRate = rate;
        // The base call stores the format, but its result is dropped in favour of the one the test
        // chose, so a refusal can be simulated after the format was taken.
        YAudioEffectPlugin::Prepare(channels, rate);
        return seen.prepareResult;
    }
    void OnParametersChanged() override { ++seen.parametersChanged; }
    void OnMessage101(intptr_t p0, intptr_t p1, intptr_t p2, intptr_t p3) override {
        seen.message101[0] = int32(p0);
        seen.message101[1] = int32(p1);
        seen.message101[2] = int32(p2);
        seen.message101[3] = int32(p3);
    }
    // Adding the message number to the argument shows that both arrive: message 102 with 5 replies
    // 107.
    intptr_t OnMessage102(int32 message, YServiceParams* params) override { return message + params->Value(0); }
    void OnMessage104(intptr_t p0) override { seen.message104 = p0; }
    void OnMessage106() override { ++seen.calls106; }
    void OnMessage107() override { ++seen.calls107; }
    double Applied() const { return parameter.real.applied; }
    using YAudioPlugin::SetSilence;
};

class TestStream : public YAudioStreamPlugin {
public:
    TestStream() { ++seen.alive; }
    ~TestStream() override { --seen.alive; }
    intptr_t OnMessage201(intptr_t p0) override { return p0 + 1; }
    // Each argument gets its own decimal digit, so 1, 2, 3 must come back as 123 and swapped
    // arguments would show.
    intptr_t OnMessage202(intptr_t p0, intptr_t p1, intptr_t p2) override { return p0 * 100 + p1 * 10 + p2; }
    intptr_t OnMessage203(intptr_t p0, intptr_t p1) override { return p0 - p1; }
    intptr_t OnMessage204(intptr_t p0) override { return -p0; }
    void OnMessage206() override { ++seen.calls206; }
    int32 Prepare(int32 channels, int32 rate) override {
        seen.preparedChannels = channels;
        seen.preparedRate = rate;
        return YAudioStreamPlugin::Prepare(channels, rate);
    }
};

// The entry function a plug-in library exports: message 0 without an
// instance creates the plug-in, everything else goes to the instance.
template <class P>
intptr_t Entry(intptr_t instance, int32 message, YServiceParams* params) {
    // Without an instance only message 0 makes sense; anything else is answered with -1 before an
    // object is touched.
    if (instance == 0) {
        if (message != 0)
            return -1;
        if (seen.leaveOwnedObject)
            params->SetOwned(3, new Owned());
        return (new P())->Dispatch(0, params);
    }
    return reinterpret_cast<YPlugin*>(instance)->Dispatch(message, params);
}

intptr_t RefusingEntry(intptr_t, int32, YServiceParams*) { return 0; }
intptr_t UnknownEntry(intptr_t, int32, YServiceParams*) { return -1; }

// The parameters live on this stack frame, so a plug-in must not keep a pointer to them after
// Dispatch returns.
intptr_t Send(YPlugin& plugin, int32 message, intptr_t p0 = 0, intptr_t p1 = 0, intptr_t p2 = 0, intptr_t p3 = 0) {
    YServiceParams params(p0, p1, p2, p3);
    return plugin.Dispatch(message, &params);
}

void RegisterEffectAndStream(YPluginSystem& system) {
    system.RegisterInterface(YString("Effect"), &Entry<TestEffect>);
    system.RegisterInterface(YString("Stream"), &Entry<TestStream>);
}

class YAudioPluginTest : public ::testing::Test {
protected:
    void SetUp() override { seen = Seen(); }
    void TearDown() override { EXPECT_EQ(seen.alive, 0); }
};

TEST_F(YAudioPluginTest, EffectPrepareStoresFormatRecomputesAndCopiesValuesEvenWhenRefused) {
    // Runs once with acceptance and once with refusal code 7. Both times the code comes back
    // unchanged, while the format, the single recomputation and the copied value must be in place.
    for (int32 refusal : {0, 7}) {
        seen.prepareResult = refusal;
        TestEffect* effect = new TestEffect();
        const int32 before = seen.parametersChanged;
        EXPECT_EQ(Send(*effect, 100, 2, 48000), refusal);
        EXPECT_EQ(effect->ChannelCount(), 2);
        EXPECT_EQ(effect->SampleRate(), 48000);
        EXPECT_EQ(seen.parametersChanged, before + 1);
        EXPECT_EQ(effect->Applied(), 0.25);
        // This message deletes the plug-in, so effect is dangling from here on.
        EXPECT_EQ(Send(*effect, 1), 0);
    }
}

TEST_F(YAudioPluginTest, EffectMessagesReachTheirOperationsWithFixedReplies) {
    TestEffect* effect = new TestEffect();
    EXPECT_EQ(Send(*effect, 101, 1, 2, 3, 4), 0);
    EXPECT_EQ(seen.message101[0], 1);
    EXPECT_EQ(seen.message101[3], 4);
    EXPECT_EQ(Send(*effect, 102, 5), 107);
    EXPECT_EQ(Send(*effect, 103), 0);
    EXPECT_EQ(Send(*effect, 104, 9), 0);
    EXPECT_EQ(seen.message104, 9);
    // Message 105 replies -1 without an override in TestEffect; the other fixed replies here are
    // 0.
    EXPECT_EQ(Send(*effect, 105), -1);
    EXPECT_EQ(Send(*effect, 106), 0);
    EXPECT_EQ(Send(*effect, 107), 0);
    EXPECT_EQ(seen.calls106, 1);
    EXPECT_EQ(seen.calls107, 1);
    // The stream range is not the effect's: the general table answers -1.
    for (int32 message : {200, 201, 206, 207})
        EXPECT_EQ(Send(*effect, message, 3, 22050), -1) << message;
    // Message 200 carried 3 channels and would have prepared a stream, so a count still at 0 shows
    // that the effect ignored it.
    EXPECT_EQ(effect->ChannelCount(), 0);
    // General messages still work.
    EXPECT_EQ(Send(*effect, 2), reinterpret_cast<intptr_t>(&effect->Info()));
    EXPECT_EQ(Send(*effect, 1), 0);
}

TEST_F(YAudioPluginTest, StreamMessagesReachTheirOperationsWithFixedReplies) {
    TestStream* stream = new TestStream();
    EXPECT_EQ(Send(*stream, 200, 1, 8000), 0);
    EXPECT_EQ(stream->ChannelCount(), 1);
    EXPECT_EQ(stream->SampleRate(), 8000);
    EXPECT_EQ(Send(*stream, 201, 41), 42);
    EXPECT_EQ(Send(*stream, 202, 1, 2, 3), 123);
    EXPECT_EQ(Send(*stream, 203, 10, 4), 6);
    EXPECT_EQ(Send(*stream, 204, 5), -5);
    // The reply to 205 is a fixed 0 and not its argument, whereas 204 just above passes a negative
    // result through unchanged.
    EXPECT_EQ(Send(*stream, 205, 5), 0);
    EXPECT_EQ(Send(*stream, 206), 0);
    EXPECT_EQ(Send(*stream, 207), 0);
    EXPECT_EQ(seen.calls206, 1);
    // Message 100 prepares effects only. The stream refuses it and keeps the one channel set
    // through message 200.
    EXPECT_EQ(Send(*stream, 100, 2, 44100), -1);
    EXPECT_EQ(stream->ChannelCount(), 1);
    EXPECT_EQ(Send(*stream, 1), 0);
}

TEST_F(YAudioPluginTest, FeedbackStateIsMadeOnceAndGoesWithThePlugin) {
    TestEffect* effect = new TestEffect();
    EXPECT_EQ(effect->FeedbackState(), nullptr);
    effect->EnsureFeedbackState();
    YPluginFeedbackState* first = effect->FeedbackState();
    ASSERT_NE(first, nullptr);
    // The added element marks this state: finding it again after the second EnsureFeedbackState
    // proves that the state was neither replaced nor cleared.
    first->groups[7].lists[7].Add(1.5f);
    effect->EnsureFeedbackState();
    EXPECT_EQ(effect->FeedbackState(), first);
    EXPECT_EQ(first->groups[0].word, 0);
    EXPECT_EQ(first->groups[7].lists[7].count, 1);
    Send(*effect, 1);
}

TEST_F(YAudioPluginTest, ProcessSilenceZeroesTheChannelOutputsOnlyWhenSilent) {
    TestEffect* effect = new TestEffect();
    Send(*effect, 100, 2, 44100);
    // Three buffers for a two-channel plug-in and eight samples for a six-sample call leave
    // margins on both sides, where any write too far would show.
    std::vector<float> a(8, 1.0f), b(8, 2.0f), c(8, 3.0f);
    float* outputs[3] = {a.data(), b.data(), c.data()};
    EXPECT_FALSE(effect->ProcessSilence(nullptr, outputs, 8));
    EXPECT_EQ(a[0], 1.0f);
    EXPECT_EQ(b[7], 2.0f);
    // Until silence is set, ProcessSilence returns false and leaves the outputs alone; afterwards
    // it zeroes them and returns true.
    effect->SetSilence(1);
    EXPECT_TRUE(effect->ProcessSilence(nullptr, outputs, 6));
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(a[i], 0.0f);
        EXPECT_EQ(b[i], 0.0f);
    }
    EXPECT_EQ(a[6], 1.0f);
    EXPECT_EQ(b[7], 2.0f);
    EXPECT_EQ(c[0], 3.0f);
    Send(*effect, 1);
}

TEST_F(YAudioPluginTest, HostsCreateTheirPluginAndSendTheirMessages) {
    YPluginSystem system(YString("Audio"));
    RegisterEffectAndStream(system);
    YAudioEffectPluginHost* effect = nullptr;
    ASSERT_EQ(system.CreateHost(YString("Effect"), effect), YPluginSystem::kCreated);
    // UserData holds the plug-in instance as a number, which is why the test can cast it back to
    // TestEffect below.
    EXPECT_NE(effect->UserData(), 0);
    EXPECT_EQ(effect->channelCount, 0);
    EXPECT_EQ(effect->sampleRate, 0);
    EXPECT_EQ(effect->SendMessage105(), -1);
    effect->SendMessage106();
    EXPECT_EQ(seen.calls106, 1);
    // The plug-in reaches its host through the callback it was given.
    TestEffect* plugin = reinterpret_cast<TestEffect*>(effect->UserData());
    YServiceParams custom(21);
    EXPECT_EQ(YCallHostCallback(*plugin, 0, &custom), -1);

    YAudioStreamPluginHost* stream = nullptr;
    ASSERT_EQ(system.CreateHost(YString("Stream"), stream), YPluginSystem::kCreated);
    stream->SendMessage206();
    EXPECT_EQ(seen.calls206, 1);
    EXPECT_EQ(seen.alive, 2);
    // No message 1 is sent by hand: deleting the host has to close its plug-in, which TearDown
    // confirms. Both hosts go before the system that created them.
    delete effect;
    delete stream;
}

TEST_F(YAudioPluginTest, ClonesPrepareWithTheSourceFormatAndTheirOwnMessage) {
    YPluginSystem system(YString("Audio"));
    RegisterEffectAndStream(system);
    YAudioEffectPluginHost* effect = nullptr;
    ASSERT_EQ(system.CreateHost(YString("Effect"), effect), YPluginSystem::kCreated);
    // Format 0 gives 0 channels at 0 Hz and still has to reach the clone's Prepare; format 1 gives
    // 2 channels at 96000 Hz.
    for (int32 format : {0, 1}) {
        effect->channelCount = format * 2;
        effect->sampleRate = format * 96000;
        YAudioEffectPluginHost* clone = YDuplicatePluginHost(*effect);
        EXPECT_EQ(seen.preparedChannels, format * 2);
        EXPECT_EQ(seen.preparedRate, format * 96000);
        EXPECT_EQ(clone->channelCount, format * 2);
        TestEffect* plugin = reinterpret_cast<TestEffect*>(clone->UserData());
        EXPECT_EQ(plugin->ChannelCount(), format * 2);
        EXPECT_EQ(plugin->SampleRate(), format * 96000);
        delete clone;
    }
    delete effect;

    YAudioStreamPluginHost* stream = nullptr;
    ASSERT_EQ(system.CreateHost(YString("Stream"), stream), YPluginSystem::kCreated);
    stream->channelCount = 3;
    stream->sampleRate = 11025;
    // Clears what the effect clones left behind, so that the 3 below can only come from the stream
    // clone. A stream answers message 100 with -1, so its clone must be prepared with 200.
    seen.preparedChannels = -1;
    YAudioStreamPluginHost* clone = YDuplicatePluginHost(*stream);
    EXPECT_EQ(seen.preparedChannels, 3);
    EXPECT_EQ(reinterpret_cast<TestStream*>(clone->UserData())->SampleRate(), 11025);
    delete clone;
    delete stream;
}

TEST_F(YAudioPluginTest, CreationDeletesOwnedArgumentsAndRefusesMissingInstances) {
    YPluginSystem system(YString("Audio"));
    system.RegisterInterface(YString("Effect"), &Entry<TestEffect>);
    system.RegisterInterface(YString("Refusing"), &RefusingEntry);
    system.RegisterInterface(YString("Unknown"), &UnknownEntry);
    // Makes the entry function leave an owned object in argument 3. It must be deleted once by the
    // time creation returns, although the host itself lives on.
    seen.leaveOwnedObject = true;
    YAudioEffectPluginHost* effect = nullptr;
    ASSERT_EQ(system.CreateHost(YString("Effect"), effect), YPluginSystem::kCreated);
    EXPECT_EQ(seen.ownedDeaths, 1);
    delete effect;

    YAudioEffectPluginHost* refused = nullptr;
    EXPECT_EQ(system.CreateHost(YString("Refusing"), refused), YPluginSystem::kConnectFailed);
    // A failed connection must leave the caller's pointer null, so there is no host to delete.
    EXPECT_EQ(refused, nullptr);
    // -1 is no instance: the host must not keep it and later close it.
    EXPECT_EQ(system.CreateHost(YString("Unknown"), refused), YPluginSystem::kConnectFailed);

    // A host made outside a plug-in system connects successfully but has no instance, so its
    // UserData stays 0.
    YAudioStreamPluginHost standalone;
    EXPECT_TRUE(standalone.Connect());
    EXPECT_EQ(standalone.UserData(), 0);
}

}  // namespace
