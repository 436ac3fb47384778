/*
 * Checks an oscillator source that steps a phase through a wave table, with the pitch taken from
 * an envelope whose y values are base-10 logarithms of the frequency. Rendering tests create a
 * state with a gain and a frequency factor, process prepared blocks and rebuild the expected phase
 * sample by sample. That sum must repeat the same operations in the same order, because most
 * samples are compared exactly. The other tests cover saving, loading with limits, copying without
 * sharing the envelope, and the text shown for an envelope point.
 */
#include "audio/YOscillatorAudioSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/YSharedBuffer.h"

#include "editors/graph/YEnvelopeComputer.h"
#include "io/YXmlItem.h"
#include "tests/audio/YGeneratorTestSource.h"

namespace {

const double kPi = 3.14159265358979323846;

// Sets the format before handing the oscillator over, since lengths in samples and the phase step
// depend on the rate.
std::unique_ptr<YOscillatorAudioSource> Oscillator(int32 channels = 1, int32 rate = 44100) {
    std::unique_ptr<YOscillatorAudioSource> o(new YOscillatorAudioSource());
    o->SetFormat(channels, rate);
    return o;
}

TEST(YOscillatorTest, PlaysA300HzSineForItsLength) {
    auto o = Oscillator(2);
    // Mode 0 gives the length in samples and mode 1 in seconds: 0.1 s at 44100 is 4410.
    EXPECT_EQ(o->GetLength(0), 4410.0);
    EXPECT_EQ(o->GetLength(1), 0.1);
    YAudioGeneratorState* state = o->CreateState(0.5, 1.0);
    YAudioBuffer buffer;
    PrepareBuffer(buffer, 2, 4410);
    EXPECT_EQ(o->Process(state, buffer), 1);
    // Goes through the logarithm as the envelope does. A plain 300 / 44100 might differ in the
    // last bit, and adding it up 4410 times could break the exact comparison.
    const double step = std::pow(10.0, std::log10(300.0)) * (1.0 / 44100.0);
    double phase = 0.0;
    for (int i = 0; i < 4410; ++i) {
        ASSERT_EQ(buffer.data[0][i], float(o->shape.ValueAt(phase) * double(0.5f))) << i;
        // A looser check against a true sine, since the table only approximates one.
        ASSERT_NEAR(buffer.data[0][i], 0.5 * std::sin(2.0 * kPi * 300.0 * i / 44100.0), 1e-4) << i;
        ASSERT_EQ(buffer.data[1][i], buffer.data[0][i]);
        phase += step;
    }
    o->DeleteState(state);
}

TEST(YOscillatorTest, BlocksPastTheEndAreSilent) {
    auto o = Oscillator();
    o->length = 0.01;
    YAudioGeneratorState* state = o->CreateState(1.0, 1.0);
    YAudioBuffer buffer;
    PrepareBuffer(buffer, 1, 400);
    EXPECT_EQ(o->Process(state, buffer), 0);
    PrepareBuffer(buffer, 1, 400);
    // 0.01 s is 441 samples. The first block takes 400, so samples 0 to 40 of this one still sound
    // and the rest are zero.
    EXPECT_EQ(o->Process(state, buffer), 1);
    EXPECT_NE(buffer.data[0][40], 0.0f);
    for (int i = 41; i < 400; ++i) ASSERT_EQ(buffer.data[0][i], 0.0f);
    // Stale data, to show that a block wholly past the end is cleared too.
    buffer.data[0][0] = 5.0f;
    EXPECT_EQ(o->Process(state, buffer), 1);
    EXPECT_EQ(buffer.data[0][0], 0.0f);
    o->DeleteState(state);
}

TEST(YOscillatorTest, FrequencyFactorAndEnvelopeSetThePhaseStep) {
    auto o = Oscillator();
    YAudioGeneratorState* state = o->CreateState(1.0, 2.0);
    YAudioBuffer buffer;
    PrepareBuffer(buffer, 1, 1000);
    o->Process(state, buffer);
    for (int i = 0; i < 1000; ++i)
        ASSERT_NEAR(buffer.data[0][i], std::sin(2.0 * kPi * 600.0 * i / 44100.0), 1e-4) << i;
    o->DeleteState(state);

    // A rising envelope: the step at sample k uses the envelope at x = k.
    YEnvelopePoints& points = o->frequencyGraph.Points();
    // As logarithms, 2 and 3 make the pitch rise from 100 Hz to 1000 Hz.
    points.Point(0).y = 2.0;
    points.Point(1).y = 3.0;
    state = o->CreateState(1.0, 1.0);
    YEnvelopePoints scaled;
    // Works on a copy so that the oscillator's own points keep their x values. Scaling by 4410
    // makes x count samples over the whole length.
    YCopyEnvelopePoints(scaled, points);
    scaled.ScaleX(4410.0, true);
    YEnvelopeComputer reference;
    reference.Build(scaled);
    double phase = 0.0;
    PrepareBuffer(buffer, 1, 4410);
    o->Process(state, buffer);
    for (int k = 0; k < 4410; ++k) {
        ASSERT_EQ(buffer.data[0][k], float(1.0 * o->shape.ValueAt(phase))) << k;
        // The step is added after the sample is taken, so the envelope at k affects sample k + 1
        // and sample 0 stays at the start phase.
        phase += std::pow(10.0, reference.ValueAt(double(k))) * (1.0 / 44100.0);
    }
    EXPECT_NEAR(reference.ValueAt(0.0), 2.0, 1e-12);
    EXPECT_NEAR(reference.ValueAt(4410.0), 3.0, 1e-12);
    o->DeleteState(state);
}

TEST(YOscillatorTest, SettingsSaveAndLoadClamped) {
    auto o = Oscillator();
    o->length = 0.5;
    o->phase = 0.25;
    o->shape.shapePosition = 2.0;
    o->shape.RebuildTables();
    o->frequencyGraph.Points().Point(1).y = 3.5;
    YXmlItem item;
    o->SaveToXml(item);
    // Saved twice on purpose: the second save must replace the first, so the frequency item still
    // has 2 points and not 4.
    o->SaveToXml(item);
    // The shape is written with 12 decimals: one digit, the point and 12 more make 14 characters.
    // The attribute and a sub-item share the name "shape".
    EXPECT_EQ(item.GetAttribute(YString("shape"), YString()).Length(), 14);
    ASSERT_NE(item.FindSubItem(YString("shape")), nullptr);
    EXPECT_EQ(item.FindSubItem(YString("frequency"))->ChildCount(), 2);

    auto back = Oscillator();
    back->LoadFromXml(item);
    EXPECT_EQ(back->length, 0.5);
    EXPECT_EQ(back->phase, 0.25);
    EXPECT_EQ(back->shape.shapePosition, 2.0);
    ASSERT_EQ(back->frequencyGraph.Points().Count(), 2);
    EXPECT_EQ(back->frequencyGraph.Points().Point(1).y, 3.5);
    // Loading has to rebuild the wave table as well as set the position, or the sound would not
    // match the setting.
    EXPECT_EQ(std::vector<float>(back->shape.waveTable, back->shape.waveTable + 8192),
              std::vector<float>(o->shape.waveTable, o->shape.waveTable + 8192));

    // Attributes alone, without sub-items. Length 20 is limited to 10 and phase -1 to 0, while
    // shape 11 is taken as it is.
    YXmlItem flat;
    flat.SetAttribute(YString("length"), YString("20"));
    flat.SetAttribute(YString("phase"), YString("-1"));
    flat.SetAttribute(YString("shape"), YString("11"));
    back->LoadFromXml(flat);
    EXPECT_EQ(back->length, 10.0);
    EXPECT_EQ(back->phase, 0.0);
    EXPECT_EQ(back->shape.shapePosition, 11.0);
    // Loading adds the absent frequency item to the XML it reads, so the caller's item can change.
    EXPECT_NE(flat.FindSubItem(YString("frequency")), nullptr);
}

TEST(YOscillatorTest, CopyTakesEverySettingAndKeepsItsOwnEnvelope) {
    auto a = Oscillator();
    a->length = 2.0;
    a->phase = 0.5;
    a->shape.shapePosition = 9.0;
    a->shape.RebuildTables();
    a->frequencyGraph.Points().Point(0).y = 2.5;
    auto b = Oscillator();
    b->CopyFrom(*a);
    EXPECT_EQ(b->length, 2.0);
    EXPECT_EQ(b->phase, 0.5);
    EXPECT_EQ(b->shape.waveTable[1000], a->shape.waveTable[1000]);
    EXPECT_EQ(b->frequencyGraph.Points().Point(0).y, 2.5);
    // Changing the copy must not reach the original, which shows that the points were copied and
    // not shared.
    b->frequencyGraph.Points().Point(0).y = 3.0;
    EXPECT_EQ(a->frequencyGraph.Points().Point(0).y, 2.5);

    YCountingListener listener;
    b->AddChangeHandler(YMakeHandler<YOnNotifyParams>(&listener, &YCountingListener::On));
    b->frequencyGraph.NotifyChanged();
    a->frequencyGraph.NotifyChanged();
    // Both graphs notify, but b passes on just its own: copying does not tie b to a's envelope.
    EXPECT_EQ(listener.calls, 1);
}

TEST(YOscillatorTest, FrequencyPointsAreLabelledWithTimeAndFrequency) {
    auto a = Oscillator();
    YEnvelopeGraph& graph = a->frequencyGraph;
    ASSERT_EQ(graph.pointTextFunction, &YEnvelopeGraph::FrequencyTipText);
    EXPECT_EQ(graph.PointTextData(), a.get());
    YEnvelopePoint point;
    // x is a fraction of the oscillator's length: 0.5 of 0.1 s is 50 ms.
    point.x = 0.5;
    point.y = std::log10(440.0);
    const YString text = graph.pointTextFunction(graph, point);
    const YSharedBuffer bytes = text.ToUtf8(false);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.Data()), size_t(bytes.Size())),
              "Time : 50ms\nFrequency : 440 Hz");
    // The milliseconds are truncated: 0.0199 of 0.1 s is 1.99 ms.
    point.x = 0.0199;
    point.y = 4.0;
    const YSharedBuffer later = graph.pointTextFunction(graph, point).ToUtf8(false);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(later.Data()), size_t(later.Size())),
              "Time : 1ms\nFrequency : 10.0 kHz");

    auto b = Oscillator();
    b->CopyFrom(*a);
    // The copy's graph must refer to b itself, or its labels would take their times from the
    // length of a.
    EXPECT_EQ(b->frequencyGraph.PointTextData(), b.get());
    EXPECT_EQ(b->frequencyGraph.pointTextFunction, &YEnvelopeGraph::FrequencyTipText);
}

}  // namespace
