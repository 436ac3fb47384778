#pragma once

#include "app/YSynchronization.h"
#include "core/YList.h"
#include "core/YTypes.h"
#include "editors/graph/YEnvelopePoints.h"
#include "vector/YFftReal.h"

class YXmlItem;

// The reshaping operations of a generator, applied after the blend.
struct YSignalShapeParameters {
    static constexpr int32 kHarmonics = 7;

    // -1..1 each.
    double skew = 0.0;
    double fullSkew = 0.0;
    double halve = 0.0;
    // The harmonics 2 .. 8: amplitudes -1..1, phases as fractions of a cycle.
    double harmonics[kHarmonics] = {};
    double harmonicPhases[kHarmonics] = {};
    bool transformEnabled = false;
    bool amplitudeTransformEnabled = false;
    // Target position to source position over 0..1, and value to value over
    // -1..1; both start as the identity with fixed end points.
    YEnvelopePoints transform;
    YEnvelopePoints amplitudeTransform;

    YSignalShapeParameters();
    YSignalShapeParameters(const YSignalShapeParameters&) = delete;
    YSignalShapeParameters& operator=(const YSignalShapeParameters&) = delete;

    void CopyFrom(const YSignalShapeParameters& other);
};

// One cycle of a waveform, 8192 samples, composed from a blend of the
// standard shapes, a custom shape, a step sequencer, reshaping operations,
// harmonics, smoothing and two transfer curves. Settings are changed
// directly; RebuildTables computes the wave from them.
class YSignalGenerator {
public:
    static constexpr int32 kLength = 8192;
    static constexpr int32 kMaxSteps = 32;
    static constexpr int32 kHarmonics = YSignalShapeParameters::kHarmonics;

    // The cached smoothing kernel and the FFT plan it runs through.
    struct Smoothing {
        int32 halfWidth = 1;
        YList<float> kernel;
        YList<float> work;
        int32 spectrumLength = 0;
        struct Plan {
            int32 length = 0;
            bool scale = true;
            float inverseLength = 0.0f;
            float gain = 1.0f;
            int32 order = 0;
            FFTSpec_R_32f* spec = nullptr;
            uint8* buffer = nullptr;
        } plan;
        YList<float> kernelSpectrum;
        double kernelSum = 0.0;
    };

    float waveTable[kLength + 1];
    float mixTable[kLength];
    float scratchTable[kLength];
    float stepTable[kLength];
    double shapePosition;
    YEnvelopePoints customShape;
    double envelopeDepth = 0.0;
    float stepItems[kMaxSteps];
    int32 stepItemCount = 8;
    double stepDepth = 0.0;
    double smoothness = 0.0;
    Smoothing smoothing;
    bool integrated = false;
    YLock lock;
    YSignalShapeParameters shapeParameters;

    YSignalGenerator();
    ~YSignalGenerator();
    YSignalGenerator(const YSignalGenerator&) = delete;
    YSignalGenerator& operator=(const YSignalGenerator&) = delete;

    // Every setting, the tables and the smoothing kernel; the FFT plan is
    // made again when it is needed.
    void CopyFrom(const YSignalGenerator& other);

    // Throws "Could not acquire mutex." when the lock cannot be taken.
    void RebuildTables();
    // The wave at a phase in cycles (wrapped into one cycle). Takes no lock.
    double ValueAt(double phase) const;
    // Replaces the wave by its running sum mapped onto -1..1; with crossfade
    // the end of the cycle is faded into its start.
    void Integrate(bool crossfade);
    // Maps the wave onto -1..1.
    void Normalize();

    void SaveToXml(YXmlItem& element);
    void LoadFromXml(YXmlItem& element);

    // The generator that an editor built over this one changes: this one,
    // or another that an owner points to. Attached marks settings that an
    // editor copies. Neither is copied, saved or loaded.
    YSignalGenerator* target = this;
    bool attached = false;

private:
    void ComposeMix();
    void ApplySkews();
    void ApplyHalve();
    void ApplyHarmonics();
    void ApplyTransform();
    void Smooth();
    void BuildKernel(double width);
    void SmoothByFft(int32 r, int32 n);
    void FreePlan();
    void RenderCurve(const YEnvelopePoints& points, float* out, double step);
};
