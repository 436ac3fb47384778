/*
 * Builds one 8192-sample cycle of a waveform from the generator's settings and reads it back with
 * interpolation. RebuildTables runs the stages in a fixed order: ComposeMix blends steps, custom
 * curve and standard shapes into mixTable, the skews, halving, harmonics, position curve and
 * smoothing rework it in turn, and the scaled result lands in waveTable. The stages share
 * scratchTable and stepTable as work buffers, so they must run one after another under the lock. A
 * changed setting reaches ValueAt only after RebuildTables has run. Integrate and Normalize rework
 * waveTable alone, so the next rebuild discards their result.
 */
#include "audio/YSignalGenerator.h"

#include <cmath>
#include <cstring>

#include "audio/YAudioLoops.h"
#include "core/YException.h"
#include "editors/graph/YEnvelopeComputer.h"
#include "editors/graph/YEnvelopeGraph.h"
#include "gui/values/YSignalShapes.h"
#include "vector/YVectorBasics.h"
#include "vector/YVectorMemory.h"
#include "vector/YVectorStatistics.h"

namespace {

constexpr int32 N = YSignalGenerator::kLength;
// Depths from here up count as full, which lets ComposeMix leave out layers whose weight would be
// next to nothing.
constexpr double kFull = 1.0 - 1e-5;

// An index into one cycle, for any integer.
int32 Wrap(int64 j) {
    const int64 m = j % N;
    // The % operator keeps the sign of the dividend, so -1 stays -1 here and is moved up to 8191,
    // while 8192 gives 0.
    return int32(m < 0 ? m + N : m);
}

// The interpolated read of a cycle at position t, in double, stored as float.
float ReadAt(const float* table, double t) {
    // Far outside any cycle the position carries no fraction worth keeping.
    if (!(std::fabs(t) < 1e15))
        t = 0.0;
    // At t = 2457.6 the result is 0.4 of sample 2457 plus 0.6 of sample 2458; at t = 8191 the
    // neighbour wraps to sample 0. A NaN position fails the test above and reads sample 0.
    const double j = std::trunc(t);
    const double d = t - j;
    const int32 a = Wrap(int64(j));
    const int32 b = Wrap(int64(j) + 1);
    return float(double(table[a]) * (1.0 - d) + d * double(table[b]));
}

void Copy(const float* src, float* dst, int32 n) { ippsCopy_32f(src, dst, n); }

// stepItemCount can be set directly, so the limits keep ComposeMix from dividing by zero and from
// reading past the 32 step items: 0 becomes 1, 40 becomes 32.
int32 ClampStepCount(int32 count) { return count < 1 ? 1 : (count > YSignalGenerator::kMaxSteps ? YSignalGenerator::kMaxSteps : count); }

}  // namespace

YSignalShapeParameters::YSignalShapeParameters() {
    transform.maxX = 1.0;
    transform.maxY = 1.0;
    transform.AddEndPoints(0.0, 1.0);
    amplitudeTransform.minX = -1.0;
    amplitudeTransform.maxX = 1.0;
    amplitudeTransform.minY = -1.0;
    amplitudeTransform.maxY = 1.0;
    amplitudeTransform.AddEndPoints(-1.0, 1.0);
}

void YSignalShapeParameters::CopyFrom(const YSignalShapeParameters& other) {
    if (&other == this)
        return;
    skew = other.skew;
    fullSkew = other.fullSkew;
    halve = other.halve;
    for (int32 i = 0; i < kHarmonics; ++i) {
        harmonics[i] = other.harmonics[i];
        harmonicPhases[i] = other.harmonicPhases[i];
    }
    transformEnabled = other.transformEnabled;
    amplitudeTransformEnabled = other.amplitudeTransformEnabled;
    YCopyEnvelopePoints(transform, other.transform);
    YCopyEnvelopePoints(amplitudeTransform, other.amplitudeTransform);
}

