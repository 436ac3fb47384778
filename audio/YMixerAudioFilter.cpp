/*
 * Mixes a list of generators into one output, block by block. CreateState builds a MixState whose
 * records and histories match the inputs by index, so the list must keep its order until
 * DeleteState. Process lets a lead input render straight into the output, then has later inputs
 * render one at a time into the shared mixBuffer, which is added, multiplied in or, in
 * ProcessFrequencyInput, used to move a delay over the output so far. A nonzero result from
 * Process means the end has been reached, for an input as for the mixer itself. Histories are
 * prepared with the current channel count and rate, so SetFormat comes first.
 */
#include "audio/YMixerAudioFilter.h"

#include "audio/YGeneratorEditorBuilder.h"
#include "gui/window/YControl.h"

#include <cmath>
#include <memory>

#include "audio/YMixBuffer.h"
#include "core/YException.h"
#include "io/YXmlItem.h"

struct YMixerAudioFilter::Record {
    // Stays null for an input that was disabled in CreateState. Its active is then 0 as well, so
    // switching the input on later does not process a null state.
    YAudioGeneratorState* state = nullptr;
    // The flag as it stood in CreateState, not the live one. DeleteState goes by it, so a state is
    // released even if its input was switched off since.
    int32 enabled = 0;
    // 1 until the input's Process returns nonzero. Nothing sets it back, so a finished input needs
    // a new state to play again.
    uint8 active = 0;
    // Samples counted by a Freq input after everything mixed before it has ended.
    int32 tail = 0;
};

struct YMixerAudioFilter::MixState : YAudioGeneratorState {
    YList<Record> records;
    // Holds a null for inputs without a delay, which keeps its indexes equal to those of records.
    YList<YAudioBuffer, YItemType::Owned> histories;
};

namespace {

constexpr int32 H = YMixerAudioFilter::kHistoryLength;

int32 Min(int32 a, int32 b) { return a < b ? a : b; }

}  // namespace

YMixerAudioFilter::YMixerAudioFilter() {
    name = YString("Mixer");
    typeName = YString("Mixer");
}

YMixerAudioFilter::~YMixerAudioFilter() {
    // A panel that outlives the mixer must not reach it.
    if (panel != nullptr)
        panel->extensions.Set(kPanelMixerKey, 1, 0);
}

YString YMixerAudioFilter::GetName() const {
    YString joined;
    for (int32 i = 0; i < inputs.count; ++i) {
        if (i > 0)
            joined.Append(YString(" & "));
        joined.Append(inputs.items[i]->GetName());
    }
    return joined;
}

void YMixerAudioFilter::SetFormat(int32 newChannels, int32 newSampleRate) {
    // Checked before the base call, so a rejected count leaves the old format in place.
    if (newChannels < 0 || newChannels > YAudioBuffer::kMaxChannels)
        throw YException(YString(), YString("Invalid channel count."), YException::kInvalidArgument);
    YAudioGeneratorObject::SetFormat(newChannels, newSampleRate);
    mixBuffer.Free();
    mixBuffer.sampleRate = newSampleRate;
    mixBuffer.channelCount = newChannels;
    for (int32 i = 0; i < inputs.count; ++i)
        inputs.items[i]->SetFormat(newChannels, newSampleRate);
}

double YMixerAudioFilter::GetLength(int32 inSeconds) {
    double longest = 0.0;
    for (int32 i = 0; i < inputs.count; ++i) {
        const double l = inputs.items[i]->GetLength(inSeconds);
        if (i == 0 || l > longest)
            longest = l;
    }
    return longest;
}

int32 YMixerAudioFilter::FrequencyDepth() const {
    // Deeper than 201 samples the delay would reach before the history.
    const double d = std::trunc(200.0 * volume);
    // The negated test also catches a NaN volume, which then gives 0.
    if (!(d > 0.0))
        return 0;
    return d > 201.0 ? 201 : int32(d);
}

YAudioGeneratorState* YMixerAudioFilter::CreateState(double gain, double frequencyFactor) {
    std::unique_ptr<MixState> state(new MixState());
    const double g = SingleGain(gain);
    bool leadFound = false;
    try {
        for (int32 i = 0; i < inputs.count; ++i) {
            YAudioGeneratorObject& input = *inputs.items[i];
            Record record;
            record.enabled = input.enabled ? 1 : 0;
            record.active = uint8(record.enabled);
            YAudioBuffer* history = nullptr;
            if (record.enabled != 0) {
                // The first enabled input gets no history whatever its mode, as there is no
                // earlier signal for it to modulate.
                if (!leadFound) {
                    record.state = input.CreateState(g, frequencyFactor);
                    leadFound = true;
                } else if (input.MixerMode() == YMixerMode::Freq) {
                    // The modulator's level decides how far the delay swings, so it is created
                    // with gain 1.0 and the caller's gain does not alter the effect.
                    record.state = input.CreateState(1.0, frequencyFactor);
                    history = new YAudioBuffer();
                    history->Prepare(channels, sampleRate, H, true);
                } else {
                    record.state = input.CreateState(g, frequencyFactor);
                }
            }
            state->records.Add(record);
            state->histories.Add(history);
        }
    } catch (...) {
        // Deleting the MixState alone would leak the states the inputs have already made.
        // DeleteState hands each back to its input, and its record count stops before the input
        // that failed.
        DeleteState(state.release());
        throw;
    }
    return state.release();
}

