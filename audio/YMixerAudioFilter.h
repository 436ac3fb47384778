#pragma once

#include "audio/YAudioBuffer.h"
#include "audio/YAudioGeneratorObject.h"
#include "core/YList.h"

// How a mixer input joins the output (the input's kMixerModeKey attachment).
namespace YMixerMode {
enum Enum : int32 { Add = 0, Ring = 1, Freq = 2 };
}

// Combines a list of input generators: the lead renders into the output,
// each later input is added to it, ring-modulates it, or modulates the delay
// through which the output so far is read again. Each input brings its own
// enabled flag, volume, pan and mode.
class YMixerAudioFilter : public YAudioGeneratorObject {
public:
    static constexpr int32 kHistoryLength = 412;

    // Not owned: the panel made for this mixer.
    YControl* panel = nullptr;
    int32 shownInput = 0;
    // Not owned: the inputs in mixing order, filled by the owner.
    YList<YAudioGeneratorObject*> inputs;
    YAudioBuffer mixBuffer;

    YMixerAudioFilter();
    ~YMixerAudioFilter() override;

    YString GetName() const override;
    void SetFormat(int32 channels, int32 sampleRate) override;
    double GetLength(int32 inSeconds) override;
    YAudioGeneratorState* CreateState(double gain, double frequencyFactor) override;
    void DeleteState(YAudioGeneratorState* state) override;
    int32 Process(YAudioGeneratorState* state, YAudioBuffer& buffer) override;
    void AddChangeHandler(const YHandlerNoAdditionals& handler) override;
    void AddEventHandlerB(const YHandlerNoAdditionals& handler) override;
    void Reset() override;
    void SaveToXml(YXmlItem& element) override;
    void LoadFromXml(YXmlItem& element) override;

    // The depth of Freq mode in samples: 200 times the mixer's volume.
    int32 FrequencyDepth() const;

private:
    struct Record;
    struct MixState;
    // True when the block ends here (the input has no history).
    bool ProcessFrequencyInput(MixState& state, int32 index, YAudioBuffer& out, int32& result);
};
