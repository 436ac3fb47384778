/*
 * Checks reading and writing of WAV and YAF audio and reading of AIFF and FLAC, against images
 * built byte by byte and files made by the FLAC library. Small helpers assemble chunks, Put loads
 * them into a memory stream and rewinds it, and a loader fills a YAudioBuffer whose format and
 * samples are compared. For broken input, Catch turns the exception into a message and a code that
 * are matched exactly. The last tests cover the choice of reader, by file extension or by trying
 * one format after another, and which error reaches the caller.
 */
#include "audio/YAudioFile.h"

#include <FLAC/stream_encoder.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "audio/YAudioBuffer.h"
#include "audio/YSampleConversion.h"
#include "audio/YWaveFile.h"
#include "core/YException.h"
#include "io/YMemoryStream.h"
#include "tests/io/YXmlTestUtil.h"
#include "tests/support/YTestSupport.h"

namespace {

using Bytes = std::string;

// The braces list single characters, so zero bytes stay in the string; building it from a C string
// would stop at the first one.
Bytes Le32(uint32 v) { return Bytes{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
Bytes Le16(uint32 v) { return Bytes{char(v), char(v >> 8)}; }
Bytes Be32(uint32 v) { return Bytes{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
Bytes Be16(uint32 v) { return Bytes{char(v >> 8), char(v)}; }

// The size field is 16 plus the extra bytes, which are written as zeros after the 16 standard
// ones. For 2 channels of 16 bits at 44100 Hz the frame size is 4 and the byte rate 176400.
Bytes FormatChunk(int tag, int channels, int rate, int bits, int extra = 0) {
    const int align = channels * bits / 8;
    return "fmt " + Le32(16 + extra) + Le16(tag) + Le16(channels) + Le32(rate) + Le32(rate * align) + Le16(align) +
           Le16(bits) + Bytes(size_t(extra), '\0');
}

// The RIFF length counts the WAVE mark and the chunks but not the 8 bytes in front, so an empty
// chunk list gives 4.
Bytes Riff(const Bytes& chunks) { return "RIFF" + Le32(uint32(4 + chunks.size())) + "WAVE" + chunks; }

Bytes AllBytes(YMemoryStream& s) {
    s.Seek(0, YStream::kBegin);
    return Bytes(reinterpret_cast<const char*>(s.GetData()), size_t(s.GetSize()));
}

// Rewinding matters because the loaders read from the current position, which after the write is
// the end.
void Put(YMemoryStream& s, const Bytes& bytes) {
    s.Write(bytes.data(), int32(bytes.size()));
    s.Seek(0, YStream::kBegin);
}

// Copies as many samples as the buffer has frames, so comparing two results checks the length as
// well as the values.
std::vector<float> Channel(const YAudioBuffer& b, int32 c) { return std::vector<float>(b.data[c], b.data[c] + b.length); }

// A code of -1 means that nothing was thrown; the expected errors in these tests use 0 or 0x100.
struct Thrown {
    std::string message;
    int32 code = -1;
};
// Catches YException alone. Another exception type passes through and fails the test in the
// framework, so it can't be mistaken for an expected error.
Thrown Catch(const std::function<void()>& f) {
    try {
        f();
    } catch (const YException& e) {
        return {U8(e.Message()), e.Code()};
    }
    return {"(nothing thrown)", -1};
}

// Prefix of the format errors that carry code 0x100. Errors without it, such as a short read or an
// unsupported width, are spelled out in full in the tables.
const std::string kInvalid = "Invalid file contents. ";

YString Path(const std::string& name) { return YString::FromText((ytest::TempDir() + "/" + name).c_str()); }

// --- WAV ---

TEST(YWaveFile, EachSampleFormatRoundTrips) {
    // The integer tolerances are about one quantising step, because scaling cuts off the fraction:
    // 0.5 * 32767 = 16383.5 is stored as 16383. Float samples must return exactly.
    struct Case {
        int32 bits;
        bool isFloat;
        int tag;
        float tolerance;
    } cases[] = {{8, false, 1, 1.0f / 127}, {16, false, 1, 1.0f / 32767}, {24, false, 1, 1.0f / 8388607},
                 {32, false, 1, 1e-7f},    {32, true, 3, 0.0f}};
    const std::vector<float> left = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 0.123f};
    const std::vector<float> right = {0.25f, -0.25f, 0.75f, -0.75f, 0.0f, -0.9f};
    for (const Case& c : cases) {
        for (int channels = 1; channels <= 2; ++channels) {
            YAudioBuffer b;
            b.SetFormat(channels, 6);
            b.sampleRate = 22050;
            b.bitsPerSample = c.bits;
            b.floatSamples = c.isFloat;
            for (int i = 0; i < 6; ++i) {
                b.data[0][i] = left[size_t(i)];
                if (channels == 2) b.data[1][i] = right[size_t(i)];
            }
            YMemoryStream s;
            YAudioFile::SaveWAV(b, &s, YString());
            const Bytes bytes = AllBytes(s);
            // The format tag is at byte 20, after the 12-byte RIFF header and the 8-byte head of
            // the fmt chunk; 1 stands for integer PCM and 3 for float.
            EXPECT_EQ(uint8(bytes[20]), c.tag) << c.bits;
            YAudioBuffer r;
            s.Seek(0, YStream::kBegin);
            YAudioFile::LoadWAV(r, &s);
            // Stops the test on a mismatch, since the loops below index data by the channel count
            // that was written.
            ASSERT_EQ(r.channelCount, channels);
            // The 24-bit pad is counted in the data chunk, so it reads back
            // as silent frames.
            ASSERT_EQ(r.length, c.bits == 24 && channels == 1 ? 8 : 6);  // 18 bytes + 6 pad; 36 need none
            if (r.length == 8) {
                EXPECT_EQ(r.data[0][7], 0.0f);
            }
            EXPECT_EQ(r.sampleRate, 22050);
            EXPECT_EQ(r.bitsPerSample, c.bits);
            EXPECT_EQ(r.floatSamples, c.isFloat);
            for (int i = 0; i < 6; ++i) {
                EXPECT_NEAR(r.data[0][i], left[size_t(i)], c.tolerance) << c.bits << " " << i;
                if (channels == 2) {
                    EXPECT_NEAR(r.data[1][i], right[size_t(i)], c.tolerance) << c.bits << " " << i;
                }
            }
        }
    }
}

TEST(YWaveFile, FloatSamplesAreWrittenUnclipped) {
    YAudioBuffer b;
    b.SetFormat(2, 600);  // more than one 512-frame piece of the stereo float path
    b.bitsPerSample = 32;
    // Values reach 600.5 and -599, far outside full scale, so exact equality shows that neither
    // clipping nor integer scaling took place.
    for (int i = 0; i < 600; ++i) {
        b.data[0][i] = 1.5f + float(i);
        b.data[1][i] = -float(i);
    }
    YMemoryStream s;
    YAudioFile::SaveWAV(b, &s, YString());
    s.Seek(0, YStream::kBegin);
    YAudioBuffer r;
    YAudioFile::LoadWAV(r, &s);
    EXPECT_EQ(Channel(r, 0), Channel(b, 0));
    EXPECT_EQ(Channel(r, 1), Channel(b, 1));
}

TEST(YWaveFile, HeaderBytesMatchHandMadeImage) {
    YAudioBuffer b;
    b.SetFormat(1, 3);
    b.bitsPerSample = 24;
    b.sampleRate = 8000;
    b.data[0][0] = 0.5f;
    b.data[0][1] = -1.0f;
    b.data[0][2] = 0.0f;
    // 0.5 * 8388607 is cut to 4194303, or 3FFFFF, and -1.0 becomes -8388607, or 800001, both
    // stored low byte first. The explicit length keeps the zero bytes.
    const Bytes samples = Bytes("\xFF\xFF\x3F\x01\x00\x80\x00\x00\x00", 9);
    {
        YMemoryStream s;
        YAudioFile::SaveWAV(b, &s, YString());
        // The 9 sample bytes are filled up to 12 and the data size counts the filling. The RIFF
        // size is 4 for WAVE, 24 for the fmt chunk and 8 + 12 for the data chunk, 48 in total.
        const Bytes expected = "RIFF" + Le32(48) + "WAVE" + FormatChunk(1, 1, 8000, 24) + "data" + Le32(12) + samples +
                               Bytes(3, '\0');
        EXPECT_EQ(AllBytes(s), expected);
    }
    {
        YMemoryStream s;
        // The text is stored with its closing zero, so two letters make a chunk of 3 bytes. Its
        // head, content and pad byte add 12 to the RIFF size, giving 60.
        YAudioFile::SaveWAV(b, &s, YString("ab"));
        // The odd-sized text chunk is followed by a pad byte its size leaves out.
        const Bytes expected = "RIFF" + Le32(60) + "WAVE" + FormatChunk(1, 1, 8000, 24) + "SRVA" + Le32(3) +
                               Bytes("ab\0\0", 4) + "data" + Le32(12) + samples + Bytes(3, '\0');
        EXPECT_EQ(AllBytes(s), expected);
        // Read back, and in the earlier layout without the pad byte.
        const Bytes unpadded = "RIFF" + Le32(59) + "WAVE" + FormatChunk(1, 1, 8000, 24) + "SRVA" + Le32(3) +
                               Bytes("ab\0", 3) + "data" + Le32(12) + samples + Bytes(3, '\0');
        // Both layouts must load alike, so the reader has to find the data chunk whether or not
        // the pad byte follows an odd chunk.
        for (const Bytes& file : {expected, unpadded}) {
            YMemoryStream in;
            Put(in, file);
            YAudioBuffer r;
            YAudioFile::LoadWAV(r, &in);
            EXPECT_EQ(r.length, 4);  // 12 data bytes: the 24-bit block's spare bytes read as a fourth frame
            EXPECT_EQ(r.data[0][0], 4194303 * 1.1920930376163597e-07f);
            EXPECT_EQ(r.data[0][1], -1.0f);
        }
    }
}

// The walk a strict RIFF reader makes: every chunk padded to even length,
// the sizes adding up to the file; the data chunk's size, or -1.
int64 StrictRiffDataSize(const Bytes& file) {
    // Returns -1 for a broken structure and also when there is no data chunk, so a caller
    // comparing sizes catches both.
    if (file.size() < 12 || file.compare(0, 4, "RIFF") != 0 || file.compare(8, 4, "WAVE") != 0) return -1;
    // The conversion through uint8 keeps bytes above 0x7F from being sign-extended and spoiling
    // the higher bits of the word.
    auto word = [&](size_t at) {
        return uint32(uint8(file[at])) | uint32(uint8(file[at + 1])) << 8 | uint32(uint8(file[at + 2])) << 16 |
               uint32(uint8(file[at + 3])) << 24;
    };
    // The stored size leaves out the mark and the size field itself, hence the 8.
    if (word(4) + 8 != file.size()) return -1;
    int64 data = -1;
    size_t at = 12;
    while (at < file.size()) {
        if (at + 8 > file.size()) return -1;
        const uint32 size = word(at + 4);
        if (file.compare(at, 4, "data") == 0) data = size;
        // An odd chunk takes one byte more than its size says: size 3 moves on by 8 + 3 + 1 = 12.
        at += 8 + size + (size & 1);
    }
    // A chunk that claims too much, or a last odd chunk without its pad byte, leaves the position
    // beyond the end and is refused here.
    return at == file.size() ? data : -1;
}

TEST(YWaveFile, WrittenFilesPassAStrictRiffWalk) {
    // The text gains a closing zero, so "ab" makes an odd chunk of 3 bytes and "abc" an even one
    // of 4. Three 8-bit frames make odd data.
    struct Case {
        const char* what;
        int32 frames;
        int32 bits;
        const char* text;
    } cases[] = {
        {"odd text", 2, 16, "ab"},
        {"even text", 2, 16, "abc"},
        {"odd data", 3, 8, ""},
        {"odd data and text", 3, 8, "x"},
    };
    for (const Case& c : cases) {
        YAudioBuffer b;
        b.SetFormat(1, c.frames);
        b.bitsPerSample = c.bits;
        b.sampleRate = 8000;
        for (int32 i = 0; i < c.frames; ++i) b.data[0][i] = 0.25f * float(i);
        YMemoryStream s;
        YAudioFile::SaveWAV(b, &s, YString::FromText(c.text));
        // The declared size must be the bare sample bytes, 3 for the odd case: here the pad byte
        // isn't counted, unlike the filling of 24-bit data.
        EXPECT_EQ(StrictRiffDataSize(AllBytes(s)), c.frames * c.bits / 8) << c.what;
        s.Seek(0, YStream::kBegin);
        YAudioBuffer r;
        YAudioFile::LoadWAV(r, &s);
        ASSERT_EQ(r.length, c.frames) << c.what;
        for (int32 i = 0; i < c.frames; ++i) EXPECT_NEAR(r.data[0][i], b.data[0][i], 0.01) << c.what;
    }
    // The streaming writer pads odd data too.
    YMemoryStream s;
    YWaveWriter writer;
    writer.Begin(&s, 1, 8000, 8, false);
    YAudioBuffer b;
    b.SetFormat(1, 3);
    // The sample values don't matter here, as only the chunk structure is checked.
    writer.Append(b);
    // The sizes in the header become right in Finish, so the walk has to come after it.
    writer.Finish();
    EXPECT_EQ(StrictRiffDataSize(AllBytes(s)), 3);
}

TEST(YWaveFile, ReaderSkipsForeignChunksAndLongFormat) {
    // A padded odd chunk before the data, as RIFF writers make it.
    const Bytes padded = Riff(FormatChunk(1, 1, 8000, 16) + "LIST" + Le32(3) + "abc" + Bytes(1, '\0') + "data" +
                              Le32(2) + Le16(32767));
    ASSERT_EQ(StrictRiffDataSize(padded), 2);
    YMemoryStream in;
    Put(in, padded);
    YAudioBuffer one;
    YAudioFile::LoadWAV(one, &in);
    EXPECT_EQ(Channel(one, 0), std::vector<float>{1.0f});

    // Two departures at once: a fmt chunk of 18 bytes and an odd LIST chunk without a pad byte.
    // The data chunk starts at byte 51, where a strict walk would look at 52.
    const Bytes file = Riff(FormatChunk(1, 2, 44100, 16, 2) + "LIST" + Le32(5) + "abcde" + "data" + Le32(4) +
                            Le16(32767) + Le16(uint32(-32767)));
    YMemoryStream s;
    Put(s, file);
    YAudioBuffer r;
    YAudioFile::LoadWAV(r, &s);
    EXPECT_EQ(r.channelCount, 2);
    EXPECT_EQ(Channel(r, 0), std::vector<float>{1.0f});
    EXPECT_EQ(Channel(r, 1), std::vector<float>{-1.0f});
}

// A data chunk shorter than one frame holds no sample: an empty buffer.
TEST(YWaveFile, PartialFrameDataGivesNoFrames) {
    // A 24-bit frame takes 3 bytes in mono and 6 in stereo, so 2 bytes don't fill one. The data
    // size isn't zero, so this loads without the error that an empty chunk gives.
    for (int channels : {1, 2}) {
        YMemoryStream s;
        Put(s, Riff(FormatChunk(1, channels, 44100, 24) + "data" + Le32(2) + "ab"));
        YAudioBuffer r;
        YAudioFile::LoadWAV(r, &s);
        EXPECT_EQ(r.channelCount, channels);
        EXPECT_EQ(r.length, 0);
    }
}

TEST(YWaveFile, MalformedFilesGiveTheirErrors) {
    // Valid chunks for the rows below to combine with a broken part, so that loading gets as far
    // as the check the row is about.
    const Bytes fmt = FormatChunk(1, 1, 44100, 16);
    const Bytes data = "data" + Le32(4) + Le32(0);
    // The message shows which check stopped the load, so the order of the checks is part of what
    // is tested. An oversized LIST, for example, is reported as a missing chunk identifier at the
    // place it skips to. A data size far beyond the stream must end in the loader's own error and
    // not in a failed allocation.
    struct Case {
        const char* what;
        Bytes file;
        const char* message;
    } cases[] = {
        {"short header", "RIFF" + Le32(4), "No WAVe header found."},
        {"aiff data", "FORM" + Be32(4) + "AIFF", "The stream is not a RIFF standard file."},
        {"not wave", "RIFF" + Le32(4) + "AVI ", "Note a WAVe file."},
        {"no chunk", Riff(""), "No chunk identifier found."},
        {"short format", Riff("fmt " + Le32(16) + "abc"), "No format chunk found."},
        {"format too small", Riff("fmt " + Le32(8) + Bytes(16, '\1') + data), "No format chunk found."},
        {"extensible tag", Riff(FormatChunk(0xFFFE, 1, 44100, 16) + data), "Invalid WAVe file format tag contents."},
        {"no data length", Riff(fmt + "da"), "No chunk identifier found."},
        {"data length cut", Riff(fmt + "data" + "\1\0"), "No data chunk length found."},
        {"empty data", Riff(fmt + "data" + Le32(0)), "Invalid data chunk length."},
        {"data before format", Riff(data + fmt), "No format chunk found."},
        {"unknown chunk length", Riff(fmt + "LIST" + "\1"), "No unknown chunk length found."},
        {"chunk past end", Riff(fmt + "LIST" + Le32(1000) + data), "No chunk identifier found."},
        {"no channels", Riff(FormatChunk(1, 0, 44100, 16) + data), "Invalid number of channels."},
        {"nine channels", Riff(FormatChunk(1, 9, 44100, 16) + data), "Invalid number of channels."},
        {"four bits", Riff(FormatChunk(1, 1, 44100, 4) + data), "Invalid sample width."},
        {"truncated samples", Riff(fmt + "data" + Le32(8) + Le32(0)), "Could not load WAV samples."},
        {"absurd sample count", Riff(fmt + "data" + Le32(0x7FFFFFF0) + Le32(0)), "Could not load WAV samples."},
    };
    for (const Case& c : cases) {
        YMemoryStream s;
        Put(s, c.file);
        // A new buffer for each row keeps one failed load from influencing the next.
        YAudioBuffer r;
        const Thrown t = Catch([&] { YAudioFile::LoadWAV(r, &s); });
        EXPECT_EQ(t.message, kInvalid + c.message) << c.what;
        EXPECT_EQ(t.code, 0x100) << c.what;
    }
}

TEST(YWaveWriter, AppendWithoutBeginIsRefused) {
    YAudioBuffer block;
    block.SetFormat(1, 4);
    block.Clear();
    YWaveWriter w;
    // Without Begin there is no stream to write to, so Append must throw before it touches one.
    EXPECT_EQ(Catch([&] { w.Append(block); }).message, "No WAV stream is open.");
    w.Finish();  // nothing open: nothing happens
}

TEST(YWaveWriter, FinishPatchesTheSizes) {
    YAudioBuffer block;
    block.SetFormat(2, 512);
    block.Clear();
    block.data[0][0] = 0.5f;
    YMemoryStream s;
    YWaveWriter w;
    w.Begin(&s, 2, 48000, 16, false);
    // Begin writes the whole header at once, 12 + 24 + 8 bytes, before the sizes are known.
    EXPECT_EQ(s.GetSize(), 44);
    w.Append(block);
    w.Append(block);
    w.Finish();
    // Finish lets go of the stream without destroying it; the stream belongs to the caller and is
    // read again below.
    EXPECT_EQ(w.stream, nullptr);
    const Bytes bytes = AllBytes(s);
    ASSERT_EQ(bytes.size(), size_t(44 + 1024 * 4));
    // 1024 frames of 4 bytes make 4096 data bytes, and the RIFF size adds the 36 header bytes that
    // follow its own field.
    EXPECT_EQ(bytes.substr(0, 44),
              "RIFF" + Le32(36 + 4096) + "WAVE" + FormatChunk(1, 2, 48000, 16) + "data" + Le32(4096));
    s.Seek(0, YStream::kBegin);
    YAudioBuffer r;
    YAudioFile::LoadWAV(r, &s);
    EXPECT_EQ(r.length, 1024);
    // Frame 512 is the first of the second Append, so its value shows that the blocks were joined
    // without a gap.
    EXPECT_EQ(r.data[0][512], 16383 / 32767.0f);
}

TEST(YWaveFile, PathFormsWriteAndReadFiles) {
    YAudioBuffer b;
    b.SetFormat(1, 2);
    b.data[0][0] = 0.25f;
    b.data[0][1] = -0.25f;
    // The text adds a chunk in front of the samples, which the load by path has to step over.
    YAudioFile::SaveWAV(b, Path("a.wav"), YString("note"));
    YAudioBuffer r;
    YAudioFile::LoadWAV(r, Path("a.wav"));
    EXPECT_EQ(r.length, 2);
    EXPECT_NEAR(r.data[0][1], -0.25f, 1e-4);
}

// --- AIFF ---

Bytes Aiff(int channels, int bits, const Bytes& rate, const Bytes& samples, uint32 offset = 0,
           const Bytes& before = "") {
    // The frame count is left at 0 although samples follow, so the lengths the tests expect have
    // to come from the size of the SSND chunk.
    const Bytes comm = "COMM" + Be32(18) + Be16(channels) + Be32(0) + Be16(bits) + rate;
    // The chunk size includes the two 4-byte fields for offset and block size. The offset bytes
    // are filled with 0x55, so a reader that fails to skip them returns wrong samples.
    const Bytes ssnd = "SSND" + Be32(uint32(8 + offset + samples.size())) + Be32(offset) + Be32(0) +
                       Bytes(offset, '\x55') + samples;
    const Bytes body = "AIFF" + before + comm + ssnd;
    return "FORM" + Be32(uint32(body.size())) + body;
}

// An 80-bit extended value: the exponent 0x400E less the bias 16383 is 15, and the mantissa starts
// with 0xAC44, which is 44100.
const Bytes kRate44100 = Bytes("\x40\x0E\xAC\x44\0\0\0\0\0\0", 10);

TEST(YAiffFile, ReadsBigEndianSamplesAndRate) {
    YMemoryStream s;
    // The samples are 7FFF and 8001 high byte first, so 32767 and -32767. The NAME chunk in front
    // has 3 bytes and no pad byte, and must be skipped as it stands.
    Put(s, Aiff(2, 16, kRate44100, Bytes("\x7F\xFF\x80\x01", 4), 0, "NAME" + Be32(3) + "abc"));
    YAudioBuffer r;
    YAudioFile::LoadAIFF(r, &s);
    EXPECT_EQ(r.sampleRate, 44100);
    EXPECT_EQ(r.bitsPerSample, 16);
    EXPECT_FALSE(r.floatSamples);
    EXPECT_EQ(Channel(r, 0), std::vector<float>{1.0f});
    EXPECT_EQ(Channel(r, 1), std::vector<float>{-1.0f});
}

TEST(YAiffFile, WidthsOffsetAndRateRounding) {
    struct Case {
        const char* what;
        int bits;
        Bytes samples;
        uint32 offset;
        std::vector<float> expected;
    } cases[] = {
        {"24-bit", 24, Bytes("\x7F\xFF\xFF\x80\x00\x01", 6), 0, {1.0f, -1.0f}},
        {"32-bit", 32, Bytes("\x7F\xFF\xFF\x80", 4), 0, {1.0f}},
        {"8-bit unchanged", 8, Bytes("\x7F\xFE", 2), 0, {0.0f, 1.0f}},
        {"offset skipped", 16, Bytes("\x7F\xFF", 2), 4, {1.0f}},
    };
    for (const Case& c : cases) {
        YMemoryStream s;
        Put(s, Aiff(1, c.bits, kRate44100, c.samples, c.offset));
        YAudioBuffer r;
        YAudioFile::LoadAIFF(r, &s);
        EXPECT_EQ(Channel(r, 0), c.expected) << c.what;
    }
    // Rates written as 80-bit values built from their exponent and mantissa.
    struct Rate {
        // A half rounds up, so 22050.5 gives 22051, while 22050.49 stays at 22050.
        double value;
        int32 expected;
    } rates[] = {{22050.5, 22051}, {22050.49, 22050}, {44100.0, 44100}};
    for (const Rate& rate : rates) {
        int exponent;
        const double m = std::frexp(rate.value, &exponent);  // value = m * 2^exponent, 0.5 <= m < 1
        // With m at least 0.5 the result lies from 2^63 up to but not including 2^64, so it fits
        // and has the top bit set, as the extended format needs.
        const uint64 mantissa = uint64(std::ldexp(m, 64));
        // The format counts its mantissa from 1 and frexp from 0.5, hence the minus 1: 44100 has
        // exponent 16 here and is stored as 16383 + 15.
        Bytes ext = Be16(uint32(16383 + exponent - 1)) + Be32(uint32(mantissa >> 32)) + Be32(uint32(mantissa));
        // The 53 bits of a double fit into the 64-bit mantissa, so the conversion back has to be
        // exact.
        EXPECT_EQ(YConvertFromIeeeExtended(reinterpret_cast<const uint8*>(ext.data())), rate.value);
        YMemoryStream s;
        Put(s, Aiff(1, 16, ext, Bytes("\0\0", 2)));
        YAudioBuffer r;
        YAudioFile::LoadAIFF(r, &s);
        EXPECT_EQ(r.sampleRate, rate.expected) << rate.value;
    }
}

TEST(YAiffFile, MalformedFilesGiveTheirErrors) {
    const Bytes full = Aiff(1, 16, kRate44100, Bytes("\x7F\xFF\x00\x01", 4));
    Bytes aifc = full;
    // The form type stands at byte 8, after the FORM mark and its size.
    aifc.replace(8, 4, "AIFC");
    Bytes nine = Aiff(9, 16, kRate44100, Bytes(18, '\0'));
    const Bytes ssndOnly = "FORM" + Be32(20) + "AIFF" + "SSND" + Be32(10) + Be32(0) + Be32(0) + "\0\0";
    // Bytes 12 to 37 of the full image are its COMM chunk, an 8-byte head and 18 bytes of content,
    // so the fault lies in the SSND chunk alone.
    const Bytes hugeSsnd = "FORM" + Be32(20) + "AIFF" + full.substr(12, 26) + "SSND" + Be32(0x7FFFFFF0) + Be32(0) +
                           Be32(0) + "\0\0";
    // The chunk size of 10 leaves 2 bytes after the two fields, but the offset asks to skip 8.
    const Bytes badOffset = "FORM" + Be32(20) + "AIFF" + full.substr(12, 26) + "SSND" + Be32(10) + Be32(8) +
                            Be32(0) + "\0\0";
    // Two rows come without the usual prefix: a stream that ends inside COMM reports the failed
    // read, and the 12-bit width is refused with code 0. The rate rows use the exponent 7FFF,
    // which is infinity, and the sign bit in C00E, which makes -44100.
    struct Case {
        const char* what;
        Bytes file;
        std::string message;
        int32 code;
    } cases[] = {
        {"not form", "RIFF" + Le32(4) + "WAVE", kInvalid + "The stream is not an AIFF standard file.", 0x100},
        {"aiff-c", aifc, kInvalid + "The stream is not an AIFF standard file.", 0x100},
        {"ends in COMM", full.substr(0, 30), "Could not read required data from stream.", 256},
        {"samples cut", full.substr(0, full.size() - 1), kInvalid + "Could not load AIFF samples.", 0x100},
        {"nine channels", nine, kInvalid + "Invalid number of channels.", 0x100},
        {"no COMM", ssndOnly, kInvalid + "No common chunk found.", 0x100},
        {"absurd SSND size", hugeSsnd, kInvalid + "Could not load AIFF samples.", 0x100},
        {"offset past chunk", badOffset, kInvalid + "Could not load AIFF samples.", 0x100},
        {"12-bit", Aiff(1, 12, kRate44100, Bytes(4, '\0')), "Invalid source bitrate.", 0},
        {"infinite rate", Aiff(1, 16, Bytes("\x7F\xFF\x80\0\0\0\0\0\0\0", 10), Bytes(2, '\0')),
         kInvalid + "Invalid sample rate.", 0x100},
        {"negative rate", Aiff(1, 16, Bytes("\xC0\x0E\xAC\x44\0\0\0\0\0\0", 10), Bytes(2, '\0')),
         kInvalid + "Invalid sample rate.", 0x100},
    };
    for (const Case& c : cases) {
        YMemoryStream s;
        Put(s, c.file);
        YAudioBuffer r;
        const Thrown t = Catch([&] { YAudioFile::LoadAIFF(r, &s); });
        EXPECT_EQ(t.message, c.message) << c.what;
        EXPECT_EQ(t.code, c.code) << c.what;
    }
}

// --- YAF ---

TEST(YYafFile, HeaderLayoutAndRoundTrip) {
    YAudioBuffer b;
    b.SetFormat(2, 1000);
    b.sampleRate = 32000;
    for (int i = 0; i < 1000; ++i) {
        b.data[0][i] = float(i % 7) / 8.0f;
        b.data[1][i] = -float(i % 5) / 4.0f;
    }
    // Gives the first stored integer a known non-zero value, as the loop leaves 0 there.
    b.data[0][0] = 0.5f;
    YMemoryStream s;
    YAudioFile::SaveYAF(b, &s);
    const Bytes bytes = AllBytes(s);
    // A header of 60 bytes and 2 * 1000 samples of 4 bytes. The rate is at byte 36, the channel
    // count at 40, the frame count at 44 and the peak at 48.
    ASSERT_EQ(bytes.size(), 8060u);
    EXPECT_EQ(bytes.substr(0, 36), "YAF1" + Bytes("Sorvanta Audio File") + Bytes(13, '\0'));
    EXPECT_EQ(bytes.substr(36, 12), Le32(32000) + Le32(2) + Le32(1000));
    float peak;
    memcpy(&peak, bytes.data() + 48, 4);
    // The largest magnitude is the -1.0 in the second channel, so the peak is taken over both
    // channels and without the sign.
    EXPECT_EQ(peak, 1.0f);
    EXPECT_EQ(bytes.substr(52, 8), Bytes(8, '\0'));
    // 0.5 * 2147483647 = 1073741823.5, with the fraction cut off.
    EXPECT_EQ(bytes.substr(60, 4), Le32(1073741823));

    s.Seek(0, YStream::kBegin);
    YAudioBuffer r;
    YAudioFile::LoadYAF(r, &s);
    EXPECT_EQ(r.sampleRate, 32000);
    EXPECT_EQ(r.bitsPerSample, 32);
    EXPECT_EQ(r.peak, 1.0f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 1000; ++i) ASSERT_NEAR(r.data[c][i], b.data[c][i], 1e-7) << c << " " << i;
}

TEST(YYafFile, QuietBufferKeepsItsLevelAndLoudSamplesClip) {
    // Stored integers are at full scale whatever the peak, so a quiet
    // buffer reads back at its own level.
    YAudioBuffer b;
    b.SetFormat(1, 4);
    b.data[0][0] = 0.25f;
    b.data[0][1] = -0.125f;
    b.data[0][2] = 3.0f;
    b.data[0][3] = std::nanf("");
    YMemoryStream s;
    YAudioFile::SaveYAF(b, &s);
    s.Seek(0, YStream::kBegin);
    YAudioBuffer r;
    YAudioFile::LoadYAF(r, &s);
    EXPECT_NEAR(r.data[0][0], 0.25f, 1e-7);
    EXPECT_NEAR(r.data[0][1], -0.125f, 1e-7);
    // The stored sample is clipped to full scale, while the peak below keeps the 3.0. The NaN is
    // stored as 0 and doesn't disturb the peak.
    EXPECT_EQ(r.data[0][2], 1.0f);
    EXPECT_EQ(r.data[0][3], 0.0f);
    EXPECT_EQ(r.peak, 3.0f);
}

TEST(YYafFile, ErrorsOfReaderAndWriter) {
    YAudioBuffer b;
    b.SetFormat(1, 4);
    b.Clear();
    YMemoryStream good;
    YAudioFile::SaveYAF(b, &good);
    const Bytes file = AllBytes(good);
    // Overwrites bytes in a copy of the good file, at the header offsets 0, 36, 40 and 44, so a
    // row differs from a valid file in one field.
    auto withField = [&](size_t at, const Bytes& value) {
        Bytes f = file;
        f.replace(at, value.size(), value);
        return f;
    };
    struct Case {
        const char* what;
        Bytes file;
        const char* message;
    } cases[] = {
        {"40 bytes", file.substr(0, 40), "No YAF header found."},
        {"bad magic", withField(0, "YAF2"), "Invalid YAF header."},
        {"no samples", withField(44, Le32(0)), "Invalid YAF header."},
        {"no rate", withField(36, Le32(0)), "Invalid YAF header."},
        {"nine channels", withField(40, Le32(9)), "Invalid YAF header."},
        {"truncated", file.substr(0, file.size() - 1), "Could not load samples."},
        {"absurd count", withField(44, Le32(0x7FFFFFFF)), "Could not load samples."},
    };
    for (const Case& c : cases) {
        YMemoryStream s;
        Put(s, c.file);
        YAudioBuffer r;
        const Thrown t = Catch([&] { YAudioFile::LoadYAF(r, &s); });
        EXPECT_EQ(t.message, kInvalid + c.message) << c.what;
        EXPECT_EQ(t.code, 0x100) << c.what;
    }
    YAudioBuffer empty;
    YMemoryStream out;
    const Thrown t = Catch([&] { YAudioFile::SaveYAF(empty, &out); });
    EXPECT_EQ(t.message, "The stream contains no data.");
    EXPECT_EQ(t.code, 0);
    // The refusal comes before the header is written, so the target stream stays empty.
    EXPECT_EQ(out.GetSize(), 0);
}

// --- FLAC ---

// Encodes interleaved samples with the library's encoder into a file.
void WriteFlac(const std::string& path, int channels, int bits, int rate, const std::vector<int32>& interleaved) {
    // The ASSERT checks leave only this helper when they fail; the calling test goes on and then
    // fails on the missing or incomplete file.
    FLAC__StreamEncoder* e = FLAC__stream_encoder_new();
    ASSERT_NE(e, nullptr);
    // The settings have to precede the init call, because the library refuses to change them on an
    // encoder that is already running.
    FLAC__stream_encoder_set_channels(e, unsigned(channels));
    FLAC__stream_encoder_set_bits_per_sample(e, unsigned(bits));
    FLAC__stream_encoder_set_sample_rate(e, unsigned(rate));
    FLAC__stream_encoder_set_compression_level(e, 5);
    FLAC__stream_encoder_set_total_samples_estimate(e, interleaved.size() / size_t(channels));
    ASSERT_EQ(FLAC__stream_encoder_init_file(e, path.c_str(), nullptr, nullptr), FLAC__STREAM_ENCODER_INIT_STATUS_OK);
    // The library counts samples per channel here, so the interleaved total is divided by the
    // channel count.
    ASSERT_TRUE(FLAC__stream_encoder_process_interleaved(e, interleaved.data(),
                                                         unsigned(interleaved.size() / size_t(channels))));
    // Finishing flushes the last block and completes the stream header, so the file can't be read
    // before this.
    ASSERT_TRUE(FLAC__stream_encoder_finish(e));
    FLAC__stream_encoder_delete(e);
}

TEST(YFlacFile, DecodesEachWidthToFullScale) {
    // Samples are moved up to 32 bits and multiplied by a float just above 1 / 2^31. So 16384 at
    // 16 bits becomes 2^30 and gives 0.50000006, and the lowest value of a width gives -1.0000001,
    // slightly beyond -1.
    struct Case {
        int bits;
        int channels;
        std::vector<int32> samples;
        std::vector<std::vector<float>> expected;
    } cases[] = {
        {16, 2, {16384, 32767, -32768, 0}, {{0.50000006f, -1.0000001f}, {0.9999696f, 0.0f}}},
        {24, 1, {8388607, -4194304}, {{1.0f, float(-4194304 * 256) * 4.656613428188905e-10f}}},
        {8, 1, {127, -128}, {{float(127 << 24) * 4.656613428188905e-10f, -1.0000001f}}},
        {12, 1, {2047, -2048}, {{float(2047 << 20) * 4.656613428188905e-10f, -1.0000001f}}},
    };
    for (const Case& c : cases) {
        std::vector<int32> interleaved;
        // Many frames, so that the stream holds several blocks.
        for (int rep = 0; rep < 3000; ++rep) interleaved.insert(interleaved.end(), c.samples.begin(), c.samples.end());
        const std::string file = ytest::TempDir() + "/t" + std::to_string(c.bits) + ".flac";
        WriteFlac(file, c.channels, c.bits, 96000, interleaved);
        YAudioBuffer r;
        YAudioFile::LoadFLAC(r, YString::FromText(file.c_str()));
        const int32 frames = int32(interleaved.size()) / c.channels;
        ASSERT_EQ(r.length, frames) << c.bits;
        EXPECT_EQ(r.channelCount, c.channels);
        EXPECT_EQ(r.bitsPerSample, c.bits);
        EXPECT_EQ(r.sampleRate, 96000);
        const int32 per = int32(c.expected[0].size());
        // The pattern repeats after 2 frames, and the odd step of 997 hits both of its values in
        // turn while reaching across the blocks.
        for (int ch = 0; ch < c.channels; ++ch)
            for (int32 i = 0; i < frames; i += 997) EXPECT_EQ(r.data[ch][i], c.expected[size_t(ch)][size_t(i % per)]) << c.bits;
    }
}

TEST(YFlacFile, NonFlacAndTruncatedStreamsFail) {
    std::vector<int32> samples(20000);
    // Values run from -1000 to 999. Sample 1 is 37 - 1000 = -963, which the last check of this
    // test expects, moved up by 16 bits.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int32((i * 37) % 2000) - 1000;
    const std::string file = ytest::TempDir() + "/cut.flac";
    WriteFlac(file, 1, 16, 44100, samples);
    const std::string whole = ytest::ReadFile(file);
    // The decoder's failures are reported with one message and code 0, even for a stream that has
    // nothing but its 4-byte mark.
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"text", "this is no audio at all"},
        {"empty", ""},
        {"header only", whole.substr(0, 4)},
    };
    for (const Case& c : cases) {
        YMemoryStream s;
        Put(s, c.bytes);
        YAudioBuffer r;
        const Thrown t = Catch([&] { YAudioFile::LoadFLAC(r, &s); });
        EXPECT_EQ(t.message, "Could not load flac file.") << c.what;
        EXPECT_EQ(t.code, 0);
    }
    YMemoryStream s;
    Put(s, whole);
    YAudioBuffer r;
    YAudioFile::LoadFLAC(r, &s);
    EXPECT_EQ(r.length, 20000);
    EXPECT_EQ(r.data[0][1], float(-963 * 65536) * 4.656613428188905e-10f);
}

// --- Loading any kind ---

Bytes WavBytes(float value) {
    YAudioBuffer b;
    b.SetFormat(1, 2);
    b.data[0][0] = value;
    b.data[0][1] = 0.0f;
    YMemoryStream s;
    YAudioFile::SaveWAV(b, &s, YString());
    return AllBytes(s);
}

Bytes YafBytes(float value) {
    YAudioBuffer b;
    b.SetFormat(1, 2);
    b.data[0][0] = value;
    b.data[0][1] = 0.0f;
    YMemoryStream s;
    YAudioFile::SaveYAF(b, &s);
    return AllBytes(s);
}

TEST(YAudioFileLoad, ChoosesByExtensionOrTriesEveryReader) {
    const Bytes aiff = Aiff(1, 16, kRate44100, Bytes("\x40\x00", 2));
    std::vector<int32> samples = {8192, -8192};
    WriteFlac(ytest::TempDir() + "/real.flac", 1, 16, 44100, samples);
    const Bytes flac = ytest::ReadFile(ytest::TempDir() + "/real.flac");
    // The first five names choose a reader by extension, whatever the case of the letters. The
    // .snd names and the bare "yaf" match no extension, so the content has to decide.
    struct Case {
        const char* name;
        Bytes content;
        float first;
    } cases[] = {
        {"Take.WAV", WavBytes(0.5f), 0.5f},
        {"take.aiff", aiff, 16384 / 32767.0f},
        {"take.AIFC", aiff, 16384 / 32767.0f},
        {"take.yaf", YafBytes(0.25f), 0.25f},
        {"take.Flac", flac, 0.25f},
        {"wav.snd", WavBytes(-0.5f), -0.5f},
        {"aiff.snd", aiff, 16384 / 32767.0f},
        {"yaf", YafBytes(0.75f), 0.75f},
        {"flac.snd", flac, 0.25f},
    };
    for (const Case& c : cases) {
        ytest::WriteFile(c.name, c.content);
        YAudioBuffer r;
        YAudioFile::Load(r, Path(c.name));
        EXPECT_NEAR(r.data[0][0], c.first, 1e-4) << c.name;
    }
}

TEST(YAudioFileLoad, ErrorsReachTheCaller) {
    const Bytes aiff = Aiff(1, 16, kRate44100, Bytes("\x40\x00", 2));
    Bytes aifc = aiff;
    aifc.replace(8, 4, "AIFC");
    // A known extension fixes the reader, and its error reaches the caller even if the content is
    // a valid file of another kind. The extra 40 bytes lift the last row over the 60-byte YAF
    // header, which changes the error from a missing header to an invalid one.
    struct Case {
        const char* name;
        Bytes content;
        std::string message;
    } cases[] = {
        {"Take.WAV", aiff, kInvalid + "The stream is not a RIFF standard file."},
        {"take.aifc", aifc, kInvalid + "The stream is not an AIFF standard file."},
        {"take.yaf", WavBytes(0.5f), kInvalid + "No YAF header found."},
        {"take.yaf", WavBytes(0.5f) + Bytes(40, '\0'), kInvalid + "Invalid YAF header."},
    };
    for (const Case& c : cases) {
        ytest::WriteFile(c.name, c.content);
        YAudioBuffer r;
        EXPECT_EQ(Catch([&] { YAudioFile::Load(r, Path(c.name)); }).message, c.message) << c.name;
    }
    ytest::WriteFile("take.snd", "plain text, no audio");
    YAudioBuffer r;
    const YString path = Path("take.snd");
    const Thrown t = Catch([&] { YAudioFile::Load(r, path); });
    // When the extension is unknown and no reader accepts the content, the caller gets this
    // message with the path in place of the last reader's error.
    EXPECT_EQ(t.message, "Unknown audio format " + U8(path) + ".");
    EXPECT_EQ(t.code, 0);
    // A missing file chosen by its extension fails in opening, with no fallback.
    EXPECT_NE(Catch([&] { YAudioFile::Load(r, Path("missing.wav")); }).code, -1);
    // 40 bytes end right after the data mark, so the 4-byte length that follows it is missing.
    ytest::WriteFile("short.wav", WavBytes(0.5f).substr(0, 40));
    EXPECT_EQ(Catch([&] { YAudioFile::Load(r, Path("short.wav")); }).message, kInvalid + "No data chunk length found.");
}

TEST(YAudioFileLoad, FromStreamTriesYafThenWavThenAiff) {
    struct Case {
        const char* what;
        Bytes content;
        float first;
    } cases[] = {
        {"yaf with trailing data", YafBytes(0.25f) + "trailing", 0.25f},
        {"wav", WavBytes(0.5f), 0.5f},
        {"aiff", Aiff(1, 16, kRate44100, Bytes("\x40\x00\0\0", 4)), 16384 / 32767.0f},
    };
    for (const Case& c : cases) {
        YMemoryStream s;
        // Two foreign bytes in front make a reader that goes back to 0 instead of the starting
        // position fail.
        Bytes prefixed = "xx" + c.content;
        Put(s, prefixed);
        s.Seek(2, YStream::kBegin);  // reading starts at the position, and falls back to it
        YAudioBuffer r;
        // The result is 2 for all three formats, so it doesn't tell the reader that matched; it
        // equals the position at which loading began.
        EXPECT_EQ(YAudioFile::LoadFromStream(r, &s), 2) << c.what;
        EXPECT_NEAR(r.data[0][0], c.first, 1e-4) << c.what;
    }
    YMemoryStream s;
    Put(s, "neither");
    YAudioBuffer r;
    // AIFF is tried last, so its error is the one that comes out, unlike Load with a path, which
    // reports an unknown format.
    EXPECT_EQ(Catch([&] { YAudioFile::LoadFromStream(r, &s); }).message,
              kInvalid + "The stream is not an AIFF standard file.");
}

}  // namespace