YSignalGenerator::YSignalGenerator() : shapePosition(kDefaultSignalShapePosition) {
    // The kernel of half-width 1.
    const float e = float(std::exp(-4.0));
    // These are the weights BuildKernel(1.0) gives: e^-4, 1 and e^-4, divided by their sum of
    // about 1.037 so that a constant wave keeps its level.
    smoothing.kernelSum = 2.0 * double(e) + 1.0;
    const float scale = float(1.0 / smoothing.kernelSum);
    smoothing.kernel.Add(e * scale);
    smoothing.kernel.Add(1.0f * scale);
    smoothing.kernel.Add(e * scale);

    // ComposeMix blends from the shape tables, so this has to come before the RebuildTables call
    // at the end.
    YBuildSignalShapes();

    customShape.maxX = 1.0;
    customShape.maxY = 1.0;
    // Both ends sit at 0, so the cycle joins without a jump. The inner points go in at indices 1
    // and 2 to keep the positions ascending: 0, 0.25, 0.75, 1.
    customShape.AddEndPoints(0.0, 0.0);
    customShape.Point(0).flags |= YEnvelopePoint::FixedY;
    customShape.Point(1).flags |= YEnvelopePoint::FixedY;
    customShape.minY = -1.0;
    customShape.points.Insert(1, new YEnvelopePoint(0.25, 1.0));
    customShape.points.Insert(2, new YEnvelopePoint(0.75, -1.0));

    for (int32 i = 0; i < kMaxSteps; ++i)
        stepItems[i] = (i & 1) == 0 ? 1.0f : -1.0f;
    std::memset(waveTable, 0, sizeof waveTable);
    std::memset(mixTable, 0, sizeof mixTable);
    std::memset(scratchTable, 0, sizeof scratchTable);
    std::memset(stepTable, 0, sizeof stepTable);
    RebuildTables();
}

YSignalGenerator::~YSignalGenerator() { FreePlan(); }

// Leaves the plan empty, which makes SmoothByFft build a new one. Zeroing spectrumLength also
// marks the kernel's spectrum as out of date.
void YSignalGenerator::FreePlan() {
    if (smoothing.plan.spec != nullptr)
        ippsFFTFree_R_32f(smoothing.plan.spec);
    ippFree(smoothing.plan.buffer);
    smoothing.plan.spec = nullptr;
    smoothing.plan.buffer = nullptr;
    smoothing.plan.length = 0;
    smoothing.spectrumLength = 0;
}

void YSignalGenerator::CopyFrom(const YSignalGenerator& other) {
    if (&other == this)
        return;
    // Only this generator's lock is held, so the caller has to keep other unchanged during the
    // copy.
    YSynchronizerScope guard(lock);
    std::memcpy(waveTable, other.waveTable, sizeof waveTable);
    std::memcpy(mixTable, other.mixTable, sizeof mixTable);
    std::memcpy(scratchTable, other.scratchTable, sizeof scratchTable);
    std::memcpy(stepTable, other.stepTable, sizeof stepTable);
    shapePosition = other.shapePosition;
    YCopyEnvelopePoints(customShape, other.customShape);
    envelopeDepth = other.envelopeDepth;
    std::memcpy(stepItems, other.stepItems, sizeof stepItems);
    stepItemCount = other.stepItemCount;
    stepDepth = other.stepDepth;
    smoothness = other.smoothness;
    // Each generator frees its own plan, so the pointers must not be copied from other. This also
    // drops the old spectrum, which would not match the kernel copied below.
    FreePlan();
    smoothing.halfWidth = other.smoothing.halfWidth;
    smoothing.kernel.SetCount(0);
    for (int32 i = 0; i < other.smoothing.kernel.count; ++i)
        smoothing.kernel.Add(other.smoothing.kernel.items[i]);
    smoothing.kernelSum = other.smoothing.kernelSum;
    integrated = other.integrated;
    shapeParameters.CopyFrom(other.shapeParameters);
}

// Writes N curve values from position 0 on. A step of 1/8192 stops one sample short of 1, where
// the next cycle begins; 1/8191 puts the last sample exactly on 1.
void YSignalGenerator::RenderCurve(const YEnvelopePoints& points, float* out, double step) {
    YEnvelopeComputer computer;
    computer.Build(points);
    computer.Render(out, 0.0, step, N);
}

