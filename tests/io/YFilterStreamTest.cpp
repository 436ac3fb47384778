/*
 * Tests the streams that wrap others: a window of limited size, a fan-out to several targets, a
 * plain pass-through and a layer that stores bytes as hexadecimal text. Each test drives the
 * wrapper and then looks at the in-memory stream below it, at its bytes, its position or the sizes
 * of the writes it received. Wrappers keep plain pointers, so inner streams on the stack are
 * declared first and outlive them. ExpectThrow compares the message and code of a refused call.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/YException.h"
#include "io/YDispatchStream.h"
#include "io/YMemoryStream.h"
#include "io/YMultiStream.h"
#include "io/YSizeStream.h"
#include "tests/core/YStringTestUtil.h"
#include "tests/io/YTestStreams.h"

namespace {

std::vector<uint8> Bytes(const std::string& text) { return std::vector<uint8>(text.begin(), text.end()); }

// Takes the whole content whatever the position is, with an explicit length because the buffer may
// hold zero bytes.
std::string Content(const YMemoryStream& s) {
    return std::string(reinterpret_cast<const char*>(s.GetBuffer().Data()), static_cast<size_t>(s.GetLength()));
}

// Only a YException is caught; another type leaves the helper and fails the test. A call that
// returns normally is recorded as a failure, and the test goes on.
template <typename F>
void ExpectThrow(F&& call, const char16_t* message, int32 code) {
    try {
        call();
        ADD_FAILURE() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(U16(e.Message()), message);
        EXPECT_EQ(e.Code(), code);
    }
}

// A stream that counts its deletions.
struct CountedStream : YMemoryStream {
    // The counter must outlive the stream, since the destructor writes through this pointer.
    explicit CountedStream(int* deleted) : deleted_(deleted) {}
    ~CountedStream() override { ++*deleted_; }
    int* deleted_;
};

// Each byte equals its index, so a value read back tells its offset. From 256 on the values wrap:
// byte 256 is 0 again.
std::vector<uint8> Counting(int n) {
    std::vector<uint8> v(n);
    for (int i = 0; i < n; ++i) v[i] = static_cast<uint8>(i);
    return v;
}

TEST(YSizeStream, ReadingStopsAtTheWindowsEnd) {
    YTestMemoryStream inner(Counting(100));
    YSizeStream window;
    // After the target and the window's size come two switches: whether the window may seek, and
    // whether it owns the target and deletes it.
    window.Init(&inner, 10, false, false);
    std::vector<uint8> out(64);
    EXPECT_FALSE(window.IsEnd());
    EXPECT_EQ(window.Read(out.data(), 64), 10);
    EXPECT_EQ(out[9], 9);
    // A full window answers 0 and doesn't throw, and the inner stream stays at 10 with 90 bytes
    // unread.
    EXPECT_EQ(window.Read(out.data(), 64), 0);
    EXPECT_TRUE(window.IsEnd());
    EXPECT_EQ(inner.GetPosition(), 10);
    EXPECT_EQ(window.GetPosition(), 10);
    EXPECT_EQ(window.GetSize(), 10);
    EXPECT_EQ(window.GetSubStream(), &inner);
    EXPECT_TRUE(window.IsOpen());
    ExpectThrow([&] { window.Seek(0, YStream::kBegin); }, u"Seeking operation is forbidden for the size-stream.", 256);
    ExpectThrow([&] { window.Truncate(); }, u"Service \"truncate stream\" is not implemented.", 1);

    // A window whose inner data ends early reads what there is.
    YTestMemoryStream shortInner(Counting(4));
    YSizeStream over;
    over.Init(&shortInner, 10, false, false);
    EXPECT_EQ(over.Read(out.data(), 64), 4);
    EXPECT_EQ(over.GetPosition(), 4);
    // IsEnd goes by the window's size, 4 of 10 here, not by the inner stream. A loop must also
    // stop when Read returns 0.
    EXPECT_FALSE(over.IsEnd());
}

TEST(YSizeStream, WritingBeyondTheWindowWritesWhatFitsThenThrows) {
    YMemoryStream inner;
    YSizeStream window;
    window.Init(&inner, 10, false, false);
    window.Write("abcd", 4);
    // Four of ten bytes are used, so "012345" still fits and is written before the exception.
    // Callers can't assume that a throwing Write left the target unchanged.
    ExpectThrow([&] { window.Write("0123456789A", 11); },
                u"The stream cannot be written, because its size is out of range.", 256);
    EXPECT_EQ(Content(inner), "abcd012345");
    EXPECT_EQ(window.GetPosition(), 10);
    ExpectThrow([&] { window.Write("x", 1); }, u"The stream cannot be written, because its size is out of range.",
                256);
    EXPECT_EQ(inner.GetSize(), 10);
}

TEST(YSizeStream, SeekableWindowMovesTheInnerStream) {
    YMemoryStream inner;
    const std::vector<uint8> data = Counting(100);
    inner.Write(data.data(), 100);
    inner.Seek(50, YStream::kBegin);
    YSizeStream window;
    // Init takes the inner position as the window's start, so this window covers 50 to 70, and its
    // own position is the inner one minus 50.
    window.Init(&inner, 20, true, false);
    struct Case {
        int64 offset;
        int32 origin;
        int64 inner;
    } cases[] = {
        {5, YStream::kBegin, 55},       {-3, YStream::kEnd, 67},       {100, YStream::kBegin, 70},
        {-100, YStream::kCurrent, 50},  {4, YStream::kCurrent, 54},    {INT64_MAX, YStream::kCurrent, 70},
        {INT64_MIN, YStream::kEnd, 50}, {INT64_MIN, YStream::kBegin, 50},
    };
    // The cases share one window and their order matters, as kCurrent counts from the previous
    // result. Targets outside are clamped: 100 from the start gives 70, then -100 gives 50, then 4
    // gives 54. The INT64 limits check that clamping happens without overflow.
    for (const Case& c : cases) {
        window.Seek(c.offset, c.origin);
        EXPECT_EQ(inner.GetPosition(), c.inner) << c.offset << " " << c.origin;
        EXPECT_EQ(window.GetPosition(), c.inner - 50);
    }
    window.Seek(-2, YStream::kEnd);
    uint8 b[4];
    // Two before the end is inner position 68, so two bytes are left and the first has the value
    // 68.
    EXPECT_EQ(window.Read(b, 4), 2);
    EXPECT_EQ(b[0], 68);
    ExpectThrow([&] { window.Seek(0, 3); }, u"Invalid seek origin.", 2);
}

TEST(YSizeStream, OwnedInnerStreamIsReleasedOnce) {
    int deleted = 0;
    {
        YSizeStream window;
        window.Init(new CountedStream(&deleted), 5, false, true);
        window.Init(new CountedStream(&deleted), 5, false, true);  // the first is released here
        EXPECT_EQ(deleted, 1);
        window.ReleaseTarget();
        EXPECT_EQ(deleted, 2);
        EXPECT_FALSE(window.IsOpen());
        // A second release finds no target, and neither it nor the destructor deletes again.
        window.ReleaseTarget();
    }
    EXPECT_EQ(deleted, 2);
    CountedStream kept(&deleted);
    {
        YSizeStream window;
        // This target lives on the stack, so the window must not delete it; the count stays at 2.
        window.Init(&kept, 5, false, false);
    }
    EXPECT_EQ(deleted, 2);

    YSizeStream empty;
    char c;
    EXPECT_FALSE(empty.IsOpen());
    EXPECT_THROW(empty.Read(&c, 1), YException);
}

TEST(YMultiStream, FansOutWritesAndFlushes) {
    YMultiStream none;
    // Without targets, writing, flushing and printing are accepted and do nothing.
    none.Write("abc", 3);
    none.Flush();
    none.Print("%d", 1);

    YMemoryStream a, b;
    YMultiStream multi;
    multi.Add(&a);
    multi.Add(&b);
    multi.Write("ab", 2);
    multi.Print("-%s-%03d", "x", 7);
    multi.Flush();
    EXPECT_EQ(Content(a), "ab-x-007");
    EXPECT_EQ(Content(b), "ab-x-007");

    const std::string big(10000, 'p');
    YTestMemoryStream t;
    YMultiStream one;
    one.Add(&t);
    one.Print("%s", big.c_str());
    // Print cuts its formatted text: of 10000 characters 8190 arrive, in one write. Longer texts
    // have to go through Write.
    EXPECT_EQ(t.writes, (std::vector<int32>{8190}));

    // Reading and positions are not offered.
    char c;
    ExpectThrow([&] { multi.Read(&c, 1); }, u"Service \"read from stream\" is not implemented.", 1);
    ExpectThrow([&] { multi.GetPosition(); }, u"Service \"get stream position\" is not implemented.", 1);

    // A failing stream stops the fan-out there; earlier streams keep their bytes.
    YTestMemoryStream failing;
    failing.failWrites = true;
    YMemoryStream first;
    YMultiStream broken;
    broken.Add(&first);
    broken.Add(&failing);
    EXPECT_THROW(broken.Write("z", 1), YException);
    EXPECT_EQ(Content(first), "z");
}

TEST(YDispatchStream, PassesEverythingOn) {
    YMemoryStream inner;
    YDispatchStream d(&inner);
    d.Write("hello", 5);
    EXPECT_EQ(d.GetPosition(), 5);
    EXPECT_EQ(d.GetSize(), 5);
    EXPECT_TRUE(d.IsEnd());
    d.Seek(1, YStream::kBegin);
    char out[8];
    EXPECT_EQ(d.Read(out, 8), 4);
    EXPECT_EQ(std::string(out, 4), "ello");
    d.Flush();
    EXPECT_TRUE(d.IsOpen());
    // These two services are not handed to the inner stream: they throw with code 1 although it is
    // open.
    ExpectThrow([&] { d.GetSubStream(); }, u"Service \"return substream\" is not implemented.", 1);
    ExpectThrow([&] { d.Truncate(); }, u"Service \"truncate stream\" is not implemented.", 1);

    // A null target is allowed at construction. IsOpen then says false, and using the stream
    // throws.
    YDispatchStream empty(nullptr);
    EXPECT_FALSE(empty.IsOpen());
    EXPECT_THROW(empty.Write("x", 1), YException);
}

TEST(YHexaStream, WritesUpperCaseText) {
    YTestMemoryStream inner;
    YHexaStream hex(&inner);
    const uint8 bytes[] = {0x00, 0xAB, 0xFF};
    hex.Write(bytes, 3);
    // An empty write must not reach the inner stream; the list of write sizes below has no entry
    // for it.
    hex.Write(bytes, 0);
    EXPECT_EQ(std::string(inner.Bytes().begin(), inner.Bytes().end()), "00ABFF");
    // Pieces of 128 bytes, 256 characters per Write.
    const std::vector<uint8> many = Counting(300);
    hex.Write(many.data(), 300);
    // The 6 comes from the first three bytes. Then 300 bytes go out as 128, 128 and 44, two
    // characters each: 256, 256 and 88.
    EXPECT_EQ(inner.writes, (std::vector<int32>{6, 256, 256, 88}));
    EXPECT_EQ(hex.GetSize(), 303);
}

TEST(YHexaStream, ReadsTextBack) {
    struct Case {
        // Lower-case digits are accepted as well. A single digit left at the end is dropped, so
        // "00ABF" gives two bytes.
        std::string text;
        int32 ask;
        std::vector<uint8> bytes;
    } cases[] = {
        {"00abff", 3, {0x00, 0xAB, 0xFF}},
        {"00ABF", 3, {0x00, 0xAB}},
        {"7f", 5, {0x7F}},
        {"", 4, {}},
    };
    for (const Case& c : cases) {
        YTestMemoryStream inner(Bytes(c.text));
        YHexaStream hex(&inner);
        std::vector<uint8> out(c.ask + 1, 0xEE);
        const int32 got = hex.Read(out.data(), c.ask);
        out.resize(got);
        EXPECT_EQ(out, c.bytes) << c.text;
    }
    // Longer than one piece of 128 bytes.
    YMemoryStream text;
    YHexaStream writer(&text);
    const std::vector<uint8> data = Counting(256);
    writer.Write(data.data(), 256);
    // Writing left the text stream at its end, 512 characters in, so it has to go back before the
    // same wrapper can read.
    text.Seek(0, YStream::kBegin);
    std::vector<uint8> back(300);
    // Asking for more than there is returns the 256 bytes present, gathered over more than one
    // piece.
    EXPECT_EQ(writer.Read(back.data(), 300), 256);
    back.resize(256);
    EXPECT_EQ(back, data);

    YTestMemoryStream bad(Bytes("0G"));
    YHexaStream badHex(&bad);
    uint8 b;
    ExpectThrow([&] { badHex.Read(&b, 1); }, u"Invalid character to be converted to a number.", 0);
}

TEST(YHexaStream, PositionsAreInBytes) {
    YTestMemoryStream odd(Bytes("0011223"));
    YHexaStream hex(&odd);
    // Seven characters make three whole bytes, and the odd digit doesn't count.
    EXPECT_EQ(hex.GetSize(), 3);

    YMemoryStream inner;
    YHexaStream h(&inner);
    const std::vector<uint8> data = Counting(10);
    h.Write(data.data(), 10);
    EXPECT_EQ(h.GetPosition(), 10);
    h.Seek(4, YStream::kBegin);
    // Byte 4 starts at character 8, since each byte takes two characters. Offsets from the end are
    // in bytes too: -2 of 10 gives 8.
    EXPECT_EQ(inner.GetPosition(), 8);
    EXPECT_EQ(h.GetPosition(), 4);
    uint8 b;
    EXPECT_EQ(h.Read(&b, 1), 1);
    EXPECT_EQ(b, 4);
    h.Seek(-2, YStream::kEnd);
    EXPECT_EQ(h.GetPosition(), 8);
}

}  // namespace
