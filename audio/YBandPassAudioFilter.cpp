/*
 * Wraps another generator and filters what it produces, first through a low-pass and then through
 * a high-pass section. CreateState computes the coefficients once from the current settings, the
 * sample rate and the frequency factor, so SetFormat has to come before it and later setting
 * changes affect only new runs. Process lets the source fill the buffer and filters it in place,
 * with the histories in the run's state carrying the signal from one buffer to the next. Format,
 * handlers, saving and loading are passed on to the source as well.
 */
#include "audio/YBandPassAudioFilter.h"

#include "audio/YGeneratorEditorBuilder.h"

#include <cmath>

#include "audio/YAudioBuffer.h"
#include "io/YXmlItem.h"

namespace {

// The denormal guard, as single precision has it.
constexpr double kGuard = double(1e-15f);
constexpr double kPi = 3.141592653589793;

// The last two inputs and outputs of one channel. They stay in double precision, so the rounding
// of the stored float samples does not enter the feedback.
struct History {
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
};

struct YBandPassState : YAudioGeneratorState {
    int32 lowPassOn = 0;
    int32 highPassOn = 0;
    YBandPassAudioFilter::Section lowPass = {};
    YBandPassAudioFilter::Section highPass = {};
    History lowPassHistory[8];
    History highPassHistory[8];
    YAudioGeneratorState* sourceState = nullptr;
};

// Above 20000 gives 20000, below 20 gives 20; NaN passes.
double ClampCutoff(double fc) {
    if (fc > 20000.0)
        return 20000.0;
    if (fc < 20.0)
        return 20.0;
    return fc;
}

// Shifts the coefficients by an amount far below audible size, which moves one that is exactly 0
// off zero. Call it last, since the formulas derive the coefficients from unshifted values.
void Guard(YBandPassAudioFilter::Section& s) {
    s.b0 += kGuard;
    s.b1 += kGuard;
    s.b2 += kGuard;
    s.a1 += kGuard;
    s.a2 += kGuard;
}

double Clamp(double v, double lo, double hi) {
    if (v > hi)
        return hi;
    if (v < lo)
        return lo;
    return v;
}

}  // namespace

YBandPassAudioFilter::YBandPassAudioFilter(YAudioGeneratorObject* filtered) {
    name = YString("band-pass filter");
    typeName = YString("BandPass");
    source = filtered;
}

// Reports the source's name, so the wrapper's own name, "band-pass filter", does not appear here.
YString YBandPassAudioFilter::GetName() const { return source->GetName(); }

// Both objects need the format: the source to generate, this one because the section formulas
// divide by the sample rate.
void YBandPassAudioFilter::SetFormat(int32 newChannels, int32 newSampleRate) {
    YAudioGeneratorObject::SetFormat(newChannels, newSampleRate);
    source->SetFormat(newChannels, newSampleRate);
}

double YBandPassAudioFilter::GetLength(int32 inSeconds) { return source->GetLength(inSeconds); }

YBandPassAudioFilter::Section YBandPassAudioFilter::LowPassSection(double factor) const {
    Section s;
    // The factor moves the cut-off along with the pitch, within limits: 2000 Hz with factor 2
    // gives 4000, with factor 12 it stops at 20000.
    s.cutoff = ClampCutoff(factor * lowPassCutoff);
    s.resonance = resonance;
    s.sampleRate = double(sampleRate);
    const double c = 1.0 / std::tan(kPi * s.cutoff / s.sampleRate);
    const double d = double(1.4f) + (double(0.1f) - double(1.4f)) * resonance;
    const double a = 1.0 / (1.0 + d * c + c * c);
    s.b0 = a;
    s.b1 = 2.0 * a;
    s.b2 = a;
    s.a1 = -2.0 * (1.0 - c * c) * a;
    s.a2 = -(1.0 - d * c + c * c) * a;
    Guard(s);
    return s;
}

// The high-pass counterpart: c is the tangent itself, not its reciprocal, and the alternating
// signs of b0, b1 and b2 cancel a constant input. Damping goes down to 0.02 here, so full
// resonance peaks at about 50 instead of 10.
YBandPassAudioFilter::Section YBandPassAudioFilter::HighPassSection(double factor) const {
    Section s;
    s.cutoff = ClampCutoff(factor * highPassCutoff);
    s.resonance = resonance;
    s.sampleRate = double(sampleRate);
    const double c = std::tan(kPi * s.cutoff / s.sampleRate);
    const double d = double(1.4f) + (double(0.02f) - double(1.4f)) * resonance;
    const double a = 1.0 / (1.0 + d * c + c * c);
    s.b0 = a;
    s.b1 = -2.0 * a;
    s.b2 = a;
    s.a1 = -2.0 * (c * c - 1.0) * a;
    s.a2 = -(1.0 - d * c + c * c) * a;
    Guard(s);
    return s;
}

YAudioGeneratorState* YBandPassAudioFilter::CreateState(double gain, double frequencyFactor) {
    YBandPassState* state = new YBandPassState();
    // The source may throw while creating its state; the wrapper's state is then freed before the
    // exception goes on. Both sections are computed even when switched off, as Process looks only
    // at the copied switches.
    try {
        state->sourceState = source->CreateState(SingleGain(gain), frequencyFactor);
    } catch (...) {
        delete state;
        throw;
    }
    state->lowPassOn = lowPassEnabled;
    state->highPassOn = highPassEnabled;
    state->lowPass = LowPassSection(frequencyFactor);
    state->highPass = HighPassSection(frequencyFactor);
    return state;
}

