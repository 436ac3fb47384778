/*
 * Tests the MIDI file writer and reader against bytes spelled out by hand, and against each other.
 * Small helpers build headers and chunks as strings, and Collector feeds such a string to Load and
 * keeps what is delivered along with the playback state of that moment. The writer tests cover
 * byte layout, note order, number encoding and refused arguments. The reader tests cover running
 * status, divisions, tempo, track formats and damaged files. Positions are counted in beats, which
 * the division in the header converts from ticks.
 */
#include "audio/YMIDIFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/YException.h"
#include "io/YFileStream.h"
#include "io/YMemoryStream.h"
#include "tests/support/YTestSupport.h"
#include "tests/io/YXmlTestUtil.h"

namespace {

// Taking ints lets callers write values such as 0xFF in braces, which a list of signed chars would
// reject as narrowing. Zero bytes are kept, since the string is built by push_back and not from a
// C string.
std::string Bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s.push_back(static_cast<char>(b));
    return s;
}

// Copies the whole stream whatever its position was, and leaves the position at the start.
std::string Contents(YMemoryStream& m) {
    m.Seek(0, YStream::kBegin);
    return std::string(reinterpret_cast<const char*>(m.GetData()), static_cast<size_t>(m.GetSize()));
}

// The length goes in front of the data as four bytes, highest first: 19 bytes of data give 00 00
// 00 13. It counts the data only, not the id or the length itself.
std::string Chunk(const char* id, const std::string& data) {
    const size_t n = data.size();
    return std::string(id, 4) + Bytes({int(n >> 24) & 255, int(n >> 16) & 255, int(n >> 8) & 255, int(n) & 255}) +
           data;
}

// A format 0 header with one track. Division 96 becomes the bytes 00 60, and 0xE728 becomes E7 28.
std::string Header(int division) { return Chunk("MThd", Bytes({0, 0, 0, 1, (division >> 8) & 255, division & 255})); }

// Keeps every delivered message with the processor state at its delivery.
class Collector : public YMIDIFile {
public:
    struct Seen {
        uint8 status, data1, data2;
        double position, barStart, tempo;
    };
    std::vector<Seen> seen;
    // The state is copied before the base class handles the message, so an entry shows the
    // position and tempo at arrival. The base call must stay, because tests also look at playing
    // and pitchBend afterwards.
    int32 ProcessMIDIEvent(int32 offset, const uint8* b) override {
        seen.push_back({b[0], b[1], b[2], position, barStart, tempo});
        return YMIDIFile::ProcessMIDIEvent(offset, b);
    }
    // The stream has to be rewound after writing, or Load would start at its end. Entries in seen
    // pile up when the same collector reads twice.
    void Read(const std::string& file) {
        YMemoryStream m;
        m.Write(file.data(), static_cast<int32>(file.size()));
        m.Seek(0, YStream::kBegin);
        Load(&m);
    }
};

// At 120 beats per minute a beat lasts 500000 us, written as 07 A1 20. The track holds 7 bytes of
// tempo, 8 of time signature and 4 of end mark, together 19 or 0x13. The division 0x03C0 is 960
// ticks per beat.
TEST(YMIDIFileWriter, EmptyFileBytes) {
    YMemoryStream out;
    YMIDIFileWriter w;
    w.Begin(&out, 3, 120.0);
    w.Finish();
    const std::string expected =
        "MThd" + Bytes({0, 0, 0, 6, 0, 0, 0, 1, 0x03, 0xC0}) + "MTrk" + Bytes({0, 0, 0, 0x13}) +
        Bytes({0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0xFF, 0x58, 4, 3, 2, 0, 0, 0, 0xFF, 0x2F, 0});
    EXPECT_EQ(Contents(out), expected);
    EXPECT_EQ(w.outputStream, nullptr);
}

