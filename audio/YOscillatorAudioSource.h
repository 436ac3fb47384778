#pragma once

#include "audio/YAudioGeneratorObject.h"
#include "audio/YSignalGenerator.h"
#include "editors/graph/YAxisRenderer.h"
#include "editors/graph/YEnvelopeGraph.h"

// One waveform played for a set length, its frequency following an envelope
// over the length: x the fraction of the length, y the decimal logarithm
// of the frequency in Hz (20 Hz to 10000 Hz).
class YOscillatorAudioSource : public YAudioSourceWithLength {
public:
    double phase = 0.0;
    YEnvelopeGraph frequencyGraph;
    YSignalGenerator shape;
    // The panel's frequency axis: log10 20 Hz .. log10 10000 Hz.
    YAxisRendererFrequencyLog frequencyAxis{1.3010299956639813, 4.0};

    YOscillatorAudioSource();
    ~YOscillatorAudioSource() override;

    void SetFormat(int32 channels, int32 sampleRate) override;
    YAudioGeneratorState* CreateState(double gain, double frequencyFactor) override;
    void DeleteState(YAudioGeneratorState* state) override;
    int32 Process(YAudioGeneratorState* state, YAudioBuffer& buffer) override;
    void CreateEditor(YControl* parent) override;
    void SaveToXml(YXmlItem& element) override;
    void LoadFromXml(YXmlItem& element) override;
    void CopyFrom(const YAudioGeneratorObject& other) override;

private:
    void SetDefaultPoints();
    // The graph labels its points with this oscillator's times and frequencies.
    void TiePointTexts();
};
