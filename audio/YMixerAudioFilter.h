#pragma once

#include "audio/YAudioBuffer.h"
#include "audio/YAudioGeneratorObject.h"
#include "core/YList.h"
#include "gui/widgets/YCheckBox.h"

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
    // Attachment of the panel control: this mixer, 0 once the mixer is gone.
    static constexpr int32 kPanelMixerKey = 0x4E50584D;

    // Not owned: the panel made for this mixer.
    YControl* panel = nullptr;
    int32 shownInput = 0;
    // The radio group of the panel's eye boxes.
    YCheckBoxGroup visibilityGroup;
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
    void CreateEditor(YControl* parent) override;
    void SaveToXml(YXmlItem& element) override;
    void LoadFromXml(YXmlItem& element) override;

    // Writes the input's four mixer settings into the item.
    static void SaveInputSettings(const YAudioGeneratorObject& input, YXmlItem& item);
    // The input's four mixer settings ("enabled", "volume", "pan",
    // "mixermode") from the item, defaults for those missing.
    static void LoadInputSettings(YAudioGeneratorObject& input, YXmlItem& item);
    // Forgets the panel, its eye boxes and the inputs' mode buttons: the
    // panel is going away.
    void ForgetPanel();
    // Clears both mixer attachments of every input (its mode button and its
    // mode, which returns to Add), for inputs that leave this mixer; the
    // list itself is left to the caller, who owns the inputs.
    YList<YAudioGeneratorObject*>& DisconnectInputs();

    // The depth of Freq mode in samples: 200 times the mixer's volume.
    int32 FrequencyDepth() const;

private:
    struct Record;
    struct MixState;
    // True when the block ends here (the input has no history).
    bool ProcessFrequencyInput(MixState& state, int32 index, YAudioBuffer& out, int32& result);
};
