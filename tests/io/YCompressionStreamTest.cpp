/*
 * Puts the zlib and bzip2 streams through the same tests by means of the kKinds table, whose
 * entries build, finish, close and independently decode one kind of stream. Test bytes go through
 * a writer in uneven pieces into a memory stream, and the result is checked by the library's own
 * decoder and by reading it back through the stream class. A writer has to be finished before it
 * is closed, and the memory stream underneath has to outlive the stream built on it. The other
 * tests cover where the data ends, damaged input, wrong order of calls, destruction half-way and
 * restarting with Init.
 */
#include <bzlib.h>
#include <zlib.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/YException.h"
#include "io/YBZIPStream.h"
#include "io/YMemoryStream.h"
#include "io/YZLibStream.h"
#include "tests/core/YStringTestUtil.h"
#include "tests/io/YTestStreams.h"

namespace {

// About 1 MB of text-like runs, random bytes, zeros and counting bytes.
std::vector<uint8> MixedData() {
    // The seed is fixed, so each run gets the same bytes and a failure can be repeated. The size
    // is tested only between runs, so the result can pass 1000000: the longest run is 399 copies
    // of the 17-byte item text, 6783 bytes.
    std::vector<uint8> data;
    uint32 seed = 12345;
    auto next = [&seed] {
        // The product wraps modulo 2^32. The low bits of such a generator repeat after very few
        // steps, so the upper half is returned, giving 0 to 65535.
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    const char* words[] = {"stream ", "window ", "buffer ", "digest\n", "compressed ", "<item name=\"x\"/>\n"};
    while (data.size() < 1000000) {
        switch (next() % 4) {
        case 0:
            for (int i = 0, n = next() % 400; i < n; ++i) {
                const char* w = words[next() % 6];
                data.insert(data.end(), w, w + std::char_traits<char>::length(w));
            }
            break;
        case 1:
            for (int i = 0, n = next() % 3000; i < n; ++i) data.push_back(static_cast<uint8>(next()));
            break;
        case 2:
            data.insert(data.end(), next() % 5000, 0);
            break;
        default:
            // The cast wraps after 255, so a run of 600 counts 0 to 255 twice and then 0 to 87.
            for (int i = 0, n = next() % 2000; i < n; ++i) data.push_back(static_cast<uint8>(i));
            break;
        }
    }
    return data;
}

const std::vector<uint8>& Data() {
    // Built on the first call and then shared by the tests, which therefore get it as const and
    // copy what they want to change.
    static const std::vector<uint8> data = MixedData();
    return data;
}

// Sizes on and beside powers of two, such as 4095, 4096 and 4097, mixed with tiny and large ones.
// The loops below index with % 10, so that number must follow the length of this table, and no
// entry may exceed the 100000-byte buffer in Decompress.
const int32 kPieces[] = {1, 7, 4095, 4096, 4097, 65537, 3, 100000, 16383, 16385};

// Both compression streams behind one face, for tables over the two kinds.
struct Kind {
    const char* name;
    // Takes the inner stream, true for compressing or false for decompressing, and the quality.
    // The inner stream stays with the caller.
    std::function<std::unique_ptr<YStream>(YStream*, bool, int32)> make;
    // Finish and Close are reached by casting to the concrete class, so these two may only be
    // given a stream that came from make of the same Kind.
    std::function<void(YStream&)> finish;
    std::function<void(YStream&)> close;
    // The library's own decoder, to check what the stream wrote.
    std::function<std::vector<uint8>(const std::vector<uint8>&, size_t)> decode;
    // Message expected when a writer is closed before it was finished.
    const char16_t* unterminated;
};

std::vector<uint8> ZDecode(const std::vector<uint8>& in, size_t size) {
    // The extra byte keeps the buffer non-empty when size is 0, and leaves room for output one
    // byte too long to show up as a wrong length. n goes in as the capacity and comes back as the
    // decoded length.
    std::vector<uint8> out(size + 1);
    uLongf n = out.size();
    EXPECT_EQ(uncompress(out.data(), &n, in.data(), in.size()), Z_OK);
    out.resize(n);
    return out;
}

std::vector<uint8> BzDecode(const std::vector<uint8>& in, size_t size) {
    std::vector<uint8> out(size + 1);
    unsigned int n = static_cast<unsigned int>(out.size());
    // The bzip2 call wants a pointer to non-const char as its source, hence the copy.
    std::vector<char> source(in.begin(), in.end());
    EXPECT_EQ(BZ2_bzBuffToBuffDecompress(reinterpret_cast<char*>(out.data()), &n, source.data(),
                                         static_cast<unsigned int>(source.size()), 0, 0),
              BZ_OK);
    out.resize(n);
    return out;
}

const Kind kKinds[] = {
    {"zlib", [](YStream* inner, bool compress, int32 quality) -> std::unique_ptr<YStream> {
         return std::unique_ptr<YStream>(new YZLibStream(inner, compress, quality));
     },
     [](YStream& s) { static_cast<YZLibStream&>(s).Finish(); }, [](YStream& s) { static_cast<YZLibStream&>(s).Close(); },
     ZDecode, u"ZLIB stream has not been terminated."},
    {"bzip2", [](YStream* inner, bool compress, int32 quality) -> std::unique_ptr<YStream> {
         return std::unique_ptr<YStream>(new YBZIPStream(inner, compress, quality));
     },
     [](YStream& s) { static_cast<YBZIPStream&>(s).Finish(); }, [](YStream& s) { static_cast<YBZIPStream&>(s).Close(); },
     BzDecode, u"BZIP2 stream has not been terminated."},
};

std::vector<uint8> Compress(const Kind& kind, const std::vector<uint8>& data, int32 quality) {
    YTestMemoryStream inner;
    auto s = kind.make(&inner, true, quality);
    size_t done = 0;
    // The last piece is cut to what is left: 4096 bytes go out as 1, 7 and 4088. Empty data makes
    // no Write at all.
    for (size_t i = 0; done < data.size(); ++i) {
        const size_t piece = std::min<size_t>(kPieces[i % 10], data.size() - done);
        s->Write(data.data() + done, static_cast<int32>(piece));
        done += piece;
    }
    // The position counts uncompressed bytes, not what reached the inner stream.
    EXPECT_EQ(s->GetPosition(), static_cast<int64>(data.size()));
    // Finish writes out what is still held back, so the bytes are complete only after it, and
    // Close would throw without it.
    kind.finish(*s);
    kind.close(*s);
    return inner.Bytes();
}

// Reads everything back in odd-sized pieces.
std::vector<uint8> Decompress(const Kind& kind, const std::vector<uint8>& compressed) {
    YTestMemoryStream inner(compressed);
    auto s = kind.make(&inner, false, 100);
    std::vector<uint8> out;
    std::vector<uint8> piece(100000);
    // Starting at entry 3 keeps the reads out of step with the writes in Compress. A short read
    // ends the loop; if the data ends exactly on a piece, one more round returns 0 and stops it.
    for (size_t i = 0;; ++i) {
        const int32 want = kPieces[(i + 3) % 10];
        const int32 got = s->Read(piece.data(), want);
        out.insert(out.end(), piece.begin(), piece.begin() + got);
        EXPECT_EQ(s->GetPosition(), static_cast<int64>(out.size()));
        if (got < want) break;
    }
    EXPECT_TRUE(s->IsEnd());
    return out;
}

// Both the text and the code must match. An exception of another type is not caught here and fails
// the test by itself.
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

TEST(YCompressionStream, RoundTripsAtSeveralQualities) {
    // In zlib's second byte the top two bits name the level group, 0 to 3 for 01, 5E, 9C and DA.
    // In bzip2 the digit after BZh is the block size.
    struct Case {
        int kind;
        int32 quality;
        std::string header;  // the bytes that name the setting
    } cases[] = {
        {0, 1, "\x78\x01"}, {0, 35, "\x78\x5E"}, {0, 61, "\x78\x9C"}, {0, 100, "\x78\xDA"},
        {1, 11, "BZh1"},    {1, 55, "BZh5"},     {1, 100, "BZh9"},
    };
    const std::vector<uint8>& data = Data();
    for (const Case& c : cases) {
        const Kind& kind = kKinds[c.kind];
        SCOPED_TRACE(std::string(kind.name) + " quality " + std::to_string(c.quality));
        const std::vector<uint8> compressed = Compress(kind, data, c.quality);
        // Must stop the test here, as the next line would otherwise step past the end of a shorter
        // vector.
        ASSERT_GE(compressed.size(), c.header.size());
        EXPECT_EQ(std::string(compressed.begin(), compressed.begin() + c.header.size()), c.header);
        // Only the first zlib row has quality 1. Stored data gains framing bytes, so it comes out
        // larger than the input.
        if (c.quality == 1) {
            EXPECT_GT(compressed.size(), data.size());  // stored blocks
        } else {
            EXPECT_LT(compressed.size(), data.size() * 3 / 4);
        }
        // The library's decoder proves the format itself; reading back alone would miss a mistake
        // that writer and reader share.
        EXPECT_TRUE(kind.decode(compressed, data.size()) == data);
        EXPECT_TRUE(Decompress(kind, compressed) == data);
    }
}

TEST(YCompressionStream, EmptyDataStillGivesACompleteStream) {
    for (const Kind& kind : kKinds) {
        YTestMemoryStream inner;
        auto s = kind.make(&inner, true, 100);
        // A write of zero bytes must not push even a header to the inner stream. Finish alone then
        // has to produce a whole, decodable stream.
        s->Write("x", 0);
        EXPECT_TRUE(inner.writes.empty()) << kind.name;
        kind.finish(*s);
        EXPECT_FALSE(inner.Bytes().empty());
        EXPECT_TRUE(kind.decode(inner.Bytes(), 0).empty());
        EXPECT_TRUE(Decompress(kind, inner.Bytes()).empty());
    }
}

TEST(YCompressionStream, ReadAfterTheEndLeavesTheInnerStreamAlone) {
    // The data is exactly as long as the read, so the first Read returns the full count and gives
    // no hint of the end.
    const std::vector<uint8> data(4096, 'q');
    for (const Kind& kind : kKinds) {
        YTestMemoryStream inner(Compress(kind, data, 100));
        auto s = kind.make(&inner, false, 100);
        std::vector<uint8> out(4096);
        EXPECT_FALSE(s->IsEnd());
        EXPECT_EQ(s->Read(out.data(), 4096), 4096) << kind.name;
        // The second Read must return 0 without asking the inner stream again, so the number of
        // inner reads may not grow.
        const size_t reads = inner.reads.size();
        EXPECT_EQ(s->Read(out.data(), 4096), 0);
        EXPECT_EQ(inner.reads.size(), reads);
        EXPECT_TRUE(s->IsEnd());
        EXPECT_EQ(s->GetPosition(), 4096);
        EXPECT_EQ(s->GetSubStream(), &inner);
    }
}

TEST(YCompressionStream, EndIsTheEndOfTheUncompressedData) {
    // The whole compressed input is taken in by the first Read, long before
    // the reader has had all of the data.
    std::vector<uint8> data(20000);
    // The text repeats every 7 bytes and shifts by one every 5000, so it packs small yet differs
    // between quarters: byte 5000 is 'n' + 1, an 'o'.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8>("window "[i % 7] + i / 5000);
    for (const Kind& kind : kKinds) {
        const std::vector<uint8> compressed = Compress(kind, data, 100);
        YMemoryStream inner;
        inner.Write(compressed.data(), static_cast<int32>(compressed.size()));
        // Writing left the position at the end, so the reader would find nothing without this.
        inner.Seek(0, YStream::kBegin);
        auto s = kind.make(&inner, false, 100);
        std::vector<uint8> out(20000);
        // After 10 bytes the inner stream is used up while 19990 bytes are still to come, so IsEnd
        // cannot simply be passed on from the inner stream.
        EXPECT_EQ(s->Read(out.data(), 10), 10) << kind.name;
        EXPECT_TRUE(inner.IsEnd());
        EXPECT_FALSE(s->IsEnd());
        EXPECT_EQ(s->Read(out.data() + 10, 19990), 19990);
        EXPECT_EQ(s->Read(out.data(), 1), 0);
        EXPECT_TRUE(s->IsEnd());
        EXPECT_TRUE(out == data);
    }
}

TEST(YCompressionStream, DamagedInputIsReported) {
    const std::vector<uint8>& data = Data();
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        const std::vector<uint8> good = Compress(kind, data, 100);
        // Each change works on its own copy, so good stays intact for the next row. Input that
        // runs out is expected to give code 0, and content the decoder rejects code 256.
        struct Damage {
            const char* what;
            std::function<std::vector<uint8>(std::vector<uint8>)> apply;
            int32 code;
        } damages[] = {
            {"truncated", [](std::vector<uint8> b) { b.resize(b.size() / 2); return b; }, 0},
            {"last byte missing", [](std::vector<uint8> b) { b.pop_back(); return b; }, 0},
            {"empty", [](std::vector<uint8>) { return std::vector<uint8>(); }, 0},
            {"flipped", [](std::vector<uint8> b) { b[b.size() / 3] ^= 0x10; return b; }, 256},
            {"flipped header", [](std::vector<uint8> b) { b[1] ^= 0xFF; return b; }, 256},
            {"flipped check", [](std::vector<uint8> b) { b[b.size() - 2] ^= 0x01; return b; }, 256},
        };
        for (const Damage& d : damages) {
            SCOPED_TRACE(d.what);
            YTestMemoryStream inner(d.apply(good));
            auto s = kind.make(&inner, false, 100);
            std::vector<uint8> out(70000);
            // Full reads may succeed before the damage is reached, so the loop goes on until one
            // throws. A short read without an exception falls out of the loop and counts as a
            // failure.
            ExpectThrow(
                [&] {
                    while (s->Read(out.data(), 70000) == 70000) {
                    }
                },
                u"Source compressed stream has invalid content.", d.code);
            // The stream stays refused rather than delivering more of the data.
            try {
                s->Read(out.data(), 10);
                ADD_FAILURE();
            } catch (const YException& e) {
                EXPECT_EQ(U16(e.Message()), u"Source compressed stream has invalid content.");
            }
        }
    }
}

TEST(YCompressionStream, MisuseIsAClearError) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        YTestMemoryStream inner;
        auto writer = kind.make(&inner, true, 100);
        writer->Write("abc", 3);
        ExpectThrow([&] { kind.close(*writer); }, kind.unterminated, 256);
        // The refused Close keeps the state: the stream can still be finished.
        writer->Write("def", 3);
        char buffer[8];
        ExpectThrow([&] { writer->Read(buffer, 8); }, u"Compression stream is not open for reading.", 258);
        kind.finish(*writer);
        ExpectThrow([&] { kind.finish(*writer); }, u"Compression stream is not open for writing.", 258);
        ExpectThrow([&] { writer->Write("g", 1); }, u"Compression stream is not open for writing.", 258);
        // Close after Finish only lets go of the inner stream and must not add bytes to it.
        const size_t written = inner.Bytes().size();
        kind.close(*writer);
        EXPECT_EQ(inner.Bytes().size(), written);
        EXPECT_EQ(writer->GetSubStream(), nullptr);
        // Both writes are there, and the refused calls between and after them left no trace.
        EXPECT_TRUE(kind.decode(inner.Bytes(), 6) == (std::vector<uint8>{'a', 'b', 'c', 'd', 'e', 'f'}));

