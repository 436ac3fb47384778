/*
 * Tests how YMIDIProcessor turns raw three-byte messages into handler calls, and how these reach
 * its children. Recorder overrides the handlers, logs each call as text and then calls the base,
 * so the log shows the order of calls that one message sets off. The base keeps counts of playing
 * and held notes, on which sustain and all-notes-off depend. Further tests cover channel masks,
 * exceptions thrown by handlers and the building of outgoing messages.
 */
#include "audio/YMIDIProcessor.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/YException.h"

namespace {

// Records every handler call as text; forwards as the base does.
class Recorder : public YMIDIProcessor {
public:
    std::vector<std::string> calls;
    double lastTime = 0.0, lastValue = 0.0;
    int32 lastOffset = 0;
    // Makes ProcessNote throw a standard exception and ProcessAftertouch a YException, so both
    // kinds can be tried.
    bool throwInNote = false;

    // The call is logged before the throw, and the throw comes before the base call.
    // std::to_string turns the int8 arguments into an int, so they appear as digits and not as
    // characters.
    void ProcessNote(int32 o, double t, int8 c, int8 n, double v, bool on) override {
        Note(o, t, v);
        calls.push_back("note " + std::to_string(c) + " " + std::to_string(n) + (on ? " on" : " off"));
        if (throwInNote) throw std::runtime_error("boom");
        YMIDIProcessor::ProcessNote(o, t, c, n, v, on);
    }
    // Logging before the base call puts this entry ahead of the note-offs that the base then
    // sends.
    void ProcessAllNotesOff(int32 o, double t) override {
        calls.push_back("allnotesoff");
        YMIDIProcessor::ProcessAllNotesOff(o, t);
    }
    void ProcessMonoMode(int32 o, double t, int8 c) override {
        calls.push_back("mono " + std::to_string(c));
        YMIDIProcessor::ProcessMonoMode(o, t, c);
    }
    void ProcessAftertouch(int32 o, double t, int8 c, int8 n, double v) override {
        Note(o, t, v);
        calls.push_back("touch " + std::to_string(c) + " " + std::to_string(n));
        if (throwInNote) throw YException(YString(), YString("stop"), 0);
        YMIDIProcessor::ProcessAftertouch(o, t, c, n, v);
    }
    void ProcessProgramChange(int32 o, double t, int8 c, int8 p) override {
        calls.push_back("program " + std::to_string(c) + " " + std::to_string(p));
        YMIDIProcessor::ProcessProgramChange(o, t, c, p);
    }
    void ProcessVolume(int32 o, double t, int8 c, double v) override {
        Note(o, t, v);
        calls.push_back("volume " + std::to_string(c));
        YMIDIProcessor::ProcessVolume(o, t, c, v);
    }
    void ProcessPan(int32 o, double t, int8 c, double v) override {
        Note(o, t, v);
        calls.push_back("pan " + std::to_string(c));
        YMIDIProcessor::ProcessPan(o, t, c, v);
    }
    void ProcessPitchBend(int32 o, double t, int8 c, double v) override {
        Note(o, t, v);
        calls.push_back("bend " + std::to_string(c));
        YMIDIProcessor::ProcessPitchBend(o, t, c, v);
    }
    // The result must be passed on, since it decides what ProcessMIDIEvent returns for a
    // controller message. The value is not noted here, so lastValue stays 0 for controllers
    // without a handler of their own.
    bool ProcessMIDIController(int32 o, double t, int8 c, int8 n, double v) override {
        calls.push_back("controller " + std::to_string(c) + " " + std::to_string(n));
        return YMIDIProcessor::ProcessMIDIController(o, t, c, n, v);
    }

