/*
 * Ties a set of parameter records to one synchronisation group, turns the host's tempo into a
 * period in samples and stores the choice in XML. The record pointers start at the built-in
 * records and a bind call redirects them to the caller's, so later reads and writes go through the
 * pointers. The note factor is derived from length and type and does not follow them by itself:
 * the constructor, loading through SerializeSettings and OnValueChanged each recompute it, and
 * GetPeriodSamples relies on that.
 */
#include "audio/YAudioPluginHostSync.h"

#include <cmath>

#include "core/YException.h"
#include "core/YTranslation.h"
#include "gui/values/YParameterTexts.h"
#include "io/YXmlArchive.h"
#include "io/YXmlItem.h"

const char* const YAudioPluginHostSync::kLengthTexts[kLengthCount] = {
    "128", "64", "32", "16", "8", "4", "2", "1", "1 / 2", "1 / 4", "1 / 8", "1 / 16", "1 / 32", "1 / 64", "1 / 128",
};
// Each entry is half the length at the same index of kLengthTexts: the default index 9 reads "1 /
// 8" here and "1 / 4" there. Settings store the index, never the text.
const char* const YAudioPluginHostSync::kAlternativeLengthTexts[kLengthCount] = {
    "64", "32", "16", "8", "4", "2", "1", "1 / 2", "1 / 4", "1 / 8", "1 / 16", "1 / 32", "1 / 64", "1 / 128", "1 / 256",
};
const char* const YAudioPluginHostSync::kTypeTexts[kTypeCount] = {"Straight", "Triplets", "Dotted"};

namespace {

YString Key(const char* base, const YString& suffix) {
    YString key(base);
    key.Append(suffix);
    return key;
}

// Compares in 64 bits and narrows only a value already between lo and hi, so a huge number from a
// file cannot wrap round into a valid index.
int32 Clamp(int64 v, int32 lo, int32 hi) { return v < lo ? lo : (v > hi ? hi : int32(v)); }

YString Translated(const char* text) { return YTranslate(YString::FromText(text)); }

void Describe(YPluginParameter& p, const char* displayName, const char* help) {
    p.displayName = Translated(displayName);
    p.help = Translated(help);
}

// Stores only the pointer to the texts, so the table has to outlive the record, as the static
// tables here do. The record's previous value is lost: value becomes both the default and the
// current index.
void MakeList(YPluginParameter& p, const YString& key, const char* const* texts, int32 count, int32 value) {
    p.type = YPluginParameter::kEnumeration;
    p.name = key;
    p.textCallback = nullptr;
    p.enumeration.names = texts;
    p.enumeration.count = count;
    p.enumeration.defaultIndex = value;
    p.enumeration.value = value;
}

}  // namespace

// The base is constructed before the records, so it receives their addresses while they hold no
// values yet. The body sets the defaults, "1 / 4", "Straight" and a phase of 0.25, before the
// factor is computed from them.
YAudioPluginHostSync::YAudioPluginHostSync()
    : YNoteLength(&lengthRecord, &typeRecord), enabledParameter(&enabledRecord), phaseParameter(&phaseRecord) {
    lengthRecord.enumeration.value = 9;
    typeRecord.enumeration.value = 0;
    phaseRecord.real.value = 0.25;
    // The factor must be usable before the owner first updates it.
    UpdateNoteFactor();
}

YAudioPluginHostSync::~YAudioPluginHostSync() { DetachFromEvents(); }

void YAudioPluginHostSync::BindCommon(YPluginParameter* enabledTarget, YPluginParameter* lengthTarget,
                                      YPluginParameter* typeTarget, const YString& suffix, bool alternative) {
    // All pointers are checked before the first is stored, so a refused call leaves the earlier
    // binding as it was. BindParameters checks its phase pointer ahead of this call for the same
    // reason.
    if (enabledTarget == nullptr || lengthTarget == nullptr || typeTarget == nullptr)
        throw YException(YString(), YString("Synchronization needs its parameter records."),
                         YException::kInvalidArgument);
    enabledParameter = enabledTarget;
    lengthParameter = lengthTarget;
    typeParameter = typeTarget;

    YPluginParameter& e = *enabledTarget;
    e.type = YPluginParameter::kExternalSwitch;
    e.name = Key("sync", suffix);
    e.flags = uint8(e.flags & ~0x80);
    // The switch points straight at this object's enabled member, so the object must stay at its
    // address for as long as the record is in use. The state at binding time becomes the default.
    e.externalSwitch.value = &enabled;
    e.externalSwitch.defaultValue = enabled;
    e.externalSwitch.icon = nullptr;
    Describe(e, "Synchronization",
             "<name>Synchronization</name> panel contains parameters for to-host synchronization.");

    MakeList(*lengthTarget, Key("synclength__", suffix), alternative ? kAlternativeLengthTexts : kLengthTexts,
             kLengthCount, 9);
    Describe(*lengthTarget, "Length", "<name>Length</name> defines note length, therefore speed.");
    MakeList(*typeTarget, Key("synctype", suffix), kTypeTexts, kTypeCount, 0);
    Describe(*typeTarget, "Type", "<name>Type</name> defines note type, such as straight notes or triplets.");
}

