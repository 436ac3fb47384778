/*
 * Reads MIDI files into calls of ProcessMIDIEvent and writes single-track files from notes. Load
 * first gathers the events of the tracks with their times, then delivers them in one go, setting
 * position and barStart before each one and the tempo and numerator as their events come up. The
 * writer is used in the order Begin, AddNote, Finish: notes collect in memory, and Finish sorts
 * them, turns their times into differences and writes the track chunk, whose size has to stand in
 * front of its data.
 */
#include "audio/YMIDIFile.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/YException.h"
#include "io/YStream.h"

namespace {

const int32 kIdHeader = 0x4D546864;  // "MThd"
const int32 kIdTrack = 0x4D54726B;   // "MTrk"

[[noreturn]] void ThrowFormat() { throw YException(YString(), YString("Invalid MIDI file format."), 0); }

uint32 BigEndian32(const uint8* p) {
    // Widening each byte before the shift keeps a top byte of 0x80 or more out of the sign bit of
    // an int.
    return (uint32(p[0]) << 24) | (uint32(p[1]) << 16) | (uint32(p[2]) << 8) | uint32(p[3]);
}

// Reads the next chunk into data. False when fewer than 8 header bytes are
// left. A chunk announcing more bytes than the stream holds is refused rather
// than read short.
bool ReadChunk(YStream& stream, int32& id, YMemoryStream& data) {
    uint8 header[8];
    if (stream.Read(header, 8) < 8) return false;
    id = static_cast<int32>(BigEndian32(header));
    uint32 length = BigEndian32(header + 4);
    // A memory stream holds at most 2 GB.
    if (length > 0x7FFFFFFFu) ThrowFormat();
    data.Clear();
    // Copying in pieces lets the chunk grow only as data arrives, so a huge announced length does
    // not reserve memory up front.
    uint8 piece[65536];
    while (length > 0) {
        const int32 want = static_cast<int32>(std::min<uint32>(length, sizeof piece));
        const int32 got = stream.Read(piece, want);
        if (got < want) ThrowFormat();
        data.Write(piece, got);
        length -= static_cast<uint32>(got);
    }
    data.Seek(0, YStream::kBegin);
    return true;
}

}  // namespace

// --- YMIDIFile ---

YMIDIFile::YMIDIFile() : numerator(4) {}

// Each byte carries seven bits, highest group first, and a set top bit means another byte follows:
// 0x81 0x48 is 1 * 128 + 72 = 200. Four bytes give at most 28 bits, so the result cannot overflow.
// The cursor and the remaining count move together.
int32 YMIDIFile::ReadVarLength(const uint8*& cursor, int32& remaining) {
    int32 result = 0;
    for (int32 i = 0; i < 4; ++i) {
        if (remaining <= 0) ThrowFormat();
        const uint8 b = *cursor++;
        --remaining;
        result = result * 128 + (b & 0x7F);
        if ((b & 0x80) == 0) break;
    }
    // The number ends after four bytes whatever the fourth holds.
    return result;
}

namespace {

// One event of a track, placed in time; events are delivered once every
// track is read.
struct PlacedEvent {
    // kTimeOnly marks events whose content is skipped; they still move position and barStart on
    // delivery.
    enum Kind : uint8 { kMessage, kTempo, kTimeSignature, kTimeOnly };
    int64 ticks;
    double position;
    Kind kind;
    uint8 bytes[3];
    double tempo;
    int32 numerator;
};

}  // namespace

