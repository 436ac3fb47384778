#pragma once

#include "audio/YAudioGeneratorObject.h"

// A resonant two-pole low-pass followed by a resonant two-pole high-pass
// over the output of its source, each section switched on its own. The
// cut-offs follow the frequency factor of each run.
class YBandPassAudioFilter : public YAudioGeneratorObject {
public:
    int8 lowPassEnabled = 0;
    double lowPassCutoff = 2000.0;
    int8 highPassEnabled = 0;
    double highPassCutoff = 1000.0;
    double resonance = 0.5;

    // One section as a run uses it; a1 and a2 carry their sign.
    struct Section {
        double cutoff, resonance, sampleRate;
        double b0, b1, b2, a1, a2;
    };

    explicit YBandPassAudioFilter(YAudioGeneratorObject* source);

    YString GetName() const override;
    void SetFormat(int32 channels, int32 sampleRate) override;
    double GetLength(int32 inSeconds) override;
    YAudioGeneratorState* CreateState(double gain, double frequencyFactor) override;
    void DeleteState(YAudioGeneratorState* state) override;
    int32 Process(YAudioGeneratorState* state, YAudioBuffer& buffer) override;
    void AddChangeHandler(const YHandlerNoAdditionals& handler) override;
    void AddEventHandlerB(const YHandlerNoAdditionals& handler) override;
    void CreateEditor(YControl* parent) override;
    void SaveToXml(YXmlItem& element) override;
    void LoadFromXml(YXmlItem& element) override;
    void CopyFrom(const YAudioGeneratorObject& other) override;

    // The sections a run with this frequency factor would use.
    Section LowPassSection(double frequencyFactor) const;
    Section HighPassSection(double frequencyFactor) const;
};
