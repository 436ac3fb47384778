/*
 * Checks how a mixer renders a list of inputs into one buffer. The inputs are test sources with
 * known samples, added in order: the first supplies the signal, and the later ones add to it,
 * multiply it or modulate its delay, depending on their mode. Rendering tests set the format,
 * create a state, prepare and process one or more blocks and then delete the state; Process
 * returns 0 while there is more to come and 1 once the mix has ended. The remaining tests cover
 * saved settings, copying, and the links to panels and editors that have to be cleared.
 */
#include "audio/YMixerAudioFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "io/YXmlItem.h"
#include "tests/audio/YAudioTestXml.h"
#include "tests/audio/YGeneratorTestSource.h"

namespace {

// Starts at scale and not at zero, so even the first sample can be told from silence: Ramp(100,
// 0.01f) runs from 0.01 to 1.
std::vector<float> Ramp(size_t n, float scale) {
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = scale * float(i + 1);
    return v;
}

// Owns the sources; the mixer's list merely points to them. The destructor body runs before the
// members are destroyed, so the sources are gone by the time the mixer itself goes, and the mixer
// must not delete its inputs.
struct Mix {
    YMixerAudioFilter mixer;
    std::vector<YTestSource*> sources;
    ~Mix() {
        for (YTestSource* s : sources) delete s;
    }
    // The returned reference stays good when more inputs are added, because the sources are
    // allocated one by one and the vector holds pointers. The type text serves as the input's name
    // in GetName and in the saved XML.
    YTestSource& Add(std::vector<float> v, const char* type = "Src") {
        sources.push_back(new YTestSource(std::move(v), type));
        mixer.inputs.Add(sources.back());
        return *sources.back();
    }
};

TEST(YMixerTest, WithoutInputsItIsSilentAndEnded) {
    YMixerAudioFilter mixer;
    mixer.SetFormat(2, 44100);
    EXPECT_EQ(mixer.GetName().Length(), 0);
    EXPECT_EQ(mixer.GetLength(0), 0.0);
    YAudioGeneratorState* state = mixer.CreateState(1.0, 1.0);
    YAudioBuffer out;
    PrepareBuffer(out, 2, 16);
    // A stale sample, to show that a mixer without inputs clears the buffer and does not just
    // report the end.
    out.data[1][3] = 4.0f;
    EXPECT_EQ(mixer.Process(state, out), 1);
    EXPECT_EQ(out.data[1][3], 0.0f);
    mixer.DeleteState(state);
}

TEST(YMixerTest, OneInputIsScaledAndEndsTheMix) {
    Mix m;
    YTestSource& a = m.Add(Ramp(100, 0.01f), "Alpha");
    a.volume = 0.5;
    m.mixer.SetFormat(1, 44100);
    EXPECT_EQ(a.sampleRate, 44100);
    EXPECT_EQ(m.mixer.GetLength(0), 100.0);
    YAudioGeneratorState* state = m.mixer.CreateState(0.8, 2.0);
    // The gain passes through a float on its way to the input, so the double that arrives is that
    // of 0.8f and not 0.8.
    EXPECT_EQ(a.lastGain, double(0.8f));
    EXPECT_EQ(a.lastFactor, 2.0);
    YAudioBuffer out;
    PrepareBuffer(out, 1, 64);
    EXPECT_EQ(m.mixer.Process(state, out), 0);
    // Multiplied in this order to match exactly: the state's gain first, then the input's volume.
    // Sample 9 is about 0.1 * 0.8 * 0.5 = 0.04.
    EXPECT_EQ(out.data[0][9], a.values[9] * 0.8f * 0.5f);
    PrepareBuffer(out, 1, 64);
    // The two blocks ask for 128 samples and the input has 100, so it ends inside the second.
    EXPECT_EQ(m.mixer.Process(state, out), 1);
    m.mixer.DeleteState(state);
    EXPECT_EQ(a.deleted, 1);
}

TEST(YMixerTest, RingModeMultipliesAndAZeroVolumeLeavesTheSignal) {
    // The output is ((1 - volume) + modulator * volume) * signal. At volume 1 sample 0 is -0.05 *
    // 0.1 = -0.005, and at volume 0 the bracket is 1 and the signal passes unchanged.
    for (double volume : {1.0, 0.0}) {
        Mix m;
        m.Add(Ramp(32, 0.1f));
        YTestSource& ring = m.Add(Ramp(32, -0.05f));
        ring.SetMixerMode(YMixerMode::Ring);
        ring.volume = volume;
        m.mixer.SetFormat(2, 44100);
        YAudioGeneratorState* state = m.mixer.CreateState(1.0, 1.0);
        YAudioBuffer out;
        PrepareBuffer(out, 2, 32);
        EXPECT_EQ(m.mixer.Process(state, out), 1);
        for (int j = 0; j < 32; ++j) {
            const float x = m.sources[0]->values[size_t(j)];
            const float y = ring.values[size_t(j)] * float(volume);
            ASSERT_EQ(out.data[1][j], ((1.0f - float(volume)) + y) * x) << j;
        }
        m.mixer.DeleteState(state);
    }
}

TEST(YMixerTest, AnAddInputTakesTheLeadWhenTheFirstHasEnded) {
    Mix m;
    YTestSource& first = m.Add(Ramp(10, 1.0f));
    YTestSource& second = m.Add(Ramp(40, 0.5f));
    second.pan = 0.0;
    m.mixer.SetFormat(1, 44100);
    YAudioGeneratorState* state = m.mixer.CreateState(1.0, 1.0);
    YAudioBuffer out;
    PrepareBuffer(out, 1, 16);
    // The first input ends after 10 of these 16 samples, yet the mix goes on because an adding
    // input still has samples. From sample 10 on, the second is heard alone.
    EXPECT_EQ(m.mixer.Process(state, out), 0);
    EXPECT_EQ(out.data[0][3], first.values[3] + second.values[3]);
    EXPECT_EQ(out.data[0][12], second.values[12]);
    PrepareBuffer(out, 1, 16);
    EXPECT_EQ(m.mixer.Process(state, out), 0);
    // The second input now renders straight into the output.
    EXPECT_EQ(out.data[0][0], second.values[16]);
    PrepareBuffer(out, 1, 16);
    // This block starts at sample 32 of the second input, so its last sample, 39, falls on index 7
    // and the rest is silent.
    EXPECT_EQ(m.mixer.Process(state, out), 1);
    EXPECT_EQ(out.data[0][7], second.values[39]);
    EXPECT_EQ(out.data[0][8], 0.0f);
    m.mixer.DeleteState(state);
}

TEST(YMixerTest, AFrequencyInputWithASilentModulatorDelaysAndDrains) {
    Mix m;
    std::vector<float> signal(300);
    for (size_t i = 0; i < signal.size(); ++i) signal[i] = float(std::sin(0.05 * double(i)));
    m.Add(signal);
    // The modulator is zero throughout and also ends early, after 50 samples. Its silence after
    // the end has the same effect as its zeros, so the delay stays at 4 + 200 = 204 samples.
    YTestSource& freq = m.Add(std::vector<float>(50, 0.0f));
    freq.SetMixerMode(YMixerMode::Freq);
    m.mixer.SetFormat(1, 44100);
    EXPECT_EQ(m.mixer.FrequencyDepth(), 200);
    YAudioGeneratorState* state = m.mixer.CreateState(1.0, 1.0);
    EXPECT_EQ(freq.lastGain, 1.0);
    YAudioBuffer out;
    std::vector<float> all;
    int32 r = 0;
    int blocks = 0;
    // The cap keeps a mix that fails to end from looping forever. The tail count is 100 after
    // block 3 and exactly 800 after block 10, which is not yet past the limit, so block 11 is the
    // last.
    while (r == 0 && blocks < 100) {
        PrepareBuffer(out, 1, 100);
        r = m.mixer.Process(state, out);
        all.insert(all.end(), out.data[0], out.data[0] + 100);
        ++blocks;
    }
    EXPECT_EQ(r, 1);
    // The signal ends in block 3, whose 100 samples start the tail; the mix
    // goes on until the tail passes 800 samples.
    EXPECT_EQ(blocks, 11);
    for (int j = 0; j < 204; ++j) ASSERT_EQ(all[size_t(j)], 0.0f) << j;
    // The 300 signal samples come out whole, shifted by 204, and fill 204 to 503.
    for (int j = 204; j < 504; ++j) ASSERT_NEAR(all[size_t(j)], signal[size_t(j - 204)], 1e-6f) << j;
    m.mixer.DeleteState(state);
}

TEST(YMixerTest, SettingsSaveAndLoadPerInput) {
    Mix m;
    YTestSource& a = m.Add(Ramp(4, 1.0f), "Oscillator");
    YTestSource& b = m.Add(Ramp(4, 1.0f), "NoiseGen");
    a.level = 0.5;
    b.enabled = false;
    b.volume = 0.25;
    b.pan = -0.5;
    b.SetMixerMode(YMixerMode::Ring);
    EXPECT_EQ(Text(m.mixer.GetName()), "Oscillator & NoiseGen");
    YXmlItem item;
    m.mixer.SaveToXml(item);
    ASSERT_EQ(item.ChildCount(), 2);
    const YXmlItem& noise = *item.FindSubItem(YString("NoiseGen"));
    EXPECT_EQ(Text(noise.GetAttribute(YString("enabled"), YString())), "0");
    EXPECT_EQ(Text(noise.GetAttribute(YString("volume"), YString())), "0.250000000000");
    EXPECT_EQ(Text(noise.GetAttribute(YString("pan"), YString())), "-0.500000000000");
    EXPECT_EQ(Text(noise.GetAttribute(YString("mixermode"), YString())), "1");

    // Values outside their range are pulled to the nearest limit: volume 3 becomes 2, pan -4
    // becomes -1 and mode 7 becomes Freq. An enabled value of 256 loads as off although it is not
    // zero.
    YXmlItem* osc = item.FindSubItem(YString("Oscillator"));
    osc->SetAttribute(YString("volume"), YString("3"));
    osc->SetAttribute(YString("pan"), YString("-4"));
    osc->SetAttribute(YString("mixermode"), YString("7"));
    osc->SetAttribute(YString("enabled"), YString("256"));
    // Changed after saving, so the 0.5 expected below can only come from the XML.
    a.level = 0.0;
    m.mixer.LoadFromXml(item);
    EXPECT_EQ(a.level, 0.5);
    EXPECT_EQ(a.volume, 2.0);
    EXPECT_EQ(a.pan, -1.0);
    EXPECT_EQ(a.MixerMode(), YMixerMode::Freq);
    EXPECT_FALSE(a.enabled);
    EXPECT_EQ(b.volume, 0.25);

    // Inputs are stored under their type name, so two of the same type share one element. The
    // second save overwrites the first, and both inputs then load 0.75.
    Mix same;
    same.Add(Ramp(4, 1.0f), "Twin").volume = 0.5;
    same.Add(Ramp(4, 1.0f), "Twin").volume = 0.75;
    YXmlItem shared;
    same.mixer.SaveToXml(shared);
    ASSERT_EQ(shared.ChildCount(), 1);
    same.mixer.LoadFromXml(shared);
    EXPECT_EQ(same.sources[0]->volume, 0.75);
}

TEST(YMixerTest, ResetForgetsThePanelAndTheInputsEditors) {
    Mix m;
    YTestSource& a = m.Add(Ramp(4, 1.0f));
    a.editorControl = reinterpret_cast<YControl*>(&a);
    m.mixer.panel = reinterpret_cast<YControl*>(&m);
    m.mixer.Reset();
    EXPECT_EQ(m.mixer.panel, nullptr);
    EXPECT_EQ(a.editorControl, nullptr);
    YMixerAudioFilter copy;
    m.mixer.volume = 0.5;
    // Copying takes the mixer's own settings but not its inputs: the source has one input and the
    // copy stays empty.
    copy.CopyFrom(m.mixer);
    EXPECT_EQ(copy.volume, 0.5);
    EXPECT_EQ(copy.inputs.count, 0);
}

// Forgetting the panel drops only the mode buttons: the modes are settings
// that outlive the panel. Disconnecting the inputs clears both mixer
// attachments of each, and nothing else of theirs.
TEST(YMixerTest, DisconnectingInputsClearsBothMixerAttachmentsOfEach) {
    Mix m;
    YTestSource& a = m.Add(Ramp(4, 1.0f));
    YTestSource& b = m.Add(Ramp(4, 1.0f));
    // A key the mixer knows nothing about, to show that clearing leaves other attachments alone.
    constexpr int32 kOther = 0x4F544852;
    for (YTestSource* s : {&a, &b}) {
        s->SetAttachmentValue(YAudioGeneratorObject::kMixerControlKey, intptr_t(s));
        s->SetAttachmentValue(kOther, 7);
    }
    a.SetMixerMode(YMixerMode::Ring);
    b.SetMixerMode(YMixerMode::Freq);

    m.mixer.ForgetPanel();
    EXPECT_EQ(a.AttachmentValue(YAudioGeneratorObject::kMixerControlKey), 0);
    EXPECT_EQ(a.MixerMode(), YMixerMode::Ring);
    EXPECT_EQ(b.MixerMode(), YMixerMode::Freq);

    // ForgetPanel has just cleared this value, so it is set again to give DisconnectInputs
    // something to clear.
    b.SetAttachmentValue(YAudioGeneratorObject::kMixerControlKey, intptr_t(&b));
    YList<YAudioGeneratorObject*>& returned = m.mixer.DisconnectInputs();
    // The result is the mixer's own list, not a copy, and it still holds both inputs in their
    // order.
    EXPECT_EQ(&returned, &m.mixer.inputs);
    ASSERT_EQ(returned.count, 2);
    EXPECT_EQ(returned.items[0], &a);
    EXPECT_EQ(returned.items[1], &b);
    for (YTestSource* s : {&a, &b}) {
        EXPECT_EQ(s->AttachmentValue(YAudioGeneratorObject::kMixerControlKey), 0);
        // A cleared mode attachment reads as Add, the mode of an input that was never given one.
        EXPECT_EQ(s->MixerMode(), YMixerMode::Add);
        EXPECT_EQ(s->AttachmentValue(kOther), 7);
        // The slots stay where they were; only their values are cleared.
        EXPECT_EQ(s->attachments.Slot(4).key, YAudioGeneratorObject::kMixerControlKey);
        EXPECT_EQ(s->attachments.Slot(0).key, YAudioGeneratorObject::kMixerModeKey);
    }
}

}  // namespace

