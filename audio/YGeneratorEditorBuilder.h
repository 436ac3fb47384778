#pragma once

class YBandPassAudioFilter;
class YControl;
class YEnvelopeAudioFilter;
class YMixerAudioFilter;
class YNoiseGeneratorAudioSource;
class YOscillatorAudioSource;

// Builds the generators' settings panels. The panels use the graph editors,
// which come after the generators in the build, so the panels' layer
// implements this and installs it; CreateEditor reaches it through Get.
class YGeneratorEditorBuilder {
public:
    virtual ~YGeneratorEditorBuilder() {}
    virtual void BuildOscillator(YOscillatorAudioSource& generator, YControl* parent) = 0;
    virtual void BuildNoise(YNoiseGeneratorAudioSource& generator, YControl* parent) = 0;
    virtual void BuildEnvelope(YEnvelopeAudioFilter& generator, YControl* parent) = 0;
    virtual void BuildBandPass(YBandPassAudioFilter& generator, YControl* parent) = 0;
    virtual void BuildMixer(YMixerAudioFilter& generator, YControl* parent) = 0;

    // The builder in use (null: none; not owned).
    static void Install(YGeneratorEditorBuilder* builder);
    // Throws when none is installed.
    static YGeneratorEditorBuilder& Get();
};