    int32 Send(uint8 a, uint8 b, uint8 c, int32 offset = 0) {
        const uint8 bytes[3] = {a, b, c};
        return ProcessMIDIEvent(offset, bytes);
    }

private:
    void Note(int32 o, double t, double v) {
        lastOffset = o;
        lastTime = t;
        lastValue = v;
    }
};

// A mask of -1 has all bits set and so admits every channel it can hold. A fresh YMIDIState holds
// -1 for tempo and numerator, where the processor has playable values.
TEST(YMIDIProcessor, Defaults) {
    YMIDIProcessor p;
    EXPECT_EQ(p.tempo, 120.0);
    EXPECT_EQ(p.position, 0.0);
    EXPECT_EQ(p.barStart, 0.0);
    EXPECT_EQ(p.signatureNumerator, 4);
    EXPECT_EQ(p.signatureDenominator, 4);
    EXPECT_EQ(p.sampleRate, 44100);
    EXPECT_EQ(p.volume, 0.5);
    EXPECT_EQ(p.channelMask, -1);
    EXPECT_FALSE(p.sustain);
    YMIDIState s;
    EXPECT_EQ(s.tempo, -1.0);
    EXPECT_EQ(s.signatureNumerator, -1);
}

// Note velocity is scaled as (v - 1) / 127, so 127 gives 126/127 and 1 gives 0, whereas aftertouch
// uses v / 127. Bend takes the second data byte as the high one: 7F 7F is 32639, and 32639 * 2 /
// 32767 - 1 is about 0.9922. Channel pressure reports note -1, as it belongs to no single note.
TEST(YMIDIProcessor, DispatchByMessageType) {
    const struct {
        uint8 bytes[3];
        int32 result;
        const char* call;
        double value;
    } cases[] = {
        {{0x90, 60, 127}, 1, "note 0 60 on", 126.0 / 127},
        {{0x91, 60, 1}, 1, "note 1 60 on", 0.0},
        {{0x92, 60, 0}, 1, "note 2 60 off", 0.0},  // velocity 0 is a note-off
        {{0x83, 60, 64}, 1, "note 3 60 off", 63.0 / 127},
        {{0xA4, 61, 127}, 1, "touch 4 61", 1.0},
        {{0xD5, 64, 0}, 1, "touch 5 -1", 64.0 / 127},
        {{0xC6, 5, 0}, 0, "program 6 5", 0.0},  // delivered, yet reported unhandled
        {{0xE7, 0x00, 0x40}, 1, "bend 7", 16384 * 2.0 / 32767 - 1},
        {{0xE7, 0x7F, 0x7F}, 1, "bend 7", 0.9922},
        {{0xE7, 0x00, 0x00}, 1, "bend 7", -1.0},
        {{0xB8, 10, 127}, 1, "pan 8", 1.0},
        {{0xB8, 10, 0}, 1, "pan 8", -1.0},
        {{0xB9, 7, 127}, 1, "volume 9", 1.0},
        {{0xBA, 1, 127}, 0, "controller 10 1", 0.0},  // other controllers: 0 after forwarding
        {{0xF0, 1, 2}, 0, nullptr, 0.0},
        {{0x40, 1, 2}, 0, nullptr, 0.0},
    };
    for (const auto& c : cases) {
        Recorder r;
        r.lastValue = 0.0;
        EXPECT_EQ(r.Send(c.bytes[0], c.bytes[1], c.bytes[2]), c.result) << int(c.bytes[0]);
        if (c.call == nullptr) {
            EXPECT_TRUE(r.calls.empty());
            continue;
        }
        ASSERT_FALSE(r.calls.empty()) << c.call;
        // Only the last entry is compared, because pan and volume messages log a controller call
        // first.
        EXPECT_EQ(r.calls.back(), c.call);
        EXPECT_NEAR(r.lastValue, c.value, 1e-4) << c.call;
    }
}

// At 120 beats per minute and 44100 samples per second, 22050 samples are one beat, so position 8
// becomes 9. A negative offset reaches back: -4410 samples are -0.2 beats, giving 7.8.
TEST(YMIDIProcessor, TimeFromSampleOffset) {
    Recorder r;
    r.position = 8.0;
    r.Send(0x90, 60, 100, 22051);  // counts as 22050: half a second at 120 bpm
    EXPECT_EQ(r.lastOffset, 22050);
    EXPECT_DOUBLE_EQ(r.lastTime, 9.0);
    r.Send(0x90, 60, 100, 0);
    EXPECT_EQ(r.lastOffset, 0);
    EXPECT_DOUBLE_EQ(r.lastTime, 8.0);
    r.Send(0x90, 60, 100, -4410);
    EXPECT_EQ(r.lastOffset, -4410);
    EXPECT_DOUBLE_EQ(r.lastTime, 7.8);
}

// The pedal threshold lies between 63/127 and 64/127. While the pedal is down a note-off is only
// marked in held; lifting it sends the delayed note-off with velocity 0 and clears both tables.
TEST(YMIDIProcessor, SustainDefersNoteOffs) {
    Recorder r;
    r.Send(0xB0, 64, 64);  // 0.504: down
    EXPECT_TRUE(r.sustain);
    r.Send(0x90, 60, 100);
    r.Send(0x80, 60, 0);
    EXPECT_EQ(r.calls.back(), "note 0 60 on");
    EXPECT_EQ(r.held[0][60], 1);
    r.Send(0xB0, 64, 63);  // 0.496: up
    EXPECT_FALSE(r.sustain);
    EXPECT_EQ(r.calls.back(), "note 0 60 off");
    EXPECT_EQ(r.lastValue, 0.0);
    EXPECT_EQ(r.held[0][60], 0);
    EXPECT_EQ(r.playing[0][60], 0);
}

// Striking the note again clears the held mark, but the first strike was never ended, so playing
// reaches 2. All-notes-off sends one note-off per count, which is why two appear, and it does not
// wait for the pedal.
TEST(YMIDIProcessor, RestruckNoteUnderSustainThenAllNotesOff) {
    Recorder r;
    r.Send(0xB2, 64, 127);
    r.Send(0x92, 60, 100);
    r.Send(0x82, 60, 0);
    r.Send(0x92, 60, 100);
    EXPECT_EQ(r.held[2][60], 0);
    EXPECT_EQ(r.playing[2][60], 2);
    r.calls.clear();
    EXPECT_EQ(r.Send(0xB2, 123, 0), 1);
    const std::vector<std::string> expected = {"controller 2 123", "allnotesoff", "note 2 60 off", "note 2 60 off"};
    EXPECT_EQ(r.calls, expected);
    EXPECT_EQ(r.playing[2][60], 0);
    EXPECT_TRUE(r.sustain);  // left as it was
}

// The count is not clamped at 0. All-notes-off must treat -1 like 0 and send nothing, or stray
// note-offs would breed more.
TEST(YMIDIProcessor, NoteOffWithoutNoteOnCountsBelowZero) {
    Recorder r;
    r.Send(0x80, 10, 0);
    EXPECT_EQ(r.playing[0][10], -1);
    r.calls.clear();
    r.ProcessAllNotesOff(0, 0.0);
    EXPECT_EQ(r.calls, std::vector<std::string>{"allnotesoff"});
}

// Bit n of the mask admits channel n, so 0x0001 lets only channel 0 through. The parent holds
// plain pointers to the children, which must therefore outlive its use of them.
TEST(YMIDIProcessor, ChildrenFilteredByMask) {
    Recorder parent, onlyZero, all;
    onlyZero.channelMask = 0x0001;
    parent.children.Add(&onlyZero);
    parent.children.Add(&all);
    parent.Send(0x91, 60, 100);
    parent.Send(0x90, 62, 100);
    EXPECT_EQ(onlyZero.calls, std::vector<std::string>{"note 0 62 on"});
    EXPECT_EQ(all.calls.size(), 2u);

    onlyZero.calls.clear();
    all.calls.clear();
    parent.Send(0xB1, 7, 100);
    EXPECT_TRUE(onlyZero.calls.empty());
    // Once as the controller (which this child, a processor too, turns into a
    // volume of its own) and once as the parent's volume.
    EXPECT_EQ(all.calls, (std::vector<std::string>{"controller 1 7", "volume 1", "volume 1"}));

    onlyZero.calls.clear();
    // The message comes on channel 1, which this child's mask excludes, yet it still ends the note
    // that the child is playing on channel 0.
    parent.Send(0xB1, 123, 0);  // all notes off reaches every child
    EXPECT_EQ(onlyZero.calls, (std::vector<std::string>{"allnotesoff", "note 0 62 off"}));
}

// The base class handles no controller itself, so without children the answer is false. With a
// child, controller 7 is handled as volume and gives true, while controller 1 gives false.
TEST(YMIDIProcessor, ControllerResultIsChildrensOr) {
    YMIDIProcessorBase base;
    EXPECT_FALSE(base.ProcessMIDIController(0, 0.0, 0, 7, 1.0));
    Recorder child;
    base.children.Add(&child);
    EXPECT_TRUE(base.ProcessMIDIController(0, 0.0, 0, 7, 1.0));
    EXPECT_FALSE(base.ProcessMIDIController(0, 0.0, 0, 1, 1.0));
    base.ProcessPan(0, 0.0, 0, -0.25);
    EXPECT_EQ(base.pan, -0.25);
    EXPECT_EQ(child.pan, -0.25);
    // A channel the 32-bit mask cannot hold reaches no child.
    child.calls.clear();
    // Channels -1 and 40 have no bit in the mask, so they must be rejected before any shift by the
    // channel number.
    base.ProcessNote(0, 0.0, -1, 60, 1.0, true);
    base.ProcessNote(0, 0.0, 40, 60, 1.0, true);
    EXPECT_TRUE(child.calls.empty());
}

TEST(YMIDIProcessor, HandlerExceptionsEndTheCall) {
    Recorder r;
    r.throwInNote = true;
    // The note step catches its handler's exception itself; the count stays.
    EXPECT_EQ(r.Send(0x90, 60, 100), 1);
    // The recorder throws before it calls the base ProcessNote, so a count of 1 shows that playing
    // is updated outside that handler.
    EXPECT_EQ(r.playing[0][60], 1);
    // Elsewhere the exception ends the message, reported as unhandled.
    EXPECT_EQ(r.Send(0xD0, 60, 0), 0);
}

// Collects outgoing events by value, so they can be examined after SendNote has returned.
class Sender : public YMIDIProcessor {
public:
    std::vector<YMIDIEvent> sent;
    void SendMIDIEvent(int32, const YMIDIEvent* e) override { sent.push_back(*e); }
};

// The status combines 0x90 or 0x80 with channel 3. The note 0x13C is cut to 0x3C, since a data
// byte holds seven bits, and velocity 0.5 * 127 = 63.5 is truncated to 63.
TEST(YMIDIProcessor, SendNoteBuildsMessage) {
    Sender s;
    s.SendNote(0, 3, 0x13C, 1.0, true);
    s.SendNote(0, 3, 60, 0.5, false);
    ASSERT_EQ(s.sent.size(), 2u);
    EXPECT_EQ(s.sent[0].status, 0x93);
    EXPECT_EQ(s.sent[0].data1, 0x3C);
    EXPECT_EQ(s.sent[0].data2, 127);
    EXPECT_EQ(s.sent[0].flag, 1);
    EXPECT_EQ(s.sent[1].status, 0x83);
    EXPECT_EQ(s.sent[1].data2, 63);
}

// Controllers without a name have an empty string and not a null pointer; EXPECT_STREQ treats the
// two as different.
TEST(YMIDIProcessor, ControllerNames) {
    EXPECT_STREQ(YMIDIControllerNames[0], "Bank select");
    EXPECT_STREQ(YMIDIControllerNames[19], "General purpose 4");
    EXPECT_STREQ(YMIDIControllerNames[20], "");
    EXPECT_STREQ(YMIDIControllerNames[64], "Damper pedal");
    EXPECT_STREQ(YMIDIControllerNames[84], "Portamento control");
    EXPECT_STREQ(YMIDIControllerNames[91], "Effects 1 depth");
    EXPECT_STREQ(YMIDIControllerNames[97], "Data decrement");
    EXPECT_STREQ(YMIDIControllerNames[120], "");
    EXPECT_STREQ(YMIDIControllerNames[121], "Reset controllers");
    EXPECT_STREQ(YMIDIControllerNames[127], "Poly on");
}

}  // namespace
