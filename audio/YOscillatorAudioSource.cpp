/*
 * Renders a single waveform into the first channel of a block while an envelope moves its
 * frequency. CreateState freezes length, start phase, gain and envelope into a separate state, and
 * Process advances that state block by block until its samples run out, so later edits of the
 * graph do not reach a running state. The waveform itself is read from the shared shape on each
 * sample. The sample rate has to be set before CreateState, because the phase step is fixed there.
 * Saving, loading and copying carry the same settings: length, phase, frequency points and shape.
 */
#include "audio/YOscillatorAudioSource.h"

#include "audio/YGeneratorEditorBuilder.h"

#include <cmath>
#include <memory>

#include "audio/YAudioBuffer.h"
#include "editors/graph/YEnvelopeComputer.h"
#include "io/YXmlArchive.h"
#include "io/YXmlItem.h"

namespace {

// The y limits of the frequency graph, as decimal logarithms of 20 and 10000.
constexpr double kLog20 = 1.3010299956639813;
constexpr double kLog10000 = 4.0;

// Everything one playing voice changes. The phase counts cycles, while position counts samples
// since the start and is the x at which the envelope is read. constantStep holds a usable value
// only when constantFrequency is nonzero.
struct YOscillatorState : YAudioGeneratorState {
    int32 remaining = 0;
    double phase = 0.0;
    double phaseStepFactor = 0.0;
    int32 constantFrequency = 0;
    double constantStep = 0.0;
    double position = 0.0;
    float gain = 0.0f;
    YEnvelopeComputer frequencyComputer;
};

}  // namespace

YOscillatorAudioSource::YOscillatorAudioSource() {
    name = YString("Oscillator");
    typeName = YString("Oscillator");
    YEnvelopePoints& points = frequencyGraph.Points();
    points.minY = kLog20;
    points.maxY = kLog10000;
    SetDefaultPoints();
    TiePointTexts();
    // The oscillator's graph reports its edits when a gesture ends.
    frequencyGraph.SetFlags(YEnvelopeGraph::NotifyEachChange, false);
    frequencyGraph.OnChange.AddHandler(Forwarder(OnChange));
}

// Has to run again after the graph is copied, so that the data pointer names this oscillator and
// not the one copied from.
void YOscillatorAudioSource::TiePointTexts() {
    frequencyGraph.pointTextFunction = YEnvelopeGraph::FrequencyTipText;
    frequencyGraph.SetPointTextData(this, YEnvelopeGraph::kBorrowedData);
}

YOscillatorAudioSource::~YOscillatorAudioSource() {}

// Replaces the points with a flat line at 300 Hz, y about 2.477 at both ends, which CreateState
// then recognises as a constant frequency.
void YOscillatorAudioSource::SetDefaultPoints() {
    YEnvelopePoints& points = frequencyGraph.Points();
    points.points.Clear();
    const double y = std::log10(300.0);
    points.AddEndPoints(y, y);
}

void YOscillatorAudioSource::SetFormat(int32 newChannels, int32 newSampleRate) {
    YAudioGeneratorObject::SetFormat(newChannels, newSampleRate);
    shape.RebuildTables();
}

YAudioGeneratorState* YOscillatorAudioSource::CreateState(double gain, double frequencyFactor) {
    std::unique_ptr<YOscillatorState> state(new YOscillatorState());
    state->remaining = SampleCount(GetLength(0));
    state->phase = phase;
    state->position = 0.0;
    state->gain = float(gain);
    // The scaling works on a copy, since the graph keeps x as a fraction of the length while
    // Process looks the envelope up by sample count.
    YEnvelopePoints copy;
    YCopyEnvelopePoints(copy, frequencyGraph.Points());
    copy.ScaleX(double(state->remaining), true);
    // Turns a frequency in Hz into cycles per sample: 441 Hz at a rate of 44100 with
    // frequencyFactor 1 moves the phase by 0.01.
    state->phaseStepFactor = frequencyFactor / double(sampleRate);
    // With just two points at the same height the frequency cannot change, so its power of ten is
    // taken once here instead of for each sample. The tolerance is so small that the two values
    // must be practically identical.
    if (copy.Count() == 2 && std::fabs(copy.Point(0).y - copy.Point(1).y) < 1e-50) {
        state->constantFrequency = 1;
        state->constantStep = std::pow(10.0, copy.Point(0).y) * state->phaseStepFactor;
    }
    state->frequencyComputer.Build(copy);
    state->frequencyComputer.SeekBackward(0.0);
    return state.release();
}

