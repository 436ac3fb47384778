/*
 * Writes resource libraries to memory or disk, reads them back and compares every byte, then feeds
 * the loader damaged or oversized input. A library is the entries' data, then an XML index, then a
 * 28-byte trailer with the digest of the plain index, its stored length and the flags. Write
 * records each entry's filestart and filesize in the definition, LoadIndex rebuilds that tree from
 * the trailer backwards, and OpenResource turns an item of it into a stream. The helpers at the
 * top build and take apart these pieces without using the library class, so the tests check the
 * format independently.
 */
#include "app/YLargeResourceLibrary.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/YException.h"
#include "core/YSharedBuffer.h"
#include "crypto/YMD5Stream.h"
#include "io/YBZIPStream.h"
#include "io/YFileStream.h"
#include "io/YMemoryStream.h"
#include "io/YZLibStream.h"
#include "platform/YFileFaults.h"
#include "tests/support/YTestSupport.h"

namespace {

// Copies byte by byte into a buffer of the exact size, so the text needs no terminator and may
// hold any UTF-8.
YString S(const std::string& utf8) {
    YString s;
    YSharedBuffer b;
    b.Resize(int32(utf8.size()));
    for (size_t i = 0; i < utf8.size(); ++i)
        b.Writable().Data()[i] = uint8(utf8[i]);
    s.AssignUtf8(b);
    return s;
}

std::string Str(const YString& s) {
    // The buffer is kept in a local so that its data stays valid while the string is copied from
    // it.
    const YSharedBuffer b = s.ToUtf8(false);
    return std::string(reinterpret_cast<const char*>(b.Data()), size_t(b.Size()));
}

// Reads until a call returns zero or less, so short reads in between are fine. The piece size lets
// a test choose where the reads split an entry.
std::string ReadAll(YStream& stream, int32 piece = 1000) {
    std::string out;
    std::vector<char> buffer(static_cast<size_t>(piece), char(0));
    int32 n;
    while ((n = stream.Read(buffer.data(), piece)) > 0)
        out.append(buffer.data(), size_t(n));
    return out;
}

// Takes everything from the start up to the stream's length, wherever its position stands.
std::string Bytes(YMemoryStream& stream) {
    return std::string(reinterpret_cast<const char*>(stream.GetBuffer().Data()), size_t(stream.GetLength()));
}

std::string Md5(const std::string& text) {
    YMD5Stream md5(0);
    md5.Write(text.data(), int32(text.size()));
    // The digest has to be finished before it can be written out. The result is the 16 raw bytes,
    // not hex text.
    md5.Finish();
    YMemoryStream out;
    md5.WriteDigest(out);
    return Bytes(out);
}

std::string Inflate(const std::string& stored, bool bzip2) {
    YMemoryStream in;
    in.Write(stored.data(), int32(stored.size()));
    // Writing left the position at the end, and the inflater reads from wherever the stream
    // stands.
    in.Seek(0, YStream::kBegin);
    std::unique_ptr<YStream> inflater;
    if (bzip2)
        inflater.reset(new YBZIPStream(&in, false, 100));
    else
        inflater.reset(new YZLibStream(&in, false, 100));
    return ReadAll(*inflater);
}

// Reads n little-endian bytes, starting with the highest. Bytes 5 and 1 with n = 2 give 1, then 1
// * 256 + 5 = 261. The cast to uint8 keeps bytes above 127 from being sign-extended.
uint64 LE(const std::string& bytes, size_t at, int n) {
    uint64 v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = v << 8 | uint8(bytes[at + size_t(i)]);
    return v;
}

// The reverse of LE: 261 with n = 2 gives the bytes 5 and 1.
std::string LEBytes(uint64 v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += char(v >> (8 * i));
    return s;
}

// Makes letters whose pattern shifts by one every 17 characters, so the text does not simply
// repeat every 26 and a read from a wrong offset shows up. With seed 'a' it starts a, f, k, and
// position 17 gives (85 + 1) % 26 = 8, an 'i'. Seeds 'a' and 'A' share no letters, so mixed-up
// entries differ as well.
std::string Sample(char seed, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += char(seed + (i * 5 + i / 17) % 26);
    return s;
}

// Files below the test folder and a definition naming them.
struct Fixture {
    // The sizes are 9000, 0, 4 and 70000 bytes, 79004 together. EntriesOutsideTheDataAreRefused
    // depends on that sum.
    std::map<std::string, std::string> files{
        {"a.txt", Sample('a', 9000)}, {"empty.bin", ""}, {"sub/b.txt", "bee\n"}, {"c.txt", Sample('A', 70000)}};
    std::string folder = ytest::TempDir() + "/src";

