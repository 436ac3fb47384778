#pragma once

#include "audio/YAudioGeneratorObject.h"
#include "editors/graph/YAxisRenderer.h"
#include "editors/graph/YEnvelopeGraph.h"

// Shapes the loudness of its source with a volume envelope drawn over the
// source's whole length: x 0..1 from start to end, y a linear gain 0..1.
class YEnvelopeAudioFilter : public YAudioGeneratorObject {
public:
    // The panel's y axis: decibels on the linear gain.
    YAxisRendererVolumedBLinear volumeAxis{0};
    YEnvelopeGraph volumeEnvelope;

    explicit YEnvelopeAudioFilter(YAudioGeneratorObject* source);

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

private:
    // The graph labels its points with this filter's times and volumes.
    void TiePointTexts();
};
