/*
 * Fills channel 0 with evenly distributed noise for a limited number of samples. CreateState turns
 * the length into a sample count, which Process passes to SourceBlockSize before its loop and to
 * FinishSourceBlock after it; the loop itself does not change the count.
 */
#include "audio/YNoiseGeneratorAudioSource.h"

#include "audio/YGeneratorEditorBuilder.h"

#include "audio/YAudioBuffer.h"
#include "core/YCoreStatics.h"

namespace {

struct YNoiseState : YAudioGeneratorState {
    int32 remaining = 0;
    float gain = 0.0f;
};

}  // namespace

YNoiseGeneratorAudioSource::YNoiseGeneratorAudioSource() {
    name = YString("Noise");
    typeName = YString("NoiseGen");
}

YAudioGeneratorState* YNoiseGeneratorAudioSource::CreateState(double gain, double /*frequencyFactor*/) {
    YNoiseState* state = new YNoiseState();
    state->remaining = SampleCount(GetLength(0));
    state->gain = float(gain);
    return state;
}

void YNoiseGeneratorAudioSource::DeleteState(YAudioGeneratorState* state) { delete state; }

int32 YNoiseGeneratorAudioSource::Process(YAudioGeneratorState* base, YAudioBuffer& buffer) {
    YNoiseState& state = static_cast<YNoiseState&>(*base);
    const int32 n = SourceBlockSize(buffer, state.remaining);
    float* out = buffer.channelCount > 0 ? buffer.data[0] : nullptr;
    // Without a channel nothing is drawn and the shared seed stays put, but the block is still
    // finished below.
    for (int32 i = 0; out != nullptr && i < n; ++i) {
        YRandomSeed = YRandomSeed * 214013u + 2531011u;
        const int32 r = int32((YRandomSeed >> 16) & 0x7FFF);
        // r runs from 0 to 32767, so samples lie between -0.5 and 0.5 times the gain: 0 gives -0.5
        // and 32767 gives 0.5.
        out[i] = float(double(r) / 32767.0 - 0.5) * state.gain;
    }
    return FinishSourceBlock(buffer, n, state.remaining);
}

void YNoiseGeneratorAudioSource::SaveToXml(YXmlItem& element) { SaveLength(element); }

void YNoiseGeneratorAudioSource::LoadFromXml(YXmlItem& element) { LoadLength(element); }

void YNoiseGeneratorAudioSource::CopyFrom(const YAudioGeneratorObject& other) {
    YAudioGeneratorObject::CopyFrom(other);
    // A source of another type passes on only what the base class copies; the length here is then
    // kept.
    if (const YNoiseGeneratorAudioSource* noise = dynamic_cast<const YNoiseGeneratorAudioSource*>(&other))
        length = noise->length;
}

void YNoiseGeneratorAudioSource::CreateEditor(YControl* parent) {
    YGeneratorEditorBuilder::Get().BuildNoise(*this, parent);
}
