#pragma once

#include "audio/YMIDIProcessor.h"
#include "core/YList.h"
#include "core/YTypes.h"
#include "io/YMemoryStream.h"

class YStream;

// Reads a standard MIDI file and delivers each channel message at once to
// ProcessMIDIEvent, with tempo, position and bar start set to its place.
class YMIDIFile : public YMIDIProcessor {
public:
    YMIDIFile();

    // Reads the whole file from the stream's current position.
    void Load(YStream* stream);
    // One variable-length number of at most 4 bytes; advances both.
    static int32 ReadVarLength(const uint8*& cursor, int32& remaining);

    int32 numerator;
};

struct YMIDINoteEvent {
    int64 ticks = 0;
    uint8 status = 0;
    uint8 note = 0;
    uint8 velocity = 0;
};

// Collects notes and writes a one-track file of format 0 with 960 ticks per
// quarter note, a tempo and a time signature.
class YMIDIFileWriter : public YMIDIProcessor {
public:
    YMIDIFileWriter();
    YMIDIFileWriter(const YMIDIFileWriter&) = delete;
    YMIDIFileWriter& operator=(const YMIDIFileWriter&) = delete;

    // Finishes a file still open, then writes the header to the stream.
    void Begin(YStream* stream, int32 numerator, double tempo);
    void AddNote(double time, bool on, uint8 channel, uint8 note, uint8 velocity);
    // Writes the track; the stream stays open (it is the caller's).
    void Finish();

    void WriteNotes();
    void WriteDeltaTime(int64 ticks);
    void WriteVarLength(int32 value);

    YStream* outputStream;
    YMemoryStream trackBuffer;
    int64 lastTick;
    YList<YMIDINoteEvent> notes;
};
