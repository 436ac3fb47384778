#pragma once

#include "core/YList.h"
#include "core/YTypes.h"

// One MIDI channel message: status (type in the high nibble, channel in the
// low one), two data bytes, and a flag byte (1 in messages built by SendNote).
struct YMIDIEvent {
    uint8 status = 0;
    uint8 data1 = 0;
    uint8 data2 = 0;
    uint8 flag = 0;
};

// Dispatcher with default handlers: each handler forwards the call to the
// children whose channel mask has the channel's bit. The owner fills the
// children and masks directly; children are not owned.
class YMIDIProcessorBase {
public:
    YMIDIProcessorBase();

    virtual void ProcessNote(int32 sampleOffset, double time, int8 channel, int8 note, double velocity, bool on);
    // Reaches every child whatever its mask.
    virtual void ProcessAllNotesOff(int32 sampleOffset, double time);
    virtual void ProcessMonoMode(int32 sampleOffset, double time, int8 channel);
    // note is -1 for channel pressure.
    virtual void ProcessAftertouch(int32 sampleOffset, double time, int8 channel, int8 note, double value);
    virtual void ProcessProgramChange(int32 sampleOffset, double time, int8 channel, int8 program);
    virtual void ProcessVolume(int32 sampleOffset, double time, int8 channel, double value);
    virtual void ProcessPan(int32 sampleOffset, double time, int8 channel, double value);
    virtual void ProcessPitchBend(int32 sampleOffset, double time, int8 channel, double value);
    // The OR of the children's results; false without children.
    virtual bool ProcessMIDIController(int32 sampleOffset, double time, int8 channel, int8 controller, double value);

    double volume;
    double pan;
    double pitchBend;
    YList<YMIDIProcessorBase*> children;
    int32 channelMask;

protected:
    bool Accepts(const YMIDIProcessorBase* child, int8 channel) const {
        // A channel outside the mask's 32 bits is accepted by no child.
        return channel >= 0 && channel < 32 && ((child->channelMask >> channel) & 1) != 0;
    }
};

// The musical position of the current block.
class YMIDIState {
public:
    YMIDIState();

    double tempo;     // beats per minute
    double position;  // beat time of sample offset 0 of the block
    double barStart;  // in beats
    // Time signature as numerator and denominator; kept for clients.
    int32 signatureNumerator;
    int32 signatureDenominator;
};

// Turns raw channel messages into typed, timed handler calls and keeps the
// note bookkeeping that the sustain pedal and "All notes off" need.
class YMIDIProcessor : public YMIDIProcessorBase, public YMIDIState {
public:
    YMIDIProcessor();

    // Sustain and note counting in front of ProcessNote.
    void ProcessNotePerform(int32 sampleOffset, double time, int8 channel, int8 note, double velocity, bool on);

    void ProcessAllNotesOff(int32 sampleOffset, double time) override;
    bool ProcessMIDIController(int32 sampleOffset, double time, int8 channel, int8 controller, double value) override;
    // Returns 1 when the message was handled, else 0.
    virtual int32 ProcessMIDIEvent(int32 sampleOffset, const uint8* bytes);
    // Builds a note message and hands it to SendMIDIEvent.
    virtual void SendNote(int32 sampleOffset, int8 channel, int32 note, double velocity, bool on);
    // The output side; a client driving external MIDI overrides it.
    virtual void SendMIDIEvent(int32 sampleOffset, const YMIDIEvent* event);

    int32 sampleRate;
    double reservedTime1;
    double reservedTime2;
    bool sustain;
    int32 held[16][128];
    int32 playing[16][128];
};

// English names of the 128 controller numbers; empty where unnamed.
extern const char* const YMIDIControllerNames[128];
