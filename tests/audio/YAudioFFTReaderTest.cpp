/*
 * Feeds constant blocks, silence, sines and hand-made spectra to an FFT reader and a pitch
 * detector, then checks how often a spectrum comes out and which pitch is kept. Write and
 * WriteSilence fill a block; a full block is transformed and passed to ProcessSpectrum, which the
 * two counting types override. The detector takes samples the same way, after SetSampleRate has
 * prepared its bin range, and refines its pitch from the phase change between successive spectra.
 */
#include "audio/YAudioFFTReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/YException.h"

namespace {
constexpr double kTwoPi = 6.283185307179586476925286766559;

struct CountingReader : YAudioFFTReader {
    int32 spectra = 0;
    std::vector<float> last;
    // The copy lets a test read the values after Write has returned. The layout is packed: DC at
    // index 0, Nyquist at index 1, then the real and imaginary parts of bin k at 2k and 2k + 1.
    void ProcessSpectrum(int32 n, float* spectrum) override {
        ++spectra;
        last.assign(spectrum, spectrum + n);
    }
};

struct CountingDetector : YPitchDetectorFFT {
    int32 spectra = 0;
    void ProcessSpectrum(int32 n, float* spectrum) override {
        ++spectra;
        // Passing the spectrum on keeps the pitch analysis running while the calls are counted.
        YPitchDetectorFFT::ProcessSpectrum(n, spectrum);
    }
};

// A non-zero start keeps the phase of a tone that began earlier: with start 6144 the first value
// is sample 6144 of the long run.
std::vector<float> Sine(double hz, double rate, int32 count, double amplitude, int32 start = 0) {
    std::vector<float> s(static_cast<size_t>(count));
    for (int32 i = 0; i < count; ++i) s[size_t(i)] = float(amplitude * std::sin(kTwoPi * hz * (start + i) / rate));
    return s;
}
}  // namespace

TEST(YAudioFFTReader, OneSpectrumPerFullBlockWithoutOverlap) {
    auto r = std::make_unique<CountingReader>();
    std::vector<float> ones(4096, 1.0f);
    r->Write(ones.data(), 4095);
    EXPECT_EQ(r->spectra, 0);
    EXPECT_EQ(r->fill, 4095);
    r->Write(ones.data(), 1);
    EXPECT_EQ(r->spectra, 1);
    EXPECT_EQ(r->fill, 0);
    // A constant block gives the window sum at DC (plus the guard) and ~0 at Nyquist.
    EXPECT_NEAR(r->last[0], r->window.sum, 1e-2);
    EXPECT_NEAR(r->last[1], 0.0f, 1e-2);
    // Silence runs the same blocks.
    r->WriteSilence(4096 * 2);
    EXPECT_EQ(r->spectra, 3);
    EXPECT_NEAR(r->last[0], 0.0f, 1e-6);
}

TEST(YAudioFFTReader, SilenceBeforeAnyWritePreparesTheTransform) {
    auto r = std::make_unique<CountingReader>();
    r->blockSize = 256;
    r->WriteSilence(256);
    EXPECT_EQ(r->spectra, 1);
    EXPECT_EQ(r->fft.size, 256);
    EXPECT_EQ(r->window.size, 256);
}

TEST(YAudioFFTReader, RefusesBadSettingsAndKeepsItsState) {
    // The rows vary one setting at a time: 3000 is no power of two, 65536 is one but too large,
    // and the last row pairs good settings with a negative count.
    struct Case {
        int32 blockSize;
        double overlap;
        int32 count;
    } cases[] = {{3000, 0.0, 10}, {65536, 0.0, 10}, {0, 0.0, 10}, {1024, 1.0, 10}, {1024, -0.1, 10}, {1024, 0.5, -1}};
    std::vector<float> data(16, 0.5f);
    for (const Case& c : cases) {
        auto r = std::make_unique<CountingReader>();
        // Ten samples go in under the default settings, so the refused call finds a partly filled
        // block that it must leave alone.
        r->Write(data.data(), 10);
        r->blockSize = c.blockSize;
        r->overlap = c.overlap;
        EXPECT_THROW(r->Write(data.data(), c.count), YException) << c.blockSize << " " << c.overlap;
        EXPECT_EQ(r->fill, 10);
        EXPECT_EQ(r->spectra, 0);
    }
}

