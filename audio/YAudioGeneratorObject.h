#pragma once

#include <cstdint>

#include "app/YEvent.h"
#include "app/YEventParams.h"
#include "app/YEventTarget.h"
#include "core/YAttachmentTable.h"
#include "core/YObject.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "editors/graph/YLengthSource.h"

class YAudioBuffer;
class YControl;
class YXmlItem;

// What one run of a generator needs; made by CreateState and freed by
// DeleteState of the same generator.
class YAudioGeneratorState {
public:
    virtual ~YAudioGeneratorState() {}
};

// A node of a tree of audio generators: a source, a filter over one source
// or a mixer over several inputs. Whoever owns the root sets the format,
// then per run creates a state, processes block after block until Process
// reports the end, and deletes the state; filters and the mixer drive their
// children the same way.
class YAudioGeneratorObject : public YEventTarget, public YLengthSource {
public:
    typedef YEvent<YOnNotifyParams, YHandlerNoAdditionals> Event;

    // Attachment keys: the mixer panel's mode button of this input, and the
    // mixing mode of this input in a mixer.
    static constexpr int32 kMixerControlKey = 0x49485449;
    static constexpr int32 kMixerModeKey = 0x4948544D;

    YString name;
    YString typeName;
    int32 channels = 0;
    int32 sampleRate = 0;
    Event OnChange;
    Event OnEventB;
    bool enabled = true;
    double volume = 1.0;
    double pan = 0.0;
    YAttachmentTable<8> attachments;
    // Not owned: the generator a filter processes.
    YAudioGeneratorObject* source = nullptr;
    // Not owned: the control showing this generator's settings.
    YControl* editorControl = nullptr;

    YAudioGeneratorObject();
    ~YAudioGeneratorObject() override;

    virtual YString GetName() const;
    virtual void SetFormat(int32 channels, int32 sampleRate);
    // In seconds when inSeconds is nonzero, else in samples; the base has no
    // end (2147483647 in both units).
    double GetLength(int32 inSeconds) override;
    virtual YAudioGeneratorState* CreateState(double gain, double frequencyFactor) = 0;
    virtual void DeleteState(YAudioGeneratorState* state) = 0;
    // Fills the whole buffer; 1 when nothing follows this block.
    virtual int32 Process(YAudioGeneratorState* state, YAudioBuffer& buffer) = 0;
    virtual void AddChangeHandler(const YHandlerNoAdditionals& handler);
    virtual void AddEventHandlerB(const YHandlerNoAdditionals& handler);
    // Builds the generator's settings panel inside the parent, through the
    // builder that the panels' layer installed (YGeneratorEditorBuilder).
    virtual void CreateEditor(YControl* parent) = 0;
    virtual void Reset();
    virtual void SaveToXml(YXmlItem& element);
    virtual void LoadFromXml(YXmlItem& element);
    // enabled, volume and the values of the two mixer attachments.
    virtual void CopyFrom(const YAudioGeneratorObject& other);

    intptr_t AttachmentValue(int32 key) const;
    void SetAttachmentValue(int32 key, intptr_t value);
    int32 MixerMode() const { return int32(AttachmentValue(kMixerModeKey)); }
    void SetMixerMode(int32 mode) { SetAttachmentValue(kMixerModeKey, mode); }

    // A handler that fires the given event with every notification it gets.
    static YHandlerNoAdditionals Forwarder(Event& event);

protected:
    // The end of a source's block: channel 0 is zero after the n samples
    // written, every other channel takes channel 0, and remaining goes down
    // by n. 1 when nothing remains.
    static int32 FinishSourceBlock(YAudioBuffer& buffer, int32 n, int32& remaining);
    // The samples a source writes into this buffer: min(remaining, length),
    // at least 0.
    static int32 SourceBlockSize(const YAudioBuffer& buffer, int32 remaining);
    // A length in samples as a count (NaN 0, clamped to 0 .. 2147483647).
    static int32 SampleCount(double samples);
    // The value clamped into lo .. hi; NaN gives lo.
    static double ClampSetting(double value, double lo, double hi);
    // The gain a filter passes on to its source: rounded to float and back.
    static double SingleGain(double gain) { return double(float(gain)); }
    // The element a filter's or mixer's child loads from: the child named by
    // its type name, or the element itself with that name stripped as a prefix.
    static YXmlItem& ChildElement(YXmlItem& element, const YString& typeName);
};

// A source with a length in seconds (0.01 .. 10).
class YAudioSourceWithLength : public YAudioGeneratorObject {
public:
    double length = 0.1;

    double GetLength(int32 inSeconds) override;

protected:
    void SaveLength(YXmlItem& element) const;
    void LoadLength(YXmlItem& element);
};