void YOscillatorAudioSource::DeleteState(YAudioGeneratorState* state) { delete state; }

int32 YOscillatorAudioSource::Process(YAudioGeneratorState* base, YAudioBuffer& buffer) {
    YOscillatorState& state = static_cast<YOscillatorState&>(*base);
    const int32 n = SourceBlockSize(buffer, state.remaining);
    float* out = buffer.channelCount > 0 ? buffer.data[0] : nullptr;
    const double g = double(state.gain);
    if (out != nullptr && state.constantFrequency != 0) {
        for (int32 i = 0; i < n; ++i) {
            // The sample is taken before the phase moves, so the first one sits exactly at the
            // start phase. The phase is not wrapped here, so ValueAt receives values that keep
            // growing past 1.
            const double v = shape.ValueAt(state.phase);
            state.phase += state.constantStep;
            state.position += 1.0;
            out[i] = float(v * g);
        }
    } else if (out != nullptr) {
        for (int32 i = 0; i < n; ++i) {
            const double v = shape.ValueAt(state.phase);
            const double y = state.frequencyComputer.ValueAt(state.position);
            // The envelope holds logarithms, so a straight segment between two points is an even
            // glide in pitch. Steps are summed into the phase, which keeps the wave continuous
            // while the frequency changes.
            state.phase += std::pow(10.0, y) * state.phaseStepFactor;
            state.position += 1.0;
            out[i] = float(g * v);
        }
    }
    return FinishSourceBlock(buffer, n, state.remaining);
}

void YOscillatorAudioSource::SaveToXml(YXmlItem& element) {
    SaveLength(element);
    element.SetAttribute(YString("phase"), YString::FromDouble(phase, 12));
    element.SetAttribute(YString("shape"), YString::FromDouble(shape.shapePosition, 12));
    // The shape goes out twice, as a plain position attribute and as a sub-item. LoadFromXml
    // prefers the sub-item and reads the attribute only when that is absent.
    shape.SaveToXml(*element.GetOrAddSubItem(YString("shape")));
    YXmlItem* frequency = element.GetOrAddSubItem(YString("frequency"));
    // Points of an earlier save would otherwise be read back as well.
    while (frequency->ChildCount() > 0)
        frequency->DeleteSubItem(frequency->ChildCount() - 1);
    frequencyGraph.Points().Serialize(YXmlArchive{true, frequency});
}

void YOscillatorAudioSource::LoadFromXml(YXmlItem& element) {
    LoadLength(element);
    phase = ClampSetting(YString::ToDouble(element.GetAttribute(YString("phase"), YString::FromDouble(0.0, 6))), 0.0,
                         1.0);
    if (element.HasSubItem(YString("shape"))) {
        // Takes the item found by the HasSubItem call just above, so no other lookup may come
        // between them. The attribute below relies on HasAttribute in the same way.
        shape.LoadFromXml(*element.GetCachedSubItem());
    } else {
        // Absent, the position stays exactly as it is.
        if (element.HasAttribute(YString("shape")))
            shape.shapePosition = YString::ToDouble(element.GetCachedAttribute());
        shape.RebuildTables();
    }
    frequencyGraph.Points().Serialize(YXmlArchive{false, element.GetOrAddSubItem(YString("frequency"))});
    // An item without enough points, such as a frequency item that was only just created by the
    // lookup, falls back to the flat default.
    if (frequencyGraph.Points().Count() < frequencyGraph.minimumPointCount)
        SetDefaultPoints();
}

void YOscillatorAudioSource::CopyFrom(const YAudioGeneratorObject& other) {
    YAudioGeneratorObject::CopyFrom(other);
    const YOscillatorAudioSource* oscillator = dynamic_cast<const YOscillatorAudioSource*>(&other);
    // Another kind of generator shares only the base settings, and copying from itself must not
    // touch the graph or shape.
    if (oscillator == nullptr || oscillator == this)
        return;
    length = oscillator->length;
    phase = oscillator->phase;
    frequencyGraph.CopyFrom(oscillator->frequencyGraph);
    TiePointTexts();
    shape.CopyFrom(oscillator->shape);
}

void YOscillatorAudioSource::CreateEditor(YControl* parent) {
    YGeneratorEditorBuilder::Get().BuildOscillator(*this, parent);
}