// Blends shape and custom curve by envelopeDepth, then that blend and the steps by stepDepth. With
// stepDepth 0.25 and envelopeDepth 0.5 the shape weighs 0.75 * 0.5 = 0.375, the curve 0.375 and
// the steps 0.25. Layers of negligible weight are not rendered.
void YSignalGenerator::ComposeMix() {
    const double d = stepDepth;
    const double e = envelopeDepth;
    const bool fullD = d >= kFull;
    const bool fullE = e >= kFull;
    const int32 count = ClampStepCount(stepItemCount);

    if (d >= 1e-5) {
        float* stairs = fullD ? mixTable : stepTable;
        int32 begin = 0;
        for (int32 i = 0; i < count; ++i) {
            // Each end is computed from the whole cycle, so rounding does not add up and the last
            // step ends at 8192: three steps end at 2730, 5461 and 8192.
            const int32 end = int32(std::trunc(8192.0 * double(i + 1) / double(count)));
            // The depth is already part of the level, which is why the stairs are later added with
            // a factor of 1.
            const float level = float(double(stepItems[i]) * d);
            for (int32 j = begin; j < end; ++j)
                stairs[j] = level;
            begin = end;
        }
    }
    if (fullD)
        return;

    int32 k = 0;
    const double f = YSplitTablePosition(shapePosition, &k);
    auto shapeMix = [&]() {
        YAudioLoops::MultiplyAndAddArrays(mixTable, YSignalShapeTables[k], float(1.0 - f), YSignalShapeTables[k + 1],
                                          float(f), N);
    };

    if (fullE && d < 1e-5) {
        RenderCurve(customShape, mixTable, 1.0 / 8192.0);
    } else if (d < 1e-5 && e < 1e-5) {
        shapeMix();
    } else if (fullE) {
        // The stairs move to mixTable first because the curve is then rendered over stepTable.
        Copy(stepTable, mixTable, N);
        RenderCurve(customShape, stepTable, 1.0 / 8192.0);
        YAudioLoops::MultiplyAddSrcDst(mixTable, stepTable, N, float(1.0 - d));
    } else {
        shapeMix();
        if (e > 1e-5) {
            RenderCurve(customShape, scratchTable, 1.0 / 8192.0);
            YAudioLoops::MultiplyAndAddArrays(mixTable, mixTable, float(1.0 - e), scratchTable, float(e), N);
        }
        if (d > 1e-5)
            YAudioLoops::MultiplyAndAddArrays(mixTable, mixTable, float(1.0 - d), stepTable, 1.0f, N);
    }
}

// Both skews move the read position and keep the sample values. They read from a copy in
// scratchTable, since mixTable is overwritten along the way.
void YSignalGenerator::ApplySkews() {
    const YSignalShapeParameters& shape = shapeParameters;
    if (!(std::fabs(shape.skew) < 1e-50)) {
        Copy(mixTable, scratchTable, N);
        const double k = std::pow(3.0, shape.skew);
        for (int32 i = 0; i < N; ++i) {
            const double x = double(i) / 8191.0;
            // This cubic keeps 0, 0.5 and 1 in place and has slope k at both ends. With skew 1, k
            // is 3 and x = 0.25 reads at 0.4375; with skew -1 the slope is 1/3.
            const double p = (2.0 * k - 2.0) * x * x * x + (3.0 - 3.0 * k) * x * x + k * x;
            mixTable[i] = ReadAt(scratchTable, double(float(p)) * 8191.0);
        }
    }
    if (!(std::fabs(shape.fullSkew) < 1e-50)) {
        Copy(mixTable, scratchTable, N);
        const double e = std::pow(10.0, std::fabs(shape.fullSkew));
        for (int32 i = 0; i < N; ++i) {
            const double x = double(i) / 8191.0;
            // A negative value mirrors the positive curve. At fullSkew 1 the exponent is 10, so
            // the middle of the cycle reads near sample 8, and at -1 near sample 8183.
            const double t = shape.fullSkew > 0.0 ? std::pow(x, e) * 8191.0 : (1.0 - std::pow(1.0 - x, e)) * 8191.0;
            mixTable[i] = ReadAt(scratchTable, t);
        }
    }
}

