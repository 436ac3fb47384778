#pragma once

#include "audio/YGeneratorEditorBuilder.h"

// The settings panels of the generators.
class YGeneratorPanels : public YGeneratorEditorBuilder {
public:
    void BuildOscillator(YOscillatorAudioSource& generator, YControl* parent) override;
    void BuildNoise(YNoiseGeneratorAudioSource& generator, YControl* parent) override;
    void BuildEnvelope(YEnvelopeAudioFilter& generator, YControl* parent) override;
    void BuildBandPass(YBandPassAudioFilter& generator, YControl* parent) override;
    void BuildMixer(YMixerAudioFilter& generator, YControl* parent) override;

    // Makes these the panels that CreateEditor builds; a program showing
    // generator panels calls it once.
    static void Install();
};
