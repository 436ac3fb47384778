/*
 * Common base for audio plugins and the message tables of its effect and stream variants. A host's
 * numbered message arrives in Dispatch, which unpacks the parameters, calls the matching handler
 * and passes unknown numbers on to YPlugin. The prepare message stores the channel count and
 * sample rate that later calls rely on, such as the channel count in ZeroOutputs. The silence flag
 * is read and written under the synchronizer when there is one.
 */
#include "audio/YAudioPlugin.h"

#include "app/YSynchronization.h"
#include "vector/YVectorBasics.h"

YPluginFeedbackState::~YPluginFeedbackState() {
    for (Group& group : groups)
        for (YList<float>& list : group.lists)
            list.Clear();
}

// --- Shared -------------------------------------------------------------------

intptr_t YAudioPlugin::Param(const YServiceParams* params, int32 index) {
    // Without a parameter block each parameter reads as 0.
    return params != nullptr ? params->Value(index) : 0;
}

int32 YAudioPlugin::Prepare(int32 channels, int32 sampleRate) {
    channelCount_ = channels;
    sampleRate_ = sampleRate;
    return 0;
}

intptr_t YAudioPlugin::DispatchPrepare(YServiceParams* params) {
    // The format is stored before the two calls below, so they can already use it. They run
    // whatever Prepare returns, and its result goes back to the sender.
    const int32 result = Prepare(int32(Param(params, 0)), int32(Param(params, 1)));
    OnParametersChanged();
    ApplyParameters();
    return result;
}

void YAudioPlugin::ZeroOutputs(float* const* outputs, int32 length) {
    if (outputs == nullptr)
        return;
    // The array must hold a valid pointer for each prepared channel; only the array itself is
    // tested for null.
    for (int32 c = 0; c < channelCount_; ++c)
        ippsZero_32f(outputs[c], length);
}

bool YAudioPlugin::ProcessSilence(const float* const* /*inputs*/, float* const* outputs, int32 length) {
    // False leaves the outputs untouched and the block still to be processed; true means it is
    // finished.
    if (Silence() == 0)
        return false;
    ZeroOutputs(outputs, length);
    return true;
}

void YAudioPlugin::SetSilence(int32 silence) {
    // A nonzero result from Enter means failure. The throw comes before the flag is touched and
    // before Leave, so a lock that was not obtained is not released.
    if (synchronizer_ != nullptr && synchronizer_->Enter(kYWaitForever))
        YThrowCouldNotAcquire();
    silence_ = silence;
    if (synchronizer_ != nullptr)
        synchronizer_->Leave();
}

int32 YAudioPlugin::Silence() {
    if (synchronizer_ != nullptr && synchronizer_->Enter(kYWaitForever))
        YThrowCouldNotAcquire();
    // Copied while the lock is held, because the flag may change once Leave has run.
    const int32 silence = silence_;
    if (synchronizer_ != nullptr)
        synchronizer_->Leave();
    return silence;
}

void YAudioPlugin::EnsureFeedbackState() {
    // Created once; later calls keep the existing object and its contents.
    if (info_.owned == nullptr)
        info_.owned = new YPluginFeedbackState();
}

YPluginFeedbackState* YAudioPlugin::FeedbackState() const {
    // Gives null when nothing is stored yet or the stored object is of another type.
    return dynamic_cast<YPluginFeedbackState*>(info_.owned);
}

// --- Effect ------------------------------------------------------------------

intptr_t YAudioEffectPlugin::Dispatch(int32 message, YServiceParams* params) {
    // Messages 102, 103 and 105 get the raw parameter block and return their handler's result.
    // 101, 104, 106 and 107 always answer 0.
    switch (message) {
    case 100:
        return DispatchPrepare(params);
    case 101:
        OnMessage101(Param(params, 0), Param(params, 1), Param(params, 2), Param(params, 3));
        return 0;
    case 102:
        return OnMessage102(message, params);
    case 103:
        return OnMessage103(message, params);
    case 104:
        OnMessage104(Param(params, 0));
        return 0;
    case 105:
        return OnMessage105(message, params);
    case 106:
        OnMessage106();
        return 0;
    case 107:
        OnMessage107();
        return 0;
    default:
        return YPlugin::Dispatch(message, params);
    }
}

void YAudioEffectPlugin::OnMessage107() {}
void YAudioEffectPlugin::OnMessage106() {}
intptr_t YAudioEffectPlugin::OnMessage103(int32 /*message*/, YServiceParams* /*params*/) { return 0; }
// Unlike the other defaults here, this one answers -1 rather than 0.
intptr_t YAudioEffectPlugin::OnMessage105(int32 /*message*/, YServiceParams* /*params*/) { return -1; }
void YAudioEffectPlugin::OnMessage104(intptr_t /*p0*/) {}

// --- Stream ------------------------------------------------------------------

intptr_t YAudioStreamPlugin::Dispatch(int32 message, YServiceParams* params) {
    // The stream numbers start at 200, so an effect message such as 100 falls through to YPlugin.
    // Parameters are unpacked here, and no handler sees the raw block.
    switch (message) {
    case 200:
        return DispatchPrepare(params);
    case 201:
        return OnMessage201(Param(params, 0));
    case 202:
        return OnMessage202(Param(params, 0), Param(params, 1), Param(params, 2));
    case 203:
        return OnMessage203(Param(params, 0), Param(params, 1));
    case 204:
        return OnMessage204(Param(params, 0));
    case 205:
        return OnMessage205(Param(params, 0));
    case 206:
        OnMessage206();
        return 0;
    case 207:
        OnMessage207();
        return 0;
    default:
        return YPlugin::Dispatch(message, params);
    }
}

void YAudioStreamPlugin::OnMessage207() {}
void YAudioStreamPlugin::OnMessage206() {}
intptr_t YAudioStreamPlugin::OnMessage205(intptr_t /*p0*/) { return 0; }