void YSignalGenerator::ApplyHalve() {
    const YSignalShapeParameters& shape = shapeParameters;
    if (std::fabs(shape.halve) < 1e-50)
        return;
    // Beyond -1..1 a half-cycle would get no room at all.
    const double h0 = shape.halve < -1.0 ? -1.0 : (shape.halve > 1.0 ? 1.0 : shape.halve);
    if (std::isnan(h0))
        return;
    // The factor 4094 leaves at least two samples to each half. A value of 0.5 gives h = 2047, so
    // the first half-cycle fills 6143 samples and the second 2049.
    const int32 h = int32(std::trunc(h0 * 4094.0));
    if (h == 0)
        return;
    Copy(mixTable, scratchTable, N);
    const int32 split = 4096 + h;
    // One half-cycle of the source stretched onto a part of the cycle.
    auto stretch = [&](const float* half, float* out, int32 size) {
        out[0] = half[0];
        if (size < 2)
            return;
        const int32 n = size - 1;
        // The step maps the first and last output samples onto samples 0 and 4095 of the half. The
        // last one is set directly after the loop, free of the rounding that position gathers.
        const double s = 4095.0 / double(n);
        double position = 0.0;
        for (int32 k = 1; k < n; ++k) {
            position += s;
            // The cap keeps half[j + 1] inside the half's 4096 samples.
            int32 j = int32(position);
            if (j > 4094)
                j = 4094;
            const double d = position - double(j);
            out[k] = float(double(half[j]) * (1.0 - d) + d * double(half[j + 1]));
        }
        out[size - 1] = half[4095];
    };
    stretch(scratchTable, mixTable, split);
    if (N - split == 4096)
        Copy(scratchTable + 4096, mixTable + split, 4096);
    else
        stretch(scratchTable + 4096, mixTable + split, N - split);
}

void YSignalGenerator::ApplyHarmonics() {
    const YSignalShapeParameters& shape = shapeParameters;
    bool any = false;
    for (double a : shape.harmonics)
        any = any || !(std::fabs(a) < 1e-50);
    if (!any)
        return;
    // Every harmonic reads this copy of the wave, so one harmonic is not fed into the next.
    Copy(mixTable, scratchTable, N);
    for (int32 n = 2; n <= 8; ++n) {
        const double a = shape.harmonics[n - 2];
        if (std::fabs(a) < 1e-50)
            continue;
        const double phase = std::fmod(shape.harmonicPhases[n - 2], 1.0);
        if (std::fabs(phase) < 1e-50 || std::isnan(phase)) {
            const float af = float(a);
            // Stepping n samples at a time runs through the source n times per cycle; for n = 2,
            // sample 5000 reads 10000, which wraps to 1808.
            for (int32 i = 0; i < N; ++i)
                mixTable[i] += af * scratchTable[Wrap(int64(i) * n)];
        } else {
            const double p = phase * 8192.0;
            const double j0 = std::trunc(p);
            const double d = p - j0;
            for (int32 i = 0; i < N; ++i) {
                const int64 base = int64(j0) + int64(i) * n;
                const double v = (1.0 - d) * double(scratchTable[Wrap(base)]) + d * double(scratchTable[Wrap(base + 1)]);
                mixTable[i] = float(double(mixTable[i]) + a * v);
            }
        }
    }
}

void YSignalGenerator::ApplyTransform() {
    const YSignalShapeParameters& shape = shapeParameters;
    if (!shape.transformEnabled)
        return;
    Copy(mixTable, scratchTable, N);
    // stepTable is free for reuse here because ComposeMix has already mixed the stairs in.
    RenderCurve(shape.transform, stepTable, 1.0 / 8191.0);
    for (int32 i = 0; i < N; ++i)
        mixTable[i] = ReadAt(scratchTable, double(8192.0f * stepTable[i]));
}

// Fills 2r + 1 weights of a Gaussian exp(-t * t), where t reaches 2 at a distance of width
// samples. A width of 2.56 gives r = 3, seven weights and a step of 0.78125.
void YSignalGenerator::BuildKernel(double width) {
    const int32 r = int32(std::ceil(width));
    smoothing.halfWidth = r;
    smoothing.kernel.SetCount(0);
    smoothing.kernel.AddCopies(2 * r + 1, 0.0f);
    float* k = smoothing.kernel.items;
    k[r] = 1.0f;
    const double step = 2.0 / width;
    double t = 0.0;
    double sum = 0.0;
    for (int32 i = 1; i <= r; ++i) {
        t += step;
        const float v = float(std::exp(-(t * t)));
        k[r - i] = v;
        k[r + i] = v;
        sum += double(v);
    }
    // Dividing by the sum makes the weights add up to 1, so smoothing does not change the level of
    // a constant wave.
    smoothing.kernelSum = 1.0 + 2.0 * sum;
    const float scale = float(1.0 / smoothing.kernelSum);
    for (int32 i = 0; i < 2 * r + 1; ++i)
        k[i] *= scale;
    // The spectrum belongs to the previous kernel, so SmoothByFft has to compute it again.
    smoothing.spectrumLength = 0;
}

