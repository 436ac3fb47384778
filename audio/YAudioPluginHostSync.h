#pragma once

#include "app/YEvent.h"
#include "app/YEventParams.h"
#include "app/YEventTarget.h"
#include "app/YPlugin.h"
#include "audio/YNoteLength.h"
#include "core/YString.h"
#include "core/YTypes.h"

class YCaptionButton;
class YControl;
class YXmlItem;
struct YXmlArchive;

// The settings with which an audio plug-in ties a periodic process to its
// host's tempo: synchronisation on or off, the note length (index i stands
// for 2^(i - 7) notes per whole note), the note type (straight, triplets,
// dotted) and a phase offset. The values in force are those of four
// parameter records: built-in ones, or records of the plug-in's own list
// after BindParameters. The length, the type, the switch and the factor
// are the note length's.
class YAudioPluginHostSync : public YEventTarget, public YNoteLength {
public:
    static const char* const kLengthTexts[kLengthCount];
    static const char* const kAlternativeLengthTexts[kLengthCount];
    static const char* const kTypeTexts[kTypeCount];

    YPluginParameter* enabledParameter;
    YPluginParameter* phaseParameter;
    YPluginParameter enabledRecord;
    YPluginParameter lengthRecord;
    YPluginParameter typeRecord;
    YPluginParameter phaseRecord;
    // Without an event processor: handlers run at once.
    YEvent<YOnNotifyParams, YHandlerNoAdditionals> OnChange;

    YAudioPluginHostSync();
    ~YAudioPluginHostSync() override;

    // Makes four records of the plug-in's list the synchronisation
    // parameters (keys "sync", "synclength__", "synctype", "syncphase", each
    // followed by the suffix); alternative selects the length texts that
    // begin at "64".
    void BindParameters(YPluginParameter* enabledRecord, YPluginParameter* lengthRecord,
                        YPluginParameter* typeRecord, YPluginParameter* phaseRecord, const YString& suffix,
                        bool alternative);
    // The same without a phase: the phase pointer becomes null.
    void BindParametersNoPhase(YPluginParameter* enabledRecord, YPluginParameter* lengthRecord,
                               YPluginParameter* typeRecord, const YString& suffix, bool alternative);

    void UpdateNoteFactor() { Update(); }
    // Samples per period at the tempo (beats per minute); 0 when
    // synchronisation is off or the tempo is not positive.
    int32 GetPeriodSamples(double tempo, double sampleRate) const;
    // Reads the length saved under the older keys "parametersynclength"
    // (+4) and "parametersynclength_" (+3, wins); true when one was there.
    bool LoadLegacyLength(YXmlItem& item);
    // Saves or loads "Enabled", "Length", "Type" and "Phase".
    void SerializeSettings(const YXmlArchive& archive);

    // A value changed: the note factor follows, then the change handlers run.
    void OnValueChanged(YOnNotifyParams* params);

    // Fills the panel with the synchronisation controls over the built-in
    // records: an "enabled" caption button and the "synclength", "synctype"
    // and "syncphase" rows, enabled only while synchronisation is on. Built
    // by the audio panels' library.
    void CreatePanel(YControl* panel);
    // The caption button's click: the panel's children follow the enabled
    // flag, then the change handlers run.
    void OnEnabledClicked(YOnItemParams<YCaptionButton*>* params);
    void OnEnabledValueChanged(YOnItemParams<YCaptionButton*>* params);

private:
    void BindCommon(YPluginParameter* enabledRecord, YPluginParameter* lengthRecord, YPluginParameter* typeRecord,
                    const YString& suffix, bool alternative);
};
