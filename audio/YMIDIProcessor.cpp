/*
 * Turns raw MIDI channel messages into handler calls with beat times and scaled values, and passes
 * those calls on to child processors. A message enters at ProcessMIDIEvent, which derives its time
 * from tempo, position and sampleRate, so these must be set for the block beforehand. Notes go on
 * through ProcessNotePerform, which keeps two counts per channel and key, held and playing; the
 * sustain controller and ProcessAllNotesOff read them later to end notes. The base class handlers
 * do the forwarding, so an override that leaves out the base call cuts the children off.
 */
#include "audio/YMIDIProcessor.h"

#include <cstring>
#include <exception>

#include "core/YException.h"
#include "core/YFormat.h"

namespace {

void LogSystemException(const char* context) {
    (void)YFormat::Create("SYSTEM EXCEPTION! {0}").ArgText(context).GetResult();
}

// Scales a 7-bit data byte to 0..1: 127 gives 1 and 64 gives about 0.504.
const double kInv127 = 0.007874015748031496;

}  // namespace

// --- YMIDIProcessorBase ---

YMIDIProcessorBase::YMIDIProcessorBase() : volume(0.5), pan(0.0), pitchBend(0.0), children(), channelMask(-1) {}

// Note-offs pass the same mask test as note-ons, so clearing a mask bit while a note sounds keeps
// its note-off from that child.
void YMIDIProcessorBase::ProcessNote(int32 sampleOffset, double time, int8 channel, int8 note, double velocity,
                                     bool on) {
    for (YMIDIProcessorBase* child : children)
        if (Accepts(child, channel)) child->ProcessNote(sampleOffset, time, channel, note, velocity, on);
}

void YMIDIProcessorBase::ProcessAllNotesOff(int32 sampleOffset, double time) {
    for (YMIDIProcessorBase* child : children) child->ProcessAllNotesOff(sampleOffset, time);
}

void YMIDIProcessorBase::ProcessMonoMode(int32 sampleOffset, double time, int8 channel) {
    for (YMIDIProcessorBase* child : children)
        if (Accepts(child, channel)) child->ProcessMonoMode(sampleOffset, time, channel);
}

void YMIDIProcessorBase::ProcessAftertouch(int32 sampleOffset, double time, int8 channel, int8 note, double value) {
    for (YMIDIProcessorBase* child : children)
        if (Accepts(child, channel)) child->ProcessAftertouch(sampleOffset, time, channel, note, value);
}

void YMIDIProcessorBase::ProcessProgramChange(int32 sampleOffset, double time, int8 channel, int8 program) {
    for (YMIDIProcessorBase* child : children)
        if (Accepts(child, channel)) child->ProcessProgramChange(sampleOffset, time, channel, program);
}

void YMIDIProcessorBase::ProcessVolume(int32 sampleOffset, double time, int8 channel, double value) {
    // Stored whatever the channel, so the field holds the value of the latest message and not one
    // per channel; pan and pitchBend work the same way.
    volume = value;
    for (YMIDIProcessorBase* child : children)
        if (Accepts(child, channel)) child->ProcessVolume(sampleOffset, time, channel, value);
}

void YMIDIProcessorBase::ProcessPan(int32 sampleOffset, double time, int8 channel, double value) {
    pan = value;
    for (YMIDIProcessorBase* child : children)
        if (Accepts(child, channel)) child->ProcessPan(sampleOffset, time, channel, value);
}

void YMIDIProcessorBase::ProcessPitchBend(int32 sampleOffset, double time, int8 channel, double value) {
    pitchBend = value;
    for (YMIDIProcessorBase* child : children)
        if (Accepts(child, channel)) child->ProcessPitchBend(sampleOffset, time, channel, value);
}

bool YMIDIProcessorBase::ProcessMIDIController(int32 sampleOffset, double time, int8 channel, int8 controller,
                                               double value) {
    bool result = false;
    // The child call stands left of the || so that a true result from one child does not keep the
    // later ones from being called.
    for (YMIDIProcessorBase* child : children)
        if (Accepts(child, channel))
            result = child->ProcessMIDIController(sampleOffset, time, channel, controller, value) || result;
    return result;
}

// --- YMIDIState ---

YMIDIState::YMIDIState()
    : tempo(-1.0), position(-1.0), barStart(-1.0), signatureNumerator(-1), signatureDenominator(-1) {}

// --- YMIDIProcessor ---

