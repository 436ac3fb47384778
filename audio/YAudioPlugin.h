#pragma once

#include <cstdint>

#include "app/YPlugin.h"
#include "app/YServiceParams.h"
#include "core/YList.h"
#include "core/YObject.h"
#include "core/YTypes.h"

// Feedback values a concrete audio plug-in keeps between calls: eight groups
// of a word and eight value lists each. Made only by EnsureFeedbackState.
class YPluginFeedbackState : public YObject {
public:
    static constexpr int32 kGroups = 8;
    static constexpr int32 kLists = 8;

    struct Group {
        int32 word = 0;
        YList<float> lists[kLists];
    };

    ~YPluginFeedbackState() override;

    Group groups[kGroups];
};

// What the two audio plug-in classes share: the silence flag, the format
// fixed by Prepare, and the helpers for concrete plug-ins. The plug-in's
// description block is its state record: its owned object is the feedback
// state, deleted with the plug-in.
class YAudioPlugin : public YPlugin {
public:
    // Stores the format; an override may refuse with a value other than 0,
    // which becomes the reply to the prepare message.
    virtual int32 Prepare(int32 channels, int32 sampleRate);

    // Sets the first length samples of each of the channel count outputs to 0.
    void ZeroOutputs(float* const* outputs, int32 length);
    // Reads the silence flag under the plug-in's lock; when it is set the
    // outputs are zeroed (after the lock is released) and the result is true.
    // The inputs are not read.
    bool ProcessSilence(const float* const* inputs, float* const* outputs, int32 length);
    // Creates the feedback state once; later calls do nothing.
    void EnsureFeedbackState();
    // The feedback state, or null before EnsureFeedbackState.
    YPluginFeedbackState* FeedbackState() const;

    int32 ChannelCount() const { return channelCount_; }
    int32 SampleRate() const { return sampleRate_; }
    void SetSilence(int32 silence);
    int32 Silence();

protected:
    YAudioPlugin() = default;
    // Prepare, then the recomputation of everything the parameters drive and
    // the copy of the values in force; the reply is Prepare's result.
    intptr_t DispatchPrepare(YServiceParams* params);
    static intptr_t Param(const YServiceParams* params, int32 index);

    int32 silence_ = 0;
    int32 channelCount_ = 0;
    int32 sampleRate_ = 0;
};

// The plug-in side of an audio effect: messages 100 to 107 besides the
// general plug-in messages. Concrete effects supply OnMessage101 and
// OnMessage102.
class YAudioEffectPlugin : public YAudioPlugin {
public:
    intptr_t Dispatch(int32 message, YServiceParams* params) override;

    virtual void OnMessage107();
    virtual void OnMessage101(intptr_t p0, intptr_t p1, intptr_t p2, intptr_t p3) = 0;
    virtual void OnMessage106();
    virtual intptr_t OnMessage102(int32 message, YServiceParams* params) = 0;
    virtual intptr_t OnMessage103(int32 message, YServiceParams* params);
    virtual intptr_t OnMessage105(int32 message, YServiceParams* params);
    virtual void OnMessage104(intptr_t p0);
};

// The plug-in side of an audio stream: messages 200 to 207 besides the
// general plug-in messages. Concrete streams supply OnMessage201 to 204.
class YAudioStreamPlugin : public YAudioPlugin {
public:
    intptr_t Dispatch(int32 message, YServiceParams* params) override;

    virtual void OnMessage207();
    virtual intptr_t OnMessage201(intptr_t p0) = 0;
    virtual intptr_t OnMessage202(intptr_t p0, intptr_t p1, intptr_t p2) = 0;
    virtual void OnMessage206();
    virtual intptr_t OnMessage203(intptr_t p0, intptr_t p1) = 0;
    virtual intptr_t OnMessage204(intptr_t p0) = 0;
    virtual intptr_t OnMessage205(intptr_t p0);
};
