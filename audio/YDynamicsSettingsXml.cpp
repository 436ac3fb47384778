/*
 * Saves and loads the compressor-style settings and the side-chain settings as attributes of one
 * XML item. Both Serialize methods run a single list of attribute names for either direction, and
 * the Field helper picks writing or reading from the archive's saving flag. Loading overwrites
 * just what the item holds, so the members need their defaults beforehand. The attribute names
 * often differ from the member names, and they are what ties stored settings to the code.
 */
#include "audio/YDynamicsProcessor.h"
#include "core/YEnumNames.h"
#include "io/YXmlArchive.h"
#include "io/YXmlItem.h"

namespace {

// One attribute in one direction; loading leaves the member alone when the
// item lacks the attribute.
class Field {
public:
    // The item pointer is dereferenced here, so it must not be null, and the item must outlive the
    // Field, which keeps a reference to it.
    explicit Field(const YXmlArchive& archive) : saving_(archive.saving), item_(*archive.item) {}

    // GetCachedAttribute takes no name and relies on the HasAttribute call just before it, so
    // nothing may come between the two.
    void Number(const char* name, double& value) {
        if (saving_)
            item_.SetAttribute(YString(name), YString::FromDouble(value, 12));
        else if (item_.HasAttribute(YString(name)))
            value = YString::ToDouble(item_.GetCachedAttribute());
    }
    // Loading accepts nonzero numbers other than 1 as true.
    void Flag(const char* name, bool& value) {
        if (saving_)
            item_.SetAttribute(YString(name), YString(value ? "1" : "0"));
        else if (item_.HasAttribute(YString(name)))
            value = YLenientInteger(item_.GetCachedAttribute()) != 0;
    }
    void Whole(const char* name, int32& value) {
        if (saving_)
            item_.SetAttribute(YString(name), YString::FromInt64(value, 10, 0, u' '));
        else if (item_.HasAttribute(YString(name)))
            value = int32(YLenientInteger(item_.GetCachedAttribute()));
    }
    // An enumeration member as its word. A value outside the table has no
    // word and is saved as its number, which reads back as the first value.
    template <class E>
    void Word(const char* name, int32& value, int32 count, E (*parse)(const YString&)) {
        // The range test comes before the cast to E. With a count of 3, the value 2 is saved as
        // its word and 3 as the number.
        if (saving_) {
            item_.SetAttribute(YString(name), value >= 0 && value < count
                                                  ? YEnumName(E(value))
                                                  : YString::FromInt64(value, 10, 0, u' '));
        } else if (item_.HasAttribute(YString(name))) {
            value = int32(parse(item_.GetCachedAttribute()));
        }
    }

private:
    bool saving_;
    YXmlItem& item_;
};

// The return types of these wrappers fix E in Word, and with it the YEnumName call used for
// saving.
YAttackReleaseSpeed::Enum ParseSpeed(const YString& text) { return YDynamicsSpeed::Parse(text); }
YShapeMode::Enum ParseShape(const YString& text) { return YDynamicsShape::Parse(text); }
YReleaseTimeMode::Enum ParseReleaseTimeMode(const YString& text) { return YReleaseTimeMode::Parse(text); }

}  // namespace

void YDynamicsSettings::Serialize(const YXmlArchive& archive) {
    Field f(archive);
    f.Number("DryWet", mix);
    f.Number("GainIn", inputGain);
    f.Number("GainOut", outputGain);
    f.Number("Attack", attackTime);
    f.Number("Release", releaseTime);
    f.Number("AutoReleaseSpeed", releaseAdaptRate);
    f.Number("Threshold", threshold);
    f.Number("RMSLength", smoothingTime);
    f.Number("PeakHold", peakDecayTime);
    f.Flag("TrueRMS", rmsWindow);
    f.Word("ReleaseTimeMode", releaseMode, 6, &ParseReleaseTimeMode);
    f.Word("AttackMode", attackShape, 8, &ParseSpeed);
    // "ReleaseMode" holds the release shape, while the release mode itself is stored as
    // "ReleaseTimeMode" above.
    f.Word("ReleaseMode", releaseShape, 8, &ParseSpeed);
    f.Word("ShapeMode", curveDomain, 3, &ParseShape);
    f.Flag("EnableShowMode", useCurveB);
}

void YDynamicsSideChainSettings::Serialize(const YXmlArchive& archive, bool withFilter) {
    Field f(archive);
    f.Number("LinkChannels", link);
    f.Flag("EnabledSideChain", sideChainFilters);
    f.Flag("SideChainPlay", listen);
    f.Flag("SideChainSecondaryChannel", externalSideChain);
    // Without the filter part the three members are neither written nor read, so loading leaves
    // them as they were.
    if (withFilter) {
        f.Number("SideChainMinF", highPassFrequency);
        f.Number("SideChainMaxF", lowPassFrequency);
        f.Number("SideChainResonance", lowPassQ);
    }
    f.Whole("LookAheadDelay", lookahead);
    f.Flag("TrueRMS", rmsWindow);
    f.Flag("DynamicsPsychoAcousticPrefiltering", weighting);
    f.Flag("ThreePhaseFiltering", quadratureDetector);
}