namespace {

TEST(YMixerTest, AnEndedRingModulatorLeavesOneMinusItsVolume) {
    Mix m;
    m.Add(std::vector<float>(64, 1.0f));
    YTestSource& ring = m.Add(std::vector<float>(24, 0.5f));
    ring.SetMixerMode(YMixerMode::Ring);
    // While the modulator plays, the factor is 0.25 + 0.5 * 0.75 = 0.625. After its 24 samples it
    // counts as zero and the factor falls to 0.25; the signal does not return to full level.
    ring.volume = 0.75;
    m.mixer.SetFormat(1, 44100);
    YAudioGeneratorState* state = m.mixer.CreateState(1.0, 1.0);
    YAudioBuffer out;
    PrepareBuffer(out, 1, 32);
    // The end of a ring modulator does not end the mix, which lasts until the 64 samples of the
    // signal are used up in the next block.
    EXPECT_EQ(m.mixer.Process(state, out), 0);
    // The block in which the modulator ends: modulated, then its silent tail.
    EXPECT_EQ(out.data[0][23], (0.25f + 0.5f * 0.75f) * 1.0f);
    EXPECT_EQ(out.data[0][24], 0.25f);
    PrepareBuffer(out, 1, 32);
    EXPECT_EQ(m.mixer.Process(state, out), 1);
    EXPECT_EQ(out.data[0][0], 0.25f);
    m.mixer.DeleteState(state);
}

}  // namespace

