/*
 * Checks YMemoryStream as a growing byte buffer with a position: growth, seeking, reads, lines and
 * resizing, then the cases where its bytes are shared with another stream or borrowed from a
 * caller. Each test builds its own streams and reads their state back through size, position,
 * capacity and buffer. A shared buffer is counted and left behind by the stream that changes it;
 * borrowed memory is written in place until the data outgrows it or the stream detaches. The
 * allocation test alone relies on state outside itself, thread-local counters fed by the address
 * sanitizer's hooks.
 */
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/YException.h"
#include "io/YMemoryStream.h"
#include "tests/core/YStringTestUtil.h"

#if defined(__SANITIZE_ADDRESS__)
// Declared by hand, so no sanitizer header is needed. The function lives in the address
// sanitizer's runtime, so a call to it in an ordinary build would not link.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
#endif

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator calls this for every allocation, new and malloc
// alike; it counts this thread's while set.
thread_local bool t_counting = false;
thread_local int t_allocations = 0;

// Runs inside the allocator, so it must not allocate itself: that would enter the hook again.
void CountAllocation(const volatile void*, size_t) {
    if (t_counting)
        ++t_allocations;
}
// The hooks are installed as a pair; frees are not counted.
void IgnoreFree(const volatile void*) {}
#endif

// Takes the bytes by length, so spare capacity is left out, a NUL is kept and the position does
// not matter.
std::string Content(const YMemoryStream& s) {
    return std::string(reinterpret_cast<const char*>(s.GetBuffer().Data()), static_cast<size_t>(s.GetLength()));
}

void WriteText(YMemoryStream& s, const std::string& text) { s.Write(text.data(), static_cast<int32>(text.size())); }

// Fails when the call returns normally or throws with another code. A null message skips the text
// and leaves the code as the only check. Exceptions other than YException are not caught here.
template <typename F>
void ExpectThrow(F&& call, const char16_t* message, int32 code) {
    try {
        call();
        ADD_FAILURE() << "no exception";
    } catch (const YException& e) {
        if (message) {
            EXPECT_EQ(U16(e.Message()), message);
        }
        EXPECT_EQ(e.Code(), code);
    }
}

TEST(YMemoryStream, CapacityGrowsFromFirstSizeByDoubling) {
    YMemoryStream s;
    EXPECT_EQ(s.GetCapacity(), 0);
    std::vector<int32> capacities;
    for (int i = 0; i < 9; ++i) {
        WriteText(s, "0123456789");
        capacities.push_back(s.GetCapacity());
    }
    // The first write sets the capacity to 10. The third needs 30 bytes and doubles 20 to 40, the
    // fifth needs 50 and gets 80, the ninth needs 90 and gets 160.
    EXPECT_EQ(capacities, (std::vector<int32>{10, 20, 40, 40, 80, 80, 80, 80, 160}));
    EXPECT_EQ(s.GetLength(), 90);
    EXPECT_EQ(s.GetPosition(), 90);
    // A write far beyond doubling goes straight to the doubled capacity above it.
    s.Write(std::string(1000, 'x').data(), 1000);
    // 90 + 1000 = 1090 bytes are needed, so 160 doubles three times to 1280; Fit then gives back
    // the spare 190.
    EXPECT_EQ(s.GetCapacity(), 1280);
    s.Fit();
    EXPECT_EQ(s.GetCapacity(), 1090);
    EXPECT_EQ(Content(s).substr(0, 12), "012345678901");
}

TEST(YMemoryStream, OverwriteKeepsLength) {
    YMemoryStream s;
    WriteText(s, "0123456789");
    s.Seek(0, YStream::kBegin);
    WriteText(s, "abc");
    EXPECT_EQ(s.GetLength(), 10);
    EXPECT_EQ(s.GetPosition(), 3);
    // Two of the three bytes overwrite and the third extends the data, so the length becomes 8 + 3
    // = 11.
    s.Seek(8, YStream::kBegin);
    WriteText(s, "XYZ");
    EXPECT_EQ(Content(s), "abc34567XYZ");
}