void YSignalGenerator::Smooth() {
    if (std::fabs(smoothness) < 1e-50 || !(smoothness > 0.0))
        return;
    // Wider than a whole cycle on each side the kernel would wrap onto itself.
    const double w = (smoothness < 1.0 ? smoothness : 1.0) * 256.0;
    if (w != double(smoothing.halfWidth) || smoothing.kernel.count != 2 * smoothing.halfWidth + 1)
        BuildKernel(w);
    const int32 r = smoothing.halfWidth;
    // The wave is extended by r samples on each side so that smoothing runs across the cycle's
    // seam. From r = 31 on the length is rounded up to a power of two for the FFT, which is 16384
    // for each r up to 256.
    int32 n = 2 * r + N;
    if (r >= 31) {
        int32 p = 1;
        while (p < n)
            p <<= 1;
        n = p;
    }
    smoothing.work.SetCount(0);
    smoothing.work.AddCopies(n, 0.0f);
    float* work = smoothing.work.items;
    for (int32 i = 0; i < n; ++i)
        work[i] = mixTable[Wrap(int64(i) - r)];
    if (r <= 30) {
        std::memset(mixTable, 0, sizeof mixTable);
        // Weight k is applied to the extended wave shifted by k; the centre weight k = r therefore
        // meets sample i itself.
        for (int32 k = 0; k <= 2 * r; ++k)
            YAudioLoops::MultiplyAddSrcDst(mixTable, work + k, N, smoothing.kernel.items[k]);
        return;
    }
    SmoothByFft(r, n);
}

void YSignalGenerator::SmoothByFft(int32 r, int32 n) {
    Smoothing::Plan& plan = smoothing.plan;
    if (plan.length != n || plan.spec == nullptr) {
        // The old plan goes first, and the new one is stored only once spec and buffer both exist,
        // so a throw leaves an empty plan behind and not a half-made one.
        FreePlan();
        int32 order = 0;
        while ((1 << order) < n)
            ++order;
        FFTSpec_R_32f* spec = nullptr;
        if (ippsFFTInitAlloc_R_32f(&spec, order, 8, 1) != 0 || spec == nullptr)
            throw YException(YString(), YString("Could not prepare the smoothing transform."), 0);
        int32 size = 0;
        ippsFFTGetBufSize_R_32f(spec, &size);
        uint8* buffer = nullptr;
        if (size > 0) {
            buffer = static_cast<uint8*>(ippMalloc(size));
            if (buffer == nullptr) {
                ippsFFTFree_R_32f(spec);
                throw YException(YString(), YString("Out of memory."), 0);
            }
        }
        plan.spec = spec;
        plan.buffer = buffer;
        plan.length = n;
        plan.order = order;
        plan.inverseLength = float(1.0 / double(n));
    }
    if (smoothing.spectrumLength != n) {
        smoothing.kernelSpectrum.SetCount(0);
        smoothing.kernelSpectrum.AddCopies(n, 0.0f);
        // The kernel sits at the front of a block of zeros, as long as the wave block it is
        // multiplied with.
        Copy(smoothing.kernel.items, smoothing.kernelSpectrum.items, smoothing.kernel.count);
        ippsFFTFwd_RToPerm_32f_I(smoothing.kernelSpectrum.items, plan.spec, plan.buffer);
        YAudioLoops::Add(smoothing.kernelSpectrum.items, n, 1e-15f);
        smoothing.spectrumLength = n;
    }
    float* work = smoothing.work.items;
    const float* spectrum = smoothing.kernelSpectrum.items;
    ippsFFTFwd_RToPerm_32f_I(work, plan.spec, plan.buffer);
    YAudioLoops::Add(work, n, 1e-15f);
    // In the Perm layout the first two floats are the real values at zero and at half the sample
    // rate. They are multiplied singly, the remaining n / 2 - 1 complex bins as pairs.
    work[0] *= spectrum[0];
    work[1] *= spectrum[1];
    ippsMul_32fc(reinterpret_cast<const YVecComplex32f*>(work + 2), reinterpret_cast<const YVecComplex32f*>(spectrum + 2),
                 reinterpret_cast<YVecComplex32f*>(work + 2), n / 2 - 1);
    ippsFFTInv_PermToR_32f_I(work, plan.spec, plan.buffer);
    const float factor = plan.scale ? plan.gain * plan.inverseLength : plan.gain;
    if (!(std::fabs(double(factor) - 1.0) < 1e-20))
        YAudioLoops::MultiplySrc(work, n, factor);
    // With the kernel starting at index 0, the result for sample i appears at i + 2r. The first 2r
    // values are skipped because the circular convolution mixes the block's end into them.
    Copy(work + 2 * r, mixTable, N);
}

