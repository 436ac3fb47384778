/*
 * Multiplies the sound of a source generator by a volume envelope stretched over the source's
 * length. CreateState builds the curve and the source's own state, Process lets the source fill
 * the buffer and then scales it in place, and DeleteState releases both. Playback position lives
 * in the state, so several states can run through the envelope independently. Name, format, length
 * and handlers are passed on to or taken from the source.
 */
#include "audio/YEnvelopeAudioFilter.h"

#include "audio/YGeneratorEditorBuilder.h"

#include <memory>

#include "audio/YAudioBuffer.h"
#include "audio/YAudioLoops.h"
#include "editors/graph/YEnvelopeComputer.h"
#include "io/YXmlArchive.h"
#include "io/YXmlItem.h"

namespace {

constexpr int32 kChunk = 256;

// The position runs along the envelope's x axis from 0 to 1, and step is the advance per sample.
struct YEnvelopeFilterState : YAudioGeneratorState {
    double position = 0.0;
    double step = 0.0;
    YEnvelopeComputer curve;
    YAudioGeneratorState* sourceState = nullptr;
};

}  // namespace

// The source must not be null, since the other methods call it unchecked. Edits to the graph are
// forwarded as changes of this filter.
YEnvelopeAudioFilter::YEnvelopeAudioFilter(YAudioGeneratorObject* filtered) {
    name = YString("envelope");
    typeName = YString("envelope");
    source = filtered;
    YEnvelopePoints& points = volumeEnvelope.Points();
    points.minY = 0.0;
    points.maxY = 1.0;
    points.AddEndPoints(1.0, 0.0);
    TiePointTexts();
    volumeEnvelope.OnChange.AddHandler(Forwarder(OnChange));
}

void YEnvelopeAudioFilter::TiePointTexts() {
    volumeEnvelope.pointTextFunction = YEnvelopeGraph::VolumeTipText;
    volumeEnvelope.SetPointTextData(this, YEnvelopeGraph::kBorrowedData);
}

YString YEnvelopeAudioFilter::GetName() const { return source->GetName(); }

void YEnvelopeAudioFilter::SetFormat(int32 newChannels, int32 newSampleRate) {
    YAudioGeneratorObject::SetFormat(newChannels, newSampleRate);
    // The source writes directly into the buffer given to Process, so it must have the same format
    // as this filter.
    source->SetFormat(newChannels, newSampleRate);
}

double YEnvelopeAudioFilter::GetLength(int32 inSeconds) { return source->GetLength(inSeconds); }

YAudioGeneratorState* YEnvelopeAudioFilter::CreateState(double gain, double frequencyFactor) {
    // The unique_ptr frees the state if building the curve or creating the source's state throws.
    std::unique_ptr<YEnvelopeFilterState> state(new YEnvelopeFilterState());
    const int32 samples = SampleCount(source->GetLength(0));
    // A source without samples leaves the envelope at its start.
    state->step = samples > 0 ? 1.0 / double(samples) : 0.0;
    state->curve.Build(volumeEnvelope.Points());
    state->curve.SeekBackward(0.0);
    // The gain goes to the source alone, so Process does not apply it again.
    state->sourceState = source->CreateState(SingleGain(gain), frequencyFactor);
    return state.release();
}

void YEnvelopeAudioFilter::DeleteState(YAudioGeneratorState* base) {
    YEnvelopeFilterState* state = static_cast<YEnvelopeFilterState*>(base);
    if (state == nullptr)
        return;
    // The source's state is reached through this one, so it must be released first.
    source->DeleteState(state->sourceState);
    delete state;
}

int32 YEnvelopeAudioFilter::Process(YAudioGeneratorState* base, YAudioBuffer& buffer) {
    YEnvelopeFilterState& state = static_cast<YEnvelopeFilterState&>(*base);
    const int32 r = source->Process(state.sourceState, buffer);
    float e[kChunk];
    int32 done = 0;
    // A buffer of 600 samples is handled as 256, 256 and 88.
    while (done < buffer.length) {
        const int32 remaining = buffer.length - done;
        const int32 chunk = remaining > kChunk - 1 ? kChunk : remaining;
        state.curve.Render(e, state.position, state.step, chunk);
        for (int32 c = 0; c < buffer.channelCount; ++c)
            YAudioLoops::MultiplyArraysSrc2Dst(buffer.data[c] + done, buffer.data[c] + done, e, chunk);
        // Advances after all channels are scaled, so they share the same envelope values. The
        // position carries over to the next call, which keeps the envelope continuous across
        // buffers.
        state.position = state.position + double(chunk) * state.step;
        done += chunk;
    }
    return r;
}

void YEnvelopeAudioFilter::AddChangeHandler(const YHandlerNoAdditionals& handler) {
    YAudioGeneratorObject::AddChangeHandler(handler);
    // Registering with the source as well lets one handler hear changes from either object.
    source->AddChangeHandler(handler);
}

void YEnvelopeAudioFilter::AddEventHandlerB(const YHandlerNoAdditionals& handler) {
    YAudioGeneratorObject::AddEventHandlerB(handler);
    source->AddEventHandlerB(handler);
}

void YEnvelopeAudioFilter::SaveToXml(YXmlItem& element) {
    source->SaveToXml(element);
    // A "volume" of an earlier save would be the one read back.
    element.RemoveSubItems(YString("volume"));
    YXmlItem* child = element.AddSubItem(YString("volume"));
    volumeEnvelope.Points().Serialize(YXmlArchive{true, child});
}

void YEnvelopeAudioFilter::LoadFromXml(YXmlItem& element) {
    YEnvelopePoints& points = volumeEnvelope.Points();
    points.Serialize(YXmlArchive{false, element.GetOrAddSubItem(YString("volume"))});
    // An envelope needs both ends. A lone point is cleared before the default ends are added, so
    // it does not remain among them.
    if (points.Count() < 2) {
        points.points.Clear();
        points.AddEndPoints(1.0, 1.0);
    }
    source->LoadFromXml(ChildElement(element, source->typeName));
}

void YEnvelopeAudioFilter::CopyFrom(const YAudioGeneratorObject& other) {
    YAudioGeneratorObject::CopyFrom(other);
    if (const YEnvelopeAudioFilter* filter = dynamic_cast<const YEnvelopeAudioFilter*>(&other))
        volumeEnvelope.CopyFrom(filter->volumeEnvelope);
    // The point texts take a pointer to their filter, so they are tied to this object again after
    // the copy.
    TiePointTexts();
}

void YEnvelopeAudioFilter::CreateEditor(YControl* parent) {
    YGeneratorEditorBuilder::Get().BuildEnvelope(*this, parent);
}