// Notes may be added in any order and are sorted by time on output; notes on the same tick keep
// the order in which they were added. Beat 1.5 is tick 1440 = 11 * 128 + 32, so the delta is 8B
// 20.
TEST(YMIDIFileWriter, NotesInTimeOrder) {
    YMemoryStream out;
    YMIDIFileWriter w;
    w.Begin(&out, 4, 100.0);  // 600000 us = 09 27 C0
    w.AddNote(1.5, false, 1, 60, 0);
    w.AddNote(0.0, true, 1, 60, 100);
    w.AddNote(1.5, true, 2, 64, 127);
    w.Finish();
    const std::string track = Bytes({0, 0xFF, 0x51, 3, 0x09, 0x27, 0xC0, 0, 0xFF, 0x58, 4, 4, 2, 0, 0,
                                     0, 0x91, 60, 100,            // at 0.0 after the meta events
                                     0x8B, 0x20, 0x81, 60, 0,     // 1440 ticks later
                                     0, 0x92, 64, 127,            // same tick, added later
                                     0, 0xFF, 0x2F, 0});
    EXPECT_EQ(Contents(out), "MThd" + Bytes({0, 0, 0, 6, 0, 0, 0, 1, 0x03, 0xC0}) + Chunk("MTrk", track));

    // Read back: the same notes arrive at their beats.
    Collector c;
    c.Read(Contents(out));
    ASSERT_EQ(c.seen.size(), 3u);
    EXPECT_EQ(c.seen[0].status, 0x91);
    EXPECT_EQ(c.seen[1].status, 0x81);
    EXPECT_DOUBLE_EQ(c.seen[1].position, 1.5);
    EXPECT_EQ(c.seen[2].data1, 64);
    EXPECT_DOUBLE_EQ(c.tempo, 100.0);
    EXPECT_EQ(c.numerator, 4);
}

// Seven bits go into a byte, highest group first, and the top bit marks that more follow: 128 is 1
// * 128 + 0, hence 81 00. Zero still takes one byte.
TEST(YMIDIFileWriter, VariableLengthNumbers) {
    const struct {
        int32 value;
        std::string bytes;
    } cases[] = {
        {0, Bytes({0})},
        {127, Bytes({0x7F})},
        {128, Bytes({0x81, 0x00})},
        {16383, Bytes({0xFF, 0x7F})},
        {0x0FFFFFFF, Bytes({0xFF, 0xFF, 0xFF, 0x7F})},
        {0x10000000, Bytes({0})},  // bits above 27 are dropped
        {0x10000081, Bytes({0x81, 0x01})},
    };
    for (const auto& c : cases) {
        YMIDIFileWriter w;
        w.WriteVarLength(c.value);
        EXPECT_EQ(Contents(w.trackBuffer), c.bytes) << c.value;
        // The reader takes back what fits in 28 bits.
        const uint8* cursor = w.trackBuffer.GetData();
        int32 remaining = static_cast<int32>(w.trackBuffer.GetSize());
        // ReadVarLength advances the cursor and lowers the remaining count through its arguments,
        // so 0 left proves that it consumed the whole number.
        EXPECT_EQ(YMIDIFile::ReadVarLength(cursor, remaining), c.value & 0x0FFFFFFF);
        EXPECT_EQ(remaining, 0);
    }
}

// The argument is an absolute tick and the difference from lastTick is written. Going from 100
// back to 50 writes 0 instead of a negative number, yet lastTick still moves to 50.
TEST(YMIDIFileWriter, DeltaTimesNeverGoBack) {
    YMIDIFileWriter w;
    w.WriteDeltaTime(100);
    w.WriteDeltaTime(50);
    EXPECT_EQ(Contents(w.trackBuffer), Bytes({0x64, 0x00}));
    EXPECT_EQ(w.lastTick, 50);
}

// A second Begin without Finish has to complete the first stream, including its end mark, before
// it switches. The note adds one delta byte and a three-byte message, so the first file has 45
// bytes and the second 41.
TEST(YMIDIFileWriter, SecondBeginFinishesFirstFile) {
    YMemoryStream a, b;
    YMIDIFileWriter w;
    w.Begin(&a, 4, 120.0);
    w.AddNote(0.0, true, 0, 60, 90);
    w.Begin(&b, 4, 120.0);
    w.Finish();
    EXPECT_EQ(a.GetSize(), 14 + 8 + 19 + 4);  // header, track header, meta and end, one note
    EXPECT_EQ(b.GetSize(), 14 + 8 + 19);
}

// Three beats per minute would need 20000000 us, above the 24-bit limit of 16777215. Refused calls
// to Begin must not have written a byte, and refused notes must not be stored.
TEST(YMIDIFileWriter, RefusesWhatTheFormatCannotHold) {
    YMemoryStream out;
    YMIDIFileWriter w;
    EXPECT_THROW(w.Begin(nullptr, 4, 120.0), YException);
    EXPECT_THROW(w.Begin(&out, 4, 0.0), YException);
    EXPECT_THROW(w.Begin(&out, 4, 3.0), YException);  // 20 s per beat: beyond 24 bits
    EXPECT_EQ(out.GetSize(), 0);
    w.Begin(&out, 4, 120.0);
    EXPECT_THROW(w.AddNote(0.0, true, 16, 60, 100), YException);
    EXPECT_THROW(w.AddNote(0.0, true, 0, 128, 100), YException);
    EXPECT_THROW(w.AddNote(0.0, true, 0, 60, 200), YException);
    // The channel, note and velocity are valid here, so only the time can cause the refusal: its
    // tick count is far too large for the file.
    EXPECT_THROW(w.AddNote(1e300, true, 0, 60, 100), YException);
    EXPECT_EQ(w.notes.count, 0);
}

