#pragma once

#include <cstdint>

#include "app/YPlugin.h"
#include "core/YTypes.h"

// Creates the host's plug-in: message 0 to the library with the host and
// the host callback; the reply becomes the host's plug-in instance. True
// when no plug-in was created (a reply of 0, or -1 from a host without a
// callback or a library that does not know the message).
bool YCreateHostedPlugin(YPluginHost& host, YPluginMessageFunction hostCallback);

// The two values an application prepares an audio plug-in with; a clone of
// the host sends them to its new plug-in.
class YAudioPluginHost : public YPluginHost {
public:
    int32 channelCount = 0;
    int32 sampleRate = 0;

    bool Connect() override;

    // The clone's view of the two values: 0 channel count, 1 sample rate.
    int32 HostValue(int32 index) const { return index == 0 ? channelCount : sampleRate; }
    void SetHostValue(int32 index, int32 value) { (index == 0 ? channelCount : sampleRate) = value; }

protected:
    YAudioPluginHost() = default;
};

// The host of one audio effect plug-in.
class YAudioEffectPluginHost : public YAudioPluginHost {
public:
    // The prepare message a clone sends to its plug-in.
    static constexpr int32 kPrepareMessage = 100;

    // Message 105 with empty arguments; the plug-in's reply.
    virtual intptr_t SendMessage105();
    // Message 106 with empty arguments; the reply is dropped.
    virtual void SendMessage106();
};

// The host of one audio stream plug-in.
class YAudioStreamPluginHost : public YAudioPluginHost {
public:
    static constexpr int32 kPrepareMessage = 200;

    // Message 206 with empty arguments; the reply is dropped.
    virtual void SendMessage206();
};