void YMixerAudioFilter::DeleteState(YAudioGeneratorState* base) {
    MixState* state = static_cast<MixState*>(base);
    if (state == nullptr)
        return;
    const int32 n = Min(state->records.count, inputs.count);
    for (int32 i = 0; i < n; ++i) {
        const Record& record = state->records.items[i];
        if (record.enabled != 0)
            inputs.items[i]->DeleteState(record.state);
    }
    delete state;
}

// Replaces the output so far by a delayed copy of itself, the delay following the modulator. A
// disabled input leaves the signal as it is. The result stays nonzero only if the modulator and
// the delay's tail are finished too.
bool YMixerAudioFilter::ProcessFrequencyInput(MixState& state, int32 i, YAudioBuffer& out, int32& result) {
    YAudioGeneratorObject& input = *inputs.items[i];
    Record& record = state.records.items[i];
    if (input.enabled) {
        const float v = float(input.volume);
        const float p = float(input.pan);
        if (record.active != 0) {
            const int32 r = input.Process(record.state, mixBuffer);
            record.active = r == 0 ? 1 : 0;
            mixBuffer.ApplyGainPan(v, p);
        } else {
            // A finished modulator counts as zero, so the delay rests at D + 4 samples while the
            // tail plays out.
            mixBuffer.Clear();
        }
        // Null if the input was the lead, was disabled or had another mode in CreateState; a later
        // change to Freq does not create one.
        YAudioBuffer* history = state.histories.items[i];
        // Without a history the rest of the block is left alone.
        if (history == nullptr)
            return true;
        YAudioBuffer src;
        // The loop below overwrites out while still reading earlier samples of it, so it reads
        // from a copy.
        src.CopyFrom(out);
        const int32 count =
            Min(Min(channels, out.channelCount), Min(history->channelCount, mixBuffer.channelCount));
        const int32 L = out.length;
        for (int32 c = 0; c < count; ++c) {
            float* h = history->data[c];
            // The last four slots repeat the start of this block, so a 4-point read can cross from
            // the history into the block without a special case. A block shorter than four is
            // padded with 0.
            for (int32 k = 0; k < 4; ++k)
                h[H - 4 + k] = k < L ? out.data[c][k] : 0.0f;
        }
        const float D = float(FrequencyDepth());
        for (int32 c = 0; c < count; ++c) {
            const float* s = src.data[c];
            const float* h = history->data[c];
            const float* m = mixBuffer.data[c];
            float* o = out.data[c];
            for (int32 j = 0; j < L; ++j) {
                float mod = m[j];
                mod = mod < -1.0f ? -1.0f : (mod > 1.0f ? 1.0f : mod);
                if (std::isnan(mod))
                    mod = 0.0f;
                // The delay runs from 4 to 2D + 4 samples. With D = 200, a modulator of 1 reads at
                // j - 4, 0 at j - 204 and -1 at j - 404. The deepest read, D = 201 at j = 0, gives
                // n = -406 and starts at h[1].
                const float pos = D * mod + float(j) - D - 4.0f;
                const int32 n = int32(std::floor(pos));
                const float f = pos - float(n);
                float y[4];
                // The four points are samples n - 1 to n + 2. For n = 0 the first lies before the
                // block, so only n > 0 can read the copy directly; h[H - 4] corresponds to s[0].
                if (n > 0) {
                    for (int32 k = 0; k < 4; ++k)
                        y[k] = s[n - 1 + k];
                } else {
                    for (int32 k = 0; k < 4; ++k)
                        y[k] = h[n + H - 5 + k];
                }
                // Catmull-Rom cubic: f = 0 gives exactly y[1], and the curve reaches y[2] as f
                // nears 1.
                const float c1 = 0.5f * (y[2] - y[0]);
                const float c2 = (2.0f * y[2] + y[0]) - 0.5f * (5.0f * y[1] + y[3]);
                const float c3 = 0.5f * (3.0f * (y[1] - y[2]) - y[0] + y[3]);
                o[j] = y[1] + f * (c1 + f * (c2 + f * c3));
            }
        }
        // Old samples that survive this block. With L = 100, 308 are moved down and s[0] to s[99]
        // follow; with L = 1000 keep is negative and the history becomes s[592] to s[999].
        const int32 keep = H - L - 4;
        for (int32 c = 0; c < count; ++c) {
            float* h = history->data[c];
            const float* s = src.data[c];
            // Moving upwards through the buffer reads each sample before it is overwritten.
            for (int32 t = 0; t < keep; ++t)
                h[t] = h[t + L];
            for (int32 t = keep > 0 ? keep : 0; t <= H - 5; ++t)
                h[t] = s[t - (H - 4) + L];
        }
        if (result != 0) {
            // The delay can still hold sound when all before it has ended, so the end is held back
            // until the count passes 800. With blocks of 256 that is the fourth, at 1024.
            record.tail += L;
            if (record.tail <= 800)
                result = 0;
        }
    }
    result = (result != 0 && record.active == 0) ? 1 : 0;
    return false;
}