TEST(YMemoryStream, WriteFromItsOwnBytesSurvivesGrowth) {
    YMemoryStream s;
    WriteText(s, "abcdefgh");
    // The source lies in the stream's own buffer, which this write reallocates.
    s.Write(s.GetBuffer().Data(), 8);
    // Bytes 4 to 15 are "efghabcdefgh", appended after the 16 already held. If growth released the
    // old memory before the source was copied, these would be read from freed bytes.
    s.Write(s.GetBuffer().Data() + 4, 12);
    EXPECT_EQ(Content(s), "abcdefghabcdefghefghabcdefgh");
}

TEST(YMemoryStream, SeekClampsToTheData) {
    struct Case {
        int64 offset;
        int32 origin;
        int64 expected;
    } cases[] = {
        {-5, YStream::kEnd, 5},
        {20, YStream::kBegin, 10},
        {-20, YStream::kCurrent, 0},
        {5, YStream::kEnd, 10},
        {3, YStream::kCurrent, 7},
        // The whole 64-bit offset counts: these low 32 bits alone would land inside.
        {(int64(1) << 32) + 2, YStream::kBegin, 10},
        {-(int64(1) << 32) + 2, YStream::kCurrent, 0},
        {INT64_MAX, YStream::kCurrent, 10},
        {INT64_MIN, YStream::kEnd, 0},
    };
    // Each case starts at position 4 of 10 bytes, so 3 from the current position gives 7 and -20
    // stops at 0. INT64_MAX added to 4 would overflow 64 bits, so the clamp has to come without
    // that sum.
    for (const Case& c : cases) {
        YMemoryStream s;
        WriteText(s, "0123456789");
        s.Seek(4, YStream::kBegin);
        s.Seek(c.offset, c.origin);
        EXPECT_EQ(s.GetPosition(), c.expected) << c.offset << " " << c.origin;
    }
    YMemoryStream s;
    ExpectThrow([&] { s.Seek(0, 3); }, u"Invalid seek origin.", 2);
}

TEST(YMemoryStream, ReadStopsAtTheEnd) {
    YMemoryStream s;
    WriteText(s, "0123456789");
    s.Seek(8, YStream::kBegin);
    char buffer[100];
    EXPECT_FALSE(s.IsEnd());
    EXPECT_EQ(s.Read(buffer, 100), 2);
    EXPECT_EQ(std::string(buffer, 2), "89");
    EXPECT_TRUE(s.IsEnd());
    EXPECT_EQ(s.Read(buffer, 100), 0);
    EXPECT_EQ(s.GetSize(), 10);
    s.Seek(3, YStream::kBegin);
    EXPECT_EQ(*s.GetData(), '3');
}

TEST(YMemoryStream, ReadLineScansInPlace) {
    // The first of each pair is the return code: 0 for a finished line, 1 for a buffer that filled
    // up first, 2 for nothing left. With size 3, two characters and the terminator fit, so
    // "abcd\n" gives "ab", "cd" and then an empty line for the newline itself.
    struct Case {
        std::string data;
        int32 size;
        std::vector<std::pair<int32, std::string>> lines;
    } cases[] = {
        {"a\r\nb", 256, {{0, "a"}, {0, "b"}, {2, ""}}},
        {"abcd\n", 3, {{1, "ab"}, {1, "cd"}, {0, ""}, {2, ""}}},
        {"ab\n", 2, {{1, "a"}, {1, "b"}, {0, ""}, {2, ""}}},
        // A lone CR is dropped; a last line of CRs alone still ends with 0.
        {"a\rb\n\r", 256, {{0, "ab"}, {0, ""}, {2, ""}}},
        {"", 256, {{2, ""}}},
        {"\n\n", 256, {{0, ""}, {0, ""}, {2, ""}}},
    };
    for (const Case& c : cases) {
        YMemoryStream s;
        WriteText(s, c.data);
        s.Seek(0, YStream::kBegin);
        for (const auto& expected : c.lines) {
            char buffer[256];
            EXPECT_EQ(s.ReadLine(buffer, c.size), expected.first) << c.data;
            EXPECT_EQ(std::string(buffer), expected.second) << c.data;
        }
    }
    // A NUL is stored like any other byte, unlike the byte-by-byte line read.
    YMemoryStream s;
    s.Write("a\0b\n", 4);
    s.Seek(0, YStream::kBegin);
    char buffer[8];
    EXPECT_EQ(s.ReadLine(buffer, 8), 0);
    // Compared by three bytes, since a string made from the bare pointer would stop at the NUL.
    EXPECT_EQ(std::string(buffer, 3), std::string("a\0b", 3));
    // A buffer of one byte holds only the terminator and reads nothing.
    s.Seek(0, YStream::kBegin);
    EXPECT_EQ(s.ReadLine(buffer, 1), 1);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(s.GetPosition(), 0);
}