    Fixture() {
        for (const auto& f : files)
            ytest::WriteFile(folder + "/" + f.first, f.second);
    }

    // A setup definition: files among other items, one nested.
    void Define(YXmlItem& definition) const {
        YMemoryStream text;
        // The tests address these items by position: child 1 of the root is a.txt, child 3 is
        // sub/b.txt and child 5 is c.txt. Three items carry an id, one of them the group, which is
        // no file.
        const std::string xml =
            "<setup version=\"1\"><dir path=\"sub\"/><file path=\"a.txt\" id=\"First\"/>"
            "<group id=\"g\"><file path=\"empty.bin\"/></group>"
            "<file path=\"sub/b.txt\" id=\"bee\"/><note/><file path=\"c.txt\"/></setup>";
        text.Write(xml.data(), int32(xml.size()));
        // Load reads from the current position, which the write left at the end.
        text.Seek(0, YStream::kBegin);
        definition.Load(text);
    }
};

// The items that carry entries, in document order, with their file texts.
std::vector<std::pair<YXmlItem*, std::string>> Entries(YXmlItem& root, const Fixture& fixture) {
    std::vector<std::pair<YXmlItem*, std::string>> out;
    // A std::function because the visitor has to call itself. The pointers it collects point into
    // the tree, so root must outlive the result.
    std::function<void(YXmlItem*)> visit = [&](YXmlItem* item) {
        // Only Write sets filestart, so a definition that has not been written yields no entries.
        // A path the fixture does not know makes at() throw.
        if (item->HasAttribute(S("filestart")))
            out.push_back({item, fixture.files.at(Str(item->GetAttribute(S("path"), S(""))))});
        for (int32 i = 0; i < item->ChildCount(); ++i)
            visit(item->Child(i));
    };
    visit(&root);
    return out;
}

struct Thrown {
    std::string message;
    // Stays -1 when nothing is thrown, which differs from the codes 0 and 256 that the tests
    // expect.
    int32 code = -1;
};

// Runs the call and turns a YException into plain values. If nothing is thrown, the message is a
// marker that tests can also compare against. Other exception types pass through and fail the
// test.
template <class F>
Thrown Catch(F call) {
    Thrown t;
    try {
        call();
        t.message = "<nothing thrown>";
    } catch (const YException& e) {
        t.message = Str(e.Message());
        t.code = e.Code();
    }
    return t;
}

TEST(YLargeResourceLibrary, EveryFlagCombinationRoundTrips) {
    Fixture fixture;
    // Bit 1 compresses the entries, bit 2 the index, and bit 4 selects bzip2 over zlib. 0x103 adds
    // a bit with no part in that, which must still come back unchanged in the trailer.
    for (uint32 flags : {0u, 1u, 2u, 3u, 5u, 6u, 7u, 0x103u}) {
        SCOPED_TRACE(flags);
        const bool entriesCompressed = flags & 1, indexCompressed = flags & 2, bzip2 = flags & 4;
        YXmlItem definition;
        fixture.Define(definition);
        YMemoryStream out;
        out.Write("XY", 2);  // the writer starts where out stands
        YLargeResourceLibrary::ItemResolver resolver;
        YLargeResourceLibrary::Write(S(fixture.folder), definition, out, resolver, flags);
        // Without the two leading bytes, positions count from the start of the library. Offsets
        // counted from the start of the stream would make the first filestart 2 and fail the check
        // for 0 below.
        const std::string written = Bytes(out).substr(2);

        // Trailer: digest of the plain index, stored length, flags unchanged.
        const size_t size = written.size();
        // Counted from the end, the flags take the last 4 bytes, the length the 8 before them and
        // the digest the 16 before those, so the stored index ends at size - 28.
        const uint64 length = LE(written, size - 12, 8);
        EXPECT_EQ(LE(written, size - 4, 4), flags);
        const std::string stored = written.substr(size - 28 - length, length);
        const std::string index = indexCompressed ? Inflate(stored, bzip2) : stored;
        EXPECT_EQ(written.substr(size - 28, 16), Md5(index));
        // Searching backwards from position 0 can only match at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(index.rfind("<?xml", 0), 0u);
        EXPECT_NE(index.find("utf-8"), std::string::npos);

        // Offsets follow each other without gaps; sizes are the plain sizes.
        auto entries = Entries(definition, fixture);
        // Fatal because the loop below uses the last element to tell where the entries end.
        ASSERT_EQ(entries.size(), 4u);
        int64 expectedStart = 0;
        for (auto& e : entries) {
            const int64 start = YString::ToInt64(e.first->GetAttribute(S("filestart"), S("")), 10);
            EXPECT_EQ(start, expectedStart);
            EXPECT_EQ(YString::ToInt64(e.first->GetAttribute(S("filesize"), S("")), 10), int64(e.second.size()));
            // The stored size is not recorded, so an entry's end is the next one's start, or the
            // start of the index for the last. With flags 0 the starts are 0, 9000, 9000 and 9004,
            // and the index begins at 79004. The address arithmetic relies on the entries lying
            // next to each other in the vector.
            const int64 next = &e == &entries.back() ? int64(size - 28 - length)
                                                     : YString::ToInt64((&e + 1)->first->GetAttribute(
                                                                            S("filestart"), S("")), 10);
            const std::string storedEntry = written.substr(size_t(start), size_t(next - start));
            EXPECT_EQ(entriesCompressed ? Inflate(storedEntry, bzip2) : storedEntry, e.second);
            expectedStart = next;
        }

        // Read back from a stream that holds only the library.
        YMemoryStream source;
        source.Write(written.data(), int32(written.size()));
        YLargeResourceLibrary library;
        // The stream still stands at its end after the write, so LoadIndex has to find the trailer
        // by itself. The source is declared before the library and therefore outlives it.
        library.LoadIndex(source);
        EXPECT_EQ(library.EntriesCompressed(), entriesCompressed);
        EXPECT_EQ(library.UsesBzip2(), bool(bzip2));
        EXPECT_EQ(Str(library.Name()), "setup");
        auto loaded = Entries(library, fixture);
        ASSERT_EQ(loaded.size(), 4u);
        for (auto& e : loaded) {
            std::unique_ptr<YLargeResourceLibraryStream> stream(library.OpenResource(*e.first, false));
            EXPECT_EQ(stream->GetSize(), int64(e.second.size()));
            // 333 does not divide the larger sizes, so the last piece is a short one: 9000 is 27
            // pieces and 9 bytes.
            EXPECT_EQ(ReadAll(*stream, 333), e.second);
            char extra;
            // A read past the entry must return 0 although the source goes on with the next entry
            // or the index.
            EXPECT_EQ(stream->Read(&extra, 1), 0);
        }
    }
}

// Checks the limit on the index length from both sides, then a wrong digest, then a file shorter
// than the trailer.
TEST(YLargeResourceLibrary, IndexLengthLimitAndCorruption) {
    // A library without entries whose index is exactly as long as allowed.
    auto make = [](size_t textLength, uint64 storedLength) {
        // The two tags take 7 characters, so the text has exactly textLength bytes. The length in
        // the trailer is passed separately so that it can disagree with the text.
        std::string text = "<r>" + std::string(textLength - 7, 'x') + "</r>";
        return text + Md5(text) + LEBytes(storedLength, 8) + LEBytes(0, 4);
    };
    const size_t limit = 2097152;
    {
        YMemoryStream source;
        const std::string bytes = make(limit, limit);
        source.Write(bytes.data(), int32(bytes.size()));
        YLargeResourceLibrary library;
        library.LoadIndex(source);
        EXPECT_EQ(Str(library.Name()), "r");
        EXPECT_EQ(library.Text().Length(), int32(limit - 7));
    }
    // The first length is one over the limit and true to the text. The second has 5 in its lower
    // 32 bits, so a reader that cut it to 32 bits would take it for a tiny, acceptable index.
    for (uint64 stored : {uint64(limit + 1), uint64(1) << 32 | 5}) {
        YMemoryStream source;
        const std::string bytes = make(limit + 1, stored);
        source.Write(bytes.data(), int32(bytes.size()));
        YLargeResourceLibrary library;
        Thrown t = Catch([&] { library.LoadIndex(source); });
        EXPECT_EQ(t.message, "Invalid large resource library format.");
        EXPECT_EQ(t.code, 0);
    }

    // One changed byte of a plain index is caught by the digest, before any
    // XML is read, and the library keeps what it had.
    Fixture fixture;
    YXmlItem definition;
    fixture.Define(definition);
    YMemoryStream first;
    YLargeResourceLibrary::ItemResolver resolver;
    YLargeResourceLibrary::Write(S(fixture.folder), definition, first, resolver, 0);
    YLargeResourceLibrary library;
    library.LoadIndex(first);

    std::string damaged = Bytes(first);
    // Ten bytes before the end of the index, which flags 0 store plain. The replacement is chosen
    // to differ from the byte that stands there.
    const size_t at = damaged.size() - 28 - 10;
    damaged[at] = damaged[at] == 'x' ? 'y' : 'x';
    YMemoryStream bad;
    bad.Write(damaged.data(), int32(damaged.size()));
    Thrown t = Catch([&] { library.LoadIndex(bad); });
    EXPECT_EQ(t.message, "Resource library file is corrupt.");
    EXPECT_EQ(t.code, 0);
    // The failed load must not have replaced the flags, the tree or the source, so an entry of the
    // first library still opens and reads in full.
    EXPECT_FALSE(library.EntriesCompressed());
    auto entries = Entries(library, fixture);
    ASSERT_EQ(entries.size(), 4u);
    std::unique_ptr<YLargeResourceLibraryStream> stream(library.OpenResource(*entries[0].first, false));
    EXPECT_EQ(ReadAll(*stream), entries[0].second);

    // Too short for a trailer.
    YMemoryStream tiny;
    // Ten bytes cannot hold the 28-byte trailer. Code 256 comes with the stream's read error,
    // while the format and digest errors above carry 0.
    tiny.Write("0123456789", 10);
    t = Catch([&] { library.LoadIndex(tiny); });
    EXPECT_EQ(t.message, "Could not read required data from stream.");
    EXPECT_EQ(t.code, 256);
}

// A library of no entries around the stored index, with the digest of text.
std::string CompressedIndexLibrary(const std::string& stored, const std::string& text) {
    // The length is that of the compressed bytes, while the digest covers the plain text.
    return stored + Md5(text) + LEBytes(stored.size(), 8) + LEBytes(YLargeResourceLibrary::kIndexCompressed, 4);
}

// Takes a callback so that a large plain text can be written in pieces and never held whole. The
// inner block finishes and destroys the deflater before its output is read.
std::string Deflate(const std::function<void(YStream&)>& write) {
    YMemoryStream out;
    {
        YZLibStream deflater(&out, true, 100);
        write(deflater);
        deflater.Finish();
    }
    return Bytes(out);
}

TEST(YLargeResourceLibrary, HostileIndexesAreRefusedAndTheLibraryKeepsWhatItHad) {
    Fixture fixture;
    YXmlItem definition;
    fixture.Define(definition);
    YMemoryStream good;
    YLargeResourceLibrary::ItemResolver resolver;
    YLargeResourceLibrary::Write(S(fixture.folder), definition, good, resolver, 0);
    YLargeResourceLibrary library;
    library.LoadIndex(good);

    // A few hundred bytes that inflate to 100,000 nested elements.
    std::string nested;
    // The tags add up to 700,000 bytes, well below the 2,097,152 allowed for an index, so it is
    // the depth and not the length that gets this one refused.
    for (int i = 0; i < 100000; ++i) nested += "<e>";
    for (int i = 0; i < 100000; ++i) nested += "</e>";
    const std::string deep = CompressedIndexLibrary(Deflate([&](YStream& s) {
        s.Write(nested.data(), int32(nested.size()));
    }), nested);
    ASSERT_LT(deep.size(), 2000u);

    // An index that inflates far beyond what any index needs: it is refused
    // once the bound is passed, long before it has all been inflated.
    const std::string zeros(65536, ' ');
    const std::string bomb = CompressedIndexLibrary(Deflate([&](YStream& s) {
        // 1100 blocks of 65536 are about 72 million bytes, yet the stored form stays under the
        // limit. The check therefore has to watch the inflated size as well as the length in the
        // trailer.
        for (int i = 0; i < 1100; ++i) s.Write(zeros.data(), int32(zeros.size()));
    }), "");
    ASSERT_LT(bomb.size(), 2097152u);

    const struct {
        const char* name;
        const std::string& bytes;
        const char* message;
        int32 code;
    } cases[] = {
        {"nested", deep, "Invalid file contents. The elements are nested too deeply.", 256},
        {"bomb", bomb, "Invalid large resource library format.", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        YMemoryStream source;
        source.Write(c.bytes.data(), int32(c.bytes.size()));
        const double start = ytest::ThreadSeconds();
        Thrown t = Catch([&] { library.LoadIndex(source); });
        // Only a guard against a refusal that never comes, on the thread's
        // processor time: other work on a busy machine does not count.
        EXPECT_LT(ytest::ThreadSeconds() - start, 60.0);
        EXPECT_EQ(t.message, c.message);
        EXPECT_EQ(t.code, c.code);
        // Each refusal must leave the tree from the good library in place.
        EXPECT_EQ(Entries(library, fixture).size(), 4u);
    }
}

TEST(YLargeResourceLibrary, ResourcesSideBySideAndDuplicates) {
    Fixture fixture;
    const std::string path = ytest::TempDir() + "/lib.dat";
    ytest::WriteFile(fixture.folder + "/def.xml",
                     "<setup><file path=\"a.txt\"/><file path=\"c.txt\"/></setup>");
    for (uint32 flags : {0u, 3u}) {
        SCOPED_TRACE(flags);
        YLargeResourceLibrary::ItemResolver resolver;
        // Both rounds build the same path. The library of the first round is destroyed at the end
        // of its scope, before the file is written again.
        YLargeResourceLibrary::BuildFile(S(fixture.folder), S(fixture.folder + "/def.xml"), S(path), resolver, flags);
        YLargeResourceLibrary library;
        library.OpenFile(S(path));
        const std::string& a = fixture.files["a.txt"];
        const std::string& c = fixture.files["c.txt"];
        for (bool duplicate : {false, true}) {
            std::unique_ptr<YLargeResourceLibraryStream> first(library.OpenResource(*library.Child(0), duplicate));
            std::unique_ptr<YLargeResourceLibraryStream> second(library.OpenResource(*library.Child(1), duplicate));
            // Read in turns: each reads its own entry.
            std::string gotA, gotC;
            char buffer[700];
            // Entry a ends after 13 reads and c after 100, so the loop goes on until both return
            // 0. Appending nothing for the finished one does no harm.
            for (;;) {
                const int32 n = first->Read(buffer, sizeof buffer);
                gotA.append(buffer, size_t(n));
                const int32 m = second->Read(buffer, sizeof buffer);
                gotC.append(buffer, size_t(m));
                if (n == 0 && m == 0)
                    break;
            }
            EXPECT_EQ(gotA, a) << duplicate;
            EXPECT_EQ(gotC, c) << duplicate;
        }
        // A seekable plain window moves back; an inflating one only forward.
        std::unique_ptr<YLargeResourceLibraryStream> stream(library.OpenResource(*library.Child(0), false));
        char head[4];
        ASSERT_EQ(stream->Read(head, 4), 4);
        Thrown t = Catch([&] { stream->Seek(1, YStream::kBegin); });
        // Going back from position 4 to 1 would mean inflating again from the start, so a
        // compressed entry refuses it.
        if (flags & 1) {
            EXPECT_NE(t.message, "<nothing thrown>");
        } else {
            EXPECT_EQ(t.message, "<nothing thrown>");
            ASSERT_EQ(stream->Read(head, 3), 3);
            EXPECT_EQ(std::string(head, 3), a.substr(1, 3));
        }
    }

    YMemoryStream memory;
    // The file left by the last round, with flags 3. Loaded from memory it opens no file of its
    // own, so asking for a duplicate has to fail.
    const std::string bytes = ytest::ReadFile(path);
    memory.Write(bytes.data(), int32(bytes.size()));
    YLargeResourceLibrary fromMemory;
    fromMemory.LoadIndex(memory);
    Thrown t = Catch([&] { delete fromMemory.OpenResource(*fromMemory.Child(0), true); });
    EXPECT_EQ(t.message, "Cannot duplicate nonfile stream.");
    EXPECT_EQ(t.code, 0);
}

// Entries read whole in the order they are stored move the file only by
// reading: a seek would fail here, and only an entry elsewhere needs one.
TEST(YLargeResourceLibrary, EntriesReadInStoredOrderNeedNoSeek) {
    Fixture fixture;
    const std::string path = ytest::TempDir() + "/lib.dat";
    ytest::WriteFile(fixture.folder + "/def.xml", "<setup><file path=\"a.txt\"/><file path=\"c.txt\"/></setup>");
    YLargeResourceLibrary::ItemResolver resolver;
    YLargeResourceLibrary::BuildFile(S(fixture.folder), S(fixture.folder + "/def.xml"), S(path), resolver, 0);
    YLargeResourceLibrary library;
    library.OpenFile(S(path));
    std::unique_ptr<YLargeResourceLibraryStream> first(library.OpenResource(*library.Child(0), false));
    // Reading the first entry to its end leaves the file exactly where the second one starts.
    EXPECT_EQ(ReadAll(*first), fixture.files["a.txt"]);
    YPlatform::FailFileOperation(path, EIO, YPlatform::FileOp::Seek);
    std::unique_ptr<YLargeResourceLibraryStream> second(library.OpenResource(*library.Child(1), false));
    EXPECT_EQ(ReadAll(*second), fixture.files["c.txt"]);
    // The first entry now lies behind the file's position, so opening it needs a seek. This shows
    // that the fault was really armed during the reads above.
    EXPECT_EQ("Could not perform file seek.",
              Catch([&] { delete library.OpenResource(*library.Child(0), false); }).message);
    // Removes the fault so that it cannot reach later file operations.
    YPlatform::ClearFileFaults();
}

TEST(YLargeResourceLibrary, EntriesOutsideTheDataAreRefused) {
    Fixture fixture;
    YXmlItem definition;
    fixture.Define(definition);
    YMemoryStream source;
    YLargeResourceLibrary::ItemResolver resolver;
    YLargeResourceLibrary::Write(S(fixture.folder), definition, source, resolver, 0);
    YLargeResourceLibrary library;
    // The item already has valid offsets from Write, so the only thing wrong is that no index has
    // been loaded.
    Thrown t = Catch([&] { delete library.OpenResource(*definition.Child(1), false); });
    EXPECT_EQ(t.message, "Resource library has not been loaded.");
    library.LoadIndex(source);
    YXmlItem* item = library.Child(1);
    // The data is 79004 bytes long. 79000 + 2000 runs past its end, and 79005 starts one byte
    // beyond it, which is refused even for size 0. Negative values are refused on either side.
    struct Case {
        const char* start;
        const char* size;
    } cases[] = {{"-1", "3"}, {"0", "-2"}, {"79000", "2000"}, {"79005", "0"}, {"0", "90000"}};
    for (const Case& c : cases) {
        item->SetAttribute(S("filestart"), S(c.start));
        item->SetAttribute(S("filesize"), S(c.size));
        t = Catch([&] { delete library.OpenResource(*item, false); });
        EXPECT_EQ(t.message, "Resource library entry lies outside the library's data.") << c.start << " " << c.size;
    }
    item->RemoveAttribute(S("filesize"));
    t = Catch([&] { delete library.OpenResource(*item, false); });
    EXPECT_EQ(t.message, "Could not find required attribute (filesize).");
}

TEST(YLargeResourceLibrary, ExtractAndWriteCopy) {
    Fixture fixture;
    YXmlItem definition;
    fixture.Define(definition);
    YMemoryStream source;
    YLargeResourceLibrary::ItemResolver resolver;
    // Flag 1 stores the entries compressed, so Extract and WriteCopy both have to inflate them.
    YLargeResourceLibrary::Write(S(fixture.folder), definition, source, resolver, 1);
    YLargeResourceLibrary library;
    library.LoadIndex(source);

    // Only the root's children are extracted: the nested file is not.
    const std::string target = ytest::TempDir() + "/out";
    library.Extract(S(target));
    EXPECT_EQ(ytest::ReadFile(target + "/a.txt"), fixture.files["a.txt"]);
    EXPECT_EQ(ytest::ReadFile(target + "/sub/b.txt"), "bee\n");
    EXPECT_EQ(ytest::ReadFile(target + "/c.txt"), fixture.files["c.txt"]);
    // Opening is expected to fail, since empty.bin sits inside the group. The handle is closed
    // only if the file exists after all.
    std::FILE* nested = std::fopen((target + "/empty.bin").c_str(), "rb");
    EXPECT_EQ(nested, nullptr);
    if (nested)
        std::fclose(nested);

    // Written again with other flags; the loaded index keeps its offsets.
    const YString before = library.Child(1)->GetAttribute(S("filestart"), S(""));
    YMemoryStream copy;
    // Flags 6 ask for plain entries and a bzip2 index, so the copy has to convert the entries and
    // cannot just move their stored bytes.
    library.WriteCopy(copy, 6);
    EXPECT_EQ(Str(library.Child(1)->GetAttribute(S("filestart"), S(""))), Str(before));
    YLargeResourceLibrary again;
    again.LoadIndex(copy);
    EXPECT_FALSE(again.EntriesCompressed());
    EXPECT_TRUE(again.UsesBzip2());
    auto entries = Entries(again, fixture);
    ASSERT_EQ(entries.size(), 4u);
    for (auto& e : entries) {
        std::unique_ptr<YLargeResourceLibraryStream> stream(again.OpenResource(*e.first, false));
        EXPECT_EQ(ReadAll(*stream), e.second);
    }
}

TEST(YLargeResourceLibrary, ExtractRefusesPathsLeavingTheFolder) {
    // Covers a direct climb, an absolute path, a climb hidden behind a folder, a path that
    // resolves to the target folder itself, and a home folder prefix.
    const char* paths[] = {"../escape.txt", "/abs.txt", "a/../../b.txt", "sub/..", "~/x"};
    ytest::WriteFile("src/x.txt", "x");
    for (const char* path : paths) {
        YXmlItem definition;
        YMemoryStream text;
        const std::string xml = "<s><file path=\"x.txt\"/></s>";
        text.Write(xml.data(), int32(xml.size()));
        text.Seek(0, YStream::kBegin);
        definition.Load(text);
        YMemoryStream source;
        YLargeResourceLibrary::ItemResolver resolver;
        YLargeResourceLibrary::Write(S(ytest::TempDir() + "/src"), definition, source, resolver, 0);
        YLargeResourceLibrary library;
        library.LoadIndex(source);
        // The path is changed only after loading, because Write needs a path that names a real
        // source file.
        library.Child(0)->SetAttribute(S("path"), S(path));
        Thrown t = Catch([&] { library.Extract(S(ytest::TempDir() + "/out/deeper")); });
        EXPECT_EQ(t.message, std::string("Resource library path \"") + path + "\" leaves the target folder.");
    }
    // The target was out/deeper, so "../escape.txt" would have landed here.
    std::FILE* escaped = std::fopen((ytest::TempDir() + "/out/escape.txt").c_str(), "rb");
    EXPECT_EQ(escaped, nullptr);
    if (escaped)
        std::fclose(escaped);

    // A file whose folder nobody made fails with the file stream's error.
    YXmlItem definition;
    YMemoryStream text;
    const std::string xml = "<s><file path=\"x.txt\"/></s>";
    text.Write(xml.data(), int32(xml.size()));
    text.Seek(0, YStream::kBegin);
    definition.Load(text);
    YMemoryStream source;
    YLargeResourceLibrary::ItemResolver resolver;
    YLargeResourceLibrary::Write(S(ytest::TempDir() + "/src"), definition, source, resolver, 0);
    YLargeResourceLibrary library;
    library.LoadIndex(source);
    library.Child(0)->SetAttribute(S("path"), S("missing/x.txt"));
    Thrown t = Catch([&] { library.Extract(S(ytest::TempDir() + "/out")); });
    // Only asks that something is thrown, as the wording belongs to the file stream.
    EXPECT_NE(t.message, "<nothing thrown>");
}

TEST(YResourceIdIndex, FindsByIdWithoutRegardToCase) {
    Fixture fixture;
    YXmlItem definition;
    fixture.Define(definition);
    YMemoryStream source;
    YLargeResourceLibrary::ItemResolver resolver;
    // With flags 3 both the index and the entries are compressed, so the streams found by id must
    // inflate.
    YLargeResourceLibrary::Write(S(fixture.folder), definition, source, resolver, 3);
    YLargeResourceLibrary library;
    library.LoadIndex(source);

    YResourceIdIndex index;
    index.BuildFromTree(library);
    // The group counts because it has an id, although it names no file. The empty file and c.txt
    // have no id and are left out.
    EXPECT_EQ(index.Count(), 3);  // First, g, bee
    EXPECT_EQ(ReadAll(*index.Find(S("first"))), fixture.files["a.txt"]);
    EXPECT_EQ(ReadAll(*index.Find(S("BEE"))), "bee\n");
    Thrown t = Catch([&] { index.Find(S("nobody")); });
    EXPECT_EQ(t.message, "Resource \"nobody\" does not exist.");
    EXPECT_EQ(t.code, 0);

    // The "resources" item is added when missing; without it nothing is indexed.
    index.BuildFromResources(library);
    // Building again replaces the earlier three ids and does not add to them.
    EXPECT_EQ(index.Count(), 0);
    EXPECT_NE(library.FindSubItem(S("resources")), nullptr);
    index.Reset();
    EXPECT_EQ(index.Count(), 0);
}

}  // namespace
