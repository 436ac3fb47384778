/*
 * Test doubles for audio code: a generator that plays back a fixed list of values, a listener that
 * counts calls, and a helper that readies a buffer. The generator keeps its play position in a
 * separate state, which Process advances block by block, while counters and last arguments stay on
 * the source for a test to inspect.
 */
#pragma once

#include <vector>

#include "audio/YAudioBuffer.h"
#include "audio/YAudioGeneratorObject.h"
#include "io/YXmlItem.h"

// A source whose sample k is gain * values[k] (values given by the test),
// with a settable type name and one saved attribute, "level".
class YTestSource : public YAudioGeneratorObject {
public:
    std::vector<float> values;
    double level = 0.0;
    // A test can compare created with deleted to find states that were not released.
    int32 created = 0;
    int32 deleted = 0;
    double lastGain = 0.0;
    double lastFactor = 0.0;

    explicit YTestSource(std::vector<float> v, const char* type = "TestSource") : values(std::move(v)) {
        name = YString(type);
        typeName = YString(type);
    }

    struct State : YAudioGeneratorState {
        int32 position = 0;
        int32 remaining = 0;
        float gain = 1.0f;
    };

    // Any nonzero argument selects seconds: 22050 values at a rate of 44100 give 0.5, while 0
    // gives the plain count 22050.
    double GetLength(int32 inSeconds) override {
        return inSeconds ? double(values.size()) / double(sampleRate) : double(values.size());
    }
    YAudioGeneratorState* CreateState(double gain, double factor) override {
        ++created;
        lastGain = gain;
        lastFactor = factor;
        State* s = new State();
        s->remaining = int32(values.size());
        s->gain = float(gain);
        return s;
    }
    void DeleteState(YAudioGeneratorState* state) override {
        ++deleted;
        delete state;
    }
    // The base reference must come from CreateState, since the cast to State is unchecked. Only
    // channel 0 is written here.
    int32 Process(YAudioGeneratorState* base, YAudioBuffer& buffer) override {
        State& s = static_cast<State&>(*base);
        const int32 n = SourceBlockSize(buffer, s.remaining);
        for (int32 i = 0; i < n; ++i)
            buffer.data[0][i] = values[size_t(s.position + i)] * s.gain;
        s.position += n;
        return FinishSourceBlock(buffer, n, s.remaining);
    }
    void CreateEditor(YControl*) override {}
    void SaveToXml(YXmlItem& element) override {
        element.SetAttribute(YString("level"), YString::FromDouble(level, 12));
    }
    void LoadFromXml(YXmlItem& element) override {
        level = YString::ToDouble(element.GetAttribute(YString("level"), YString("0")));
    }
};

// Counts the notifications it is handed.
struct YCountingListener : YEventTarget {
    int calls = 0;
    void On(YOnNotifyParams*) { ++calls; }
};

// A buffer of the given format, zero-filled.
inline void PrepareBuffer(YAudioBuffer& b, int32 channels, int32 length, int32 rate = 44100) {
    b.Prepare(channels, rate, length, true);
}