// The inner scope closes the file stream before the path is read back. In time order the notes lie
// at ticks 480 and 1920, so the deltas are 480 and 1440, both above 127 and therefore two bytes
// long.
TEST(YMIDIFileWriter, FileOnDiskReadsBack) {
    const std::string path = ytest::TempDir() + "/song.mid";
    {
        YFileStream out(S(path), YFileStream::kWrite | YFileStream::kCreate);
        YMIDIFileWriter w;
        w.Begin(&out, 3, 90.0);
        w.AddNote(2.0, false, 9, 36, 0);
        w.AddNote(0.5, true, 9, 36, 80);
        w.Finish();
    }
    const std::string bytes = ytest::ReadFile(path);
    ASSERT_EQ(bytes.size(), 14u + 8 + 19 + 5 + 5);  // each note: two delta bytes and three
    Collector c;
    c.Read(bytes);
    ASSERT_EQ(c.seen.size(), 2u);
    EXPECT_DOUBLE_EQ(c.seen[0].position, 0.5);
    EXPECT_DOUBLE_EQ(c.seen[1].position, 2.0);
    EXPECT_DOUBLE_EQ(c.seen[1].barStart, 0.0);
    // 60000000 / 666666 is about 90.00009, because the file stores whole microseconds; an exact
    // comparison would fail.
    EXPECT_NEAR(c.tempo, 90.0, 1e-4);  // 666666 us per quarter note
    EXPECT_EQ(c.numerator, 3);
    EXPECT_EQ(c.playing[9][36], 0);
}

// The second event has no status byte, so 0x90 from the first applies again. Its delta 0x60 is 96
// ticks, one beat at this division, and velocity 0 ends the note.
TEST(YMIDIFile, RunningStatusAndDivision) {
    Collector c;
    c.Read(Header(96) + Chunk("MTrk", Bytes({0, 0x90, 0x3C, 0x64, 0x60, 0x3C, 0x00, 0, 0xFF, 0x2F, 0})));
    ASSERT_EQ(c.seen.size(), 2u);
    EXPECT_EQ(c.seen[0].status, 0x90);
    EXPECT_EQ(c.seen[0].position, 0.0);
    EXPECT_EQ(c.seen[1].status, 0x90);  // reused
    EXPECT_EQ(c.seen[1].data2, 0);
    EXPECT_DOUBLE_EQ(c.seen[1].position, 1.0);
    EXPECT_EQ(c.playing[0][0x3C], 0);
}

// Reading stops after the fourth byte even if its top bit is set, and that byte still gives its
// low seven bits. 81 80 80 80 is therefore 1 shifted left by 21, with the fifth byte left unread.
TEST(YMIDIFile, AVariableLengthNumberEndsAfterFourBytes) {
    const struct {
        std::string bytes;
        int32 value;
        int32 left;
    } cases[] = {
        {Bytes({0x81, 0x80, 0x80, 0x80, 0x80}), 1 << 21, 1},
        {Bytes({0xFF, 0xFF, 0xFF, 0xFF}), 0x0FFFFFFF, 0},
        {Bytes({0x80, 0x80, 0x80, 0x81, 0x05}), 1, 1},
    };
    for (const auto& c : cases) {
        const uint8* cursor = reinterpret_cast<const uint8*>(c.bytes.data());
        int32 remaining = static_cast<int32>(c.bytes.size());
        EXPECT_EQ(YMIDIFile::ReadVarLength(cursor, remaining), c.value);
        EXPECT_EQ(remaining, c.left);
        EXPECT_EQ(cursor, reinterpret_cast<const uint8*>(c.bytes.data()) + c.bytes.size() - c.left);
    }
    // In a track the byte after a four-byte delta starts the event.
    Collector r;
    r.Read(Header(1) + Chunk("MTrk", Bytes({0x80, 0x80, 0x80, 0x83, 0x90, 60, 100})));
    ASSERT_EQ(r.seen.size(), 1u);
    EXPECT_EQ(r.seen[0].status, 0x90);
    EXPECT_DOUBLE_EQ(r.seen[0].position, 3.0);
}

