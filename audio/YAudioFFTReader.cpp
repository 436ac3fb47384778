/*
 * Collects a sample stream into blocks, windows and transforms each full one, and builds a pitch
 * detector on top. Write and WriteSilence validate through Check and then feed Run, which fills
 * input, calls ProcessSpectrum for each full block and moves the overlapping tail to the front.
 * The detector overrides ProcessSpectrum, so its analysis runs inside the Write call that
 * completes a block. It relies on values SetSampleRate derives from the rate, blockSize and
 * overlap, so that call must be repeated when either field changes.
 */
#include "audio/YAudioFFTReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/YException.h"
#include "vector/YVectorBasics.h"
#include "vector/YVectorStatistics.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

// Clearing the lowest set bit leaves zero only for a power of two: 4096 & 4095 is 0, while 6 & 5
// is 4. The lower bound keeps zero and negative sizes out.
bool IsBlockSize(int32 n, int32 maximum) { return n >= 2 && n <= maximum && (n & (n - 1)) == 0; }
}  // namespace

YAudioFFTReader::YAudioFFTReader()
    : input(new float[kMaxBlockSize]()), work(new float[kMaxBlockSize]()) {
    RebuildWindow();
}

YAudioFFTReader::~YAudioFFTReader() = default;

void YAudioFFTReader::ProcessSpectrum(int32, float*) {}

void YAudioFFTReader::RebuildWindow() {
    YMakeSignalWindow(window, blockSize, YSignalWindowType::Hann, false);
}

void YAudioFFTReader::Check(const float* src, int32 count) {
    // A null src with a count of zero passes, which WriteSilence relies on.
    if (count < 0 || (count > 0 && src == nullptr))
        throw YException(YString(), YString("Invalid sample count or buffer."), 0);
    if (!IsBlockSize(blockSize, kMaxBlockSize))
        throw YException(YString(), YString("The block size must be a power of two from 2 to 32768."), 0);
    // An overlap of a whole block would keep every sample and never advance.
    if (!(overlap >= 0.0 && overlap < 1.0))
        throw YException(YString(), YString("The overlap must lie from 0 up to but not including 1."), 0);
    // The window follows a block size changed directly on the field.
    if (window.size != blockSize) {
        RebuildWindow();
        // Without this clamp a smaller block would leave fill above n and make the copy length in
        // Run negative. A fill equal to the new size is valid: Run takes nothing and processes the
        // block at once.
        fill = std::min(fill, blockSize);
    }
}

void YAudioFFTReader::Write(const float* src, int32 count) {
    Check(src, count);
    fft.Prepare(blockSize);
    Run(src, count);
}

void YAudioFFTReader::WriteSilence(int32 count) {
    Check(nullptr, 0);
    if (count < 0) throw YException(YString(), YString("Invalid sample count or buffer."), 0);
    // Before any Write there is no transform yet; prepare it here as Write does.
    if (fft.spec == nullptr) fft.Prepare(blockSize);
    Run(nullptr, count);
}

void YAudioFFTReader::Run(const float* src, int32 count) {
    const int32 n = blockSize;
    // With overlap below 1 this is at most n - 1, so every block consumes at least one new sample.
    const int32 keep = int32(double(n) * overlap);
    // The transform may still be prepared for another size (WriteSilence
    // after a block-size change): a block must never use a smaller one.
    if (fft.size != n) fft.Prepare(n);
    while (count > 0) {
        // With n at 4096, half overlap and fill at 2048, a write of 3000 samples takes 2048,
        // processes a block, then stores the other 952 behind the 2048 kept, leaving fill at 3000.
        const int32 take = std::min(count, n - fill);
        if (src != nullptr) {
            std::memcpy(input.get() + fill, src, sizeof(float) * size_t(take));
            src += take;
        } else {
            std::memset(input.get() + fill, 0, sizeof(float) * size_t(take));
        }
        fill += take;
        count -= take;
        if (fill == n) {
            // The product goes to work because the tail of input must stay unwindowed for the next
            // block.
            for (int32 i = 0; i < n; ++i) work[i] = input[i] * window.values[i];
            fft.Forward(work.get());
            ProcessSpectrum(n, work.get());
            // Source and target overlap once keep exceeds half a block, hence memmove.
            if (keep > 0) std::memmove(input.get(), input.get() + n - keep, sizeof(float) * size_t(keep));
            fill = keep;
        }
    }
}

YPitchDetectorFFT::YPitchDetectorFFT() {
    if (blockSize != 4096) {
        blockSize = 4096;
        SetBlockSize();
    }
    overlap = 0.5;
}

void YPitchDetectorFFT::SetBlockSize() {
    // The per-bin tables hold 2048 entries.
    if (!IsBlockSize(blockSize, 2 * kBins))
        throw YException(YString(), YString("The block size must be a power of two from 2 to 4096."), 0);
    // Only fill and the window follow the new size here; the bin range, bin width and phases are
    // set by SetSampleRate, which has to run afterwards.
    fill = std::min(fill, blockSize);
    RebuildWindow();
}