YMIDIProcessor::YMIDIProcessor()
    : sampleRate(44100), reservedTime1(-1.0), reservedTime2(-1.0), sustain(false) {
    // These members belong to YMIDIState, whose constructor sets them to -1; a derived class
    // cannot name them in its initializer list, so they are assigned here.
    tempo = 120.0;
    position = 0.0;
    barStart = 0.0;
    signatureNumerator = 4;
    signatureDenominator = 4;
    std::memset(held, 0, sizeof held);
    std::memset(playing, 0, sizeof playing);
}

// playing counts note-ons whose note-off has not been passed on yet, held counts note-offs kept
// back by the pedal. With the pedal down, a key pressed and released leaves both at 1; pedal up
// then brings both to 0 and sends one note-off.
void YMIDIProcessor::ProcessNotePerform(int32 sampleOffset, double time, int8 channel, int8 note, double velocity,
                                        bool on) {
    try {
        // The masks keep the indexes inside the 16 by 128 tables, also for a negative int8.
        int32& h = held[channel & 0x0F][note & 0x7F];
        int32& p = playing[channel & 0x0F][note & 0x7F];
        if (on) {
            // Striking a key again under the pedal cancels one kept-back note-off, so that pedal
            // up does not cut the new note.
            if (sustain && h > 0) --h;
            ++p;
            ProcessNote(sampleOffset, time, channel, note, velocity, true);
        } else if (sustain) {
            // Nothing is sent here; the note-off goes out on pedal up or from ProcessAllNotesOff.
            ++h;
        } else {
            --p;
            ProcessNote(sampleOffset, time, channel, note, velocity, false);
        }
    } catch (const YException&) {
    } catch (...) {
        LogSystemException("YMIDIProcessor::ProcessNotePerform");
    }
}

void YMIDIProcessor::ProcessAllNotesOff(int32 sampleOffset, double time) {
    try {
        // The children get the general message first, then the single note-offs that ProcessNote
        // forwards below.
        YMIDIProcessorBase::ProcessAllNotesOff(sampleOffset, time);
        for (int32 c = 0; c < 16; ++c)
            for (int32 n = 0; n < 128; ++n) {
                // Cleared so that a later pedal up does not end these notes a second time. The
                // sustain flag itself stays as it is.
                held[c][n] = 0;
                while (playing[c][n] > 0) {
                    // Counted down before the call, so a handler that throws does not leave this
                    // note counted. A count of 2 sends two note-offs.
                    --playing[c][n];
                    ProcessNote(sampleOffset, time, static_cast<int8>(c), static_cast<int8>(n), 0.0, false);
                }
            }
    } catch (const YException&) {
    } catch (...) {
        LogSystemException("YMIDIProcessor::ProcessAllNotesOff");
    }
}

// The children see the controller first and their result is dropped: the return value tells
// whether this object acts on the number itself.
bool YMIDIProcessor::ProcessMIDIController(int32 sampleOffset, double time, int8 channel, int8 controller,
                                           double value) {
    try {
        (void)YMIDIProcessorBase::ProcessMIDIController(sampleOffset, time, channel, controller, value);
        switch (controller) {
            case 64: {
                // From ProcessMIDIEvent, data 63 arrives as about 0.496 and means pedal up, 64 as
                // about 0.504 and means pedal down.
                sustain = value >= 0.5;
                if (!sustain) {
                    const int32 c = channel & 0x0F;
                    for (int32 n = 0; n < 128; ++n)
                        while (held[c][n] > 0) {
                            --held[c][n];
                            --playing[c][n];
                            ProcessNote(sampleOffset, time, channel, static_cast<int8>(n), 0.0, false);
                        }
                }
                return true;
            }
            case 123:
                // The channel is not passed on: the notes of all 16 channels end.
                ProcessAllNotesOff(sampleOffset, time);
                return true;
            case 126:
                ProcessMonoMode(sampleOffset, time, channel);
                return true;
            case 7:
                ProcessVolume(sampleOffset, time, channel, value);
                return true;
            case 10:
                // Spreads 0..1 over -1..1. Data 64 gives about 0.008, so it is not an exact
                // centre.
                ProcessPan(sampleOffset, time, channel, value * 2.0 - 1.0);
                return true;
            default:
                return false;
        }
    } catch (const YException&) {
    } catch (...) {
        LogSystemException("YMIDIProcessor::ProcessMIDIController");
    }
    // Reached only after a caught exception, since every case of the switch returns.
    return false;
}