void YSignalGenerator::RebuildTables() {
    YSynchronizerScope guard(lock);
    // Written as a negated test so that NaN also becomes 0 before ComposeMix splits the position.
    if (!(shapePosition >= 0.0))
        shapePosition = 0.0;
    else if (shapePosition > 15.0)
        shapePosition = 15.0;
    ComposeMix();
    ApplySkews();
    ApplyHalve();
    ApplyHarmonics();
    ApplyTransform();
    Smooth();

    const float peak = YAudioLoops::GetMaxAbs(mixTable, N);
    // A peak of 0.1 or more is scaled to 1. Below that the gain stays at 10, so a peak of 0.05
    // ends at 0.5 and a silent mix stays zero without a division by zero.
    const float factor = peak >= 0.1f ? 1.0f / peak : 10.0f;
    YAudioLoops::MultiplySrcDst(waveTable, mixTable, N, factor);

    if (shapeParameters.amplitudeTransformEnabled) {
        YEnvelopeComputer computer;
        computer.Build(shapeParameters.amplitudeTransform);
        for (int32 i = 0; i < N; ++i) {
            const double x = double(waveTable[i]);
            // Wave values rise and fall from sample to sample, so the computer is repositioned
            // before each read.
            computer.SeekBackward(x);
            waveTable[i] = float(computer.ValueAt(x));
        }
    }
    integrated = false;
    // The extra sample repeats the first, which lets ValueAt read j + 1 at j = 8191 without
    // wrapping. It has to follow the last change to sample 0.
    waveTable[N] = waveTable[0];
}

double YSignalGenerator::ValueAt(double phase) const {
    const double t = 8192.0 * phase;
    // Phases the oscillator reaches stay far below this; beyond it the
    // fraction has no meaning left.
    if (!(std::fabs(t) < 9.0e15))
        return double(waveTable[0]);
    // Rounding down keeps the fraction in 0..1 for negative phases too: phase -0.25 gives t =
    // -2048 and reads sample 6144.
    const double whole = std::floor(t);
    const float f = float(t - whole);
    const int32 j = Wrap(int64(whole));
    return double((1.0f - f) * waveTable[j] + f * waveTable[j + 1]);
}

void YSignalGenerator::Integrate(bool crossfade) {
    YSynchronizerScope guard(lock);
    // A wave that is already a running sum is rebuilt first, so it is not summed twice.
    // RebuildTables and Normalize take the lock again while it is held here, so it must allow
    // re-entry by the same thread.
    if (integrated)
        RebuildTables();
    integrated = true;
    double sum = 0.0;
    for (int32 i = 0; i < N; ++i) {
        sum += double(waveTable[i]);
        waveTable[i] = float(sum);
    }
    Normalize();
    // Normalize has just set sample 8192 to sample 0, so this measures the jump at the seam.
    if (crossfade && std::fabs(waveTable[8191] - waveTable[8192]) > 0.001f) {
        for (int32 i = 0; i < 4096; ++i) {
            const float w = float(i) / 4096.0f;
            // The last sample becomes equal to sample 0, and the original wave returns towards the
            // middle. Only the upper half is written and only the lower half is mixed in, so no
            // faded sample is read as a source.
            waveTable[8191 - i] = waveTable[8191 - i] * w + (1.0f - w) * waveTable[i];
        }
    }
}

void YSignalGenerator::Normalize() {
    YSynchronizerScope guard(lock);
    float lo = 0.0f, hi = 0.0f;
    ippsMin_32f(waveTable, N, &lo);
    ippsMax_32f(waveTable, N, &hi);
    for (int32 i = 0; i < N; ++i)
        waveTable[i] -= lo;
    const float range = hi - lo;
    // A flat wave has no range to divide by; having lost its minimum, it stays at about 0.
    // Otherwise, a wave from -0.5 to 1.5 has its 0.5 mapped to 0.
    if (std::fabs(range) > 1e-6f) {
        const float scale = 2.0f / range;
        for (int32 i = 0; i < N; ++i)
            waveTable[i] = waveTable[i] * scale - 1.0f;
    }
    waveTable[N] = waveTable[0];
}
