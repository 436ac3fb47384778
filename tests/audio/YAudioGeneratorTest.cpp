/*
 * Checks the generator base class, the noise source and the band-pass filter against values worked
 * out in the tests themselves. Signal tests take one path: SetFormat, CreateState, Process on a
 * prepared buffer, then DeleteState. The noise tests draw from the global YRandomSeed, so their
 * fixture saves and restores it. For the filter, LowPass and HighPass rebuild the coefficients,
 * ExpectSection compares them exactly, and Magnitude turns a section into its gain at one
 * frequency.
 */
#include "audio/YAudioGeneratorObject.h"

#include <gtest/gtest.h>

#include <cmath>

#include "audio/YBandPassAudioFilter.h"
#include "audio/YNoiseGeneratorAudioSource.h"
#include "core/YCoreStatics.h"
#include "io/YXmlItem.h"
#include "tests/audio/YGeneratorTestSource.h"
#include "tests/audio/YAudioTestXml.h"

namespace {

// A generator that keeps every base behaviour it may.
class Plain : public YAudioGeneratorObject {
public:
    YAudioGeneratorState* CreateState(double, double) override { return nullptr; }
    void DeleteState(YAudioGeneratorState*) override {}
    int32 Process(YAudioGeneratorState*, YAudioBuffer&) override { return 1; }
    void CreateEditor(YControl*) override {}
};

// Counts its own destruction through a pointer into the test, so the counter has to outlive the
// object.
struct Tracked : YObject {
    explicit Tracked(int* deaths) : deaths(deaths) {}
    ~Tracked() override { ++*deaths; }
    int* deaths;
};

TEST(YAudioGeneratorObjectTest, NewGeneratorHasItsDefaultsAndTheTwoMixerEntries) {
    Plain g;
    EXPECT_TRUE(g.enabled);
    EXPECT_EQ(g.volume, 1.0);
    EXPECT_EQ(g.pan, 0.0);
    EXPECT_EQ(g.source, nullptr);
    EXPECT_EQ(g.editorControl, nullptr);
    int used = 0;
    // A key of -1 counts as a free slot, so exactly two of the eight may be taken.
    for (int i = 0; i < 8; ++i)
        used += g.attachments.Slot(i).key != -1;
    EXPECT_EQ(used, 2);
    EXPECT_EQ(g.attachments.Slot(4).key, YAudioGeneratorObject::kMixerControlKey);
    EXPECT_EQ(g.attachments.Slot(0).key, YAudioGeneratorObject::kMixerModeKey);
    EXPECT_EQ(g.attachments.Slot(4).kind, 1);
    EXPECT_EQ(g.attachments.Slot(0).value, 0);
    // The largest int32 stands for a practically endless generator, whether the length is asked
    // for with 0 or with 1.
    EXPECT_EQ(g.GetLength(0), 2147483647.0);
    EXPECT_EQ(g.GetLength(1), 2147483647.0);
}

TEST(YAudioGeneratorObjectTest, CopyFromTakesSwitchVolumeAndMixerValuesOnly) {
    Plain a, b;
    // Pan, name and format are set on a as well, so finding them still at 0.0, empty and 0 in b
    // proves that CopyFrom leaves them out.
    a.enabled = false;
    a.volume = 0.3;
    a.pan = -0.5;
    a.name = YString("A");
    a.SetAttachmentValue(YAudioGeneratorObject::kMixerControlKey, 77);
    a.SetMixerMode(2);
    a.SetFormat(2, 48000);
    b.CopyFrom(a);
    EXPECT_FALSE(b.enabled);
    EXPECT_EQ(b.volume, 0.3);
    EXPECT_EQ(b.pan, 0.0);
    EXPECT_EQ(b.name.Length(), 0);
    EXPECT_EQ(b.channels, 0);
    EXPECT_EQ(b.AttachmentValue(YAudioGeneratorObject::kMixerControlKey), 77);
    EXPECT_EQ(b.MixerMode(), 2);
    EXPECT_EQ(b.attachments.Slot(0).kind, 1);
}

TEST(YAudioGeneratorObjectTest, DestructionDeletesOwnedAttachmentsOnly) {
    int deaths = 0;
    // Added below with Add and kind 1, this pointer is a bare number to the generator, so the test
    // deletes it itself. The object given to AddObject is owned and dies with g, hence one death
    // at the end of the block.
    Tracked* plain = new Tracked(&deaths);
    {
        Plain g;
        g.attachments.AddObject(0x41424344, new Tracked(&deaths));
        g.attachments.Add(0x41424345, 1, reinterpret_cast<intptr_t>(plain));
    }
    EXPECT_EQ(deaths, 1);
    delete plain;
}

TEST(YAudioGeneratorObjectTest, HandlersLeaveWithTheirTarget) {
    Plain g;
    {
        // Declared inside the block, the listener dies before g. Its handlers must then be gone
        // from both events, or a later Fire would call into a destroyed object.
        YCountingListener listener;
        g.AddChangeHandler(YMakeHandler<YOnNotifyParams>(&listener, &YCountingListener::On));
        g.AddEventHandlerB(YMakeHandler<YOnNotifyParams>(&listener, &YCountingListener::On));
        YOnNotifyParams p{nullptr, &g};
        g.OnChange.Fire(&p);
        EXPECT_EQ(listener.calls, 1);
        EXPECT_EQ(g.OnChange.HandlerCount(), 1);
    }
    EXPECT_EQ(g.OnChange.HandlerCount(), 0);
    EXPECT_EQ(g.OnEventB.HandlerCount(), 0);
}

// --- Noise ----------------------------------------------------------------------

class YNoiseTest : public ::testing::Test {
protected:
    // The seed is global and these tests overwrite it; restoring it keeps other tests independent
    // of the running order.
    void SetUp() override { saved_ = YRandomSeed; }
    void TearDown() override { YRandomSeed = saved_; }
    uint32 saved_ = 0;
};

TEST_F(YNoiseTest, DrawsFromTheSharedStateForItsLength) {
    YNoiseGeneratorAudioSource noise;
    EXPECT_EQ(noise.GetName().Length(), 5);
    noise.SetFormat(2, 44100);
    // Argument 0 asks for samples and 1 for seconds: 0.1 s at 44100 Hz is 4410 samples.
    EXPECT_EQ(noise.GetLength(0), 4410.0);
    EXPECT_EQ(noise.GetLength(1), 0.1);
    YRandomSeed = 0;
    // The first three draws of the sequence from 0, worked out here.
    uint32 s = 0;
    int32 r[3];
    for (int i = 0; i < 3; ++i) {
        // The state wraps modulo 2^32. From 0 the first state is 2531011, and 2531011 >> 16 is 38,
        // the first draw. The mask keeps draws within 0 to 32767.
        s = s * 214013u + 2531011u;
        r[i] = int32((s >> 16) & 0x7FFF);
    }
    EXPECT_EQ(r[0], 38);
    EXPECT_EQ(r[1], 7719);
    EXPECT_EQ(r[2], 21238);

    // 0.5 is the gain. The 3.0 changes neither the expected samples nor the length of 4410.
    YAudioGeneratorState* state = noise.CreateState(0.5, 3.0);
    YAudioBuffer buffer;
    PrepareBuffer(buffer, 2, 4000);
    // Only 4000 of the 4410 samples fit, so the source is not finished and the result is 0.
    EXPECT_EQ(noise.Process(state, buffer), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(buffer.data[0][i], float(double(r[i]) / 32767.0 - 0.5) * 0.5f);
    // One draw serves a whole frame, so both channels agree. A draw scaled to -0.5 to 0.5 and
    // multiplied by the gain cannot exceed 0.25.
    for (int i = 0; i < 4000; ++i) {
        ASSERT_EQ(buffer.data[1][i], buffer.data[0][i]);
        ASSERT_LE(std::fabs(buffer.data[0][i]), 0.25f);
    }
    // The remaining 410 samples fill indexes 0 to 409 and the rest is zeroed. Sample 409 cannot be
    // zero by chance: 32767 is odd, so no draw is exactly half of it.
    EXPECT_EQ(noise.Process(state, buffer), 1);
    EXPECT_NE(buffer.data[0][409], 0.0f);
    EXPECT_EQ(buffer.data[0][410], 0.0f);
    EXPECT_EQ(buffer.data[1][3999], 0.0f);
    // Once the length is used up, Process must give silence without drawing, since a needless draw
    // would shift the shared sequence.
    const uint32 after = YRandomSeed;
    EXPECT_EQ(noise.Process(state, buffer), 1);
    EXPECT_EQ(buffer.data[0][0], 0.0f);
    EXPECT_EQ(YRandomSeed, after);
    noise.DeleteState(state);
}

TEST_F(YNoiseTest, LengthIsSavedAndLoadedClamped) {
    YNoiseGeneratorAudioSource noise;
    noise.length = 0.25;
    YXmlItem item;
    noise.SaveToXml(item);
    EXPECT_EQ(Attr(item, "length"), "0.250000000000");
    // Loading clamps to 0.01 to 10 seconds. Text that is no number ends at the lower limit, unlike
    // a missing attribute, which restores 0.1.
    struct Case {
        const char* text;
        double expected;
    } cases[] = {{"0.001", 0.01}, {"20", 10.0}, {"0.5", 0.5}, {"junk", 0.01}};
    for (const Case& c : cases) {
        item.SetAttribute(YString("length"), YString(c.text));
        noise.LoadFromXml(item);
        EXPECT_EQ(noise.length, c.expected) << c.text;
    }
    YXmlItem empty;
    noise.LoadFromXml(empty);
    EXPECT_EQ(noise.length, 0.1);
    YNoiseGeneratorAudioSource copy;
    noise.length = 3.0;
    noise.volume = 0.5;
    copy.CopyFrom(noise);
    EXPECT_EQ(copy.length, 3.0);
    EXPECT_EQ(copy.volume, 0.5);
}

// --- Band-pass ------------------------------------------------------------------

struct Section {
    // a1 and a2 are added in the recursion, so they already carry the minus sign of the usual
    // denominator.
    double b0, b1, b2, a1, a2;
};

// The two sections worked out from their formulas.
Section LowPass(double fc, double fs, double r) {
    // The float 1e-15 widened to double is not the double 1e-15, and the results are compared
    // exactly, so the cast matters.
    const double g = double(1e-15f);
    // For 2000 Hz at 44100 Hz, c is about 6.97. With r = 0.5, d is 0.75 and a = 1 / (1 + 5.23 +
    // 48.6), about 0.01824.
    const double c = 1.0 / std::tan(3.141592653589793 * fc / fs);
    // Resonance lowers the damping, from 1.4 at r = 0 to about 0.1 at r = 1, so d stays positive
    // over that range.
    const double d = 1.399999976158142 + -1.299999974668026 * r;
    const double a = 1.0 / (1.0 + d * c + c * c);
    return {a + g, 2.0 * a + g, a + g, -2.0 * (1.0 - c * c) * a + g, -(1.0 - d * c + c * c) * a + g};
}

// Uses the tangent itself instead of its reciprocal, which flips the signs in b1 and a1. For 1000
// Hz at 44100 Hz and r = 0.5, c is about 0.0714, d is 0.71 and a about 0.9472.
Section HighPass(double fc, double fs, double r) {
    const double g = double(1e-15f);
    const double c = std::tan(3.141592653589793 * fc / fs);
    const double d = 1.399999976158142 + -1.379999976605177 * r;
    const double a = 1.0 / (1.0 + d * c + c * c);
    return {a + g, -2.0 * a + g, a + g, -2.0 * (c * c - 1.0) * a + g, -(1.0 - d * c + c * c) * a + g};
}

// Exact equality means the filter and the formulas above must evaluate their terms alike; a
// rearranged but mathematically equal expression can differ in the last bit.
void ExpectSection(const YBandPassAudioFilter::Section& s, const Section& e) {
    EXPECT_EQ(s.b0, e.b0);
    EXPECT_EQ(s.b1, e.b1);
    EXPECT_EQ(s.b2, e.b2);
    EXPECT_EQ(s.a1, e.a1);
    EXPECT_EQ(s.a2, e.a2);
}

TEST(YBandPassTest, CoefficientsFollowTheirFormulas) {
    YTestSource source({1.0f});
    YBandPassAudioFilter filter(&source);
    filter.SetFormat(1, 44100);
    const YBandPassAudioFilter::Section lp = filter.LowPassSection(1.0);
    EXPECT_NEAR(lp.b0, 0.0182396257933, 1e-13);
    EXPECT_NEAR(lp.b1, 0.0364792515867, 1e-13);
    EXPECT_NEAR(lp.a1, 1.73631401971, 1e-11);
    EXPECT_NEAR(lp.a2, -0.809272522882, 1e-12);
    const YBandPassAudioFilter::Section hp = filter.HighPassSection(1.0);
    EXPECT_NEAR(hp.b0, 0.947187905487, 1e-12);
    EXPECT_NEAR(hp.b1, -1.89437581097, 1e-11);
    EXPECT_NEAR(hp.a1, 1.88472953315, 1e-11);
    EXPECT_NEAR(hp.a2, -0.904022088796, 1e-12);
    ExpectSection(lp, LowPass(2000.0, 44100.0, 0.5));
    ExpectSection(hp, HighPass(1000.0, 44100.0, 0.5));

    filter.resonance = 0.0;
    ExpectSection(filter.LowPassSection(1.0), LowPass(2000.0, 44100.0, 0.0));
    // The limits apply to the cutoff after multiplying: 15000 * 2 is held at 20000, 1000 * 0.01 is
    // raised to 20, and 1000 * 1.5 passes as 1500.
    filter.lowPassCutoff = 15000.0;
    EXPECT_EQ(filter.LowPassSection(2.0).cutoff, 20000.0);
    EXPECT_EQ(filter.HighPassSection(0.01).cutoff, 20.0);
    EXPECT_EQ(filter.HighPassSection(1.5).cutoff, 1500.0);
}

TEST(YBandPassTest, PassesTheSourceUnchangedWithBothSectionsOff) {
    std::vector<float> v(300);
    for (size_t i = 0; i < v.size(); ++i) v[i] = float(std::sin(0.1 * double(i)));
    YTestSource source(v);
    YBandPassAudioFilter filter(&source);
    filter.SetFormat(2, 44100);
    EXPECT_EQ(source.sampleRate, 44100);
    YAudioGeneratorState* state = filter.CreateState(0.7, 1.0);
    // The gain goes through a float on its way to the source, so 0.7f widened is expected and not
    // the double 0.7.
    EXPECT_EQ(source.lastGain, double(0.7f));
    YAudioBuffer buffer;
    PrepareBuffer(buffer, 2, 300);
    EXPECT_EQ(filter.Process(state, buffer), 1);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(buffer.data[1][i], v[size_t(i)] * 0.7f);
    filter.DeleteState(state);
    EXPECT_EQ(source.deleted, 1);
}

TEST(YBandPassTest, CascadeRunsPerChannelInDouble) {
    // Three blocks of 256 need 768 frames, so the last 68 inputs are zero and the ringing of the
    // filters is checked too.
    std::vector<float> v(700);
    for (size_t i = 0; i < v.size(); ++i) v[i] = float(std::sin(0.3 * double(i)) + 0.2 * std::cos(0.05 * double(i)));
    YTestSource source(v);
    YBandPassAudioFilter filter(&source);
    filter.lowPassEnabled = 1;
    filter.highPassEnabled = 1;
    filter.SetFormat(2, 44100);
    YAudioGeneratorState* state = filter.CreateState(1.0, 1.0);
    const Section lp = LowPass(2000.0, 44100.0, 0.5);
    const Section hp = HighPass(1000.0, 44100.0, 0.5);
    const double g = double(1e-15f);
    // Elements 0 and 1 are the last two inputs, newest first, and 2 and 3 the last two outputs.
    // They live outside the block loop because the filter must carry its history across Process
    // calls.
    double l[4] = {}, h[4] = {};
    YAudioBuffer buffer;
    for (int block = 0; block < 3; ++block) {
        PrepareBuffer(buffer, 2, 256);
        filter.Process(state, buffer);
        // The second channel starts different, then keeps its own history.
        for (int i = 0; i < 256; ++i) {
            const size_t k = size_t(block * 256 + i);
            const float in = k < v.size() ? v[k] : 0.0f;
            double x = double(in) + g;
            // The grouping of this sum matters, because floating-point addition is not associative
            // and the samples must match exactly. The high-pass sum below runs from left to right
            // instead.
            double y = l[2] * lp.a1 + (x * lp.b0 + l[0] * lp.b1 + l[1] * lp.b2) + l[3] * lp.a2 + g;
            l[1] = l[0]; l[0] = x; l[3] = l[2]; l[2] = y;
            // The low-pass output is rounded to float before it enters the high-pass; passing y on
            // in double could change the last bits.
            x = double(float(y)) + g;
            y = x * hp.b0 + h[0] * hp.b1 + h[1] * hp.b2 + h[2] * hp.a1 + h[3] * hp.a2 + g;
            h[1] = h[0]; h[0] = x; h[3] = h[2]; h[2] = y;
            ASSERT_EQ(buffer.data[0][i], float(y)) << k;
            ASSERT_EQ(buffer.data[1][i], float(y)) << k;
        }
    }
    filter.DeleteState(state);
}

TEST(YBandPassTest, SettingsSaveAfterTheSourceAndLoadClamped) {
    YTestSource source({1.0f}, "Osc");
    source.level = 0.5;
    YBandPassAudioFilter filter(&source);
    filter.lowPassEnabled = 1;
    YXmlItem item;
    filter.SaveToXml(item);
    EXPECT_EQ(Attr(item, "level"), "0.500000000000");
    EXPECT_EQ(Attr(item, "lpenable"), "1");
    EXPECT_EQ(Attr(item, "lpcutoff"), "2000.000000000000");
    EXPECT_EQ(Attr(item, "hpenable"), "0");
    EXPECT_EQ(Attr(item, "resonance"), "0.500000000000");

    // Here res holds the complement of the resonance, so 0.2 loads as 1 - 0.2 = 0.8, and the
    // source's level has the source's name as a prefix. The absent high-pass cutoff and low-pass
    // switch fall back to 1000 and 0.
    YXmlItem old;
    old.SetAttribute(YString("res"), YString("0.2"));
    old.SetAttribute(YString("lpcutoff"), YString("5"));
    old.SetAttribute(YString("hpenable"), YString("257"));
    old.SetAttribute(YString("Osclevel"), YString("0.25"));
    filter.LoadFromXml(old);
    EXPECT_NEAR(filter.resonance, 0.8, 1e-15);
    EXPECT_EQ(filter.lowPassCutoff, 20.0);
    EXPECT_EQ(filter.highPassCutoff, 1000.0);
    EXPECT_EQ(filter.highPassEnabled, 1);
    EXPECT_EQ(filter.lowPassEnabled, 0);
    EXPECT_EQ(source.level, 0.25);

    // When both keys are present, resonance wins: 1.7 is clamped to 1.0, whereas res would give
    // 0.1. The source's level comes from the sub-item bearing its name.
    YXmlItem nested;
    nested.SetAttribute(YString("resonance"), YString("1.7"));
    nested.SetAttribute(YString("res"), YString("0.9"));
    nested.AddSubItem(YString("Osc"))->SetAttribute(YString("level"), YString("0.75"));
    filter.LoadFromXml(nested);
    EXPECT_EQ(filter.resonance, 1.0);
    EXPECT_EQ(source.level, 0.75);
}

TEST(YBandPassTest, NamesLengthsFormatAndHandlersReachTheSource) {
    YTestSource source(std::vector<float>(123), "Inner");
    YBandPassAudioFilter filter(&source);
    EXPECT_EQ(filter.GetName().Length(), 5);
    filter.SetFormat(3, 1000);
    EXPECT_EQ(source.channels, 3);
    EXPECT_EQ(filter.GetLength(0), 123.0);
    YCountingListener listener;
    // One call attaches the handler to the filter and to its source, so firing each event once
    // gives two calls.
    filter.AddChangeHandler(YMakeHandler<YOnNotifyParams>(&listener, &YCountingListener::On));
    YOnNotifyParams p{nullptr, &source};
    source.OnChange.Fire(&p);
    filter.OnChange.Fire(&p);
    EXPECT_EQ(listener.calls, 2);
}

}  // namespace

namespace {

// |H| of one section at a frequency; a1 and a2 carry their sign, so the
// denominator is 1 - a1 z^-1 - a2 z^-2.
double Magnitude(const YBandPassAudioFilter::Section& s, double f, double fs) {
    // Radians per sample. With z^-1 = cos(w) - i sin(w), the sine terms are negative in the
    // numerator and positive in the denominator.
    const double w = 2.0 * 3.141592653589793 * f / fs;
    const double nr = s.b0 + s.b1 * std::cos(w) + s.b2 * std::cos(2 * w);
    const double ni = -s.b1 * std::sin(w) - s.b2 * std::sin(2 * w);
    const double dr = 1.0 - s.a1 * std::cos(w) - s.a2 * std::cos(2 * w);
    const double di = s.a1 * std::sin(w) + s.a2 * std::sin(2 * w);
    return std::sqrt((nr * nr + ni * ni) / (dr * dr + di * di));
}

TEST(YBandPassTest, DefaultCascadePeaksBetweenItsCutoffs) {
    YTestSource source({1.0f});
    YBandPassAudioFilter filter(&source);
    filter.SetFormat(1, 44100);
    const YBandPassAudioFilter::Section lp = filter.LowPassSection(1.0);
    const YBandPassAudioFilter::Section hp = filter.HighPassSection(1.0);
    double best = 0.0, at = 0.0;
    // Scans in steps of 1 Hz. The sections run in series, so their gains multiply, and the strict
    // comparison keeps the lowest frequency on a tie.
    for (double f = 500.0; f < 4000.0; f += 1.0) {
        const double m = Magnitude(lp, f, 44100.0) * Magnitude(hp, f, 44100.0);
        if (m > best) {
            best = m;
            at = f;
        }
    }
    EXPECT_NEAR(at, 1330.0, 15.0);
    EXPECT_NEAR(best, 1.94, 0.01);
}

}  // namespace
