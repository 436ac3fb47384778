/*
 * Shared ground for audio generators: default behaviour, common settings, and the helpers a source
 * uses while filling a block. A source takes its sample count from SourceBlockSize, writes that
 * many samples to channel 0 and hands the same count to FinishSourceBlock, which completes the
 * buffer and reports the end. Per-input mixer settings live in a keyed table that the accessors
 * and CopyFrom share. Sources with a length add one setting in seconds, which is kept in XML and
 * clamped on loading.
 */
#include "audio/YAudioGeneratorObject.h"

#include <cmath>

#include "audio/YAudioBuffer.h"
#include "io/YXmlItem.h"
#include "vector/YVectorBasics.h"

YAudioGeneratorObject::YAudioGeneratorObject() {
    attachments.Add(kMixerControlKey, 1, 0);
    attachments.Add(kMixerModeKey, 1, 0);
}

YAudioGeneratorObject::~YAudioGeneratorObject() {
    // The members go in reverse order: the attachments first, then the two
    // events, then the strings; the event target part last.
    attachments.Clear();
}

YString YAudioGeneratorObject::GetName() const { return name; }

void YAudioGeneratorObject::SetFormat(int32 newChannels, int32 newSampleRate) {
    channels = newChannels;
    sampleRate = newSampleRate;
}

double YAudioGeneratorObject::GetLength(int32 /*inSeconds*/) { return 2147483647.0; }

void YAudioGeneratorObject::AddChangeHandler(const YHandlerNoAdditionals& handler) { OnChange.AddHandler(handler); }

void YAudioGeneratorObject::AddEventHandlerB(const YHandlerNoAdditionals& handler) { OnEventB.AddHandler(handler); }

void YAudioGeneratorObject::Reset() {}
void YAudioGeneratorObject::SaveToXml(YXmlItem& /*element*/) {}
void YAudioGeneratorObject::LoadFromXml(YXmlItem& /*element*/) {}

// Name, format, pan, source and event handlers of this object stay as they are.
void YAudioGeneratorObject::CopyFrom(const YAudioGeneratorObject& other) {
    enabled = other.enabled;
    volume = other.volume;
    SetAttachmentValue(kMixerControlKey, other.AttachmentValue(kMixerControlKey));
    SetAttachmentValue(kMixerModeKey, other.AttachmentValue(kMixerModeKey));
}

// An unknown key reads as 0, which is also the value the constructor stores.
intptr_t YAudioGeneratorObject::AttachmentValue(int32 key) const {
    const int slot = attachments.Find(key);
    return slot < 0 ? 0 : attachments.Slot(slot).value;
}

void YAudioGeneratorObject::SetAttachmentValue(int32 key, intptr_t value) {
    const int slot = attachments.Find(key);
    if (slot >= 0)
        attachments.Slot(slot).value = value;
    else
        attachments.Add(key, 1, value);
}

// The handler is bound to the event's address, so the event must outlive it.
YHandlerNoAdditionals YAudioGeneratorObject::Forwarder(Event& event) {
    return YMakeHandler<YOnNotifyParams>(&event, &Event::Fire);
}

int32 YAudioGeneratorObject::SourceBlockSize(const YAudioBuffer& buffer, int32 remaining) {
    int32 n = remaining < buffer.length ? remaining : buffer.length;
    return n < 0 ? 0 : n;
}

// With 300 samples remaining and a buffer of 1024, n is 300: samples 300 to 1023 become zero,
// remaining drops to 0 and the result is 1.
int32 YAudioGeneratorObject::FinishSourceBlock(YAudioBuffer& buffer, int32 n, int32& remaining) {
    if (buffer.channelCount > 0 && buffer.length > n)
        ippsZero_32f(buffer.data[0] + n, buffer.length - n);
    buffer.CopyChannelToAll(0);
    remaining -= n;
    return remaining <= 0 ? 1 : 0;
}

int32 YAudioGeneratorObject::SampleCount(double samples) {
    // Negated so that NaN, which fails the comparison, also gives 0.
    if (!(samples > 0.0))
        return 0;
    // Caught before the cast, because converting a double outside the int32 range is undefined.
    if (samples >= 2147483647.0)
        return 2147483647;
    return int32(samples);
}

double YAudioGeneratorObject::ClampSetting(double value, double lo, double hi) {
    if (!(value >= lo))
        return lo;
    return value > hi ? hi : value;
}

YXmlItem& YAudioGeneratorObject::ChildElement(YXmlItem& element, const YString& childType) {
    // The cached item is read right after the lookup that found it.
    if (element.HasSubItem(childType))
        return *element.GetCachedSubItem();
    element.StripPrefix(childType);
    return element;
}

// --- Sources with a length --------------------------------------------------------

double YAudioSourceWithLength::GetLength(int32 inSeconds) {
    if (inSeconds != 0)
        return length;
    // Whole samples only: 0.5 s at 44100 gives 22050. Before SetFormat the rate is 0, and so is
    // the result.
    return std::trunc(double(sampleRate) * length);
}

void YAudioSourceWithLength::SaveLength(YXmlItem& element) const {
    element.SetAttribute(YString("length"), YString::FromDouble(length, 12));
}

void YAudioSourceWithLength::LoadLength(YXmlItem& element) {
    // A missing attribute counts as 0.1 s; a stored 25 is cut to 10.
    const YString text = element.GetAttribute(YString("length"), YString::FromDouble(0.1, 6));
    length = ClampSetting(YString::ToDouble(text), 0.01, 10.0);
}