int32 YMixerAudioFilter::Process(YAudioGeneratorState* base, YAudioBuffer& out) {
    MixState& state = static_cast<MixState&>(*base);
    const int32 count = Min(inputs.count, state.records.count);
    if (count == 0) {
        out.Clear();
        return 1;
    }
    int32 lead = -1;
    for (int32 i = 0; i < count; ++i) {
        if (!inputs.items[i]->enabled)
            continue;
        if (state.records.items[i].active != 0) {
            lead = i;
        } else {
            // The usual lead has ended, so an active Add input takes its place; the other modes
            // need a signal to work on. Inputs before the new lead are left out of the block.
            for (int32 k = 0; k < count; ++k) {
                if (state.records.items[k].active != 0 && inputs.items[k]->MixerMode() == YMixerMode::Add) {
                    lead = k;
                    break;
                }
            }
        }
        break;
    }

    int32 result;
    int32 start;
    if (lead >= 0) {
        YAudioGeneratorObject& input = *inputs.items[lead];
        Record& record = state.records.items[lead];
        const int32 r = input.Process(record.state, out);
        record.active = r == 0 ? 1 : 0;
        result = r;
        out.ApplyGainPan(float(input.volume), float(input.pan));
        start = lead + 1;
        if (count == 1)
            return result;
    } else {
        out.Clear();
        // Even with no lead, a Freq input may have delayed sound left, so mixing resumes at the
        // first one over silence. Starting with result 1 lets its tail count decide when the end
        // comes.
        start = -1;
        for (int32 i = 0; i < count; ++i) {
            if (inputs.items[i]->MixerMode() == YMixerMode::Freq) {
                start = i;
                break;
            }
        }
        if (start < 0 || count == 1)
            return 1;
        result = 1;
    }

    mixBuffer.Reserve(out.length, true);
    for (int32 i = start; i < count; ++i) {
        YAudioGeneratorObject& input = *inputs.items[i];
        Record& record = state.records.items[i];
        const int32 mode = input.MixerMode();
        if (mode == YMixerMode::Freq) {
            // The block ends here without the later inputs being processed.
            if (ProcessFrequencyInput(state, i, out, result))
                return result;
            continue;
        }
        const float v = float(input.volume);
        const float p = float(input.pan);
        if (record.active == 0) {
            // A modulator that ended in an earlier block leaves 1 - v of the
            // signal; in the block where it ends its silent tail already did.
            if (input.enabled && mode == YMixerMode::Ring)
                out.ApplyGainPan(1.0f - v, 0.0f);
        } else {
            const int32 r = input.Process(record.state, mixBuffer);
            record.active = r == 0 ? 1 : 0;
            // One input still playing is enough to keep the result at 0.
            result = (result != 0 && r != 0) ? 1 : 0;
            if (mode == YMixerMode::Add) {
                YMixBufferAdd(out, 0, out.length, mixBuffer, 0, v, p, nullptr);
            } else if (mode == YMixerMode::Ring) {
                mixBuffer.ApplyGainPan(v, p);
                const int32 ringChannels = Min(Min(channels, out.channelCount), mixBuffer.channelCount);
                const int32 n = Min(out.length, mixBuffer.length);
                for (int32 c = 0; c < ringChannels; ++c) {
                    float* o = out.data[c];
                    const float* m = mixBuffer.data[c];
                    // m already carries the volume, so v fades between the plain and the modulated
                    // signal: with v = 0.25 and m = 0.125 the factor is 0.875.
                    for (int32 j = 0; j < n; ++j)
                        o[j] = ((1.0f - v) + m[j]) * o[j];
                }
            }
        }
        result = (result != 0 && record.active == 0) ? 1 : 0;
    }
    return result;
}

// Passed on so that a change in an input reaches the same handler. Inputs listed later do not
// receive it from here.
void YMixerAudioFilter::AddChangeHandler(const YHandlerNoAdditionals& handler) {
    YAudioGeneratorObject::AddChangeHandler(handler);
    for (int32 i = 0; i < inputs.count; ++i)
        inputs.items[i]->AddChangeHandler(handler);
}