void YBandPassAudioFilter::DeleteState(YAudioGeneratorState* base) {
    YBandPassState* state = static_cast<YBandPassState*>(base);
    if (state == nullptr)
        return;
    // The source's state goes back to the source that created it, and before the wrapper that
    // holds its pointer is deleted.
    source->DeleteState(state->sourceState);
    delete state;
}

int32 YBandPassAudioFilter::Process(YAudioGeneratorState* base, YAudioBuffer& buffer) {
    YBandPassState& state = static_cast<YBandPassState&>(*base);
    const int32 r = source->Process(state.sourceState, buffer);
    // The state has histories for eight channels; further channels keep the source's output
    // unfiltered.
    const int32 channelsToFilter = buffer.channelCount < 8 ? buffer.channelCount : 8;
    if (state.lowPassOn != 0) {
        const Section& s = state.lowPass;
        for (int32 c = 0; c < channelsToFilter; ++c) {
            History h = state.lowPassHistory[c];
            float* data = buffer.data[c];
            for (int32 i = 0; i < buffer.length; ++i) {
                const double x = double(data[i]) + kGuard;
                // a1 and a2 already carry their sign, so the feedback terms are added. The guard
                // on input and output keeps a fading tail from sinking into denormal numbers,
                // which are slow to compute.
                const double y = h.y1 * s.a1 + (x * s.b0 + h.x1 * s.b1 + h.x2 * s.b2) + h.y2 * s.a2 + kGuard;
                data[i] = float(y);
                h.x2 = h.x1;
                h.x1 = x;
                h.y2 = h.y1;
                h.y1 = y;
            }
            // Written back so that the next buffer continues without a click.
            state.lowPassHistory[c] = h;
        }
    }
    if (state.highPassOn != 0) {
        const Section& s = state.highPass;
        for (int32 c = 0; c < channelsToFilter; ++c) {
            History h = state.highPassHistory[c];
            float* data = buffer.data[c];
            for (int32 i = 0; i < buffer.length; ++i) {
                const double x = double(data[i]) + kGuard;
                const double y = x * s.b0 + h.x1 * s.b1 + h.x2 * s.b2 + h.y1 * s.a1 + h.y2 * s.a2 + kGuard;
                data[i] = float(y);
                h.x2 = h.x1;
                h.x1 = x;
                h.y2 = h.y1;
                h.y1 = y;
            }
            state.highPassHistory[c] = h;
        }
    }
    return r;
}

void YBandPassAudioFilter::AddChangeHandler(const YHandlerNoAdditionals& handler) {
    YAudioGeneratorObject::AddChangeHandler(handler);
    source->AddChangeHandler(handler);
}

void YBandPassAudioFilter::AddEventHandlerB(const YHandlerNoAdditionals& handler) {
    YAudioGeneratorObject::AddEventHandlerB(handler);
    source->AddEventHandlerB(handler);
}

void YBandPassAudioFilter::SaveToXml(YXmlItem& element) {
    source->SaveToXml(element);
    element.SetAttribute(YString("lpenable"), YString::FromInt64(lowPassEnabled, 10, 0, u' '));
    element.SetAttribute(YString("lpcutoff"), YString::FromDouble(lowPassCutoff, 12));
    element.SetAttribute(YString("hpenable"), YString::FromInt64(highPassEnabled, 10, 0, u' '));
    element.SetAttribute(YString("hpcutoff"), YString::FromDouble(highPassCutoff, 12));
    // With this key present, LoadFromXml takes the resonance directly and ignores the older "res".
    element.SetAttribute(YString("resonance"), YString::FromDouble(resonance, 12));
}

// Missing attributes give the same values as a new filter: both sections off, 2000 Hz, 1000 Hz and
// resonance 0.5. Under the older key a stored 0.2 becomes a resonance of 0.8.
void YBandPassAudioFilter::LoadFromXml(YXmlItem& element) {
    lowPassEnabled = int8(YLenientInteger(element.GetAttribute(YString("lpenable"), YString("0"))));
    lowPassCutoff = Clamp(YString::ToDouble(element.GetAttribute(YString("lpcutoff"), YString::FromDouble(2000.0, 6))),
                          20.0, 20000.0);
    highPassEnabled = int8(YLenientInteger(element.GetAttribute(YString("hpenable"), YString("0"))));
    highPassCutoff = Clamp(YString::ToDouble(element.GetAttribute(YString("hpcutoff"), YString::FromDouble(1000.0, 6))),
                           20.0, 20000.0);
    if (element.HasAttribute(YString("resonance"))) {
        resonance = Clamp(YString::ToDouble(element.GetCachedAttribute()), 0.0, 1.0);
    } else {
        // The older key kept the complement.
        const double res = YString::ToDouble(element.GetAttribute(YString("res"), YString::FromDouble(0.5, 6)));
        resonance = 1.0 - Clamp(res, 0.0, 1.0);
    }
    source->LoadFromXml(ChildElement(element, source->typeName));
}

void YBandPassAudioFilter::CopyFrom(const YAudioGeneratorObject& other) {
    YAudioGeneratorObject::CopyFrom(other);
    // Another kind of generator shares only the base settings, so the filter settings then stay as
    // they are.
    const YBandPassAudioFilter* filter = dynamic_cast<const YBandPassAudioFilter*>(&other);
    if (filter == nullptr)
        return;
    lowPassEnabled = filter->lowPassEnabled;
    lowPassCutoff = filter->lowPassCutoff;
    highPassEnabled = filter->highPassEnabled;
    highPassCutoff = filter->highPassCutoff;
    resonance = filter->resonance;
}

void YBandPassAudioFilter::CreateEditor(YControl* parent) {
    YGeneratorEditorBuilder::Get().BuildBandPass(*this, parent);
}