TEST(YMemoryStream, SharedBufferIsCopiedOnWrite) {
    YMemoryStream a;
    WriteText(a, "shared bytes");
    YMemoryStream b;
    b.ShareFrom(a);
    EXPECT_EQ(a.GetBuffer().ReferenceCount(), 2);
    EXPECT_EQ(a.GetBuffer().Data(), b.GetBuffer().Data());
    EXPECT_EQ(b.GetPosition(), 0);
    EXPECT_EQ(b.GetSize(), 12);

    // The buffer has two holders here, so the write moves a to a copy of its own and leaves b the
    // sole holder of the old bytes.
    a.Seek(0, YStream::kBegin);
    WriteText(a, "SHARED");
    EXPECT_EQ(Content(a), "SHARED bytes");
    EXPECT_EQ(Content(b), "shared bytes");
    EXPECT_EQ(b.GetBuffer().ReferenceCount(), 1);

    // Assign also takes the position; a capacity change is a change too.
    YMemoryStream c;
    c.Assign(a);
    EXPECT_EQ(c.GetPosition(), 6);
    // c still shares a's buffer at this point, so it has to take its own before resizing;
    // otherwise a's capacity would change too.
    c.SetCapacity(100);
    EXPECT_EQ(a.GetCapacity(), 12);
    EXPECT_EQ(Content(c), "SHARED bytes");

    // A buffer copy is independent and sized to the length.
    const YSharedBuffer copy = c.GetBufferCopy();
    EXPECT_EQ(copy.Size(), 12);
    EXPECT_EQ(copy.ReferenceCount(), 1);
    EXPECT_NE(copy.Data(), c.GetBuffer().Data());
}

TEST(YMemoryStream, AttachSharedReadsTheBuffer) {
    YSharedBuffer buffer;
    buffer.Resize(10);
    std::memcpy(buffer.Writable().Data(), "0123456789", 10);
    YMemoryStream s;
    WriteText(s, "old");
    s.AttachShared(buffer);
    EXPECT_EQ(buffer.ReferenceCount(), 2);
    EXPECT_EQ(s.GetSize(), 10);
    EXPECT_EQ(s.GetPosition(), 0);
    char bytes[4];
    EXPECT_EQ(s.Read(bytes, 4), 4);
    EXPECT_EQ(std::string(bytes, 4), "0123");
    // This lands at position 4, after the read. The local buffer is a second holder, so the stream
    // writes to its own copy and the digits stay.
    WriteText(s, "ab");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.Data()), 10), "0123456789");
}

TEST(YMemoryStream, ExternalMemoryIsWrittenInPlaceAndNeverReallocated) {
    uint8 memory[16];
    std::memset(memory, '.', sizeof(memory));
    YMemoryStream s;
    s.AttachExternal(memory, 16);
    EXPECT_EQ(s.GetSize(), 16);
    s.Seek(0, YStream::kBegin);
    WriteText(s, "0123456789abcdef");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(memory), 16), "0123456789abcdef");
    EXPECT_EQ(s.GetBuffer().Data(), memory);

    // Growing beyond the borrowed bytes moves them into memory of its own.
    WriteText(s, "!");
    EXPECT_NE(s.GetBuffer().Data(), memory);
    EXPECT_FALSE(s.GetBuffer().IsBorrowed());
    EXPECT_EQ(Content(s), "0123456789abcdef!");
    s.Seek(0, YStream::kBegin);
    WriteText(s, "X");
    EXPECT_EQ(memory[0], '0');

    // Detach leaves the memory to its owner; the stream starts empty.
    YMemoryStream t;
    t.AttachExternal(memory, 16);
    t.Detach();
    EXPECT_EQ(t.GetSize(), 0);
    EXPECT_EQ(t.GetCapacity(), 0);
    EXPECT_EQ(memory[0], '0');
}