void YMixerAudioFilter::AddEventHandlerB(const YHandlerNoAdditionals& handler) {
    YAudioGeneratorObject::AddEventHandlerB(handler);
    for (int32 i = 0; i < inputs.count; ++i)
        inputs.items[i]->AddEventHandlerB(handler);
}

// Drops the editor's pointers without deleting controls. Members lose their group pointer before
// the list is cleared, since afterwards they could no longer be reached from here.
void YMixerAudioFilter::Reset() {
    panel = nullptr;
    for (int32 i = 0; i < visibilityGroup.members.count; ++i)
        visibilityGroup.members.items[i]->group = nullptr;
    visibilityGroup.members.Clear();
    visibilityGroup.selected = nullptr;
    for (int32 i = 0; i < inputs.count; ++i)
        inputs.items[i]->editorControl = nullptr;
}

void YMixerAudioFilter::ForgetPanel() {
    panel = nullptr;
    for (int32 i = 0; i < visibilityGroup.members.count; ++i)
        visibilityGroup.members.items[i]->group = nullptr;
    visibilityGroup.members.Clear();
    visibilityGroup.selected = nullptr;
    for (int32 i = 0; i < inputs.count; ++i)
        inputs.items[i]->SetAttachmentValue(kMixerControlKey, 0);
}

YList<YAudioGeneratorObject*>& YMixerAudioFilter::DisconnectInputs() {
    for (int32 i = 0; i < inputs.count; ++i) {
        YAttachmentTable<8>& table = inputs.items[i]->attachments;
        for (int32 key : {kMixerControlKey, kMixerModeKey}) {
            const int slot = table.Find(key);
            // Written only where the key exists, so no new attachment is added.
            if (slot >= 0)
                table.Slot(slot).value = 0;
        }
    }
    return inputs;
}

void YMixerAudioFilter::SaveToXml(YXmlItem& element) {
    for (int32 i = 0; i < inputs.count; ++i) {
        YAudioGeneratorObject& input = *inputs.items[i];
        YXmlItem& child = *element.GetOrAddSubItem(input.typeName);
        input.SaveToXml(child);
        SaveInputSettings(input, child);
    }
}

void YMixerAudioFilter::SaveInputSettings(const YAudioGeneratorObject& input, YXmlItem& item) {
    item.SetAttribute(YString("enabled"), YString::FromInt64(input.enabled ? 1 : 0, 10, 0, u' '));
    item.SetAttribute(YString("volume"), YString::FromDouble(input.volume, 12));
    item.SetAttribute(YString("pan"), YString::FromDouble(input.pan, 12));
    item.SetAttribute(YString("mixermode"), YString::FromInt64(input.MixerMode(), 10, 0, u' '));
}

void YMixerAudioFilter::LoadFromXml(YXmlItem& element) {
    for (int32 i = 0; i < inputs.count; ++i) {
        YAudioGeneratorObject& input = *inputs.items[i];
        YXmlItem& item = ChildElement(element, input.typeName);
        input.LoadFromXml(item);
        // Read from the same element as the input's own data, where SaveToXml puts them.
        LoadInputSettings(input, item);
    }
}

void YMixerAudioFilter::LoadInputSettings(YAudioGeneratorObject& input, YXmlItem& item) {
    // Only the low byte counts: 2 or -1 enables the input, 256 does not.
    input.enabled = (YLenientInteger(item.GetAttribute(YString("enabled"), YString("1"))) & 0xFF) != 0;
    // A "nan" would poison the whole mix: it reads as 0 like any text that
    // is no number.
    double v = double(float(YString::ToDouble(item.GetAttribute(YString("volume"), YString::FromDouble(1.0, 6)))));
    // The range check below would let a NaN through, since both its comparisons are false.
    v = std::isnan(v) ? 0.0 : v;
    input.volume = v < 0.0 ? 0.0 : (v > 2.0 ? 2.0 : v);
    double p = double(float(YString::ToDouble(item.GetAttribute(YString("pan"), YString::FromDouble(0.0, 6)))));
    p = std::isnan(p) ? 0.0 : p;
    input.pan = p < -1.0 ? -1.0 : (p > 1.0 ? 1.0 : p);
    const int64 mode = YLenientInteger(item.GetAttribute(YString("mixermode"), YString("0")));
    // Limited while still 64 bits wide, so a huge number becomes 2 instead of wrapping in the
    // cast.
    input.SetMixerMode(int32(mode < 0 ? 0 : (mode > 2 ? 2 : mode)));
}

void YMixerAudioFilter::CreateEditor(YControl* parent) {
    YGeneratorEditorBuilder::Get().BuildMixer(*this, parent);
}