void YMIDIFile::Load(YStream* stream) {
    if (stream == nullptr) throw YException(YString(), YString("No stream to read the MIDI file from."), 0);
    tempo = 120.0;
    position = 0.0;
    numerator = 4;
    int32 division = 1;
    int32 format = 0;
    uint8 runningStatus = 0;
    int64 ticks = 0;
    std::vector<PlacedEvent> events;
    auto deliver = [&] {
        // Merged in time order; at equal times earlier tracks come first.
        if (format == 1)
            std::stable_sort(events.begin(), events.end(),
                             [](const PlacedEvent& a, const PlacedEvent& b) { return a.ticks < b.ticks; });
        for (const PlacedEvent& placed : events) {
            position = placed.position;
            // Rounds down to a whole number of bars counted from 0 with the numerator in force:
            // position 9.5 gives 8 with a numerator of 4 and 9 with 3. The numerator must not be 0
            // here, which the parser ensures.
            barStart = static_cast<double>(numerator * (static_cast<int64>(position) / numerator));
            if (placed.kind == PlacedEvent::kTempo) {
                tempo = placed.tempo;
            } else if (placed.kind == PlacedEvent::kTimeSignature) {
                numerator = placed.numerator;
            } else if (placed.kind == PlacedEvent::kMessage) {
                YMIDIEvent event;
                event.status = placed.bytes[0];
                event.data1 = placed.bytes[1];
                event.data2 = placed.bytes[2];
                event.flag = 0;
                ProcessMIDIEvent(0, &event.status);
            }
        }
    };

    try {
        YMemoryStream chunk;
        int32 id = 0;
        while (ReadChunk(*stream, id, chunk)) {
            const uint8* cursor = chunk.GetData();
            int32 remaining = static_cast<int32>(chunk.GetSize());
            if (id == kIdHeader) {
                if (remaining < 6) ThrowFormat();
                format = (cursor[0] << 8) | cursor[1];
                // The track count in bytes 2 and 3 is not used; the loop takes tracks until the
                // stream ends.
                const int32 value = (cursor[4] << 8) | cursor[5];
                // With the top bit set, the high byte is a negative frame rate and the low byte
                // the ticks per frame: 0xE7 0x28 means 25 * 40 = 1000 ticks per second.
                if (value & 0x8000)
                    division = -static_cast<int32>(static_cast<int8>(cursor[4])) * cursor[5];
                else
                    division = value;
                // Positions are ticks divided by the division.
                if (division <= 0) ThrowFormat();
                continue;
            }
            // ReadChunk has already consumed the whole chunk, so an unknown type can simply be
            // passed over.
            if (id != kIdTrack) continue;
            // The tracks of a format-1 file run side by side from time 0; those
            // of format 0 and of format 2 (independent sequences) follow one
            // another.
            if (format == 1) ticks = 0;

            while (remaining > 0) {
                ticks += ReadVarLength(cursor, remaining);
                PlacedEvent placed{
                    ticks, static_cast<double>(ticks) / division, PlacedEvent::kTimeOnly, {0, 0, 0}, 0.0, 0};
                if (remaining <= 0) ThrowFormat();
                uint8 status;
                // Data bytes have the top bit clear, so a clear bit here means the status byte was
                // left out and the previous channel status applies. The byte is not consumed, as
                // it is the first data byte.
                if (*cursor & 0x80) {
                    status = *cursor++;
                    --remaining;
                    if (status < 0xF0) runningStatus = status;
                } else {
                    // Before any status byte the running status is 0: an
                    // event of two data bytes that processing ignores.
                    status = runningStatus;
                }

                if (status == 0xFF) {
                    if (remaining <= 0) ThrowFormat();
                    const uint8 type = *cursor++;
                    --remaining;
                    // The end of a track is kept as an event so that position reaches it; whatever
                    // follows in the chunk is ignored.
                    if (type == 0x2F) {
                        events.push_back(placed);
                        break;
                    }
                    const int32 length = ReadVarLength(cursor, remaining);
                    if (length > remaining) ThrowFormat();
                    if (type == 0x51) {
                        if (length < 3) ThrowFormat();
                        // The bytes 0x07 0xA1 0x20 make 500000 microseconds per quarter note,
                        // which is 120 beats per minute. Zero is refused because it is the
                        // divisor.
                        const int32 micros = cursor[0] * 65536 + cursor[1] * 256 + cursor[2];
                        if (micros == 0) ThrowFormat();
                        placed.kind = PlacedEvent::kTempo;
                        placed.tempo = 60000000.0 / micros;
                    } else if (type == 0x58) {
                        if (length < 1) ThrowFormat();
                        // Bar starts are multiples of the numerator.
                        if (cursor[0] == 0) ThrowFormat();
                        placed.kind = PlacedEvent::kTimeSignature;
                        placed.numerator = cursor[0];
                    }
                    // Moving on by the announced length, not by the bytes used, keeps the parser
                    // in step for longer events and unknown types.
                    cursor += length;
                    remaining -= length;
                } else if (status >= 0xF0) {
                    const int32 length = ReadVarLength(cursor, remaining);
                    if (length > remaining) ThrowFormat();
                    cursor += length;
                    remaining -= length;
                } else {
                    // Program change (0xC0) and channel pressure (0xD0) carry one data byte, the
                    // other channel messages two; the unused third byte is delivered as 0.
                    const int32 dataBytes = (status >= 0xC0 && status <= 0xDF) ? 1 : 2;
                    if (dataBytes > remaining) ThrowFormat();
                    placed.kind = PlacedEvent::kMessage;
                    placed.bytes[0] = status;
                    placed.bytes[1] = cursor[0];
                    placed.bytes[2] = dataBytes == 2 ? cursor[1] : 0;
                    cursor += dataBytes;
                    remaining -= dataBytes;
                }
                events.push_back(placed);
            }
        }
    } catch (...) {
        // Messages read before a fault are delivered before it is reported.
        deliver();
        throw;
    }
    deliver();
}

// --- YMIDIFileWriter ---

YMIDIFileWriter::YMIDIFileWriter() : outputStream(nullptr), trackBuffer(), lastTick(0), notes() {}