TEST(YMemoryStream, DetachingASharedBufferLeavesTheOtherStreamWhole) {
    // On the heap, so the test can free it while b is in use; if b still pointed there, its
    // content would be read from freed memory.
    std::vector<uint8>* memory = new std::vector<uint8>(16, 'm');
    YMemoryStream a;
    a.AttachExternal(memory->data(), 16);
    YMemoryStream b;
    b.ShareFrom(a);
    a.Detach();
    // The owner takes its memory back; b keeps its 16 bytes of its own.
    delete memory;
    EXPECT_EQ(b.GetSize(), 16);
    EXPECT_EQ(Content(b), std::string(16, 'm'));
    EXPECT_FALSE(b.GetBuffer().IsBorrowed());

    YMemoryStream c;
    WriteText(c, "owned");
    YMemoryStream d;
    d.ShareFrom(c);
    c.Detach();
    EXPECT_EQ(Content(d), "owned");
    EXPECT_EQ(c.GetSize(), 0);
}

// A stream is often let go while an allocation failure unwinds the stack: its
// destructor must not need memory, or the process ends.
TEST(YMemoryStream, LettingGoOfAStreamAllocatesNothing) {
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "counts allocations through the address sanitizer's hooks";
#else
    static const int installed = __sanitizer_install_malloc_and_free_hooks(CountAllocation, IgnoreFree);
    // Zero means the hooks were not installed. The count would then stay 0 and the test would pass
    // without measuring anything.
    ASSERT_NE(installed, 0);
    auto owned = std::make_unique<YMemoryStream>();
    WriteText(*owned, "owned");
    auto sharing = std::make_unique<YMemoryStream>();
    sharing->ShareFrom(*owned);
    auto empty = std::make_unique<YMemoryStream>();
    // Counting covers just the three resets: the first drops one of two references, the second
    // drops the last one, the third has no data to release.
    t_counting = true;
    t_allocations = 0;
    owned.reset();
    sharing.reset();
    empty.reset();
    t_counting = false;
    EXPECT_EQ(t_allocations, 0);
#endif
}

TEST(YMemoryStream, SetSizeAndSetCapacity) {
    YMemoryStream s;
    WriteText(s, "0123456789");
    s.Seek(8, YStream::kBegin);
    // Position 8 lies beyond the new size, so it is pulled back to 3, while the capacity stays.
    s.SetSize(3);
    EXPECT_EQ(s.GetSize(), 3);
    EXPECT_EQ(s.GetPosition(), 3);
    EXPECT_EQ(s.GetCapacity(), 10);
    // Two doublings of 10 give 40. The bytes from 3 on must read as zero, although "3456789" stood
    // there before the cut.
    s.SetSize(25);
    EXPECT_EQ(s.GetCapacity(), 40);
    EXPECT_EQ(Content(s), std::string("012") + std::string(22, '\0'));

    // A capacity below the size cuts size and position to 2 but does not shrink the memory held.
    s.SetCapacity(2);
    EXPECT_EQ(s.GetCapacity(), 40);
    EXPECT_EQ(s.GetSize(), 2);
    EXPECT_EQ(s.GetPosition(), 2);

    YMemoryStream e;
    e.SetCapacity(7);
    EXPECT_EQ(e.GetCapacity(), 7);
    e.Fit();
    EXPECT_EQ(e.GetCapacity(), 0);

    // Negative sizes are refused before anything changes, as the content checked after the three
    // calls shows.
    ExpectThrow([&] { s.SetSize(-1); }, nullptr, 2);
    ExpectThrow([&] { s.SetCapacity(-1); }, nullptr, 2);
    ExpectThrow([&] { s.Write("x", -1); }, nullptr, 2);
    EXPECT_EQ(Content(s), "01");
}

TEST(YMemoryStream, ClearAndMissingOperations) {
    YMemoryStream s;
    WriteText(s, "abc");
    s.Clear();
    EXPECT_EQ(s.GetSize(), 0);
    EXPECT_EQ(s.GetPosition(), 0);
    EXPECT_EQ(s.GetCapacity(), 0);
    EXPECT_TRUE(s.IsOpen());
    s.Flush();
    ExpectThrow([&] { s.Truncate(); }, u"Service \"truncate stream\" is not implemented.", 1);
    ExpectThrow([&] { s.GetSubStream(); }, u"Service \"return substream\" is not implemented.", 1);
}

}  // namespace