TEST(YPitchDetectorFFT, PreparesTheBinRange) {
    auto p = std::make_unique<YPitchDetectorFFT>();
    // A bin is 44100 / 4096 = 10.7666 Hz wide, so bin 4 is 43.1 Hz and bin 185 is 1991.8 Hz. With
    // a hop of half a block, the phase of bin k advances by k times pi per hop.
    p->SetSampleRate(44100);
    EXPECT_EQ(p->lowBin, 4);
    EXPECT_EQ(p->highBin, 185);
    EXPECT_NEAR(p->binWidth, 10.7666, 1e-4);
    EXPECT_DOUBLE_EQ(p->hopRatio, 2.0);
    EXPECT_DOUBLE_EQ(p->phaseAdvance, 3.14159265358979323846);
    EXPECT_EQ(p->pitch, 0.0);
    EXPECT_THROW(p->SetSampleRate(0), YException);
    p->blockSize = 8192;
    EXPECT_THROW(p->SetBlockSize(), YException);
    // A block larger than the per-bin tables is not analysed.
    p->blockSize = 4096;
    p->SetSampleRate(44100);
    std::vector<float> big(8192, 0.0f);
    // Bin 40 is strong and inside the bin range, so the block size alone keeps the pitch at 0.
    big[2 * 40] = 1000.0f;
    p->ProcessSpectrum(8192, big.data());
    EXPECT_EQ(p->pitch, 0.0);
}

TEST(YPitchDetectorFFT, SpectrumEvery2048SamplesAfterTheFirstBlock) {
    auto p = std::make_unique<CountingDetector>();
    p->SetSampleRate(44100);
    std::vector<float> s = Sine(440.0, 44100.0, 4096 + 3 * 2048, 0.5);
    p->Write(s.data(), 4096);
    EXPECT_EQ(p->spectra, 1);
    p->Write(s.data() + 4096, 2047);
    EXPECT_EQ(p->spectra, 1);
    // Sample 6144 completes the second spectrum and the next 4096 samples give two more, so one
    // Write can yield several.
    p->Write(s.data() + 6143, 1 + 2 * 2048);
    EXPECT_EQ(p->spectra, 4);
}

TEST(YPitchDetectorFFT, FindsThePitchOfSines) {
    const double rates[] = {44100.0, 48000.0};
    const double tones[] = {82.4, 220.0, 440.0, 1000.0, 1760.0};
    for (double rate : rates) {
        for (double hz : tones) {
            auto p = std::make_unique<YPitchDetectorFFT>();
            p->SetSampleRate(int32(rate));
            std::vector<float> s = Sine(hz, rate, 4096 + 4 * 2048, 0.5);
            // Two spectra give a phase change to measure. The 0.5 Hz tolerance needs it: at 44100
            // Hz the bin nearest to 440 Hz is 41, centred on 441.4 Hz.
            p->Write(s.data(), 4096 + 2048);
            EXPECT_NEAR(p->pitch, hz, 0.5) << rate << " " << hz;
            p->Write(s.data() + 6144, 3 * 2048);
            EXPECT_NEAR(p->pitch, hz, 0.5) << rate << " " << hz;
        }
    }
}

TEST(YPitchDetectorFFT, QuietAndOutOfRangeFramesKeepThePitch) {
    auto p = std::make_unique<YPitchDetectorFFT>();
    p->SetSampleRate(44100);
    std::vector<float> s = Sine(440.0, 44100.0, 4096 + 2048, 0.5);
    p->Write(s.data(), int32(s.size()));
    ASSERT_NEAR(p->pitch, 440.0, 0.5);
    // Largest magnitude below 1.0: silent.
    std::vector<float> quiet = Sine(300.0, 44100.0, 3 * 2048, 1e-4, 6144);
    p->Write(quiet.data(), int32(quiet.size()));
    EXPECT_NEAR(p->pitch, 440.0, 0.5);
}

TEST(YPitchDetectorFFT, InstantaneousFrequencyBelow50HzIsRefused) {
    // Two crafted frames with one strong bin at lowBin (4, 43 Hz): the phase
    // change moves its instantaneous frequency to 52.7 Hz or 33.5 Hz.
    struct Case {
        double phase;
        double expected;
    } cases[] = {{2.8, (4.0 + 2.8 / 3.14159265358979323846) * 44100.0 / 4096.0}, {-2.8, 0.0}};
    for (const Case& c : cases) {
        auto p = std::make_unique<YPitchDetectorFFT>();
        p->SetSampleRate(44100);
        std::vector<float> frame(4096, 0.0f);
        // Index 8 is the real part of bin 4 and index 9 the imaginary part. This bin is expected
        // to advance by 4 pi, which is whole turns, so the phase difference is pure deviation: 2.8
        // / pi = 0.89 bins, and 4.89 * 10.7666 = 52.7 Hz.
        frame[8] = 100.0f;
        p->ProcessSpectrum(4096, frame.data());
        frame[8] = float(100.0 * std::cos(c.phase));
        frame[9] = float(100.0 * std::sin(c.phase));
        p->ProcessSpectrum(4096, frame.data());
        EXPECT_NEAR(p->pitch, c.expected, 1e-3) << c.phase;
    }
}