void YMIDIFileWriter::Begin(YStream* stream, int32 numerator, double tempo) {
    // A file still open is completed first, even if the new arguments are then refused.
    Finish();
    if (stream == nullptr) throw YException(YString(), YString("No stream to write the MIDI file to."), 0);
    // The tempo event holds microseconds per quarter note in 24 bits.
    const double micros = std::isfinite(tempo) && tempo > 0.0 ? 60000000.0 / tempo : 0.0;
    // The slowest tempo that fits is about 3.58 beats per minute. A tempo that is not positive and
    // finite became 0 above and fails here too.
    if (!(micros >= 1.0 && micros <= 16777215.0))
        throw YException(YString(), YString("Invalid MIDI tempo."), 0);
    const int32 us = static_cast<int32>(micros);

    // Format 0 with one track and 0x03C0 = 960 ticks per quarter note; AddNote scales its times by
    // the same 960.
    static const uint8 header[14] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x03, 0xC0};
    stream->Write(header, 14);
    // Set only after the header is written, so if that write throws, Finish has no file to
    // complete.
    outputStream = stream;
    trackBuffer.Clear();
    notes.Clear();
    lastTick = 0;
    // Both events have a time difference of 0. The 0x02 after the numerator is a power of two,
    // which makes the beat a quarter note.
    const uint8 meta[15] = {0x00, 0xFF, 0x51, 0x03, uint8(us >> 16), uint8(us >> 8), uint8(us),
                            0x00, 0xFF, 0x58, 0x04, uint8(numerator), 0x02, 0x00, 0x00};
    trackBuffer.Write(meta, 15);
}

// Time is in quarter notes, so 1.5 becomes tick 1440, with fractions of a tick cut off. Notes may
// come in any order, but those added before Begin are dropped when it clears the list.
void YMIDIFileWriter::AddNote(double time, bool on, uint8 channel, uint8 note, uint8 velocity) {
    const double ticks = 960.0 * time;
    // Beyond this the tick count is no number at all.
    if (!(std::fabs(ticks) < 9.0e18)) throw YException(YString(), YString("Invalid MIDI note time."), 0);
    // Larger values would turn into status bytes and corrupt the track.
    if (channel > 15 || note > 127 || velocity > 127)
        throw YException(YString(), YString("Invalid MIDI note."), 0);
    YMIDINoteEvent event;
    event.ticks = static_cast<int64>(ticks);
    // The channel fills the low four bits: channel 2 gives 0x92 for on and 0x82 for off.
    event.status = static_cast<uint8>((on ? 0x90 : 0x80) | channel);
    event.note = note;
    event.velocity = velocity;
    notes.Add(event);
}

void YMIDIFileWriter::Finish() {
    YStream* stream = outputStream;
    // Cleared before anything is written, so a repeated call, or one after a failed write, does
    // nothing.
    outputStream = nullptr;
    if (stream == nullptr) return;
    WriteNotes();
    WriteVarLength(0);
    static const uint8 end[3] = {0xFF, 0x2F, 0x00};
    trackBuffer.Write(end, 3);
    const uint32 size = static_cast<uint32>(trackBuffer.GetSize());
    const uint8 head[8] = {'M', 'T', 'r', 'k', uint8(size >> 24), uint8(size >> 16), uint8(size >> 8), uint8(size)};
    stream->Write(head, 8);
    trackBuffer.Seek(0, YStream::kBegin);
    stream->Write(trackBuffer.GetData(), static_cast<int32>(size));
    trackBuffer.Clear();
}

void YMIDIFileWriter::WriteNotes() {
    // The stable sort keeps notes of the same tick in the order they were added, so a note-off
    // added before a note-on stays ahead of it.
    std::stable_sort(notes.begin(), notes.end(),
                     [](const YMIDINoteEvent& a, const YMIDINoteEvent& b) { return a.ticks < b.ticks; });
    for (const YMIDINoteEvent& n : notes) {
        WriteDeltaTime(n.ticks);
        const uint8 bytes[3] = {n.status, n.note, n.velocity};
        trackBuffer.Write(bytes, 3);
    }
    notes.Clear();
}

void YMIDIFileWriter::WriteDeltaTime(int64 ticks) {
    // Unsigned subtraction wraps where a signed one could overflow. A negative difference, as for
    // a first note before time 0, becomes 0 because the encoding has no sign.
    int32 delta = static_cast<int32>(static_cast<uint32>(ticks) - static_cast<uint32>(lastTick));
    if (delta < 0) delta = 0;
    WriteVarLength(delta);
    lastTick = ticks;
}

// The inverse of ReadVarLength: 960 is 7 * 128 + 64 and is written as 0x87 0x40. Bits above the 28
// that four bytes can hold are dropped.
void YMIDIFileWriter::WriteVarLength(int32 value) {
    uint32 v = static_cast<uint32>(value) & 0x0FFFFFFF;
    uint8 groups[4];
    int32 n = 0;
    // Testing at the end makes a value of 0 still produce one byte, which each event needs as its
    // time difference.
    do {
        groups[n++] = static_cast<uint8>(v & 0x7F);
        v >>= 7;
    } while (v != 0 && n < 4);
    uint8 out[4];
    // The groups were collected lowest first, so they are reversed here, and each byte but the
    // last gets the continuation bit.
    for (int32 i = 0; i < n; ++i) out[i] = groups[n - 1 - i] | (i < n - 1 ? 0x80 : 0x00);
    trackBuffer.Write(out, n);
}
