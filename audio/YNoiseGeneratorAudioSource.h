#pragma once

#include "audio/YAudioGeneratorObject.h"

// White noise for a set length, drawn from the framework's shared random
// state, so two noise runs never repeat each other.
class YNoiseGeneratorAudioSource : public YAudioSourceWithLength {
public:
    YNoiseGeneratorAudioSource();

    YAudioGeneratorState* CreateState(double gain, double frequencyFactor) override;
    void DeleteState(YAudioGeneratorState* state) override;
    int32 Process(YAudioGeneratorState* state, YAudioBuffer& buffer) override;
    void CreateEditor(YControl* parent) override;
    void SaveToXml(YXmlItem& element) override;
    void LoadFromXml(YXmlItem& element) override;
    void CopyFrom(const YAudioGeneratorObject& other) override;
};