        YTestMemoryStream source(inner.Bytes());
        auto reader = kind.make(&source, false, 100);
        ExpectThrow([&] { reader->Write("x", 1); }, u"Compression stream is not open for writing.", 258);
        ExpectThrow([&] { reader->Read(buffer, -1); }, u"Invalid buffer to be read into.", 2);

        // A stream made without an inner stream moves no data until Init.
        auto idle = kind.make(nullptr, true, 100);
        ExpectThrow([&] { idle->Write("x", 1); }, u"Compression stream is not open for writing.", 258);
        kind.close(*idle);
    }
    // Quality 10 is refused for bzip2 and 11 is accepted, which pins the lower limit from both
    // sides.
    ExpectThrow([] { YBZIPStream s(nullptr, false, 100); YTestMemoryStream inner; s.Init(&inner, true, 10); },
                u"Could not initialize deflating.", 257);
    YTestMemoryStream inner;
    YBZIPStream ok(&inner, true, 11);
    ok.Finish();
}

TEST(YCompressionStream, DestructionNeverThrows) {
    const std::vector<uint8>& data = Data();
    for (const Kind& kind : kKinds) {
        // An unfinished writer and a reader stopped half-way both go quietly.
        YTestMemoryStream inner;
        {
            auto writer = kind.make(&inner, true, 100);
            // No Finish follows, so an explicit Close would throw here; the destructor has to end
            // without doing so.
            writer->Write(data.data(), 300000);
        }
        const std::vector<uint8> compressed = Compress(kind, data, 100);
        YTestMemoryStream source(compressed);
        {
            auto reader = kind.make(&source, false, 100);
            std::vector<uint8> out(1000);
            EXPECT_EQ(reader->Read(out.data(), 1000), 1000);
        }
    }
}

TEST(YCompressionStream, ReadingStreamsRestartWithInit) {
    const std::vector<uint8> data(Data().begin(), Data().begin() + 50000);
    YMemoryStream compressed;
    {
        YZLibStream writer(&compressed, true, 100);
        writer.Write(data.data(), static_cast<int32>(data.size()));
        writer.Finish();
    }
    compressed.Seek(0, YStream::kBegin);
    YZLibStream reader(&compressed, false, 100);
    std::vector<uint8> out(50000);
    EXPECT_EQ(reader.Read(out.data(), 100), 100);
    // The first Read has moved the inner position, so it is set back before Init. The reader must
    // then start at 0 and drop whatever it still held from the first pass.
    compressed.Seek(0, YStream::kBegin);
    reader.Init(&compressed, false, 100);
    EXPECT_EQ(reader.GetPosition(), 0);
    EXPECT_EQ(reader.Read(out.data(), 50000), 50000);
    EXPECT_TRUE(out == data);
}

}  // namespace