int32 YMIDIProcessor::ProcessMIDIEvent(int32 sampleOffset, const uint8* bytes) {
    try {
        // A positive offset moves one sample earlier, so 1 becomes 0; zero and negative offsets
        // stay. The time and the handlers both use the moved value.
        const int32 offset = sampleOffset > 0 ? sampleOffset - 1 : sampleOffset;
        // Samples to beats: offset 22050 at 120 beats per minute and 44100 Hz lies one beat after
        // position.
        const double time = offset * tempo / (sampleRate * 60.0) + position;
        const int8 channel = static_cast<int8>(bytes[0] & 0x0F);
        switch (bytes[0] & 0xF0) {
            case 0x80:
            case 0x90: {
                const int32 v = bytes[2] & 0x7F;
                // Data 1 gives 0 and 127 gives about 0.992. The test for 0 keeps the result from
                // going negative.
                const double velocity = v > 0 ? (v - 1) * kInv127 : 0.0;
                // By the MIDI standard a note-on with velocity 0 is a note-off.
                const bool on = (bytes[0] & 0xF0) == 0x90 && bytes[2] != 0;
                ProcessNotePerform(offset, time, channel, static_cast<int8>(bytes[1] & 0x7F), velocity, on);
                return 1;
            }
            case 0xA0:
                ProcessAftertouch(offset, time, channel, static_cast<int8>(bytes[1]), (bytes[2] & 0x7F) * kInv127);
                return 1;
            case 0xB0:
                return ProcessMIDIController(offset, time, channel, static_cast<int8>(bytes[1]),
                                             (bytes[2] & 0x7F) * kInv127)
                           ? 1
                           : 0;
            case 0xC0:
                ProcessProgramChange(offset, time, channel, static_cast<int8>(bytes[1]));
                return 0;
            case 0xD0:
                // Channel pressure has a single data byte, so the value is in bytes[1] and not in
                // bytes[2].
                ProcessAftertouch(offset, time, channel, -1, (bytes[1] & 0x7F) * kInv127);
                return 1;
            case 0xE0: {
                const int32 lsb = static_cast<int8>(bytes[1]);
                const int32 msb = static_cast<int8>(bytes[2]);
                // Bytes 0 and 0 give -1; the centre position, bytes 0 and 64, gives about 0.00003.
                ProcessPitchBend(offset, time, channel, (lsb + msb * 256) * 6.103701895199438e-05 - 1.0);
                return 1;
            }
            // System messages, and data that does not start with a status byte, end here without a
            // handler call.
            default:
                return 0;
        }
    } catch (const YException&) {
    } catch (...) {
        LogSystemException("YMIDIProcessor::ProcessMIDIEvent");
    }
    return 0;
}

void YMIDIProcessor::SendNote(int32 sampleOffset, int8 channel, int32 note, double velocity, bool on) {
    YMIDIEvent event;
    event.status = static_cast<uint8>((on ? 0x90 : 0x80) | (channel & 0x0F));
    event.data1 = static_cast<uint8>(note & 0xFF);
    // The fraction is cut off: 0.5 gives 63. A velocity under 1/127 becomes 0, which receivers
    // take as a note-off even with on set.
    event.data2 = static_cast<uint8>(static_cast<int32>(velocity * 127.0) & 0xFF);
    event.flag = 1;
    // The event lives on this stack frame, so an override that queues it must copy it and not keep
    // the pointer.
    SendMIDIEvent(sampleOffset, &event);
}

// Does nothing by default, so SendNote has no effect until a derived class overrides this.
void YMIDIProcessor::SendMIDIEvent(int32, const YMIDIEvent*) {}

// The index is the controller number, so unnamed numbers need their empty entry; 7 and 10 here are
// the volume and pan cases of ProcessMIDIController.
const char* const YMIDIControllerNames[128] = {
    "Bank select", "Modulation wheel", "Breath controller", "", "Foot controller", "Portamento time",
    "Data entry MSB", "Main volume", "Balance", "", "Pan", "", "Effect control 1", "Effect control 2", "", "",
    "General purpose 1", "General purpose 2", "General purpose 3", "General purpose 4",
    // 20..63
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    // 64..
    "Damper pedal", "Portamento", "Sostenuto", "Soft pedal", "Legato footswitch", "Hold 2", "Sound variation",
    "Timbre/harmonic content", "Release time", "Attack time", "Brightness", "", "", "", "", "",
    "General purpose 5", "General purpose 6", "General purpose 7", "General purpose 8", "Portamento control",
    "", "", "", "", "", "", "Effects 1 depth", "Effects 2 depth", "Effects 3 depth", "Effects 4 depth",
    "Effects 5 depth", "Data increment", "Data decrement",
    // 98..120
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "Reset controllers", "Local control", "All notes off", "Omni off", "Omni on", "Mono on", "Poly on"};
