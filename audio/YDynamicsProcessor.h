#pragma once

#include <vector>

#include "audio/YDynamicsSteps.h"
#include "audio/YFilterDesign.h"
#include "core/YTypes.h"

struct YXmlArchive;

// Settings of a dynamics processor; times in seconds, gains as factors,
// levels as linear amplitude. The transfer curves give the output level for
// an input level, expressed in the curve domain (linear, square root or
// decimal logarithm of both axes).
struct YDynamicsSettings {
    double mix = 1.0;
    double inputGain = 1.0;
    double outputGain = 1.0;
    double sampleRate = 44100.0;
    double attackTime = 0.01;
    double releaseTime = 0.1;
    double releaseAdaptRate = 0.0;
    double threshold = 0.0;
    double smoothingTime = 0.0;
    double peakDecayTime = 0.0;
    bool rmsWindow = false;  // overwritten with the processor's own setting
    int32 releaseMode = 0;
    int32 attackShape = 3;
    int32 releaseShape = 1;
    int32 curveDomain = 0;
    bool useCurveB = false;
    YEnvelopeCurve* curveA = nullptr;
    YEnvelopeCurve* curveB = nullptr;  // falls back to curveA when null

    // Writes the settings into the archive item's attributes or reads back
    // those present ("DryWet", "GainIn", "GainOut", "Attack", "Release",
    // "AutoReleaseSpeed", "Threshold", "RMSLength", "PeakHold", "TrueRMS",
    // "ReleaseTimeMode", "AttackMode", "ReleaseMode", "ShapeMode",
    // "EnableShowMode"). The sample rate and the curves are not stored.
    void Serialize(const YXmlArchive& archive);
};

// The channel-link, side-chain and look-ahead settings of a dynamics
// plug-in, in the order the processor takes them.
struct YDynamicsSideChainSettings {
    double link = 1.0;
    bool sideChainFilters = false;
    bool listen = false;
    bool externalSideChain = false;
    double highPassFrequency = 20.0;
    double lowPassFrequency = 20000.0;
    double lowPassQ = 0.707;
    int32 lookahead = 0;
    bool rmsWindow = true;
    bool weighting = false;
    bool quadratureDetector = false;

    // As YDynamicsSettings::Serialize; the three side-chain filter values
    // take part only withFilter.
    void Serialize(const YXmlArchive& archive, bool withFilter);
};

// Multichannel level-dependent gain stage. The channel states live with the
// caller and are passed to every call; set-up may run between any two blocks,
// after which every channel is prepared again.
class YDynamicsProcessor : public YDynamicsShapeCurves {
public:
    double mix = 1.0;
    double dryGain = 0.0;
    double inputGain = 1.0;
    double outputGain = 1.0;
    double wetGain = 1.0;
    double inverseGain = 1.0;
    bool rmsWindowActive = false;
    bool noSmoothing = true;
    double smoothingSamples = 0.0;
    double smoothingInput = 1.0;
    double smoothingFeedback = 0.0;
    double peakDecay = 0.0;
    double attackCoefficient = 0.0;
    int32 releaseMode = 0;
    double fixedReleaseCoefficient = 0.0;
    YDynamicsReleaseParameters releaseParameters;
    YDynamicsModeStep modeStep = nullptr;
    YDynamicsStep attackStep = nullptr;
    YDynamicsStep releaseStep = nullptr;
    int32 curveDomain = 0;
    YEnvelopeCurve* curveA = nullptr;
    YEnvelopeCurve* curveB = nullptr;
    YDynamicsGainStep gainStepA = nullptr;
    YDynamicsGainStep gainStepB = nullptr;

    bool gainOnly = false;
    double link = 1.0;
    bool sideChainFilters = false;
    bool listen = false;
    bool externalSideChain = false;
    double highPassFrequency = 20.0;
    double lowPassFrequency = 20000.0;
    double lowPassQ = 0.707;
    int32 lookahead = 0;
    bool rmsWindow = true;
    bool weighting = false;
    bool quadratureDetector = false;
    YBiquadSectionFloat sideLowPass;
    YBiquadSectionFloat sideHighPass;
    bool lowPassActive = false;
    bool highPassActive = false;
    bool useSideChainInput = false;
    YBiquadSection weightingBands[4];
    YAllPassPairBank allPassPairs;
    bool lookaheadActive = false;

    // Throws for settings it cannot run (before changing anything): a sample
    // rate that is not positive and finite, a shape, release mode or domain
    // out of range, a negative or non-finite time, a missing transfer or shaping curve.
    void Setup(YDynamicsSettings& s);
    void DesignDetectorFilters(double sampleRate);
    void PrepareChannel(YDynamicsChannel& c);
    void Process(float** in, float** out, float** sideChain, int count, int channels, YDynamicsChannel** states);
    void ApplyLink(int channels, YDynamicsChannel** states);
    void ProcessSilence(int count, int channels, YDynamicsChannel** states);
    bool IsSilent(YDynamicsChannel** states, int channels);

    void ApplyGain(const float* const* detector, float** out, int count, int channels, YDynamicsChannel** states);
    void ComputeGain(float* w, int count, YDynamicsChannel& c);
    void FollowLevel(float* w, int count, YDynamicsChannel& c);

private:
    bool setUp = false;
    bool detectorFiltersDesigned = false;
    std::vector<float> domainValues, tens, gains;
    std::vector<float> outA, outB, scratch;
    std::vector<std::vector<float>> linkedGains;
    bool DetectorPrepared() const;
};