// With no earlier status to reuse, the two data bytes are delivered under status 0. They must be
// consumed as a pair, or the following delta of 96 and the real note would be read out of step.
TEST(YMIDIFile, DataBeforeAnyStatusIsAnIgnoredEventAndTheRestIsDelivered) {
    Collector c;
    c.Read(Header(96) + Chunk("MTrk", Bytes({0, 0x3C, 0x64, 96, 0x90, 0x3E, 0x50, 0, 0xFF, 0x2F, 0})));
    ASSERT_EQ(c.seen.size(), 2u);
    EXPECT_EQ(c.seen[0].status, 0);
    EXPECT_EQ(c.seen[0].data1, 0x3C);
    EXPECT_EQ(c.seen[0].data2, 0x64);
    EXPECT_EQ(c.playing[0][0x3C], 0) << "status 0 plays nothing";
    EXPECT_EQ(c.seen[1].status, 0x90);
    EXPECT_EQ(c.seen[1].data1, 0x3E);
    EXPECT_DOUBLE_EQ(c.seen[1].position, 1.0);
    EXPECT_NE(c.playing[0][0x3E], 0);
}

// The high byte E7 is -25 as a signed byte and the low byte 28 is 40. The delta 87 68 is 7 * 128 +
// 104 = 1000 ticks, which gives position 1.
TEST(YMIDIFile, SmpteDivision) {
    Collector c;  // -25 frames per second, 40 ticks per frame: 1000 ticks per unit
    c.Read(Header(0xE728) + Chunk("MTrk", Bytes({0x87, 0x68, 0x90, 60, 100})));
    ASSERT_EQ(c.seen.size(), 1u);
    EXPECT_DOUBLE_EQ(c.seen[0].position, 1.0);
}

// Both tempo events lie at time 0 and the later one wins: 0F 42 40 is 1000000 us per beat, or 60
// per minute. The bar start 12 is the last multiple of 6 not above position 13.
TEST(YMIDIFile, TempoAndTimeSignature) {
    Collector c;
    c.Read(Header(1) + Chunk("MTrk", Bytes({0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20,  // 120 bpm
                                            0, 0xFF, 0x51, 3, 0x0F, 0x42, 0x40,  // 60 bpm
                                            0, 0xFF, 0x58, 4, 6, 3, 24, 8,       // 6/8
                                            13, 0x90, 60, 100})));
    ASSERT_EQ(c.seen.size(), 1u);
    EXPECT_DOUBLE_EQ(c.seen[0].tempo, 60.0);
    EXPECT_EQ(c.numerator, 6);
    EXPECT_DOUBLE_EQ(c.seen[0].position, 13.0);
    EXPECT_DOUBLE_EQ(c.seen[0].barStart, 12.0);
}

// A wrong length for one kind of message would shift everything behind it, so the notes at the end
// prove that each was measured correctly. The unknown chunk is skipped by its length, and system
// exclusive and meta events are passed over without being delivered, which leaves five messages.
TEST(YMIDIFile, MessageLengthsKeepStep) {
    Collector c;
    c.Read(Header(1) + Chunk("XTRA", "ignored") +
           Chunk("MTrk", Bytes({0, 0xE0, 0x00, 0x40,     // pitch bend: two data bytes
                                0, 0xC1, 5,              // program change: one
                                0, 0xD2, 70,             // channel pressure: one
                                0, 0xF0, 2, 0x7E, 0xF7,  // system exclusive
                                0, 0xFF, 0x01, 2, 'h', 'i',
                                1, 0x93, 60, 1})) +
           Chunk("MTrk", Bytes({2, 0x83, 60, 0})));  // continues where the first track ended
    ASSERT_EQ(c.seen.size(), 5u);
    EXPECT_EQ(c.seen[1].status, 0xC1);
    EXPECT_EQ(c.seen[1].data1, 5);
    EXPECT_EQ(c.seen[2].status, 0xD2);
    EXPECT_EQ(c.seen[3].status, 0x93);
    EXPECT_DOUBLE_EQ(c.seen[3].position, 1.0);
    EXPECT_DOUBLE_EQ(c.seen[4].position, 3.0);
    // The bend bytes 00 40 combine to 0x40 * 256 = 16384, and 16384 * 2 / 32767 - 1 is just above
    // 0.
    EXPECT_NEAR(c.pitchBend, 3.05e-5, 1e-6);
}

std::string HeaderOfFormat(int format, int tracks, int division) {
    return Chunk("MThd", Bytes({0, format, 0, tracks, (division >> 8) & 255, division & 255}));
}