void YPitchDetectorFFT::SetSampleRate(int32 rate) {
    if (rate <= 0) throw YException(YString(), YString("Invalid sample rate."), 0);
    if (!IsBlockSize(blockSize, 2 * kBins))
        throw YException(YString(), YString("The block size must be a power of two from 2 to 4096."), 0);
    if (!(overlap >= 0.0 && overlap < 1.0))
        throw YException(YString(), YString("The overlap must lie from 0 up to but not including 1."), 0);
    sampleRate = rate;
    pitch = 0.0;
    // Block length divided by hop: an overlap of 0.5 gives 2, so bin k is expected to advance by k
    // times pi between blocks.
    hopRatio = 1.0 / (1.0 - overlap);
    phaseAdvance = 2.0 * kPi / hopRatio;
    binWidth = double(rate) / double(blockSize);
    // At 44100 Hz and 4096 samples a bin is about 10.77 Hz wide, lowBin is 4 and highBin 185. The
    // loops treat highBin as exclusive.
    lowBin = int32(double(int64(blockSize) * 50) / double(rate));
    highBin = std::min(blockSize / 2 - 1, int32(double(int64(blockSize) * 2000) / double(rate)));
    for (double& p : previousPhases) p = 0.0;
}

void YPitchDetectorFFT::ProcessSpectrum(int32 n, float* spectrum) {
    // A block larger than the tables (blockSize changed without SetBlockSize)
    // is not analysed rather than overrunning them.
    if (n > 2 * kBins || sampleRate <= 0) return;
    const int32 half = n / 2;
    const auto* pairs = reinterpret_cast<const YVecComplex32f*>(spectrum);
    if (half >= 1) ippsPhase_32fc(pairs, phases, half);

    const int32 top = std::min(highBin, half);
    for (int32 k = lowBin; k < top; ++k) {
        // What remains after removing the bin's expected advance is the deviation from its centre
        // frequency, still off by whole turns.
        double d = double(phases[k]) - previousPhases[k] - double(k) * phaseAdvance;
        previousPhases[k] = phases[k];
        if (d > 0.0) {
            // Wraps d into the range from -pi to pi: for 5.0, q is (1 + 1) / 2 = 1 and d becomes
            // about -1.28.
            const int64 q = (int64(d / kPi) + 1) / 2;
            d -= 2.0 * kPi * double(q);
        } else {
            const int64 q = (int64(-d / kPi) + 1) / 2;
            d += 2.0 * kPi * double(q);
        }
        // The wrapped deviation becomes a fraction of a bin: at half overlap, pi / 4 in bin 40
        // gives 40.25 bins, about 433.4 Hz at 44100 Hz.
        frequencies[k] = (double(k) + d * hopRatio / (2.0 * kPi)) * binWidth;
    }

    if (half < 1) return;
    ippsMagnitude_32fc(pairs, magnitudes, half);
    std::memcpy(weighted, magnitudes, sizeof(float) * size_t(half));

    float mn = weighted[0], mx = weighted[0];
    for (int32 i = 1; i < half; ++i) {
        mn = std::min(mn, weighted[i]);
        mx = std::max(mx, weighted[i]);
    }
    // The phases are already stored by now, so the next block still compares with this one, and
    // pitch keeps its last value.
    if (mx < 1.0f) return;  // silent frame

    // Peak isolation: each local maximum keeps its value, its falling flanks drop to the floor.
    int32 j = 1;
    while (j < half - 1) {
        if (weighted[j] > weighted[j - 1] && weighted[j] > weighted[j + 1]) {
            float right = weighted[j];
            for (int32 k = j - 1; k >= 1; --k) {
                const float v = weighted[k];
                if (k != j - 1 && !(v < right)) break;
                weighted[k] = mn;
                right = v;
            }
            float left = weighted[j];
            int32 k = j + 1;
            for (; k <= half - 1; ++k) {
                const float v = weighted[k];
                if (k != j + 1 && !(v < left)) break;
                weighted[k] = mn;
                left = v;
            }
            j = k;
        } else {
            ++j;
        }
    }

    // Returns an absolute index, the lowest one on a tie, and just from for an empty range.
    auto argmax = [this](int32 from, int32 to) {
        int32 best = 0;
        for (int32 i = from + 1; i < to; ++i)
            if (weighted[i] > weighted[from + best]) best = i - from;
        return from + best;
    };
    const int32 hi = std::min(highBin, half);
    const int32 p = lowBin < hi ? argmax(lowBin, hi) : lowBin;
    if (p > lowBin) {
        const float peak = weighted[p];
        float lower = 0.0f;
        if (lowBin < p - 1) lower = weighted[argmax(lowBin, p - 1)];
        // When a bin below the strongest reaches a tenth of it, the strongest may be a harmonic.
        // Multiplying by the untouched magnitudes at two and three times each bin raises bins that
        // have energy at their multiples.
        if (lower >= 0.1f * peak) {
            for (int32 h = 2; h <= 3; ++h)
                for (int32 k = 0; k * h < half; ++k) weighted[k] *= magnitudes[k * h];
        }
    }
    int32 d = lowBin < hi ? argmax(lowBin, hi) : lowBin;

    // Octave check: prefer the bin at half the frequency when it stands above the mean.
    if (d >= 2 * lowBin && hi > lowBin) {
        float s = 0.0f;
        for (int32 i = lowBin; i < hi; ++i) s += weighted[i];
        const double mean = double(s) / double(highBin - lowBin);
        // Integer division can miss the true half: for 81 it gives 40, so the neighbours 41 and 39
        // are tried as well.
        const int32 h = d / 2;
        if (weighted[h] >= mean)
            d = h;
        else if (h + 1 < half && weighted[h + 1] >= mean)
            d = h + 1;
        else if (h >= 1 && weighted[h - 1] >= mean)
            d = h - 1;
    }
    // The result is the phase-refined frequency, not the bin centre; outside the range the
    // previous estimate stays.
    if (d > 0 && frequencies[d] >= 50.0 && frequencies[d] <= 2000.0) pitch = frequencies[d];
}