void YAudioPluginHostSync::BindParameters(YPluginParameter* enabledTarget, YPluginParameter* lengthTarget,
                                          YPluginParameter* typeTarget, YPluginParameter* phaseTarget,
                                          const YString& suffix, bool alternative) {
    if (phaseTarget == nullptr)
        throw YException(YString(), YString("Synchronization needs its parameter records."),
                         YException::kInvalidArgument);
    BindCommon(enabledTarget, lengthTarget, typeTarget, suffix, alternative);
    // Length, type and phase side by side.
    enabledTarget->externalSwitch.perRow = 3;
    phaseParameter = phaseTarget;
    YPluginParameter& p = *phaseTarget;
    p.type = YPluginParameter::kReal;
    p.name = Key("syncphase", suffix);
    Describe(p, "Phase", "<name>Phase</name> defines phase offset of the to-host synchronization.");
    p.format = YString();
    p.textCallback = YDegreesParameterText;
    p.real.minimum = 0.0;
    p.real.maximum = 1.0;
    p.real.defaultValue = 0.25;
    p.real.value = 0.25;
    p.real.applied = 0.25;
}

void YAudioPluginHostSync::BindParametersNoPhase(YPluginParameter* enabledTarget, YPluginParameter* lengthTarget,
                                                 YPluginParameter* typeTarget, const YString& suffix,
                                                 bool alternative) {
    BindCommon(enabledTarget, lengthTarget, typeTarget, suffix, alternative);
    // The suffix tells the groups of a plug-in with several synchronisations apart.
    YString displayName = Translated("Synchronization ");
    // Replaces the plain name BindCommon has just set; with a suffix of "2" the untranslated name
    // is "Synchronization 2".
    displayName.Append(suffix);
    enabledTarget->displayName = displayName;
    enabledTarget->externalSwitch.perRow = 2;
    phaseParameter = nullptr;
}

int32 YAudioPluginHostSync::GetPeriodSamples(double tempo, double sampleRate) const {
    // A tempo of 0 has no finite period.
    if (enabled == 0 || !(tempo > 0.0))
        return 0;
    // 240 / tempo is the duration of four beats in seconds, shared among noteFactor notes. A
    // factor of 4 at tempo 120 and 48000 samples per second gives 240 * 48000 / 480 = 24000
    // samples, half a second.
    const double samples = std::trunc(240.0 * sampleRate / (tempo * noteFactor));
    // The negated comparison also turns NaN into 0, besides periods shorter than one sample.
    if (!(samples > 0.0))
        return 0;
    return samples >= 2147483647.0 ? 2147483647 : int32(samples);
}

// The two keys count from different origins: a stored 5 becomes index 9 under the first and index
// 8 under the second. With neither present the length keeps its value.
bool YAudioPluginHostSync::LoadLegacyLength(YXmlItem& item) {
    bool found = false;
    if (item.HasAttribute(YString("parametersynclength"))) {
        lengthParameter->enumeration.value = int32(YLenientInteger(item.GetCachedAttribute()) + 4);
        found = true;
    }
    if (item.HasAttribute(YString("parametersynclength_"))) {
        lengthParameter->enumeration.value = int32(YLenientInteger(item.GetCachedAttribute()) + 3);
        found = true;
    }
    return found;
}

void YAudioPluginHostSync::SerializeSettings(const YXmlArchive& archive) {
    YXmlItem& item = *archive.item;
    const YString kEnabled("Enabled"), kLength("Length"), kType("Type"), kPhase("Phase");
    if (archive.saving) {
        // Off, type 0 and phase 0.25 are saved as a missing attribute; removing it clears what an
        // earlier save may have left in the same item.
        if (enabled != 0)
            item.SetAttribute(kEnabled, YString("1"));
        else
            item.RemoveAttribute(kEnabled);
        // The length is kept relative to index 7 ("1"), so index 9 is saved as 2 and loading adds
        // the 7 back.
        item.SetAttribute(kLength, YString::FromInt64(int64(lengthParameter->enumeration.value) - 7, 10, 0, u' '));
        if (typeParameter->enumeration.value != 0)
            item.SetAttribute(kType, YString::FromInt64(typeParameter->enumeration.value, 10, 0, u' '));
        else
            item.RemoveAttribute(kType);
        if (phaseParameter != nullptr) {
            const double phase = phaseParameter->real.value;
            // Doubles next to 0.25 lie much further away than 1e-50, so only exactly 0.25 counts
            // as the default.
            if (std::fabs(phase - 0.25) < 1e-50)
                item.RemoveAttribute(kPhase);
            else
                item.SetAttribute(kPhase, YString::FromDouble(phase, 12));
        }
        return;
    }
    // Loading replaces every setting, even when its attribute is missing. A missing length reads
    // as "0" and gives index 7, not the constructor's 9.
    enabled = item.HasAttribute(kEnabled) && YLenientInteger(item.GetCachedAttribute()) != 0 ? 1 : 0;
    // Indexes outside the tables are kept within them.
    lengthParameter->enumeration.value =
        Clamp(YLenientInteger(item.GetAttribute(kLength, YString("0"))) + 7, 0, kLengthCount - 1);
    typeParameter->enumeration.value =
        item.HasAttribute(kType) ? Clamp(YLenientInteger(item.GetCachedAttribute()), 0, kTypeCount - 1) : 0;
    if (phaseParameter != nullptr)
        phaseParameter->real.value = item.HasAttribute(kPhase) ? YString::ToDouble(item.GetCachedAttribute()) : 0.25;
    UpdateNoteFactor();
}

// The factor is refreshed first so that handlers already see the new note length. Clearing the
// processor on a copy leaves the caller's parameters unchanged.
void YAudioPluginHostSync::OnValueChanged(YOnNotifyParams* params) {
    UpdateNoteFactor();
    // The change event has no processor: its handlers run now.
    YOnNotifyParams copy = *params;
    copy.processor = nullptr;
    OnChange.Fire(&copy);
}