// Format 1 tracks run side by side from time 0, merged in time order; format 2
// tracks are independent sequences, one after another.
TEST(YMIDIFile, FormatOneTracksPlayTogether) {
    const std::string first = Chunk("MTrk", Bytes({0, 0xFF, 0x58, 4, 3, 2, 24, 8,  // 3/4 from the tempo track
                                                   0, 0x90, 60, 100, 4, 0x80, 60, 0, 0, 0xFF, 0x2F, 0}));
    const std::string second = Chunk("MTrk", Bytes({2, 0x91, 64, 90, 4, 0x81, 64, 0, 0, 0xFF, 0x2F, 0}));
    struct Case {
        int format;
        std::vector<double> positions;
        std::vector<uint8> statuses;
    } cases[] = {
        {1, {0.0, 2.0, 4.0, 6.0}, {0x90, 0x91, 0x80, 0x81}},
        {2, {0.0, 4.0, 6.0, 10.0}, {0x90, 0x80, 0x91, 0x81}},
    };
    for (const Case& k : cases) {
        Collector c;
        c.Read(HeaderOfFormat(k.format, 2, 1) + first + second);
        ASSERT_EQ(c.seen.size(), 4u) << k.format;
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_DOUBLE_EQ(c.seen[i].position, k.positions[i]) << k.format << " " << i;
            EXPECT_EQ(c.seen[i].status, k.statuses[i]) << k.format << " " << i;
        }
        EXPECT_EQ(c.numerator, 3);
        // In format 1 the second message lies at 2, inside the first bar of three beats. In format
        // 2 it lies at 4, in the bar that starts at 3.
        EXPECT_DOUBLE_EQ(c.seen[1].barStart, k.format == 1 ? 0.0 : 3.0);
    }
}

// An empty file is accepted and delivers nothing. Without a header a tick counts as a whole beat,
// so delta 5 gives position 5.
TEST(YMIDIFile, NoHeaderAndNoChunks) {
    Collector c;
    c.Read("");
    EXPECT_TRUE(c.seen.empty());
    c.Read(Chunk("MTrk", Bytes({5, 0x90, 60, 100})));
    ASSERT_EQ(c.seen.size(), 1u);
    EXPECT_DOUBLE_EQ(c.seen[0].position, 5.0);  // division 1
}

// Every kind of damage must end in the same YException message. If Load returns normally,
// ADD_FAILURE names the case.
TEST(YMIDIFile, MalformedFilesAreRefused) {
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"number cut by the chunk end", Header(96) + Chunk("MTrk", Bytes({0, 0x90, 60, 100, 0x81}))},
        {"chunk longer than the file", Header(96) + "MTrk" + Bytes({0, 0, 1, 0, 0, 0x90, 60, 100})},
        {"chunk beyond what memory can hold", Header(96) + "MTrk" + Bytes({0x80, 0, 0, 0, 0, 0x90, 60, 100})},
        {"message cut by the chunk end", Header(96) + Chunk("MTrk", Bytes({0, 0x90, 60}))},
        {"data before any status cut by the chunk end", Header(96) + Chunk("MTrk", Bytes({0, 0x3C}))},
        {"meta data past the chunk end", Header(96) + Chunk("MTrk", Bytes({0, 0xFF, 0x01, 9, 'x'}))},
        {"meta type cut", Header(96) + Chunk("MTrk", Bytes({0, 0xFF}))},
        {"short tempo", Header(96) + Chunk("MTrk", Bytes({0, 0xFF, 0x51, 2, 1, 2}))},
        {"zero tempo", Header(96) + Chunk("MTrk", Bytes({0, 0xFF, 0x51, 3, 0, 0, 0}))},
        {"numerator 0", Header(96) + Chunk("MTrk", Bytes({0, 0xFF, 0x58, 4, 0, 2, 24, 8}))},
        {"division 0", Header(0) + Chunk("MTrk", Bytes({0, 0x90, 60, 100}))},
        {"short header", Chunk("MThd", Bytes({0, 0, 0, 1}))},
    };
    for (const auto& c : cases) {
        Collector r;
        try {
            r.Read(c.file);
            ADD_FAILURE() << c.what;
        } catch (const YException& e) {
            EXPECT_EQ(U8(e.Message()), "Invalid MIDI file format.") << c.what;
        }
    }
    // Messages before the fault stay delivered.
    Collector r;
    // Delivery happens while the file is being read, so a caller may already have received
    // messages when the exception arrives.
    EXPECT_THROW(r.Read(Header(96) + Chunk("MTrk", Bytes({0, 0x90, 60, 100, 0x81}))), YException);
    EXPECT_EQ(r.seen.size(), 1u);
    EXPECT_THROW(r.Load(nullptr), YException);
}

}  // namespace