namespace {

TEST(YMixerTest, AFrequencyInputDelaysByItsModulator) {
    Mix m;
    std::vector<float> signal(400);
    for (size_t i = 0; i < signal.size(); ++i) signal[i] = float(std::sin(0.07 * double(i)));
    m.Add(signal);
    YTestSource& freq = m.Add(std::vector<float>(400, 0.5f));
    freq.SetMixerMode(YMixerMode::Freq);
    m.mixer.SetFormat(1, 44100);
    YAudioGeneratorState* state = m.mixer.CreateState(1.0, 1.0);
    YAudioBuffer out;
    std::vector<float> all;
    for (int block = 0; block < 3; ++block) {
        PrepareBuffer(out, 1, 128);
        m.mixer.Process(state, out);
        all.insert(all.end(), out.data[0], out.data[0] + 128);
    }
    // A steady modulator of 0.5 delays by 4 + 200 * (1 - 0.5) samples.
    for (int j = 0; j < 104; ++j) ASSERT_EQ(all[size_t(j)], 0.0f) << j;
    // The delay of 104 is a whole number of samples, so the output must equal stored samples
    // exactly. The modulator's 400 samples outlast the 384 rendered here, which keeps the delay
    // steady.
    for (int j = 104; j < 384; ++j) ASSERT_EQ(all[size_t(j)], signal[size_t(j - 104)]) << j;
    m.mixer.DeleteState(state);

    // Half the mixer's volume halves the depth.
    m.mixer.volume = 0.5;
    EXPECT_EQ(m.mixer.FrequencyDepth(), 100);
    // Three times the volume would give a depth of 600, but it is capped at 201.
    m.mixer.volume = 3.0;
    EXPECT_EQ(m.mixer.FrequencyDepth(), 201);
}

}  // namespace
